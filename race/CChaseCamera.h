#pragma once
#include <irrlicht.h>

class CGameEngine;
class CVehicleEntity;

// The race camera on a leash behind the player's car: it stays put while the car is near and is
// pulled along at the leash length when the car moves away, always `height` above the leash point
// and looking at a point half that height above the car. It never stands in the car, in the
// ground, the fence or the scenery, nor behind them from the car: where the leash's own place is
// shut off (the fence's top leaning over a car pressed against it), it edges up over the car,
// down under the top or out to the track's side, taking the leash along, never closer than the
// car's length, and comes back to the leash's height as the way clears.
class CChaseCamera {
public:
    // Makes its own camera the scene's active one.
    explicit CChaseCamera(CGameEngine* engine);

    // False, and nothing moves, for a car that is not in the scene.
    bool update(CVehicleEntity* vehicle);
    // The camera straight behind the car, at the leash length.
    void snapBehind(CVehicleEntity* vehicle);
    void setDistance(irr::f32 value);
    void setHeight(irr::f32 value);
    irr::scene::ICameraSceneNode* getCameraNode();

private:
    bool carPosition(CVehicleEntity* vehicle, irr::core::vector3df& position,
                     irr::core::vector3df* forward);
    // The middle of the car's drawn body and its length, where the scene shows it.
    void measureBody(CVehicleEntity* vehicle);
    void placeNode(const irr::core::vector3df& car);
    // The eye for the leash's place turned by `raise` and `swing` degrees about the car's middle,
    // clear above the ground under it; true when it is a clear view of the car.
    bool eyeAt(irr::f32 raise, irr::f32 swing, irr::core::vector3df& eye);
    bool clearView(const irr::core::vector3df& eye);
    // A clear view turned as little as it can be from the last one; `swingBy` is how far it
    // swung out to a side.
    bool findTurn(irr::f32& swingBy, irr::core::vector3df& eye);
    void swingLeash(irr::f32 swingBy);

    irr::core::vector3df leashPoint;
    irr::core::vector3df carPoint;
    irr::core::vector3df bodyMiddle;
    irr::core::vector3df backward;
    irr::f32 bodyLength;
    // How far the view is turned up (or down) from the leash's own place, in degrees.
    irr::f32 raise;
    irr::f32 distance;
    irr::f32 height;
    irr::scene::ICameraSceneNode* camera;
    CGameEngine* engine;
};
