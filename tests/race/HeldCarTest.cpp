// No car is held for the rest of the race: a car beached on the fence, the start gate or a
// barrier, outside the fence, lying on its side or roof, or nose-down in the bank, is back on the
// track and racing within a few seconds, the player's (driving) and the computer cars alike; and
// a player who only waits is never moved.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <filesystem>
#include <string>

#include "RaceFixtures.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "race/CAIControllerPack.h"
#include "race/CWaypoint.h"
#include "world/BodyTransform.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;

namespace {

// The navigation point the cars are parked beside: on a straight part of the lap.
const int kPoint = 20;

const btRigidBody* staticBody(CRaceWorld& world, const std::string& name)
{
    for (int i = 0; i < world.entities.getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = world.entities.getStaticObject(i);
        if (object->getName() == name && object->getPhysicsBody())
            return object->getPhysicsBody()->getRigidBody();
    }
    return nullptr;
}

core::vector3df pointAt(CRaceWorld& world, int k)
{
    const CWaypoint* p = world.gameData.getNavigationPoint(k % world.gameData.getNavigationPointCount());
    return core::vector3df(p->getX(), p->getY(), p->getZ());
}

f32 headingAt(CRaceWorld& world, int k)
{
    const core::vector3df d = pointAt(world, k + 1) - pointAt(world, k);
    return static_cast<f32>(std::atan2(d.X, d.Z) * core::RADTODEG64);
}

// The highest point of `only` straight under (x, z), if it is there.
bool topOf(CRaceWorld& world, const btRigidBody* only, f32 x, f32 z, f32& y)
{
    const btVector3 from(x, 200.0f, z), to(x, -200.0f, z);
    btCollisionWorld::AllHitsRayResultCallback ray(from, to);
    world.engine.get()->getDynamicsWorld()->rayTest(from, to, ray);
    bool found = false;
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        if (ray.m_collisionObjects[i] == only && (!found || ray.m_hitPointWorld[i].y() > y)) {
            y = ray.m_hitPointWorld[i].y();
            found = true;
        }
    }
    return found;
}

// The ground's height under (x, z), the fence and the cars left out.
f32 groundUnder(CRaceWorld& world, f32 x, f32 z)
{
    f32 y = 0.0f;
    return topOf(world, staticBody(world, "Ground"), x, z, y) ? y : 0.0f;
}

// Where the fence (a sheer wall 1.6 m high) runs beside navigation point k, out to the left of
// the path, at the ground's height there.
bool fenceBeside(CRaceWorld& world, int k, core::vector3df& foot)
{
    const btRigidBody* fence = staticBody(world, "Fence");
    const core::vector3df at = pointAt(world, k);
    const f32 heading = headingAt(world, k) * core::DEGTORAD;
    const btVector3 left(-std::cos(heading), 0.0f, std::sin(heading));
    const btVector3 from(at.X, at.Y + 0.8f, at.Z), to = from + 40.0f * left;
    btCollisionWorld::AllHitsRayResultCallback ray(from, to);
    world.engine.get()->getDynamicsWorld()->rayTest(from, to, ray);
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        if (ray.m_collisionObjects[i] == fence) {
            const btVector3& hit = ray.m_hitPointWorld[i];
            foot = core::vector3df(hit.x(), groundUnder(world, hit.x(), hit.z()), hit.z());
            return true;
        }
    }
    return false;
}

// Puts the car at `at`, turned to `headingDegrees` about +y, then about its own forward axis by
// `rollDegrees` and about its own side axis by `pitchDegrees` (nose down when positive).
void park(CRaceWorld& world, CVehicleEntity* car, const core::vector3df& at, f32 headingDegrees,
          f32 rollDegrees = 0.0f, f32 pitchDegrees = 0.0f)
{
    const btQuaternion turn = btQuaternion(btVector3(0, 1, 0), headingDegrees * core::DEGTORAD) *
                              btQuaternion(btVector3(0, 0, 1), rollDegrees * core::DEGTORAD) *
                              btQuaternion(btVector3(1, 0, 0), pitchDegrees * core::DEGTORAD);
    btRigidBody* body = world.bodyOf(car);
    moveBody(body, btTransform(turn, btVector3(at.X, at.Y, at.Z)));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    car->updateNodes();
}

core::vector3df carAt(CRaceWorld& world, CVehicleEntity* car)
{
    const btVector3& at = world.bodyOf(car)->getWorldTransform().getOrigin();
    return core::vector3df(at.x(), at.y(), at.z());
}

bool upright(CRaceWorld& world, CVehicleEntity* car)
{
    return world.bodyOf(car)->getWorldTransform().getBasis().getColumn(1).y() > 0.9f;
}

// On the driven part of the track (every track is at least 12 m wide): near the path between two
// navigation points.
bool onTrack(CRaceWorld& world, const core::vector3df& at)
{
    const s32 n = world.gameData.getNavigationPointCount();
    for (s32 k = 0; k < n; ++k) {
        const core::vector3df a = pointAt(world, k), b = pointAt(world, k + 1);
        const core::line2df segment(a.X, a.Z, b.X, b.Z);
        const core::vector2df nearest = segment.getClosestPoint(core::vector2df(at.X, at.Z));
        if (nearest.getDistanceFrom(core::vector2df(at.X, at.Z)) < 8.0f && std::fabs(at.Y - a.Y) < 3.0f)
            return true;
    }
    return false;
}

enum class EPlace { Fence, OutsideFence, StartGate, Barrier, Side, Roof, NoseDown };

struct SHeldCase {
    const char* what;
    int mission;
    EPlace place;
    bool computer; // a computer car, else the player's car
    bool keys;     // the player holds W (drives at what holds it)
};

const SHeldCase kHeld[] = {
    {"player beached on the fence, driving", 1, EPlace::Fence, false, true},
    {"computer car beached on the fence", 1, EPlace::Fence, true, false},
    {"player on the start gate, driving", 5, EPlace::StartGate, false, true},
    {"computer car on the start gate", 5, EPlace::StartGate, true, false},
    {"player beached on a flag post, driving", 5, EPlace::Barrier, false, true},
    {"computer car beached on a flag post", 5, EPlace::Barrier, true, false},
    {"player nose-down in the bank, driving", 4, EPlace::NoseDown, false, true},
    {"computer car nose-down in the bank", 1, EPlace::NoseDown, true, false},
    {"player on its side, waiting", 1, EPlace::Side, false, false},
    {"computer car on its side", 8, EPlace::Side, true, false},
    {"player on its roof, waiting", 2, EPlace::Roof, false, false},
    {"player outside the fence, driving along it", 1, EPlace::OutsideFence, false, true},
};

// Parks the case's car; false when the mission lacks the place.
bool parkFor(CRaceWorld& world, const SHeldCase& c, CVehicleEntity* car)
{
    const core::vector3df point = pointAt(world, kPoint);
    const f32 heading = headingAt(world, kPoint);
    core::vector3df ridge;
    switch (c.place) {
    case EPlace::Fence:
        // Astride the fence's top, along it.
        if (!fenceBeside(world, kPoint, ridge))
            return false;
        park(world, car, ridge + core::vector3df(0, 2.3f, 0), heading);
        return true;
    case EPlace::OutsideFence: {
        // Beyond it, near enough to the track to be taken for beside it.
        if (!fenceBeside(world, kPoint, ridge))
            return false;
        core::vector3df out = ridge + (ridge - point).normalize() * 3.0f;
        out.Y = groundUnder(world, out.X, out.Z) + 0.8f;
        park(world, car, out, heading);
        return true;
    }
    case EPlace::StartGate:
    case EPlace::Barrier: {
        const btRigidBody* object = staticBody(world, c.place == EPlace::StartGate ? "StartGate" : "Flag001");
        if (!object)
            return false;
        btVector3 low, high;
        object->getAabb(low, high);
        const btVector3 size = high - low;
        // Along the object's longer side, on its top.
        const f32 along = size.x() > size.z() ? 90.0f : 0.0f;
        const btVector3 middle = 0.5f * (low + high);
        f32 top = high.y();
        topOf(world, object, middle.x(), middle.z(), top);
        park(world, car, core::vector3df(middle.x(), top + 0.6f, middle.z()), along);
        return true;
    }
    case EPlace::NoseDown:
        // Nose first into the ground at the fence's foot, facing it, as a car that ran wide lands.
        if (!fenceBeside(world, kPoint, ridge))
            return false;
        park(world, car, ridge.getInterpolated(point, 0.85f) + core::vector3df(0, 1.5f, 0), heading - 90.0f, 0.0f, 55.0f);
        return true;
    case EPlace::Side:
        park(world, car, point + core::vector3df(0, 1.5f, 0), heading, 90.0f);
        return true;
    case EPlace::Roof:
        park(world, car, point + core::vector3df(0, 2.0f, 0), heading, 180.0f);
        return true;
    }
    return false;
}

class HeldCar : public ::testing::TestWithParam<SHeldCase> {};

TEST_P(HeldCar, IsBackOnTheTrackAndRacingWithinAFewSeconds)
{
    const SHeldCase& c = GetParam();
    const std::string folder = "missions/m0" + std::to_string(c.mission) + "/";
    ASSERT_TRUE(std::filesystem::exists(std::string(SANDVOLT_RUN_DIR) + "/" + folder + "mission.xml"))
        << folder << " is not in the run folder: build the `content` target";
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load(folder)) << world.out;
    world.frames(6 * 60 + 30); // the countdown and half a second of the race
    CVehicleEntity* player = world.player();
    ASSERT_TRUE(!c.computer || world.entities.getVehicleCount() > 1) << folder << " has no computer car";
    CVehicleEntity* car = c.computer ? world.vehicle(player == world.vehicle(0) ? 1 : 0) : player;
    const core::vector3df grid = carAt(world, player);
    ASSERT_TRUE(parkFor(world, c, car)) << folder << " has no such place";
    // As if it had driven there: a computer car heads for its lane's next waypoint.
    car->setPointReached(kPoint);
    if (c.computer) {
        auto* ai = static_cast<CAIControllerPack*>(car->getControllerPack());
        const core::vector3df ahead = pointAt(world, kPoint + 2);
        int next = 0;
        for (int w = 1; w < ai->getWaypointCount(); ++w) {
            const CWaypoint* p = ai->getWaypoint(w);
            const CWaypoint* q = ai->getWaypoint(next);
            if (std::hypot(p->getX() - ahead.X, p->getZ() - ahead.Z) < std::hypot(q->getX() - ahead.X, q->getZ() - ahead.Z))
                next = w;
        }
        ai->setCurrentWaypoint(next);
    }
    world.frames(30);
    const core::vector3df parked = carAt(world, car);
    ASSERT_FALSE(upright(world, car) && onTrack(world, parked))
        << "not held: the car is already on its wheels on the track";

    world.press(KEY_KEY_W, c.keys);
    int frames = 0;
    while (frames < 12 * 60 && !(upright(world, car) && onTrack(world, carAt(world, car)))) {
        world.frame();
        ++frames;
    }
    const core::vector3df back = carAt(world, car);
    ASSERT_LT(frames, 12 * 60) << "still held after 12 s (up axis " << world.bodyOf(car)->getWorldTransform().getBasis().getColumn(1).y() << ") at (" << back.X << ", " << back.Y << ", " << back.Z
                               << "), parked at (" << parked.X << ", " << parked.Y << ", " << parked.Z << ")";

    // Racing again: it gets on round the lap (50 m), the player's car driven. A computer car may
    // first have to find its way round the player waiting on the grid.
    world.press(KEY_KEY_W, !c.computer);
    const int reached = car->getPointReached();
    const int n = world.gameData.getNavigationPointCount();
    auto gained = [&] { return (car->getPointReached() - reached + n) % n; };
    for (int f = 0; f < 25 * 60 && gained() < 5; ++f)
        world.frame();
    world.press(KEY_KEY_W, false);
    EXPECT_GE(gained(), 5) << "it did not get on: point " << reached << " then " << car->getPointReached();
    if (c.computer) {
        EXPECT_LT(carAt(world, player).getDistanceFrom(grid), 0.5f) << "the waiting player was moved";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, HeldCar, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<SHeldCase>& info) { return std::to_string(info.index); });

} // namespace
