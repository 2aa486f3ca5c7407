#include "race/RaceRules.h"

#include <cmath>

#include "core/CGameData.h"
#include "core/SGameSettings.h"
#include "race/CTrackCorridor.h"
#include "race/CWaypoint.h"
#include "world/CVehicleEntity.h"

using namespace irr;

void passCheckpoint(CVehicleEntity* car, int checkpoint)
{
    const int last = car->getLastCheckpoint();
    if (last == 2 && checkpoint == 1) {
        car->setCheckpoint1Pending(true);
    } else if (last == 2 && checkpoint == 0) {
        if (!car->isCheckpoint1Pending() && !car->isCheckpoint2Pending()) {
            car->setLap(car->getLap() + 1);
            car->setCheckpoint1Pending(true);
            car->setCheckpoint2Pending(true);
        }
    } else if (last == 0 && checkpoint == 2) {
        car->setCheckpoint2Pending(true);
    } else if (last == 0 && checkpoint == 1) {
        car->setCheckpoint1Pending(false);
    } else if (last == 1 && checkpoint == 2) {
        car->setCheckpoint2Pending(false);
    }
    car->setLastCheckpoint(checkpoint);
}

namespace {

f32 distanceSquaredTo(CGameData* gameData, s32 index, const core::vector3df& position)
{
    const CWaypoint* point = gameData->getNavigationPoint(index);
    if (!point)
        return 0.0f;
    return position.getDistanceFromSQ(core::vector3df(point->getX(), point->getY(), point->getZ()));
}

f32 distanceTo(CGameData* gameData, s32 index, const core::vector3df& position)
{
    return std::sqrt(distanceSquaredTo(gameData, index, position));
}

} // namespace

void updateNavigationProgress(CVehicleEntity* car, const core::vector3df& position,
                              CGameData* gameData)
{
    const s32 n = gameData->getNavigationPointCount();
    if (n == 0)
        return;
    // With a single point there is no next one: the distance to it is 0.
    s32 index = 0;
    f32 bestSquared = distanceSquaredTo(gameData, 0, position);
    f32 best = std::sqrt(bestSquared);
    f32 next = n > 1 ? distanceTo(gameData, 1, position) : 0.0f;
    // Every car scans the whole path every frame: squares are compared first, and a root is only
    // taken for a point that may be nearer, so that the winner is the one the distances give.
    for (s32 k = 1; k < n; ++k) {
        const f32 squared = distanceSquaredTo(gameData, k, position);
        if (squared >= bestSquared)
            continue;
        const f32 d = std::sqrt(squared);
        if (d < best) {
            index = k;
            best = d;
            bestSquared = squared;
            next = distanceTo(gameData, k == n - 1 ? 0 : k + 1, position);
        }
    }
    const bool pending1 = car->isCheckpoint1Pending();
    const bool pending2 = car->isCheckpoint2Pending();
    if (index == 0 && !pending1 && !pending2) {
        index = n - 1;
        next = distanceTo(gameData, 0, position);
    }
    // Just over the line (a lap counted, checkpoint 1 still ahead) a car is in the first part of
    // its lap: one nearest to the far half of the path has gone back over the line the wrong way,
    // and stands at the line, not at the end of the lap it has only begun.
    if (pending1 && pending2 && (index == n - 1 || index > n / 2)) {
        index = 0;
        next = n > 1 ? distanceTo(gameData, 1, position) : 0.0f;
    }
    car->setNavigationIndex(index);
    car->setNavigationDistance(next);
}

namespace {

// A car on or beside the track is this close to a navigation point in the ground plane; the
// fences stand within it.
const f32 kOnTrackReach = 25.0f;
// More than any car drives along the path in one frame, even at a few frames a second. The next
// point counts however far it lies: a mission may space its points widely.
const f32 kMostGainPerFrame = 60.0f;

core::vector2df groundPoint(CGameData* gameData, s32 index)
{
    const CWaypoint* point = gameData->getNavigationPoint(index);
    return core::vector2df(point->getX(), point->getZ());
}

bool isLoop(CGameData* gameData) { return gameData->getLaps() > 0; }

// The path's direction at point `index`: towards the next point, or from the one before at the
// end of a leg.
core::vector2df pathDirection(CGameData* gameData, s32 index)
{
    const s32 n = gameData->getNavigationPointCount();
    if (n < 2)
        return core::vector2df(0.0f, 1.0f);
    if (index < n - 1 || isLoop(gameData))
        return groundPoint(gameData, (index + 1) % n) - groundPoint(gameData, index);
    return groundPoint(gameData, index) - groundPoint(gameData, index - 1);
}

// The path's length from point `from` forwards to point `to`, or -1 when it is longer than
// `limit` or `to` does not lie ahead.
f32 lengthAhead(CGameData* gameData, s32 from, s32 to, f32 limit)
{
    const s32 n = gameData->getNavigationPointCount();
    f32 length = 0.0f;
    for (s32 k = from; k != to; k = (k + 1) % n) {
        if (k == n - 1 && !isLoop(gameData))
            return -1.0f;
        length += groundPoint(gameData, k).getDistanceFrom(groundPoint(gameData, (k + 1) % n));
        if (length > limit)
            return -1.0f;
    }
    return length;
}

} // namespace

bool updatePointReached(CVehicleEntity* car, const core::vector3df& position, CGameData* gameData,
                        const CTrackCorridor* corridor)
{
    const s32 n = gameData->getNavigationPointCount();
    if (n == 0)
        return false;
    const core::vector2df at(position.X, position.Z);
    s32 nearest = 0;
    f32 best = -1.0f;
    for (s32 k = 0; k < n; ++k) {
        const f32 d = at.getDistanceFromSQ(groundPoint(gameData, k));
        if (best < 0.0f || d < best) {
            best = d;
            nearest = k;
        }
    }
    if (best > kOnTrackReach * kOnTrackReach)
        return false;
    // Not yet level with the nearest point: the one before it is the last passed.
    s32 passed = nearest;
    if ((at - groundPoint(gameData, nearest)).dotProduct(pathDirection(gameData, nearest)) < 0.0f)
        passed = nearest > 0 ? nearest - 1 : isLoop(gameData) ? n - 1 : -1;
    const s32 reached = car->getPointReached();
    if (passed == reached || passed < 0)
        return false;
    const bool next = reached >= 0 && passed == (reached + 1) % n && (reached < n - 1 || isLoop(gameData));
    if (reached >= 0 && !next && lengthAhead(gameData, reached, passed, kMostGainPerFrame) < 0.0f)
        return false;
    if (corridor && !corridor->holds(nearest, position))
        return false;
    car->setPointReached(passed);
    return true;
}

bool trackPlaceAt(s32 index, CGameData* gameData, core::vector3df& place, f32& headingDegrees)
{
    if (index < 0 || index >= gameData->getNavigationPointCount())
        return false;
    const CWaypoint* point = gameData->getNavigationPoint(index);
    place = core::vector3df(point->getX(), point->getY(), point->getZ());
    const core::vector2df direction = pathDirection(gameData, index);
    headingDegrees = static_cast<f32>(std::atan2(direction.X, direction.Y) * core::RADTODEG64);
    return true;
}

void awardWin(SGameSettings* settings, CGameData* gameData)
{
    // Winning mission N opens mission N + 1 once.
    const std::string mission = gameData->getLoadedMission();
    for (s32 n = 1; n <= 7; ++n) {
        const std::string folder = "missions/m0" + std::to_string(n) + "/";
        if (settings->progressLevel <= n && mission == folder)
            settings->progressLevel = n + 1;
    }
    gameData->saveSettings("settings.xml", settings);
}
