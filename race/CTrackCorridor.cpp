#include "race/CTrackCorridor.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "core/CGameData.h"
#include "race/CWaypoint.h"
#include "race/SGroundRay.h"
#include "world/CStaticObjectEntity.h"

using namespace irr;

namespace {

// Where nothing stands beside the track, a car this far out still counts as beside it.
const f32 kDefaultReach = 25.0f;
// The sides are looked for at a car's waist over the point: under a gate's beam, over the kerb.
const f32 kLookAbove = 0.8f;
// A car's centre this far inside a side is on the track: one astride the fence's top is not.
const f32 kInsideMargin = 1.0f;
// A car this far above or below the point's height is not driving there (beyond a bank, on the
// canyon floor over the fence, in the air off a jump).
const f32 kHeightReach = 5.0f;

// Finds only what stands off the ground.
struct SOffGroundRay : SGroundRay {
    SOffGroundRay(const btVector3& from, const btVector3& to) : SGroundRay(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return SGroundRay::needsCollision(proxy) &&
               CStaticObjectEntity::standsOffGround(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

f32 reachTowards(btCollisionWorld* world, const core::vector3df& point, const core::vector2df& side)
{
    if (!world)
        return kDefaultReach;
    const btVector3 from(point.X, point.Y + kLookAbove, point.Z);
    const btVector3 to = from + kDefaultReach * btVector3(side.X, 0.0f, side.Y);
    SOffGroundRay ray(from, to);
    world->rayTest(from, to, ray);
    return ray.hasHit() ? ray.m_closestHitFraction * kDefaultReach : kDefaultReach;
}

} // namespace

void CTrackCorridor::clear()
{
    sections.clear();
    loopLength = 0.0f;
}

void CTrackCorridor::measure(CGameData* gameData, btCollisionWorld* world)
{
    clear();
    const s32 n = gameData->getNavigationPointCount();
    const bool loop = gameData->getLaps() > 0;
    sections.resize(static_cast<size_t>(n));
    for (s32 k = 0; k < n; ++k) {
        const CWaypoint* p = gameData->getNavigationPoint(k);
        sections[size_t(k)].at = core::vector2df(p->getX(), p->getZ());
        sections[size_t(k)].height = p->getY();
    }
    f32 length = 0.0f;
    for (s32 k = 0; k < n; ++k) {
        SSection& s = sections[size_t(k)];
        // Square to the path through the point: the way on at the start of a leg, the way in at
        // its end, between the two elsewhere.
        const bool hasNext = k < n - 1 || loop, hasPrevious = k > 0 || loop;
        core::vector2df along(0.0f, 1.0f);
        if (n > 1) {
            const core::vector2df out = hasNext ? sections[size_t((k + 1) % n)].at - s.at : core::vector2df();
            const core::vector2df in = hasPrevious ? s.at - sections[size_t((k + n - 1) % n)].at : core::vector2df();
            along = core::vector2df(out).normalize() + core::vector2df(in).normalize();
            if (along.getLengthSQ() < 1e-6f)
                along = out.getLengthSQ() > 0.0f ? out : core::vector2df(0.0f, 1.0f);
            along.normalize();
        }
        // Seen from above with +y up and driving along +z, the left is -x.
        s.left = core::vector2df(-along.Y, along.X);
        const core::vector3df point(s.at.X, s.height, s.at.Y);
        s.roomLeft = reachTowards(world, point, s.left);
        s.roomRight = reachTowards(world, point, -s.left);
        s.pathBefore = length;
        if (hasNext && n > 1)
            length += s.at.getDistanceFrom(sections[size_t((k + 1) % n)].at);
    }
    loopLength = loop ? length : 0.0f;
}

bool CTrackCorridor::holds(s32 index, const core::vector3df& position) const
{
    if (index < 0 || index >= static_cast<s32>(sections.size()))
        return false;
    const SSection& s = sections[size_t(index)];
    const core::vector2df offset = core::vector2df(position.X, position.Z) - s.at;
    const f32 side = offset.dotProduct(s.left);
    return side <= s.roomLeft - kInsideMargin && -side <= s.roomRight - kInsideMargin &&
           offset.getLength() <= kDefaultReach && std::fabs(position.Y - s.height) <= kHeightReach;
}

f32 CTrackCorridor::room(s32 index, bool left) const
{
    if (index < 0 || index >= static_cast<s32>(sections.size()))
        return 0.0f;
    return left ? sections[size_t(index)].roomLeft : sections[size_t(index)].roomRight;
}

core::vector2df CTrackCorridor::leftOf(s32 index) const
{
    if (index < 0 || index >= static_cast<s32>(sections.size()))
        return core::vector2df(-1.0f, 0.0f);
    return sections[size_t(index)].left;
}

f32 CTrackCorridor::progressOf(s32 reached, const core::vector3df& position) const
{
    const s32 n = static_cast<s32>(sections.size());
    if (n == 0)
        return 0.0f;
    const core::vector2df at(position.X, position.Z);
    if (reached < 0 || reached >= n)
        return -at.getDistanceFrom(sections[0].at);
    const SSection& last = sections[size_t(reached)];
    const bool hasNext = reached < n - 1 || loopLength > 0.0f;
    if (!hasNext)
        return last.pathBefore;
    const SSection& next = sections[size_t((reached + 1) % n)];
    const f32 gap = last.at.getDistanceFrom(next.at);
    return last.pathBefore + std::max(0.0f, gap - at.getDistanceFrom(next.at));
}
