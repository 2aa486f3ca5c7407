// The fence along every game track holds: from anywhere on the track no way out onto the outfield
// misses it (no seam at the checkpoints or the start, no opening beside another stretch), and a
// car driven at it flat out, at any angle, stays inside and is turned along it, not lifted onto it.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "race/CWaypoint.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;

namespace {

btRigidBody* staticBody(CRaceWorld& world, const std::string& name)
{
    for (int i = 0; i < world.entities.getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = world.entities.getStaticObject(i);
        if (object->getName() == name && object->getPhysicsBody())
            return object->getPhysicsBody()->getRigidBody();
    }
    return nullptr;
}

// A ray that sees only one body.
bool rayHits(CRaceWorld& world, const btCollisionObject* only, const btVector3& from, const btVector3& to,
             btVector3* at = nullptr)
{
    struct SOnly : btCollisionWorld::ClosestRayResultCallback {
        SOnly(const btVector3& a, const btVector3& b, const btCollisionObject* o) :
            ClosestRayResultCallback(a, b), object(o)
        {
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return proxy->m_clientObject == object;
        }
        const btCollisionObject* object;
    } ray(from, to, only);
    world.engine.get()->getDynamicsWorld()->rayTest(from, to, ray);
    if (ray.hasHit() && at)
        *at = ray.m_hitPointWorld;
    return ray.hasHit();
}

// The body touches `other` after the last step.
bool touches(btDiscreteDynamicsWorld* physics, const btCollisionObject* body, const btCollisionObject* other)
{
    btDispatcher* dispatcher = physics->getDispatcher();
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const bool pair = (manifold->getBody0() == body && manifold->getBody1() == other) ||
                          (manifold->getBody1() == body && manifold->getBody0() == other);
        if (pair && manifold->getNumContacts() > 0)
            return true;
    }
    return false;
}

// How far a car's feet may rise over the ground after it meets the fence: a bounce, not a launch.
const float kLifted = 1.5f;

// The navigation path as a closed line in the ground plane.
struct SPath {
    explicit SPath(CRaceWorld& world)
    {
        for (s32 k = 0; k < world.gameData.getNavigationPointCount(); ++k) {
            const CWaypoint* p = world.gameData.getNavigationPoint(k);
            points.emplace_back(p->getX(), p->getZ());
        }
    }
    size_t size() const { return points.size(); }
    core::vector2df at(size_t k) const { return points[k % points.size()]; }
    core::vector2df direction(size_t k) const
    {
        return (at(k + 1) - at(k + points.size() - 1)).normalize();
    }
    // Distance to the nearest point of the line, and that point.
    float distance(const core::vector2df& p, core::vector2df* nearest = nullptr) const
    {
        float best = 1e9f;
        for (size_t k = 0; k < points.size(); ++k) {
            const core::vector2df a = at(k), b = at(k + 1), ab = b - a;
            const float t = core::clamp((p - a).dotProduct(ab) / std::max(ab.getLengthSQ(), 1e-6f), 0.0f, 1.0f);
            const core::vector2df q = a + ab * t;
            const float d = q.getDistanceFrom(p);
            if (d < best) {
                best = d;
                if (nearest)
                    *nearest = q;
            }
        }
        return best;
    }
    std::vector<core::vector2df> points;
};

std::string missionFolder(int mission) { return "missions/m0" + std::to_string(mission) + "/"; }

// A game mission loaded in the race, with its fence, its ground and its navigation path.
struct SFenceWorld {
    explicit SFenceWorld(int mission) : folder(missionFolder(mission)) {}
    bool load()
    {
        if (!world.load(folder))
            return false;
        fence = staticBody(world, "Fence");
        ground = staticBody(world, "Ground");
        path = SPath(world);
        return fence && ground;
    }
    float groundY(float x, float z)
    {
        btVector3 at;
        return rayHits(world, ground, btVector3(x, 2000.0f, z), btVector3(x, -2000.0f, z), &at) ? at.y() : -1e9f;
    }
    std::string folder;
    CRaceWorld world{SANDVOLT_RUN_DIR};
    btRigidBody* fence = nullptr;
    btRigidBody* ground = nullptr;
    SPath path{world};
};

class Fence : public ::testing::TestWithParam<int> {};

// From every navigation point, to both sides and at several angles, a walk over the ground at
// wheel and at roof height meets the fence before it is far out, unless it comes onto a track
// again first.
TEST_P(Fence, EveryWayOffTheTrackMeetsIt)
{
    const std::string folder = missionFolder(GetParam());
    ASSERT_TRUE(std::filesystem::exists(std::string(SANDVOLT_RUN_DIR) + "/" + folder + "mission.xml"))
        << folder << " is not in the run folder: build the `content` target";
    SFenceWorld f(GetParam());
    ASSERT_TRUE(f.load()) << f.world.out << "\nno Fence or Ground object in " << folder;
    std::ostringstream gaps;
    int open = 0;
    for (size_t k = 0; k < f.path.size(); ++k) {
        const core::vector2df c = f.path.at(k), d = f.path.direction(k);
        for (float side : {1.0f, -1.0f}) {
            const core::vector2df left(-d.Y, d.X);
            for (float angle : {90.0f, 60.0f, 30.0f, 120.0f, 150.0f}) {
                const float a = angle * core::DEGTORAD;
                const core::vector2df way = (d * std::cos(a) + left * (side * std::sin(a))).normalize();
                for (float lift : {0.4f, 1.6f, 3.0f}) {
                    bool met = false, leftTrack = false, backOn = false;
                    core::vector2df p = c;
                    btVector3 last(p.X, f.groundY(p.X, p.Y) + lift, p.Y);
                    float off = 0.0f;
                    for (float run = 1.0f; run < 200.0f && !met && !backOn && off < 60.0f; run += 1.0f) {
                        p = c + way * run;
                        const btVector3 next(p.X, f.groundY(p.X, p.Y) + lift, p.Y);
                        met = rayHits(f.world, f.fence, last, next);
                        last = next;
                        off = f.path.distance(p);
                        leftTrack = leftTrack || off > 10.0f;
                        backOn = leftTrack && off < 4.0f;
                    }
                    // A walk that stays on the track all the way (along a straight from a bend)
                    // or comes onto it again found no way out.
                    if (!met && off >= 60.0f) {
                        if (++open <= 12)
                            gaps << "\n  from navigation point " << k << " (" << c.X << ", " << c.Y << ") "
                                 << (side > 0 ? "left" : "right") << " at " << angle << " degrees, "
                                 << lift << " m over the ground: out to (" << p.X << ", " << p.Y << ")";
                    }
                }
            }
        }
    }
    EXPECT_EQ(open, 0) << folder << ": " << open << " ways out miss the fence" << gaps.str();
}

// The player's car sent at the fence at the top speed of the fastest car of the mission with a
// speed pick-up, from points all round the lap, to both sides and at angles from a graze to head
// on, holding the accelerator: it never ends up beyond the fence, and nearly always it is turned
// along it on its wheels, its feet never rising more than a bounce over the ground.
TEST_P(Fence, ACarDrivenAtItFlatOutStaysInsideOnItsWheels)
{
    const std::string folder = missionFolder(GetParam());
    ASSERT_TRUE(std::filesystem::exists(std::string(SANDVOLT_RUN_DIR) + "/" + folder + "mission.xml"))
        << folder << " is not in the run folder: build the `content` target";
    SFenceWorld f(GetParam());
    ASSERT_TRUE(f.load()) << f.world.out << "\nno Fence or Ground object in " << folder;
    CRaceWorld& world = f.world;
    world.frames(6 * 60 + 10); // the countdown
    CVehicleEntity* car = world.player();
    btDiscreteDynamicsWorld* physics = world.engine.get()->getDynamicsWorld();
    // The computer cars out of the way: each run is the player's car and the fence alone.
    float topKmh = 0.0f;
    for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
        topKmh = std::max(topKmh, world.vehicle(i)->getMaxVelocity());
        if (i == world.entities.getPlayerVehicleIndex())
            continue;
        physics->removeVehicle(world.vehicle(i)->getPhysicsBody()->getVehicle());
        physics->removeRigidBody(world.bodyOf(world.vehicle(i)));
    }
    const float speed = topKmh * 1.15f / 3.6f;
    btRigidBody* body = world.bodyOf(car);
    const btVector3 grid = body->getWorldTransform().getOrigin();
    const float rideHeight = grid.y() - f.groundY(grid.x(), grid.z());

    std::ostringstream failures;
    int runs = 0, outside = 0, bounced = 0, thrownBefore = 0;
    const size_t n = f.path.size(), stride = std::max<size_t>(1, n / 16);
    // From points round the lap, the first past the start gate.
    for (size_t k = stride / 2 + 2; k < n; k += stride) {
        const core::vector2df c = f.path.at(k), d = f.path.direction(k), left(-d.Y, d.X);
        for (float side : {1.0f, -1.0f}) {
            for (float angle : {12.0f, 30.0f, 50.0f, 70.0f, 90.0f}) {
                const float a = angle * core::DEGTORAD;
                const core::vector2df heading = (d * std::cos(a) + left * (side * std::sin(a))).normalize();
                world.teleport(car, core::vector3df(c.X, f.groundY(c.X, c.Y) + rideHeight, c.Y),
                               std::atan2(heading.X, heading.Y) * core::RADTODEG);
                body->setLinearVelocity(btVector3(heading.X, 0.0f, heading.Y) * speed);
                world.press(KEY_KEY_W, true);
                // How high the car's feet rose over the ground before and after it first met
                // the fence, and whether it ended beyond it.
                float riseBefore = 0.0f, riseAfter = 0.0f;
                bool met = false, beyond = false;
                btVector3 at;
                for (int frame = 0; frame < 4 * 60 && !beyond; ++frame) {
                    world.frame();
                    met = met || touches(physics, body, f.fence);
                    // The car's origin lies at its wheels' feet; its body is the box above.
                    btVector3 low, high;
                    body->getAabb(low, high);
                    at = 0.5f * (low + high);
                    const btVector3& origin = body->getWorldTransform().getOrigin();
                    const float rise = origin.y() - f.groundY(origin.x(), origin.z()) - rideHeight;
                    (met ? riseAfter : riseBefore) = std::max(met ? riseAfter : riseBefore, rise);
                    core::vector2df nearest;
                    f.path.distance(core::vector2df(at.x(), at.z()), &nearest);
                    beyond = rayHits(world, f.fence,
                                     btVector3(nearest.X, f.groundY(nearest.X, nearest.Y) + 1.0f, nearest.Y), at);
                }
                world.press(KEY_KEY_W, false);
                const float up = body->getWorldTransform().getBasis().getColumn(1).y();
                ++runs;
                // A car thrown into the air by the lie of the ground before it got to the fence
                // is no test of the fence.
                if (riseBefore > 1.0f) {
                    ++thrownBefore;
                    continue;
                }
                if (beyond) {
                    ++outside;
                    failures << "\n  from navigation point " << k << " (" << c.X << ", " << c.Y << ") "
                             << (side > 0 ? "left" : "right") << " at " << angle << " degrees: beyond the fence at ("
                             << at.x() << ", " << at.y() << ", " << at.z() << ")";
                } else if (riseAfter > kLifted || up < 0.5f) {
                    ++bounced;
                }
            }
        }
    }
    std::printf("[ fence ] %s: %d runs at %.0f km/h: %d beyond the fence, %d lifted or overturned by it, "
                "%d thrown up by the ground before it\n",
                folder.c_str(), runs, speed * 3.6f, outside, bounced, thrownBefore);
    EXPECT_EQ(outside, 0) << folder << ": " << outside << " of " << runs << " runs at " << speed * 3.6f
                          << " km/h ended beyond the fence" << failures.str();
    // A hard knock at full speed may still tip a car or bounce it on a rare line; most runs are
    // turned along the fence on their wheels.
    EXPECT_LT(bounced, runs / 10) << folder << ": " << bounced << " of " << runs
                                  << " runs lifted or overturned by the fence";
    EXPECT_LT(thrownBefore, runs / 10) << folder << ": too few runs meet the fence on their wheels";
    for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
        if (i == world.entities.getPlayerVehicleIndex())
            continue;
        physics->addRigidBody(world.bodyOf(world.vehicle(i)));
        physics->addVehicle(world.vehicle(i)->getPhysicsBody()->getVehicle());
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, Fence, ::testing::Range(1, 9));

} // namespace
