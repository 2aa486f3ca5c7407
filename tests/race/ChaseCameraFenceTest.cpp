// The chase camera in the game's races, on the game's missions: the forward key held from the grid
// with no steering runs the player's car wide into the first bend and along the outside fence, and
// a car put beside the outside fence of the sharpest bends is driven in under the fence's top. On
// every frame the player sees the car from outside it, with nothing solid in between, the camera's
// near plane clear of the ground, the fence and the scenery, and no jumping back and forth.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "race/CWaypoint.h"
#include "race/SGroundRay.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;
using racetest::rayHits;
using racetest::staticBody;

namespace {

// How far the near plane reaches ahead of the eye: nothing solid may come closer.
const float kNearReach = 1.0f;
// The car's drawn body, grown by this on every side.
const float kBodyMargin = 0.3f;
// More than the eye moves against the car in one frame when it follows or turns back smoothly.
const float kJump = 1.0f;
// Further than any car moves in one frame.
const float kPutBack = 3.0f;
// A jump back within this many frames of the last is a camera that cannot make up its mind.
const int kBackAndForth = 30;

btVector3 toBullet(const core::vector3df& v) { return btVector3(v.X, v.Y, v.Z); }

// Whether any static object with contact response (the ground, the fence, the scenery) comes within
// `radius` of `at`.
bool solidNear(btDiscreteDynamicsWorld* physics, const core::vector3df& at, float radius)
{
    struct SAny : btCollisionWorld::ContactResultCallback {
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return (proxy->m_collisionFilterGroup & btBroadphaseProxy::StaticFilter) && object->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override
        {
            if (point.getDistance() < 0.0f)
                hit = true;
            return 0;
        }
        bool hit = false;
    } near;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(at)));
    physics->contactTest(&probe, near);
    return near.hit;
}

// What the player sees on one frame.
struct SView {
    bool insideCar = false;  // the eye within the car's drawn body
    bool hidden = false;     // something solid between the eye and the car's middle
    bool buried = false;     // the ground, the fence or the scenery within the near plane's reach
    // The car's own middle in a surface (pressed into the fence for a physics step): nowhere sees
    // it then, and the frame is not the camera's to answer for.
    bool carSunk = false;
    core::vector3df eye, middle;
};

SView viewOf(CRaceWorld& world, CVehicleEntity* car)
{
    SView view;
    scene::IAnimatedMeshSceneNode* body = car->getBodyNode();
    scene::ICameraSceneNode* camera = world.camera.getCameraNode();
    body->updateAbsolutePosition();
    camera->updateAbsolutePosition();
    const core::vector3df eye = camera->getAbsolutePosition();
    core::matrix4 toBody;
    body->getAbsoluteTransformation().getInverse(toBody);
    core::vector3df local = eye;
    toBody.transformVect(local);
    core::aabbox3df box = body->getBoundingBox();
    box.MinEdge -= core::vector3df(kBodyMargin, kBodyMargin, kBodyMargin);
    box.MaxEdge += core::vector3df(kBodyMargin, kBodyMargin, kBodyMargin);
    view.insideCar = box.isPointInside(local);
    view.eye = eye;
    core::vector3df middle = body->getBoundingBox().getCenter();
    body->getAbsoluteTransformation().transformVect(middle);
    view.middle = middle;
    btDiscreteDynamicsWorld* physics = world.engine.get()->getDynamicsWorld();
    SGroundRay sight(toBullet(middle), toBullet(eye));
    physics->rayTest(sight.m_rayFromWorld, sight.m_rayToWorld, sight);
    view.carSunk = solidNear(physics, middle, 0.05f);
    view.hidden = sight.hasHit() && !view.carSunk;
    view.buried = solidNear(physics, eye, kNearReach);
    return view;
}

// Frames of each kind in a drive, and the longest run of frames inside the car.
struct SDriveFigures {
    int frames = 0, insideCar = 0, hidden = 0, buried = 0, carSunk = 0, longestInside = 0, longestBad = 0;
    void add(const SView& v)
    {
        ++frames;
        carSunk += v.carSunk;
        insideCar += v.insideCar;
        hidden += v.hidden;
        buried += v.buried;
        inside = v.insideCar ? inside + 1 : 0;
        bad = (v.insideCar || v.hidden || v.buried) ? bad + 1 : 0;
        longestInside = std::max(longestInside, inside);
        longestBad = std::max(longestBad, bad);
        // The eye's move against the car's since the last frame.
        // (Not where the car was put back on the track and the camera with it.)
        const bool putBack = (v.middle - last.middle).getLength() > kPutBack;
        const core::vector3df move = (v.eye - last.eye) - (v.middle - last.middle);
        if (frames > 1 && !putBack && move.getLength() > kJump) {
            ++jumps;
            // Back the way it came, soon after the last jump.
            if (frames - lastJumpFrame <= kBackAndForth && move.dotProduct(lastJump) < 0.0f)
                ++reversals;
            lastJump = move;
            lastJumpFrame = frames;
        }
        last = v;
    }
    int jumps = 0, reversals = 0;
    int inside = 0, bad = 0, lastJumpFrame = -1000;
    core::vector3df lastJump;
    SView last;
};

class ChaseCameraOnMissions : public ::testing::TestWithParam<int> {};

// The forward key from the grid for 45 s of racing with no steering: every mission's first bend
// sends the car into the outside fence, where it scrapes along.
TEST_P(ChaseCameraOnMissions, ForwardKeyFromTheGridKeepsTheCarInViewFromOutside)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load(folder)) << world.out;
    CVehicleEntity* car = world.player();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->getBodyNode(), nullptr);
    world.press(KEY_KEY_W, true);
    world.frames(6 * 60); // the countdown
    SDriveFigures figures;
    for (int i = 0; i < 45 * 60; ++i) {
        world.press(KEY_KEY_W, true);
        ASSERT_TRUE(world.frame()) << folder;
        figures.add(viewOf(world, car));
    }
    std::printf("[ camera ] %s: %d frames, inside the car %d (longest %.2f s), solid between %d, "
                "near plane in a surface %d, longest of these %.2f s; jumps %d (%d back and forth); "
                "the car's middle in a surface %d\n",
                folder.c_str(), figures.frames, figures.insideCar, figures.longestInside / 60.0f,
                figures.hidden, figures.buried, figures.longestBad / 60.0f, figures.jumps, figures.reversals,
                figures.carSunk);
    EXPECT_EQ(figures.insideCar, 0) << folder;
    EXPECT_EQ(figures.hidden, 0) << folder;
    EXPECT_EQ(figures.buried, 0) << folder;
    EXPECT_EQ(figures.reversals, 0) << folder;
}

INSTANTIATE_TEST_SUITE_P(Missions, ChaseCameraOnMissions, ::testing::Range(1, 9));

// A bend of the track: where the navigation path turns most over a few points.
struct SBend {
    core::vector3df point;
    core::vector2df heading; // along the path, in the ground plane
    core::vector2df outside; // across the path, away from the bend's middle
};

std::vector<SBend> sharpestBends(CRaceWorld& world, size_t count)
{
    const s32 n = world.gameData.getNavigationPointCount();
    auto at = [&](s32 k) {
        const CWaypoint* p = world.gameData.getNavigationPoint(((k % n) + n) % n);
        return core::vector3df(p->getX(), p->getY(), p->getZ());
    };
    auto flat = [](const core::vector3df& v) { return core::vector2df(v.X, v.Z).normalize(); };
    std::vector<std::pair<float, SBend>> bends;
    for (s32 k = 0; k < n; ++k) {
        const core::vector2df in = flat(at(k) - at(k - 2)), out = flat(at(k + 2) - at(k));
        const float turn = in.X * out.Y - in.Y * out.X; // the sine of the angle it turns through
        const core::vector2df heading = flat(at(k + 1) - at(k - 1));
        // The side the path turns away from.
        core::vector2df left(-heading.Y, heading.X);
        const core::vector2df outside = (left.dotProduct(out - in) > 0.0f) ? -left : left;
        bends.push_back({std::fabs(turn), {at(k), heading, outside}});
    }
    std::sort(bends.begin(), bends.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<SBend> out;
    for (const auto& b : bends) {
        bool apart = true;
        for (const SBend& o : out)
            apart = apart && o.point.getDistanceFrom(b.second.point) > 60.0f;
        if (apart)
            out.push_back(b.second);
        if (out.size() == count)
            break;
    }
    return out;
}

struct SFenceRun {
    const char* what;
    float intoFence; // degrees the car's heading is turned from the path towards the fence
    bool snapped;    // the camera put behind the car, or dragged from where it was
};

const SFenceRun kFenceRuns[] = {
    {"along the fence, the camera behind", 10.0f, true},
    {"into the fence, the camera behind", 45.0f, true},
    {"along the fence, the camera dragged from the last run", 10.0f, false},
    {"into the fence, the camera dragged from the last run", 45.0f, false},
};

class ChaseCameraAtTheFence : public ::testing::TestWithParam<int> {};

// The car put beside the outside fence of the sharpest bends, its nose along or into the fence,
// and driven on with the forward key: the fence's top leans over it, and the camera must see it
// from the track's side of the fence.
TEST_P(ChaseCameraAtTheFence, CarPressedAgainstTheFenceInABendStaysInViewFromOutside)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    CRaceWorld world(SANDVOLT_RUN_DIR);
    ASSERT_TRUE(world.load(folder)) << world.out;
    const btCollisionObject* fence = staticBody(world, "Fence");
    const btCollisionObject* groundBody = staticBody(world, "Ground");
    ASSERT_NE(fence, nullptr) << folder;
    ASSERT_NE(groundBody, nullptr) << folder;
    world.frames(6 * 60 + 10); // the countdown
    CVehicleEntity* car = world.player();
    SDriveFigures figures;
    int underTheTop = 0, runs = 0;
    for (const SBend& bend : sharpestBends(world, 3)) {
        // The fence's face towards the track, at wheel height.
        const btVector3 from(bend.point.X, bend.point.Y + 0.5f, bend.point.Z);
        const btVector3 out(bend.outside.X, 0.0f, bend.outside.Y);
        btVector3 face;
        if (!rayHits(world, fence, from, from + out * 60.0f, &face))
            continue;
        for (const SFenceRun& run : kFenceRuns) {
            // Clear of the fence's top, on the ground: the forward key takes it in under the top.
            btVector3 at = face - out * 4.0f, ground;
            if (!rayHits(world, groundBody, at + btVector3(0, 20, 0), at - btVector3(0, 20, 0), &ground))
                continue;
            at.setY(ground.y() + 0.5f);
            const core::vector2df heading = bend.heading;
            float yaw = std::atan2(heading.X, heading.Y) * core::RADTODEG;
            // Turning towards the outside: the sign of the outside against the heading's left.
            const float side = (-heading.Y * bend.outside.X + heading.X * bend.outside.Y) > 0.0f ? -1.0f : 1.0f;
            yaw += side * run.intoFence;
            world.teleport(car, core::vector3df(at.x(), at.y(), at.z()), yaw);
            if (run.snapped)
                world.camera.snapBehind(car);
            ++runs;
            int failed = 0;
            for (int i = 0; i < 6 * 60; ++i) {
                world.press(KEY_KEY_W, true);
                ASSERT_TRUE(world.frame()) << folder;
                const SView view = viewOf(world, car);
                figures.add(view);
                btVector3 top;
                underTheTop += rayHits(world, fence, btVector3(view.middle.X, view.middle.Y, view.middle.Z),
                                        btVector3(view.middle.X, view.middle.Y + 10.0f, view.middle.Z), &top);
                if ((view.insideCar || view.hidden || view.buried) && !failed++)
                    ADD_FAILURE() << folder << " " << run.what << " at (" << bend.point.X << ", " << bend.point.Z
                                  << "), frame " << i << ": inside the car " << view.insideCar << ", hidden "
                                  << view.hidden << ", near plane in a surface " << view.buried;
            }
        }
    }
    std::printf("[ camera ] %s at the fence: %d runs, %d frames (%d under the fence's top), inside the car %d, "
                "solid between %d, near plane in a surface %d; jumps %d (%d back and forth); the car's middle in a "
                "surface %d\n",
                folder.c_str(), runs, figures.frames, underTheTop, figures.insideCar, figures.hidden,
                figures.buried, figures.jumps, figures.reversals, figures.carSunk);
    EXPECT_EQ(figures.reversals, 0) << folder;
    EXPECT_GE(runs, 8) << folder << ": too few bends with a fence beside them";
    EXPECT_GT(underTheTop, 0) << folder << ": the car never came under the fence's top";
}

INSTANTIATE_TEST_SUITE_P(Missions, ChaseCameraAtTheFence, ::testing::Range(1, 9));

} // namespace
