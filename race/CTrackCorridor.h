#pragma once
#include <irrlicht.h>
#include <vector>

class CGameData;
class btCollisionWorld;

// The track's own side of the fence, measured once at load: from every navigation point out to
// each side (square to the path there) up to the first thing standing off the ground (the fence, a
// gate's post, a flag post), or 25 m where there is none. A car counts as on the track beside a
// point only within that corridor and near the point's height, so a car beyond the fence reaches
// nothing, even where the ground outside rises over the fence and looks down on the track.
// Also the path's length up to each point, for the held-car watch.
class CTrackCorridor {
public:
    // Without a world the corridor is the default reach to both sides.
    void measure(CGameData* gameData, btCollisionWorld* world);
    void clear();
    bool isMeasured() const { return !sections.empty(); }

    // `position` lies within the corridor beside navigation point `index`, its centre a margin
    // inside the sides.
    bool holds(irr::s32 index, const irr::core::vector3df& position) const;
    // Room from the path to the side at point `index`: to the left (seen driving) or right.
    irr::f32 room(irr::s32 index, bool left) const;
    // Unit ground-plane direction square to the path at point `index`, to the left.
    irr::core::vector2df leftOf(irr::s32 index) const;

    // How far along the path a car has come that last reached point `reached` (-1: none yet) and
    // stands at `position`: the path's length up to that point, plus what it has closed of the gap
    // to the next one. Wherever it drives, this never runs ahead of the next point.
    irr::f32 progressOf(irr::s32 reached, const irr::core::vector3df& position) const;
    // The lap's length for a loop, 0 for a leg.
    irr::f32 lapLength() const { return loopLength; }

private:
    struct SSection {
        irr::core::vector2df at;
        irr::f32 height;
        irr::core::vector2df left;
        irr::f32 roomLeft;
        irr::f32 roomRight;
        irr::f32 pathBefore; // the path's length from point 0 to here
    };
    std::vector<SSection> sections;
    irr::f32 loopLength = 0.0f;
};
