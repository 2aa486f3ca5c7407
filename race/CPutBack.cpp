#include "race/CPutBack.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "race/CAIControllerPack.h"
#include "race/RaceRules.h"
#include "race/SGroundRay.h"
#include "world/CEntityManager.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"
#include "world/SEntityDesc.h"

using namespace irr;

namespace {

// A car whose top is this far below the lowest ground has fallen through it.
const f32 kBelowWorld = 2.0f;
// The ground under a track point is looked for from this high above it, under any gate's beam.
const f32 kGroundSearchAbove = 1.5f;
const f32 kGroundSearchBelow = 30.0f;
// Two cars whose centres are this far apart do not touch, however they are turned (a car is
// under 4.5 m long).
const f32 kCarSpacing = 5.0f;
// Beside the point, a car's centre keeps this far from the side: it stands wholly on the track.
const f32 kHalfCarWidth = 1.5f;
const f32 kBesideSteps[] = {0.0f, kCarSpacing, -kCarSpacing, 2.0f * kCarSpacing, -2.0f * kCarSpacing};
// How many points back the put-back looks for a free place, at most.
const s32 kPointsBack = 12;

btRigidBody* bodyOf(CVehicleEntity* vehicle)
{
    CPhysicsBody* physics = vehicle && vehicle->getBodyNode() ? vehicle->getPhysicsBody() : nullptr;
    return physics ? physics->getRigidBody() : nullptr;
}

} // namespace

CPutBack::CPutBack(CGameEngine* engine, CEntityManager* entities, CGameData* gameData)
    : engine(engine), entities(entities), gameData(gameData), worldKnown(false)
{
}

void CPutBack::measure()
{
    worldKnown = false;
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        CPhysicsBody* physics = object ? object->getPhysicsBody() : nullptr;
        const btRigidBody* body = physics ? physics->getRigidBody() : nullptr;
        if (!body)
            continue;
        btVector3 low, high;
        body->getAabb(low, high);
        const core::aabbox3df box(low.x(), low.y(), low.z(), high.x(), high.y(), high.z());
        if (worldKnown) {
            world.addInternalBox(box);
        } else {
            world = box;
            worldKnown = true;
        }
    }
    trackCorridor.measure(gameData, engine->getDynamicsWorld());
}

bool CPutBack::hasLeftTheWorld(CVehicleEntity* vehicle) const
{
    const btRigidBody* body = bodyOf(vehicle);
    if (!worldKnown || !body)
        return false;
    const btVector3& at = body->getWorldTransform().getOrigin();
    btVector3 low, high;
    body->getAabb(low, high);
    return at.x() < world.MinEdge.X || at.x() > world.MaxEdge.X || at.z() < world.MinEdge.Z ||
           at.z() > world.MaxEdge.Z || high.y() < world.MinEdge.Y - kBelowWorld;
}

void CPutBack::putBack(CVehicleEntity* vehicle)
{
    core::vector3df place;
    f32 heading = 0.0f;
    if (!placeFor(vehicle, place, heading))
        return;
    vehicle->putBack(place, heading);
    // Whatever it was doing where it was held (backing out, heading for a waypoint behind it) it
    // leaves there.
    if (auto* computer = dynamic_cast<CAIControllerPack*>(vehicle->getControllerPack()))
        computer->restartWhereItStands();
}

// The drivable ground under `place`, from a little above it (under any gate's beam): false when
// there is none, or something off the ground stands there.
bool CPutBack::groundAt(core::vector3df& place) const
{
    SGroundRay ground(btVector3(place.X, place.Y + kGroundSearchAbove, place.Z),
                      btVector3(place.X, place.Y - kGroundSearchBelow, place.Z));
    engine->getDynamicsWorld()->rayTest(ground.m_rayFromWorld, ground.m_rayToWorld, ground);
    if (!ground.hasHit() || CStaticObjectEntity::standsOffGround(ground.m_collisionObject))
        return false;
    place.Y = ground.m_hitPointWorld.y();
    return true;
}

bool CPutBack::isFree(CVehicleEntity* vehicle, const core::vector3df& ground) const
{
    for (int i = 0; i < entities->getVehicleCount(); ++i) {
        const btRigidBody* other = bodyOf(entities->getVehicle(i));
        // A car taken out of the physics world stands nowhere.
        if (!other || !other->getBroadphaseHandle() || entities->getVehicle(i) == vehicle)
            continue;
        const btVector3& at = other->getWorldTransform().getOrigin();
        if (core::vector3df(at.x(), at.y(), at.z()).getDistanceFrom(ground) < kCarSpacing)
            return false;
    }
    return true;
}

// Where a put-back may go `back` points behind the last point reached: that point, or the grid
// place before the first, with the room beside it. False when there is nothing that far back.
bool CPutBack::baseAt(CVehicleEntity* vehicle, s32 back, SBase& base) const
{
    const s32 n = gameData->getNavigationPointCount();
    const bool loop = gameData->getLaps() > 0;
    const s32 reached = vehicle->getPointReached();
    s32 index = reached - back;
    if (reached >= 0 && index < 0 && loop && n > 0)
        index = (index % n + n) % n;
    if (reached >= 0 && index >= 0 && trackPlaceAt(index, gameData, base.at, base.heading)) {
        base.left = trackCorridor.leftOf(index);
        base.roomLeft = trackCorridor.room(index, true);
        base.roomRight = trackCorridor.room(index, false);
        // A leg has nothing behind its first point.
        base.last = index == 0 && !loop;
        return true;
    }
    // Before the first point, or without a path, only its grid place.
    const SEntityDesc* desc = vehicle->getDesc();
    if (back > 0 || !desc)
        return false;
    base.at = desc->getPosition();
    base.heading = desc->getRotation().Y;
    const f32 h = base.heading * core::DEGTORAD;
    base.left = core::vector2df(-std::cos(h), std::sin(h));
    base.roomLeft = base.roomRight = kCarSpacing + kHalfCarWidth;
    base.last = true;
    return true;
}

// The last point reached (its grid place before the first); beside it within the track when
// another car stands there, then the points behind it in turn. Where every place is taken it
// goes to the last point reached all the same.
bool CPutBack::placeFor(CVehicleEntity* vehicle, core::vector3df& place, f32& heading) const
{
    SBase first;
    if (!baseAt(vehicle, 0, first))
        return false;
    SBase base = first;
    for (s32 back = 0; back <= kPointsBack; ++back) {
        if (back > 0 && !baseAt(vehicle, back, base))
            break;
        for (f32 beside : kBesideSteps) {
            const f32 room = beside > 0.0f ? base.roomLeft : base.roomRight;
            if (beside != 0.0f && std::fabs(beside) + kHalfCarWidth > room)
                continue;
            core::vector3df candidate(base.at.X + beside * base.left.X, base.at.Y, base.at.Z + beside * base.left.Y);
            if (groundAt(candidate) && isFree(vehicle, candidate)) {
                place = candidate;
                heading = base.heading;
                return true;
            }
        }
        if (base.last)
            break;
    }
    place = first.at;
    heading = first.heading;
    groundAt(place);
    return true;
}
