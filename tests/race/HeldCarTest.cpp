// No car is held for the rest of the race: a car beached on the fence, the start gate or a
// barrier, outside the fence, lying on its side or roof, or nose-down in the bank, is back on the
// track and racing within a few seconds, the player's (driving) and the computer cars alike; and
// a player who only waits is never moved.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <cstdio>

#include "RaceFixtures.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "race/CAIControllerPack.h"
#include "race/CTrackCorridor.h"
#include "race/RaceRules.h"
#include "race/CWaypoint.h"
#include "world/BodyTransform.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;
using racetest::staticBody;

namespace {

// The navigation point the cars are parked beside: on a straight part of the lap.
const int kPoint = 20;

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
// the path (or the right), at the ground's height there.
bool fenceBeside(CRaceWorld& world, int k, core::vector3df& foot, bool right = false)
{
    const btRigidBody* fence = staticBody(world, "Fence");
    const core::vector3df at = pointAt(world, k);
    const f32 heading = headingAt(world, k) * core::DEGTORAD;
    const btVector3 left(-std::cos(heading), 0.0f, std::sin(heading));
    const btVector3 from(at.X, at.Y + 0.8f, at.Z), to = from + (right ? -40.0f : 40.0f) * left;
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
    const std::string folder = racetest::gameMission(c.mission);
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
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

// A car that cannot race on comes back behind where it was, never ahead, onto a free place, and
// a computer car races on at once from there.
namespace {

// Put back in the last frame: the put-back leaves the car at rest to the last bit, and nothing
// else the race does stops a car dead.
bool wasPutBack(CRaceWorld& world, CVehicleEntity* car)
{
    const btRigidBody* body = world.bodyOf(car);
    return body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero();
}

// How far along the path `at` lies beyond point `k` (negative: behind it), in the ground plane.
f32 aheadOf(CRaceWorld& world, int k, const core::vector3df& at)
{
    const f32 heading = headingAt(world, k) * core::DEGTORAD;
    const core::vector3df from = at - pointAt(world, k);
    return from.X * std::sin(heading) + from.Z * std::cos(heading);
}

// The path's length from point `from` on to point `to`.
f32 pathBetween(CRaceWorld& world, int from, int to)
{
    const int n = world.gameData.getNavigationPointCount();
    f32 length = 0.0f;
    for (int k = from; k % n != to % n; ++k) {
        const core::vector3df a = pointAt(world, k), b = pointAt(world, k + 1);
        length += core::vector2df(a.X, a.Z).getDistanceFrom(core::vector2df(b.X, b.Z));
    }
    return length;
}

// The navigation point nearest to `at` in the ground plane.
int nearestPoint(CRaceWorld& world, const core::vector3df& at)
{
    int nearest = 0;
    for (int k = 1; k < world.gameData.getNavigationPointCount(); ++k) {
        const core::vector3df p = pointAt(world, k), q = pointAt(world, nearest);
        if (std::hypot(p.X - at.X, p.Z - at.Z) < std::hypot(q.X - at.X, q.Z - at.Z))
            nearest = k;
    }
    return nearest;
}

// `out` metres beyond the fence beside point k, on the ground there (the car's centre 0.8 above).
bool outsideFence(CRaceWorld& world, int k, f32 out, core::vector3df& at, f32* fenceTop = nullptr, bool right = false)
{
    core::vector3df foot;
    if (!fenceBeside(world, k, foot, right))
        return false;
    at = foot + (foot - pointAt(world, k)).normalize() * out;
    at.Y = groundUnder(world, at.X, at.Z) + 0.8f;
    if (fenceTop)
        *fenceTop = foot.Y + 1.6f;
    return true;
}

CVehicleEntity* computerCar(CRaceWorld& world, int which)
{
    int seen = 0;
    for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
        if (world.vehicle(i) != world.player() && seen++ == which)
            return world.vehicle(i);
    }
    return nullptr;
}

TEST(PutBack, ACarBeyondTheFenceWhereTheGroundRisesOverItGainsNothing)
{
    // m02's canyon floor rises over the fence's top beside a stretch of the lap: from there a car
    // looks down on the track. It leaves the track there, drives along outside for 300 m, and
    // is held there with the forward key until the race puts it back.
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load("missions/m02/")) << world.out;
    const int n = world.gameData.getNavigationPointCount();
    int left = -1;
    for (int k = kPoint; k < n && left < 0; ++k) {
        bool risen = true;
        for (int j = k; j < k + 10 && risen; ++j) {
            core::vector3df at;
            f32 top = 0.0f;
            risen = outsideFence(world, j, 5.0f, at, &top) && at.Y - 0.8f > top;
        }
        if (risen)
            left = k;
    }
    ASSERT_GE(left, 0) << "no stretch of m02 where the ground outside the fence rises over it";

    world.frames(6 * 60 + 30);
    CVehicleEntity* car = world.player();
    car->setPointReached(left);
    park(world, car, pointAt(world, left) + core::vector3df(0, 0.8f, 0), headingAt(world, left));
    world.frame();
    ASSERT_EQ(car->getPointReached(), left);

    // Along outside, a few metres a frame.
    int last = left;
    for (int k = left; k < n && pathBetween(world, left, k) < 300.0f; ++k) {
        core::vector3df from, to;
        if (!outsideFence(world, k, 5.0f, from) || !outsideFence(world, k + 1, 5.0f, to))
            continue;
        for (int step = 0; step < 4; ++step) {
            park(world, car, from.getInterpolated(to, 1.0f - step / 4.0f), headingAt(world, k));
            world.frame();
        }
        last = k + 1;
    }
    ASSERT_GT(pathBetween(world, left, last), 250.0f) << "it drove along outside from " << left << " to " << last;
    const int reachedOutside = car->getPointReached();
    world.press(KEY_KEY_W, true);
    int frames = 0;
    do {
        world.frame();
        ++frames;
    } while (frames < 10 * 60 && !wasPutBack(world, car));
    world.press(KEY_KEY_W, false);
    ASSERT_LT(frames, 10 * 60) << "not put back";
    const core::vector3df back = carAt(world, car);
    const int backAt = nearestPoint(world, back);
    const f32 gained = aheadOf(world, left, back) > 0.0f ? pathBetween(world, left, backAt) : 0.0f;
    std::printf("[ put-back ] m02: left the track at point %d, drove outside to point %d, reached %d meanwhile, "
                "put back at point %d (%.0f m ahead of where it left)\n",
                left, last, reachedOutside, backAt, gained);
    EXPECT_EQ(reachedOutside, left) << "points reached from beyond the fence";
    EXPECT_LE(aheadOf(world, left, back), 1.0f) << "put back ahead of where it left the track, at point " << backAt;
}

TEST(PutBack, NoPlaceBeyondTheFenceReachesAPointOnAnyMission)
{
    for (int mission = 1; mission <= 8; ++mission) {
        const std::string folder = racetest::gameMission(mission);
        SCOPED_TRACE(folder);
        CRaceWorld world(SANDVOLT_RUN_DIR);
        ASSERT_TRUE(world.load(folder)) << world.out;
        world.frame();
        CTrackCorridor corridor;
        corridor.measure(&world.gameData, world.engine.get()->getDynamicsWorld());
        const int n = world.gameData.getNavigationPointCount();
        int places = 0, counted = 0;
        for (int k = 1; k < n; ++k) {
            for (int side = 0; side < 4; ++side) {
                const f32 out = side % 2 ? 8.0f : 5.0f;
                core::vector3df at;
                if (!outsideFence(world, k, out, at, nullptr, side >= 2) || onTrack(world, at))
                    continue;
                ++places;
                CVehicleEntity car(0, "Car");
                car.setPointReached(k - 1);
                if (updatePointReached(&car, at, &world.gameData, &corridor)) {
                    ++counted;
                    ADD_FAILURE() << "from " << out << " m beyond the fence beside point " << k << " point "
                                  << car.getPointReached() << " counts as reached";
                }
            }
        }
        std::printf("[ put-back ] %s: %d places 5 and 8 m beyond the fence on either side, %d reach a point\n", folder.c_str(), places, counted);
        EXPECT_GT(places, 2 * n) << "the fence was not found";
    }
}

TEST(PutBack, TwoCarsPutBackAtTheSamePointAndThePlayerWaitingThereEndApart)
{
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load("missions/m01/")) << world.out;
    world.frames(6 * 60 + 30);
    CVehicleEntity* player = world.player();
    CVehicleEntity* first = computerCar(world, 0);
    CVehicleEntity* second = computerCar(world, 1);
    ASSERT_TRUE(first && second);
    // Both computer cars nose-in at the fence until they back out.
    const CVehicleEntity* cars[] = {first, second};
    for (int c = 0; c < 2; ++c) {
        core::vector3df foot;
        ASSERT_TRUE(fenceBeside(world, kPoint + 6 * c, foot));
        const core::vector3df at = foot.getInterpolated(pointAt(world, kPoint + 6 * c), 0.75f);
        park(world, const_cast<CVehicleEntity*>(cars[c]), at + core::vector3df(0, 0.8f, 0), headingAt(world, kPoint + 6 * c) - 90.0f);
    }
    const int point = kPoint + 12;
    park(world, player, pointAt(world, point) + core::vector3df(0, 0.8f, 0), headingAt(world, point));
    bool backing[2] = {false, false};
    for (int f = 0; f < 5 * 60 && !(backing[0] && backing[1]); ++f) {
        world.frame();
        for (int c = 0; c < 2; ++c)
            backing[c] = backing[c] || const_cast<CVehicleEntity*>(cars[c])->getControllerPack()->getEngineForce() < 0.0f;
    }
    ASSERT_TRUE(backing[0] && backing[1]) << "the computer cars never backed out from the fence";

    // Both held with the same last point, where the player waits: put back in the same frame.
    const core::aabbox3df box = [&] {
        btVector3 low, high;
        staticBody(world, "Ground")->getAabb(low, high);
        return core::aabbox3df(low.x(), low.y(), low.z(), high.x(), high.y(), high.z());
    }();
    first->setPointReached(point);
    second->setPointReached(point);
    world.teleport(first, core::vector3df(box.MaxEdge.X + 5.0f, box.MaxEdge.Y, box.MinEdge.Z + 10.0f));
    world.teleport(second, core::vector3df(box.MaxEdge.X + 5.0f, box.MaxEdge.Y, box.MinEdge.Z + 30.0f));
    // A third one, where there is one, finds the places beside the point taken too.
    CVehicleEntity* third = computerCar(world, 2);
    if (third) {
        third->setPointReached(point);
        world.teleport(third, core::vector3df(box.MaxEdge.X + 5.0f, box.MaxEdge.Y, box.MinEdge.Z + 50.0f));
    }
    world.frame();
    ASSERT_TRUE(wasPutBack(world, first) && wasPutBack(world, second) && (!third || wasPutBack(world, third)));
    CVehicleEntity* all[] = {player, first, second, third};
    const int count = third ? 4 : 3;
    for (int a = 0; a < count; ++a) {
        const core::vector3df at = carAt(world, all[a]);
        EXPECT_LE(aheadOf(world, point, at), 1.0f) << all[a]->getName() << " put back ahead of its last point";
        EXPECT_LT(at.getDistanceFrom(pointAt(world, point)), 60.0f) << all[a]->getName() << " put back far from its point";
        std::printf("[ put-back ] %s at %.1f m along the path from point %d, %.1f m from it\n", all[a]->getName().c_str(),
                    aheadOf(world, point, at), point, at.getDistanceFrom(pointAt(world, point)));
        for (int b = a + 1; b < count; ++b)
            EXPECT_GT(at.getDistanceFrom(carAt(world, all[b])), 4.5f) << all[a]->getName() << " on " << all[b]->getName();
    }
    // They race on at once, forwards: nothing of the backing out is left.
    for (int f = 0; f < 60; ++f) {
        world.frame();
        for (int c = 1; c < 3; ++c)
            ASSERT_GE(all[c]->getControllerPack()->getEngineForce(), 0.0f) << all[c]->getName() << " backs away " << f << " frames after the put-back";
    }
    for (int a = 0; a < count; ++a) {
        EXPECT_TRUE(upright(world, all[a])) << all[a]->getName();
        for (int b = a + 1; b < count; ++b)
            EXPECT_GT(carAt(world, all[a]).getDistanceFrom(carAt(world, all[b])), 3.0f) << all[a]->getName() << " on " << all[b]->getName();
    }
    for (int f = 0; f < 10 * 60; ++f)
        world.frame();
    EXPECT_GE(pathBetween(world, point, first->getPointReached()), 50.0f) << first->getName() << " did not race on";
    EXPECT_GE(pathBetween(world, point, second->getPointReached()), 50.0f) << second->getName() << " did not race on";
}

TEST(PutBack, AMissionWithFarApartNavigationPointsIsRacedAsOneWithNearOnes)
{
    // m01's path thinned to a point every 100 m or more.
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load("missions/m01/")) << world.out;
    std::vector<core::vector3df> kept;
    for (int k = 0; k < world.gameData.getNavigationPointCount(); ++k) {
        const core::vector3df p = pointAt(world, k);
        if (kept.empty() || core::vector2df(p.X, p.Z).getDistanceFrom(core::vector2df(kept.back().X, kept.back().Z)) >= 100.0f)
            kept.push_back(p);
    }
    world.gameData.clearNavigation();
    for (const core::vector3df& p : kept)
        world.gameData.addNavigationPoint(new CWaypoint(p.X, p.Y, p.Z));
    ASSERT_GE(kept.size(), 5u);
    // The computer cars alone, for a minute of the race.
    CPhysicsBody* mine = world.player()->getPhysicsBody();
    btDiscreteDynamicsWorld* physics = world.engine.get()->getDynamicsWorld();
    physics->removeVehicle(mine->getVehicle());
    physics->removeRigidBody(mine->getRigidBody());
    int putBacks = 0;
    world.frames(6 * 60 + 60);
    std::vector<int> reached, gains;
    for (int c = 0; computerCar(world, c); ++c) {
        reached.push_back(computerCar(world, c)->getPointReached());
        gains.push_back(0);
    }
    for (int f = 0; f < 60 * 60; ++f) {
        world.frame();
        for (size_t c = 0; c < reached.size(); ++c) {
            CVehicleEntity* car = computerCar(world, static_cast<int>(c));
            putBacks += wasPutBack(world, car) ? 1 : 0;
            gains[c] += car->getPointReached() != reached[c] ? 1 : 0;
            reached[c] = car->getPointReached();
        }
    }
    std::printf("[ put-back ] m01 with %zu navigation points: %d computer cars put back in a minute\n", kept.size(), putBacks);
    EXPECT_EQ(putBacks, 0);
    // A minute of racing is more than a lap: every point is reached in turn.
    for (size_t c = 0; c < reached.size(); ++c)
        EXPECT_GE(gains[c], static_cast<int>(kept.size())) << computerCar(world, static_cast<int>(c))->getName();
    physics->addRigidBody(mine->getRigidBody());
    physics->addVehicle(mine->getVehicle());
}

} // namespace

// A car grinding along the fence, held and driven, and the watch over long frames.
namespace {

class HeldCarAlongTheFence : public ::testing::TestWithParam<int> {};

TEST_P(HeldCarAlongTheFence, PlayerGrindingWithTheForwardKeyIsBackAndRacingWithinSevenSeconds)
{
    const std::string folder = racetest::gameMission(GetParam());
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load(folder)) << world.out;
    world.frames(6 * 60 + 30);
    // Against the fence, its wheels on that side up on it, along it: no drive while a wheel
    // stands on it, a lurch when none does.
    CVehicleEntity* car = world.player();
    core::vector3df foot;
    ASSERT_TRUE(fenceBeside(world, kPoint, foot));
    core::vector3df at = foot + (pointAt(world, kPoint) - foot).normalize() * 1.0f;
    at.Y = foot.Y + 1.7f;
    park(world, car, at, headingAt(world, kPoint), -35.0f);
    car->setPointReached(kPoint);
    const core::vector3df parked = carAt(world, car);
    world.press(KEY_KEY_W, true);
    // Either the car works itself free along the fence and races on (the fence turns it along
    // and never lifts it), or the watch puts it back: within 7 s of the forward key either way.
    int frames = 0;
    bool putBack = false;
    do {
        world.frame();
        ++frames;
        putBack = wasPutBack(world, car);
    } while (frames < 12 * 60 && !putBack && pathBetween(world, kPoint, car->getPointReached()) < 50.0f);
    const core::vector3df back = carAt(world, car);
    std::printf("[ held ] %s: grinding along the fence from (%.1f, %.1f), %s after %.2f s of the forward key, "
                "%.1f m from there\n", folder.c_str(), parked.X, parked.Z, putBack ? "put back" : "came free and raced on",
                frames / 60.0f, back.getDistanceFrom(parked));
    ASSERT_LT(frames, 12 * 60) << "still grinding after 12 s";
    EXPECT_LE(frames, 7 * 60) << "held for more than 7 s";
    if (!putBack)
        return;
    EXPECT_GE(frames, 6 * 60) << "put back before 6 s";
    EXPECT_LE(aheadOf(world, kPoint, back), 1.0f) << "put back ahead of where it was";
    EXPECT_TRUE(upright(world, car) && onTrack(world, back));
    // Racing again: 50 m on round the lap.
    const int reached = car->getPointReached();
    int f = 0;
    while (f < 20 * 60 && pathBetween(world, reached, car->getPointReached()) < 50.0f) {
        world.frame();
        ++f;
    }
    world.press(KEY_KEY_W, false);
    EXPECT_LT(f, 20 * 60) << "it did not race on from point " << reached;
}

INSTANTIATE_TEST_SUITE_P(Missions, HeldCarAlongTheFence, ::testing::Range(1, 9));

// The player's car dragged along beside the fence at a crawl, the forward key held, passing a
// navigation point every 4 s: a crawl is no progress, however many points it passes.
TEST(HeldCarAlongTheFence, ACrawlPastAPointNowAndThenIsPutBackWithinSevenSeconds)
{
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load("missions/m02/")) << world.out;
    world.frames(6 * 60 + 30);
    CVehicleEntity* car = world.player();
    const int n = world.gameData.getNavigationPointCount();
    car->setPointReached(kPoint);
    world.press(KEY_KEY_W, true);
    int frames = 0;
    bool putBack = false;
    f32 crawled = 0.0f, spacing = 0.0f;
    for (int k = kPoint; k < n - 1 && !putBack; ++k) {
        core::vector3df footA, footB;
        ASSERT_TRUE(fenceBeside(world, k, footA) && fenceBeside(world, k + 1, footB));
        // Halfway to the fence, well inside it.
        const core::vector3df a = pointAt(world, k).getInterpolated(footA, 0.5f);
        const core::vector3df b = pointAt(world, k + 1).getInterpolated(footB, 0.5f);
        spacing = std::max(spacing, a.getDistanceFrom(b));
        for (int f = 0; f < 4 * 60 && !putBack; ++f) {
            core::vector3df at = a.getInterpolated(b, 1.0f - f / 240.0f);
            at.Y = groundUnder(world, at.X, at.Z) + 0.8f;
            park(world, car, at, headingAt(world, k));
            world.frame();
            ++frames;
            crawled += a.getDistanceFrom(b) / 240.0f;
            putBack = carAt(world, car).getDistanceFrom(at) > 2.0f;
        }
    }
    world.press(KEY_KEY_W, false);
    ASSERT_LT(spacing * 1.5f, 20.0f) << "the points lie too far apart for a crawl to pass one every 4 s";
    std::printf("[ held ] m02: crawling at %.1f m/s past a point every 4 s, put back after %.2f s (%d points passed)\n",
                crawled / (frames / 60.0f), frames / 60.0f, car->getPointReached() - kPoint);
    ASSERT_TRUE(putBack) << "never put back while crawling " << crawled << " m in " << frames / 60.0f << " s";
    EXPECT_GE(frames, 6 * 60);
    EXPECT_LE(frames, 7 * 60);
}

// A frame of a second or more runs 30 steps of the world, half a second: the watch counts those.
TEST(HeldCarSlowFrames, TheWatchCountsTheWorldsTimeNotTheClock)
{
    CRaceWorld world(SANDVOLT_RUN_DIR);
    world.framesPerSecond = 1;
    ASSERT_TRUE(world.load("missions/m01/")) << world.out;
    world.frames(7);
    CVehicleEntity* car = computerCar(world, 0);
    ASSERT_TRUE(car);
    core::vector3df ridge;
    ASSERT_TRUE(fenceBeside(world, kPoint, ridge));
    park(world, car, ridge + core::vector3df(0, 2.3f, 0), headingAt(world, kPoint));
    car->setPointReached(kPoint);
    int frames = 0;
    do {
        world.frame();
        ++frames;
    } while (frames < 30 && !wasPutBack(world, car));
    // Its watch ran from the start of the race: it may have had a little under 6 s to go.
    const f32 worldSeconds = 0.5f * static_cast<f32>(frames);
    EXPECT_GE(worldSeconds, 5.0f) << "put back after " << frames << " frames of a second";
    EXPECT_LE(worldSeconds, 7.0f) << "put back after " << frames << " frames of a second";
}

// At 3 frames a second a computer car nose-in at the fence backs out after 2.5 s of its world.
TEST(HeldCarSlowFrames, AComputerCarBacksOutAfterTwoAndAHalfSecondsOfItsWorld)
{
    for (int fps : {3, 1}) {
        CRaceWorld world(SANDVOLT_RUN_DIR);
        world.framesPerSecond = fps;
        ASSERT_TRUE(world.load("missions/m01/")) << world.out;
        world.frames(7 * fps);
        CVehicleEntity* car = computerCar(world, 0);
        ASSERT_TRUE(car);
        core::vector3df foot;
        ASSERT_TRUE(fenceBeside(world, kPoint, foot));
        const core::vector3df at = foot.getInterpolated(pointAt(world, kPoint), 0.8f);
        park(world, car, at + core::vector3df(0, 0.8f, 0), headingAt(world, kPoint) - 90.0f);
        auto* ai = static_cast<CAIControllerPack*>(car->getControllerPack());
        ai->restartWhereItStands();
        int frames = 0;
        while (frames < 10 * fps && ai->getEngineForce() >= 0.0f) {
            world.frame();
            ++frames;
        }
        const f32 worldSeconds = static_cast<f32>(frames) * std::min(1.0f / static_cast<f32>(fps), 0.5f);
        EXPECT_GE(worldSeconds, 2.5f) << fps << " fps: backed out after " << frames << " frames";
        EXPECT_LE(worldSeconds, 3.5f) << fps << " fps: backed out after " << frames << " frames";
    }
}

} // namespace
