// The chase camera: snapping behind the car, the leash that only pulls, a car backed up under it, a
// car not in the scene, and a car that crashed against a dune, which stays in view from above the
// ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <sstream>

#include "core/CGameEngine.h"
#include "race/CChaseCamera.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"
#include "world/VehicleFixtures.h"

using namespace irr;

namespace {

struct ChaseCameraTest : vehicletest::VehicleWorldTest {
    ChaseCameraTest() : camera(engine.get())
    {
        car = addCar("Player", new vehicletest::CFixedControllerPack());
        camera.setDistance(9.0f);
        camera.setHeight(4.5f);
    }
    // Where the scene shows the car: its interpolated transform.
    void place(const core::vector3df& at, float yawDegrees)
    {
        vehicletest::placeBody(car->getPhysicsBody()->getRigidBody(), at, yawDegrees);
    }
    core::vector3df position() { return camera.getCameraNode()->getPosition(); }
    core::vector3df target() { return camera.getCameraNode()->getTarget(); }

    CChaseCamera camera;
    CVehicleEntity* car;
};

void expectNear(const core::vector3df& actual, const core::vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

TEST_F(ChaseCameraTest, SnapPutsTheCameraBehindTheCarLookingAboveIt)
{
    ASSERT_EQ(engine->getSceneManager()->getActiveCamera(), camera.getCameraNode());
    const core::vector3df at(5.0f, 1.0f, -7.0f);
    for (float yaw : {0.0f, 90.0f, -135.0f}) {
        place(at, yaw);
        camera.snapBehind(car);
        const float r = yaw * 0.017453292f;
        const core::vector3df forward(std::sin(r), 0.0f, std::cos(r));
        expectNear(position(), at - forward * 9.0f + core::vector3df(0, 4.5f, 0), "camera");
        expectNear(target(), at + core::vector3df(0, 2.25f, 0), "target");
    }
}

TEST_F(ChaseCameraTest, LeashPullsOnlyWhenTheCarIsFurtherThanItsLength)
{
    place(core::vector3df(0, 1, 0), 0.0f);
    camera.snapBehind(car); // leash point (0, 1, -9)

    place(core::vector3df(3, 1, -5), 0.0f); // 5 from the leash point
    EXPECT_TRUE(camera.update(car));
    expectNear(position(), core::vector3df(0, 5.5f, -9), "a near car leaves the camera");
    expectNear(target(), core::vector3df(3, 3.25f, -5), "but the camera looks at it");

    place(core::vector3df(0, 1, 3), 0.0f); // 12 from the leash point
    EXPECT_TRUE(camera.update(car));
    expectNear(position(), core::vector3df(0, 5.5f, -6), "pulled to 9 from the car");

    // Turning on the spot does not swing the camera round behind the car.
    place(core::vector3df(0, 1, 3), 90.0f);
    EXPECT_TRUE(camera.update(car));
    expectNear(position(), core::vector3df(0, 5.5f, -6), "turning on the spot");
}

// A car that backs up under its camera does not drive into it: the camera keeps a car's length
// from the middle of the car's body, still over it.
TEST_F(ChaseCameraTest, CarBackedUnderTheCameraKeepsItACarsLengthAway)
{
    place(core::vector3df(0, 1, 0), 0.0f);
    camera.snapBehind(car); // leash point (0, 1, -9)
    const core::aabbox3df box = car->getBodyNode()->getBoundingBox();
    for (float z : {-6.0f, -9.0f}) {
        place(core::vector3df(0, 1, z), 0.0f);
        EXPECT_TRUE(camera.update(car));
        const core::vector3df middle = core::vector3df(0, 1, z) + box.getCenter();
        EXPECT_GE(position().getDistanceFrom(middle), box.getExtent().Z - 1e-3f) << "car at z " << z;
        EXPECT_GT(position().Y, middle.Y + box.getExtent().Y) << "car at z " << z;
    }
}

TEST_F(ChaseCameraTest, CarOutsideTheSceneLeavesTheCameraAlone)
{
    place(core::vector3df(0, 1, 0), 0.0f);
    camera.snapBehind(car);
    const core::vector3df before = position();
    CVehicleEntity ghost(0, "Ghost");
    EXPECT_FALSE(camera.update(&ghost));
    camera.snapBehind(&ghost);
    camera.snapBehind(nullptr);
    expectNear(position(), before, "unchanged");
}

// A dune across the track, as steep as the game's dune faces get and steeper: a face rising from
// z = 10 to 15 units high at z = 20, a top as far as z = 60 and a face down to the flat ground at
// z = 70, from x = -30 to 30. It is triangles of a static mesh, as the game's ground is.
struct DuneTest : ChaseCameraTest {
    DuneTest()
    {
        const float profile[4][2] = {{10, 0}, {20, 15}, {60, 15}, {70, 0}}; // z, y
        std::ostringstream obj;
        for (const auto& p : profile) {
            for (float x : {-30.0f, 30.0f}) // the OBJ reader mirrors x
                obj << "v " << -x << " " << p[1] << " " << p[0] << "\n";
        }
        for (int i = 0; i < 3; ++i) {
            const int a = 2 * i + 1;
            obj << "f " << a << " " << a + 1 << " " << a + 3 << "\nf " << a << " " << a + 3 << " " << a + 2 << "\n";
        }
        dir.write("dune.obj", obj.str());
        const std::string file = dir.file("dune.obj");
        testsupport::captureStdout([&] {
            CPhysicsBody* body = new CPhysicsBody("MESH", file, 1, 1, 1, 0, engine.get(), nullptr);
            manager.addStaticObject(new CStaticObjectEntity(
                manager.getStaticObjectCount(), "Dune", "Dune", file, core::vector3df(0, 0, 0),
                core::vector3df(0, 0, 0), core::vector3df(1, 1, 1), core::vector3df(0, 0, 0), false, 1,
                {}, body, engine.get()));
        });
    }
    static float groundAt(float x, float z)
    {
        if (std::fabs(x) > 30.0f || z <= 10.0f || z >= 70.0f)
            return 0.0f;
        return std::min({15.0f, 1.5f * (z - 10.0f), 1.5f * (70.0f - z)});
    }
    // Whether the ground or the scenery stands between the two points.
    bool blocked(const core::vector3df& from, const core::vector3df& to)
    {
        btCollisionWorld::ClosestRayResultCallback ray(btVector3(from.X, from.Y, from.Z), btVector3(to.X, to.Y, to.Z));
        ray.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
        engine->getDynamicsWorld()->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit();
    }
};

struct SCrashCase {
    const char* what;
    core::vector3df before; // where the camera was put behind the car
    float yaw;
    core::vector3df after;  // where the car came to rest
};

const SCrashCase kCrashes[] = {
    {"backed against the dune face, the camera put behind it", {0, 1, 8}, 180, {0, 1, 8}},
    {"over the top and down the far face, the leash dragged into it", {0, 16, 40}, 0, {0, 1, 73}},
    {"nose down on the face, the camera left on the top", {0, 16, 30}, 180, {0, 9, 15}},
    {"beside the dune on flat ground", {-40, 1, 30}, 0, {-40, 1, 45}},
};

TEST_F(DuneTest, CameraStaysAboveTheGroundWithTheCarInView)
{
    for (const SCrashCase& c : kCrashes) {
        place(c.before, c.yaw);
        camera.snapBehind(car);
        place(c.after, c.yaw);
        EXPECT_TRUE(camera.update(car)) << c.what;
        const core::vector3df eye = position();
        const core::vector3df look = c.after + core::vector3df(0, 2.25f, 0);
        expectNear(target(), look, c.what);
        // The near plane stands 1 unit ahead of the eye: the ground must not come closer.
        EXPECT_GE(eye.Y, groundAt(eye.X, eye.Z) + 1.0f) << c.what << ": camera at (" << eye.X << ", "
                                                         << eye.Y << ", " << eye.Z << ")";
        EXPECT_FALSE(blocked(eye, look)) << c.what << ": the dune hides the car";
        EXPECT_GT(eye.getDistanceFrom(look), 1.0f) << c.what;
        EXPECT_LE(eye.getDistanceFrom(look), 9.0f + 4.5f) << c.what;
    }
}

} // namespace
