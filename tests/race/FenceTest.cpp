// The fence along every game track holds: from anywhere on the track no way out onto the outfield
// misses it (no seam at the checkpoints or the start, no opening beside another stretch), and no
// car driven at it, at any angle and speed, or rammed into it by another gets over it or onto it.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "race/CWaypoint.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;
using racetest::rayHits;
using racetest::staticBody;

namespace {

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
    core::vector2df nearest(const core::vector2df& p) const
    {
        core::vector2df q;
        distance(p, &q);
        return q;
    }
    std::vector<core::vector2df> points;
};

// A game mission loaded in the race, with its fence, its ground and its navigation path.
struct SFenceWorld {
    explicit SFenceWorld(int mission) : folder(racetest::gameMission(mission)) {}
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
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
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

// What became of one car in one drive at the fence.
struct SOutcome {
    bool met = false;        // it touched the fence
    bool beyond = false;     // its middle got past the fence at some moment
    bool onTop = false;      // it ended the drive standing or lying on the fence
    bool under = false;      // it ended the drive under the ground
    float riseBefore = 0.0f; // how high its feet rose over the ground (past its ride height) before it met it
    float riseAfter = 0.0f;  // and after
    float riseEnd = 0.0f;    // and at the end
    bool overturned = false; // it ended the drive on its side or roof
    bool hitCar = false;     // it touched the other car of a ram
    btVector3 at;            // its middle when the drive ended
};

// A game mission's world with the cars taken apart for drives at the fence: the player's car,
// and one computer car that stands against the fence to be rammed; the others are out of the
// physics world. Each drive is a few seconds of the race loop with the accelerator held.
class CFenceRig {
public:
    explicit CFenceRig(int mission) : f(mission) {}
    bool load()
    {
        if (!f.load())
            return false;
        CRaceWorld& world = f.world;
        world.frames(6 * 60 + 10); // the countdown
        physics = world.engine.get()->getDynamicsWorld();
        car = world.player();
        for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
            CVehicleEntity* v = world.vehicle(i);
            topKmh = std::max(topKmh, v->getMaxVelocity());
            if (v == car)
                continue;
            if (!other) {
                other = v;
                continue;
            }
            physics->removeVehicle(v->getPhysicsBody()->getVehicle());
            physics->removeRigidBody(world.bodyOf(v));
        }
        if (other)
            park(other);
        carForce = car->getMaxEngineForce();
        return true;
    }
    // Out of the physics world, and back in it.
    void park(CVehicleEntity* v)
    {
        btRigidBody* body = f.world.bodyOf(v);
        physics->removeVehicle(v->getPhysicsBody()->getVehicle());
        physics->removeRigidBody(body);
    }
    void unpark(CVehicleEntity* v)
    {
        physics->addRigidBody(f.world.bodyOf(v));
        physics->addVehicle(v->getPhysicsBody()->getVehicle());
    }
    float rideHeight(CVehicleEntity* v)
    {
        if (v == car)
            return rideOf(carRide, v);
        return rideOf(otherRide, v);
    }
    // The player's car at the mission's top speed, or with both pick-ups in effect: the rocket's
    // 12 % more top speed and the tyre's 35 % more engine force.
    float setPace(bool boosted)
    {
        car->setMaxVelocity(topKmh * (boosted ? 1.12f : 1.0f));
        car->setMaxEngineForce(carForce * (boosted ? 1.35f : 1.0f));
        return car->getMaxVelocity() / 3.6f;
    }
    // How far from `c` along `way` a walk over the ground a metre up first meets the fence;
    // negative when it does not within `reach`.
    float toFence(const core::vector2df& c, const core::vector2df& way, float reach = 120.0f)
    {
        btVector3 last(c.X, f.groundY(c.X, c.Y) + 1.0f, c.Y);
        for (float run = 1.0f; run <= reach; run += 1.0f) {
            const core::vector2df p = c + way * run;
            const btVector3 next(p.X, f.groundY(p.X, p.Y) + 1.0f, p.Y);
            btVector3 hit;
            if (rayHits(f.world, f.fence, last, next, &hit))
                return run - 1.0f + hit.distance(last) / std::max(next.distance(last), 1e-3f);
            last = next;
        }
        return -1.0f;
    }
    // Puts `v` on the ground at `p` facing `heading`, moving along it at `speed`.
    void launch(CVehicleEntity* v, const core::vector2df& p, const core::vector2df& heading, float speed)
    {
        const float ride = rideHeight(v);
        f.world.teleport(v, core::vector3df(p.X, f.groundY(p.X, p.Y) + ride, p.Y),
                         std::atan2(heading.X, heading.Y) * core::RADTODEG);
        f.world.bodyOf(v)->setLinearVelocity(btVector3(heading.X, 0.0f, heading.Y) * speed);
        f.world.race->restartWatch(v);
    }
    // Whether `v`, where it stands, is clear of the fence: a car put down inside it is thrown
    // out by the physics, no test of how the fence holds a car that meets it.
    bool clearOfFence(CVehicleEntity* v)
    {
        struct SOverlap : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override
            {
                overlaps = overlaps || point.getDistance() < 0.0f;
                return 0;
            }
            bool overlaps = false;
        } overlap;
        physics->contactPairTest(f.world.bodyOf(v), f.fence, overlap);
        return !overlap.overlaps;
    }
    // One frame of a car's drive watched.
    void watch(CVehicleEntity* v, SOutcome& o, bool lookBeyond)
    {
        btRigidBody* body = f.world.bodyOf(v);
        o.met = o.met || touches(physics, body, f.fence);
        btVector3 low, high;
        body->getAabb(low, high);
        o.at = 0.5f * (low + high);
        // The car's origin lies at its wheels' feet; its body is the box above.
        const btVector3& origin = body->getWorldTransform().getOrigin();
        const float rise = origin.y() - f.groundY(origin.x(), origin.z()) - rideHeight(v);
        float& highest = o.met ? o.riseAfter : o.riseBefore;
        highest = std::max(highest, rise);
        // Beyond: a walk low over the ground from the nearest point of the track out to the car
        // meets the fence's foot (a few times a second: a car out there stays out there).
        if (lookBeyond)
            o.beyond = o.beyond || fenceBetween(f.path.nearest(core::vector2df(o.at.x(), o.at.z())),
                                                core::vector2df(o.at.x(), o.at.z()));
    }
    bool fenceBetween(const core::vector2df& a, const core::vector2df& b)
    {
        const float length = a.getDistanceFrom(b);
        const int steps = std::max(1, int(std::ceil(length)));
        btVector3 last(a.X, f.groundY(a.X, a.Y) + 0.5f, a.Y);
        for (int i = 1; i <= steps; ++i) {
            const core::vector2df p = a + (b - a) * (float(i) / float(steps));
            const btVector3 next(p.X, f.groundY(p.X, p.Y) + 0.5f, p.Y);
            if (rayHits(f.world, f.fence, last, next))
                return true;
            last = next;
        }
        return false;
    }
    // Where the drive left the car: on the fence when the fence lies between its middle and the
    // ground under it (the fence's plate under the run-off is no place to stand on), or when it
    // still touches the fence high over the ground; under the ground when its middle has gone
    // through it.
    void settle(CVehicleEntity* v, SOutcome& o)
    {
        watch(v, o, true);
        btRigidBody* body = f.world.bodyOf(v);
        const float ground = f.groundY(o.at.x(), o.at.z());
        o.under = o.at.y() < ground - 1.0f;
        o.onTop = o.at.y() > ground &&
                  rayHits(f.world, f.fence, o.at, btVector3(o.at.x(), ground, o.at.z()));
        // Raised: its underside (the lowest corner of its body, whichever way up it lies) that
        // far over where it is when it stands on its wheels. A car tipped onto its side against
        // the fence is not on it.
        btVector3 low, high;
        body->getAabb(low, high);
        rideHeight(v);
        o.riseEnd = low.y() - ground - (v == car ? carUnder : otherUnder);
        o.onTop = o.onTop || (o.riseEnd > kLifted && touches(physics, body, f.fence));
        o.overturned = body->getWorldTransform().getBasis().getColumn(1).y() < 0.5f;
    }
    // Frames with the accelerator held until both cars have had a second and a half against the
    // fence, or four seconds have gone, or one is beyond it.
    void run(std::initializer_list<std::pair<CVehicleEntity*, SOutcome*>> cars)
    {
        f.world.press(KEY_KEY_W, true);
        int metAt = -1;
        for (int frame = 0; frame < 4 * 60; ++frame) {
            f.world.frame();
            bool beyond = false, met = false;
            for (const auto& c : cars) {
                watch(c.first, *c.second, frame % 4 == 3);
                beyond = beyond || c.second->beyond;
                met = met || c.second->met;
            }
            if (cars.size() == 2) {
                const bool hit = touches(physics, f.world.bodyOf(cars.begin()->first),
                                         f.world.bodyOf((cars.begin() + 1)->first));
                for (const auto& c : cars)
                    c.second->hitCar = c.second->hitCar || hit;
            }
            if (met && metAt < 0)
                metAt = frame;
            if (beyond || (metAt >= 0 && frame - metAt > 90))
                break;
        }
        f.world.press(KEY_KEY_W, false);
        for (const auto& c : cars)
            settle(c.first, *c.second);
    }

    SFenceWorld f;
    btDiscreteDynamicsWorld* physics = nullptr;
    CVehicleEntity* car = nullptr;   // the player's, which drives
    CVehicleEntity* other = nullptr; // a computer car, which is rammed
    float topKmh = 0.0f;

private:
    // Measured once, with the car standing on the grid: its feet's and its underside's height.
    float rideOf(float& ride, CVehicleEntity* v)
    {
        if (ride < 0.0f) {
            const btVector3 at = f.world.bodyOf(v)->getWorldTransform().getOrigin();
            ride = at.y() - f.groundY(at.x(), at.z());
            btVector3 low, high;
            f.world.bodyOf(v)->getAabb(low, high);
            (v == car ? carUnder : otherUnder) = low.y() - f.groundY(at.x(), at.z());
        }
        return ride;
    }
    float carRide = -1.0f, otherRide = -1.0f;
    float carUnder = 0.0f, otherUnder = 0.0f;
    float carForce = 1.0f;
};

// The tally of a mission's drives, printed and checked.
struct STally {
    void add(const SOutcome& o, const std::string& where)
    {
        ++drives;
        hits += o.hitCar;
        if (!o.met && !o.beyond)
            ++missed;
        // A car thrown into the air by the lie of the ground before it got to the fence is no
        // test of the fence's lift, but it must stay inside all the same.
        if (o.riseBefore > 1.0f)
            ++thrownBefore;
        else if (o.riseAfter > kLifted)
            ++lifted;
        if (o.overturned)
            ++overturned;
        if (o.beyond || o.onTop || o.under) {
            o.beyond ? ++beyond : o.onTop ? ++onTop : ++under;
            if (beyond + onTop + under <= 12)
                failures << "\n  " << where << ": "
                         << (o.beyond ? "beyond the fence" : o.onTop ? "on the fence" : "under the ground") << " at ("
                         << o.at.x() << ", " << o.at.y() << ", " << o.at.z() << "), lifted " << o.riseAfter
                         << " m, its underside " << o.riseEnd << " m up at the end";
        }
    }
    // The drives that got out of the track's side of the fence.
    int out() const { return beyond + onTop + under; }
    int drives = 0, hits = 0, missed = 0, beyond = 0, onTop = 0, under = 0, lifted = 0, overturned = 0, thrownBefore = 0;
    std::ostringstream failures;
};

std::string place(size_t k, const core::vector2df& c, float side, float angle)
{
    std::ostringstream s;
    s << "navigation point " << k << " (" << c.X << ", " << c.Y << ") " << (side > 0 ? "left" : "right") << " at "
      << angle << " degrees";
    return s.str();
}

// Navigation points no more than `apart` metres from each other round the lap, and the way off
// the track to a side at an angle to it.
std::vector<size_t> pointsRound(const SPath& path, float apart)
{
    float lap = 0.0f;
    for (size_t k = 0; k < path.size(); ++k)
        lap += path.at(k).getDistanceFrom(path.at(k + 1));
    const size_t stride = std::max<size_t>(1, size_t(apart / (lap / float(path.size()))));
    std::vector<size_t> points;
    for (size_t k = 0; k < path.size(); k += stride)
        points.push_back(k);
    return points;
}

core::vector2df wayOff(const SPath& path, size_t k, float side, float angle)
{
    const core::vector2df d = path.direction(k), left(-d.Y, d.X);
    const float a = angle * core::DEGTORAD;
    return (d * std::cos(a) + left * (side * std::sin(a))).normalize();
}

// The player's car sent at the fence from every 40 m of the lap, to both sides, at angles from a
// graze to head on, at the top speed of the fastest car of the mission and again with both
// pick-ups in effect, holding the accelerator: it never gets beyond the fence nor ends on it, and
// nearly always it is turned along it on its wheels, its feet never rising more than a bounce.
TEST_P(Fence, ACarDrivenAtItStaysInsideOnItsWheels)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    CFenceRig rig(GetParam());
    ASSERT_TRUE(rig.load()) << rig.f.world.out << "\nno Fence or Ground object in " << folder;
    STally tally;
    float fastest = 0.0f;
    for (size_t k : pointsRound(rig.f.path, 40.0f)) {
        const core::vector2df c = rig.f.path.at(k);
        for (float side : {1.0f, -1.0f}) {
            for (float angle : {10.0f, 20.0f, 30.0f, 45.0f, 60.0f, 90.0f}) {
                const core::vector2df way = wayOff(rig.f.path, k, side, angle);
                // From the track, no further than 40 m short of the fence.
                const float reach = rig.toFence(c, way);
                if (reach < 0.0f)
                    continue;
                core::vector2df from = c + way * std::max(0.0f, reach - 40.0f);
                for (bool boosted : {false, true}) {
                    const float speed = rig.setPace(boosted);
                    fastest = std::max(fastest, speed);
                    rig.launch(rig.car, from, way, speed);
                    // A grazing way can run along the fence of another stretch: then from the track.
                    if (!rig.clearOfFence(rig.car)) {
                        from = c;
                        rig.launch(rig.car, from, way, speed);
                    }
                    SOutcome o;
                    rig.run({{rig.car, &o}});
                    tally.add(o, place(k, c, side, angle) + (boosted ? " boosted" : ""));
                }
            }
        }
    }
    rig.setPace(false);
    std::printf("[ fence ] %s: %d drives at %.0f and %.0f km/h: %d beyond the fence, %d on it, %d under the "
                "ground, %d lifted more than a bounce, %d overturned, %d thrown up by the ground before it, %d never "
                "met it\n",
                folder.c_str(), tally.drives, rig.topKmh, fastest * 3.6f, tally.beyond, tally.onTop, tally.under,
                tally.lifted, tally.overturned, tally.thrownBefore, tally.missed);
    EXPECT_EQ(tally.out(), 0) << folder << ": " << tally.out() << " of " << tally.drives
                              << " drives ended beyond or on the fence or under the ground" << tally.failures.str();
    // A hard knock at full speed may still tip a car or bounce it; most drives are turned along
    // the fence on their wheels.
    EXPECT_LT(tally.lifted, tally.drives / 8) << folder << ": drives lifted more than a bounce by the fence";
    EXPECT_LT(tally.thrownBefore, tally.drives / 10) << folder << ": too few drives meet the fence on their wheels";
}

// The player's car sent at the fence from the track at the top speed of the fastest car of the
// mission with a speed pick-up, from 16 points round the lap, to both sides and at angles from a
// graze to head on, holding the accelerator: none of these ends beyond the fence, on it or under
// the ground, and nearly all are turned along it on their wheels.
TEST_P(Fence, ACarDrivenAtItFlatOutFromTheTrackStaysInside)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    CFenceRig rig(GetParam());
    ASSERT_TRUE(rig.load()) << rig.f.world.out << "\nno Fence or Ground object in " << folder;
    rig.setPace(false);
    const float speed = rig.topKmh * 1.15f / 3.6f;
    STally tally;
    const size_t n = rig.f.path.size(), stride = std::max<size_t>(1, n / 16);
    // From points round the lap, the first past the start gate.
    for (size_t k = stride / 2 + 2; k < n; k += stride) {
        const core::vector2df c = rig.f.path.at(k);
        for (float side : {1.0f, -1.0f}) {
            for (float angle : {12.0f, 30.0f, 50.0f, 70.0f, 90.0f}) {
                rig.launch(rig.car, c, wayOff(rig.f.path, k, side, angle), speed);
                SOutcome o;
                rig.run({{rig.car, &o}});
                tally.add(o, place(k, c, side, angle));
            }
        }
    }
    std::printf("[ fence ] %s: %d drives from the track at %.0f km/h: %d beyond the fence, %d on it, %d under the "
                "ground, %d lifted more than a bounce, %d overturned, %d thrown up by the ground before it\n",
                folder.c_str(), tally.drives, speed * 3.6f, tally.beyond, tally.onTop, tally.under, tally.lifted,
                tally.overturned, tally.thrownBefore);
    EXPECT_EQ(tally.out(), 0) << folder << ": " << tally.out() << " of " << tally.drives
                              << " drives ended beyond or on the fence or under the ground" << tally.failures.str();
    EXPECT_LT(tally.lifted + tally.overturned, tally.drives / 10)
        << folder << ": drives lifted or overturned by the fence";
    EXPECT_LT(tally.thrownBefore, tally.drives / 10) << folder << ": too few drives meet the fence on their wheels";
}

// A computer car standing against the fence, rammed by the player's car at full speed with both
// pick-ups from every 40 m of the lap, both sides, from a glance to head on: neither car gets
// over the fence or ends on it.
TEST_P(Fence, ACarRammedIntoItStaysInside)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    CFenceRig rig(GetParam());
    ASSERT_TRUE(rig.load()) << rig.f.world.out << "\nno Fence or Ground object in " << folder;
    if (!rig.other)
        GTEST_SKIP() << folder << " is a rally: the player's car is alone on the track";
    STally rammed, ramming;
    const float speed = rig.setPace(true);
    rig.unpark(rig.other);
    btVector3 low, high;
    rig.f.world.bodyOf(rig.other)->getAabb(low, high);
    const float halfWidth = 0.5f * std::min(high.x() - low.x(), high.z() - low.z());
    for (size_t k : pointsRound(rig.f.path, 40.0f)) {
        const core::vector2df c = rig.f.path.at(k), d = rig.f.path.direction(k);
        for (float side : {1.0f, -1.0f}) {
            const core::vector2df out = wayOff(rig.f.path, k, side, 90.0f);
            const float reach = rig.toFence(c, out);
            if (reach < 0.0f)
                continue;
            // Its side a hand's breadth off the fence's foot, along the track.
            const core::vector2df stand = c + out * (reach - halfWidth - 0.2f);
            for (float angle : {20.0f, 45.0f, 70.0f, 90.0f}) {
                const core::vector2df way = wayOff(rig.f.path, k, side, angle);
                // The rammer comes from up to 30 m off, never from beyond the fence behind it.
                const float behind = rig.toFence(stand, -way, 30.0f);
                float runUp = behind < 0.0f ? 30.0f : behind - 3.0f;
                rig.launch(rig.other, stand, d, 0.0f);
                // Not from inside the fence behind it (its lean reaches out over the run-off).
                for (; runUp >= 8.0f; runUp -= 2.0f) {
                    rig.launch(rig.car, stand - way * runUp, way, speed);
                    if (rig.clearOfFence(rig.car))
                        break;
                }
                if (runUp < 8.0f)
                    continue;
                SOutcome victim, rammer;
                rig.run({{rig.other, &victim}, {rig.car, &rammer}});
                rammed.add(victim, place(k, c, side, angle) + ", the rammed car");
                ramming.add(rammer, place(k, c, side, angle) + ", the ramming car");
            }
        }
    }
    rig.park(rig.other);
    rig.setPace(false);
    std::printf("[ fence ] %s: %d rams at %.0f km/h, %d hit the car at the fence: rammed car %d beyond the fence, %d "
                "on it, %d under the ground, %d lifted more than a bounce; ramming car %d beyond, %d on it, %d under, "
                "%d lifted\n",
                folder.c_str(), rammed.drives, speed * 3.6f, rammed.hits, rammed.beyond, rammed.onTop, rammed.under,
                rammed.lifted, ramming.beyond, ramming.onTop, ramming.under, ramming.lifted);
    EXPECT_GT(rammed.hits, rammed.drives * 3 / 4) << folder << ": too few rams hit the car at the fence";
    EXPECT_EQ(rammed.out() + ramming.out(), 0)
        << folder << ": cars rammed over or onto the fence or under the ground" << rammed.failures.str()
        << ramming.failures.str();
}

INSTANTIATE_TEST_SUITE_P(Missions, Fence, ::testing::Range(1, 9));

} // namespace
