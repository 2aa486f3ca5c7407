#pragma once
#include <irrlicht.h>

#include "race/CTrackCorridor.h"

class CEntityManager;
class CGameData;
class CGameEngine;
class CVehicleEntity;

// Brings cars that left the world, or cannot race on, back onto the track: to the last navigation
// point they reached (before the first, to their grid place), upright, facing along the path, at
// rest; beside that point within the track, or further back along it, where no other car stands.
// A computer car races on from there at once. Holds what the loaded mission's world covers and the
// track's corridor, both measured at load.
class CPutBack {
public:
    CPutBack(CGameEngine* engine, CEntityManager* entities, CGameData* gameData);

    // At the first frame of a freshly loaded race.
    void measure();
    const CTrackCorridor& corridor() const { return trackCorridor; }

    // Past the edge of the ground, or wholly under it: nothing there can ever bring the car back.
    bool hasLeftTheWorld(CVehicleEntity* vehicle) const;
    void putBack(CVehicleEntity* vehicle);

private:
    struct SBase {
        irr::core::vector3df at;
        irr::f32 heading = 0.0f;
        irr::core::vector2df left; // square to the way the car will face, to its left
        irr::f32 roomLeft = 0.0f;
        irr::f32 roomRight = 0.0f;
        bool last = false; // nothing lies behind it
    };
    bool baseAt(CVehicleEntity* vehicle, irr::s32 back, SBase& base) const;
    bool placeFor(CVehicleEntity* vehicle, irr::core::vector3df& place, irr::f32& heading) const;
    bool groundAt(irr::core::vector3df& place) const;
    bool isFree(CVehicleEntity* vehicle, const irr::core::vector3df& ground) const;

    CGameEngine* engine;
    CEntityManager* entities;
    CGameData* gameData;
    // What the loaded mission's static objects cover: a car beyond it, or under it, has left the
    // world. Unknown when the mission has none.
    irr::core::aabbox3df world;
    bool worldKnown;
    CTrackCorridor trackCorridor;
};
