// The chase camera in the game's races, on the game's missions: the forward key held from the grid
// with no steering runs the player's car wide into the first bend and along the outside fence, and
// on every frame the player sees the car from outside it, with nothing solid in between, and the
// camera's near plane clear of the ground, the fence and the scenery.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "race/SGroundRay.h"
#include "world/CVehicleEntity.h"

using namespace irr;
using racetest::CRaceWorld;

namespace {

// How far the near plane reaches ahead of the eye: nothing solid may come closer.
const float kNearReach = 1.0f;
// The car's drawn body, grown by this on every side.
const float kBodyMargin = 0.3f;
// More than the eye moves against the car in one frame when it follows or turns back smoothly.
const float kJump = 1.0f;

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
    view.hidden = sight.hasHit();
    view.buried = solidNear(physics, eye, kNearReach);
    return view;
}

// Frames of each kind in a drive, and the longest run of frames inside the car.
struct SDriveFigures {
    int frames = 0, insideCar = 0, hidden = 0, buried = 0, longestInside = 0, longestBad = 0;
    void add(const SView& v)
    {
        ++frames;
        insideCar += v.insideCar;
        hidden += v.hidden;
        buried += v.buried;
        inside = v.insideCar ? inside + 1 : 0;
        bad = (v.insideCar || v.hidden || v.buried) ? bad + 1 : 0;
        longestInside = std::max(longestInside, inside);
        longestBad = std::max(longestBad, bad);
        // The eye's move against the car's since the last frame.
        if (frames > 1 && ((v.eye - last.eye) - (v.middle - last.middle)).getLength() > kJump)
            ++jumps;
        last = v;
    }
    int jumps = 0;
    int inside = 0, bad = 0;
    SView last;
};

class ChaseCameraOnMissions : public ::testing::TestWithParam<int> {};

// The forward key from the grid for 45 s of racing with no steering: every mission's first bend
// sends the car into the outside fence, where it scrapes along.
TEST_P(ChaseCameraOnMissions, ForwardKeyFromTheGridKeepsTheCarInViewFromOutside)
{
    const std::string folder = "missions/m0" + std::to_string(GetParam()) + "/";
    ASSERT_TRUE(std::filesystem::exists(std::string(SANDVOLT_RUN_DIR) + "/" + folder + "mission.xml"))
        << folder << " is not in the run folder: build the `content` target";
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
                "near plane in a surface %d, longest bad run %.2f s, jumps %d\n",
                folder.c_str(), figures.frames, figures.insideCar, figures.longestInside / 60.0f,
                figures.hidden, figures.buried, figures.longestBad / 60.0f, figures.jumps);
    EXPECT_EQ(figures.insideCar, 0) << folder;
    EXPECT_EQ(figures.hidden, 0) << folder;
    EXPECT_EQ(figures.buried, 0) << folder;
}

INSTANTIATE_TEST_SUITE_P(Missions, ChaseCameraOnMissions, ::testing::Range(1, 9));

} // namespace
