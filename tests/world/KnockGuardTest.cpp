// What a hard knock may do to a car: driven fast at a wall that never lifts, it is slowed square
// to the wall's face just enough to reach the face within the step, never more, never in any
// other direction; and it never spins faster than a racing car turns over.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "world/CKnockGuard.h"
#include "world/CMeshShape.h"

namespace {

const btScalar kStep = btScalar(1) / btScalar(60);

// A real physics world with one wall standing across the z axis at z = 0, its face towards -z
// (a sheer foot, then a lean out over the -z side, as the trackside fence), and a car: a box 2 m wide, 1 m high and 4 m long over its wheels' feet, as the game's.
struct SKnockWorld {
    explicit SKnockWorld(bool wallNeverLifts = true)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Foot: z = 0 from y = -1 to the knee over the car's roof; lean: on out to z = -3 at 4 m.
        mesh.addTriangle(btVector3(-50, -1, 0), btVector3(50, -1, 0), btVector3(50, 1.6f, 0));
        mesh.addTriangle(btVector3(-50, -1, 0), btVector3(50, 1.6f, 0), btVector3(-50, 1.6f, 0));
        mesh.addTriangle(btVector3(-50, 1.6f, 0), btVector3(50, 1.6f, 0), btVector3(50, 4, -3));
        mesh.addTriangle(btVector3(-50, 1.6f, 0), btVector3(50, 4, -3), btVector3(-50, 4, -3));
        wallShape = std::make_unique<CMeshShape>(&mesh);
        wall = std::make_unique<btRigidBody>(0.0f, nullptr, wallShape.get());
        world.addRigidBody(wall.get());
        if (wallNeverLifts)
            wallShape->neverLift(wall.get());

        btTransform up;
        up.setIdentity();
        up.setOrigin(btVector3(0, 0.9f, 0));
        chassis.addChildShape(up, &box);
        btVector3 inertia;
        chassis.calculateLocalInertia(800.0f, inertia);
        car = std::make_unique<btRigidBody>(800.0f, nullptr, &chassis, inertia);
        world.addRigidBody(car.get());
    }
    ~SKnockWorld()
    {
        world.removeRigidBody(car.get());
        world.removeRigidBody(wall.get());
    }
    // The car standing with its nose `gap` metres short of the wall's foot, heading along `way`
    // (level, towards +z when head on) at `speed`.
    void place(btScalar gap, const btVector3& velocity, btScalar yawDegrees = 0)
    {
        btTransform at;
        at.setIdentity();
        at.setRotation(btQuaternion(btVector3(0, 1, 0), yawDegrees * SIMD_RADS_PER_DEG));
        at.setOrigin(btVector3(0, 0.1f, 0));
        car->setWorldTransform(at);
        // Its point nearest the wall lies gap short of it.
        btVector3 low, high;
        car->getAabb(low, high);
        at.setOrigin(btVector3(0, 0.1f, -gap - high.z()));
        car->setWorldTransform(at);
        car->setLinearVelocity(velocity);
        world.updateAabbs();
    }
    btScalar noseGap()
    {
        btVector3 low, high;
        car->getAabb(low, high);
        return -high.z();
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btTriangleMesh mesh;
    std::unique_ptr<CMeshShape> wallShape;
    std::unique_ptr<btRigidBody> wall;
    btBoxShape box{btVector3(1.0f, 0.5f, 2.0f)};
    btCompoundShape chassis;
    std::unique_ptr<btRigidBody> car;
};

TEST(KnockGuard, ACarClosingFastOnTheWallIsSlowedToReachItsFaceWithinTheStep)
{
    SKnockWorld k;
    k.place(0.3f, btVector3(0, 0, 50));
    CKnockGuard::holdBack(&k.world, k.car.get(), kStep);
    const btVector3 v = k.car->getLinearVelocity();
    // Its box's margin aside, the nose comes to the face at the step's end: 0.3 m in 1/60 s.
    EXPECT_NEAR(v.z() * kStep, 0.3f, 0.05f);
    EXPECT_GT(v.z() * kStep, 0.2f) << "slowed more than it needs";
    // The sweep's normal on the face is the face's to a few thousandths.
    EXPECT_NEAR(v.x(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(v.y(), 0.0f);

    // Stepped on with the guard before each step, it meets the face and never goes deep into it
    // (without the guard its nose goes 2 m in, through the wall's one face).
    k.place(0.3f, btVector3(0, 0, 50));
    btScalar deepest = 1;
    for (int i = 0; i < 30; ++i) {
        CKnockGuard::holdBack(&k.world, k.car.get(), kStep);
        k.world.stepSimulation(kStep, 0, kStep);
        deepest = std::min(deepest, k.noseGap());
    }
    EXPECT_GT(deepest, -0.25f) << "the nose went into the wall";
}

// Cases the guard leaves to the wall's own contacts: its velocity stays as it was.
TEST(KnockGuard, LeavesAlonePassesThatCannotReachTheWallFastWithinTheStep)
{
    struct SCase {
        const char* what;
        btScalar gap;
        btVector3 velocity;
        bool wallNeverLifts;
        btScalar yawDegrees;
    };
    const SCase cases[] = {
        {"far enough to stop by itself", 3.0f, btVector3(0, 0, 50), true, 0},
        {"slow, grinding along it", 0.02f, btVector3(0, 0, 4), true, 0},
        {"sliding along it, closing on it slowly", 0.02f, btVector3(10, 0, 4.9f), true, 90},
        {"driving away from it", 0.3f, btVector3(0, 0, -50), true, 0},
        {"along it, not into it", 0.3f, btVector3(50, 0, 0), true, 0},
        {"a wall that may lift (scenery)", 0.3f, btVector3(0, 0, 50), false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SKnockWorld k(c.wallNeverLifts);
        k.place(c.gap, c.velocity, c.yawDegrees);
        CKnockGuard::holdBack(&k.world, k.car.get(), kStep);
        const btVector3 v = k.car->getLinearVelocity();
        EXPECT_FLOAT_EQ(v.x(), c.velocity.x());
        EXPECT_FLOAT_EQ(v.y(), c.velocity.y());
        EXPECT_FLOAT_EQ(v.z(), c.velocity.z());
    }
}

// Nose first at a slant, or thrown up against the wall's lean, only the closing square to the
// wall's face goes: the car keeps its way along the wall and its rise, and is never pushed down
// into the ground.
TEST(KnockGuard, OnlyTheClosingSquareToTheFaceIsTaken)
{
    {
        SKnockWorld k;
        k.place(0.3f, btVector3(30, 0, 40), 36.87f);
        CKnockGuard::holdBack(&k.world, k.car.get(), kStep);
        const btVector3 v = k.car->getLinearVelocity();
        EXPECT_NEAR(v.x(), 30.0f, 0.5f);
        EXPECT_LT(v.z(), 40.0f);
        EXPECT_GT(v.z(), 0.0f);
    }
    {
        // Thrown up against the lean: the lean's face is met, and only the level part of its
        // push holds the car back.
        SKnockWorld k;
        k.place(2.0f, btVector3(0, 3, 50));
        btTransform at = k.car->getWorldTransform();
        at.getOrigin().setY(1.6f);
        k.car->setWorldTransform(at);
        CKnockGuard::holdBack(&k.world, k.car.get(), kStep);
        const btVector3 v = k.car->getLinearVelocity();
        EXPECT_LT(v.z(), 50.0f);
        EXPECT_FLOAT_EQ(v.y(), 3.0f);
        EXPECT_NEAR(v.x(), 0.0f, 0.5f);
    }
}

TEST(KnockGuard, ASpinFasterThanARacingCarTurnsOverIsCalmedAlongItsAxis)
{
    SKnockWorld k;
    const btVector3 spins[] = {btVector3(21, 0, 0), btVector3(0, 3, 4), btVector3(-9, 9, 0)};
    for (const btVector3& spin : spins) {
        k.car->setAngularVelocity(spin);
        CKnockGuard::calmSpin(k.car.get());
        const btVector3 calmed = k.car->getAngularVelocity();
        const btScalar expected = std::min(spin.length(), btScalar(8));
        EXPECT_NEAR(calmed.length(), expected, 1e-4f);
        EXPECT_NEAR(calmed.normalized().dot(spin.normalized()), 1.0f, 1e-5f);
    }
}

} // namespace
