/*
 * Builds and tears down a small physics world for tests. The constructor adds a static ground box.
 * addCar and addBox place new bodies in the world with sleeping disabled, and record them so the
 * destructor frees them: cars by direct deletion, boxes by removal from the world and then
 * deletion of their parts. step advances the world by fixed steps, and meshTriangles turns a
 * loaded mesh file into physics triangles.
 */
#include "PhysicsFixtures.h"

#include "core/CGameEngine.h"
#include "world/CPhysicsBody.h"
#include "world/CVehicleTuningParams.h"

namespace physicstest {

std::unique_ptr<btTriangleMesh> meshTriangles(CGameEngine* engine, const std::string& path)
{
    irr::scene::IAnimatedMesh* animated = nullptr;
    // The loader's output is captured so it stays off the test log; a null result means the file
    // did not load.
    testsupport::captureStdout([&] { animated = engine->getSceneManager()->getMesh(path.c_str()); });
    if (!animated)
        return nullptr;
    std::unique_ptr<btTriangleMesh> triangles(
        engine->createTriangleMesh(animated->getMesh(0), irr::core::vector3df(1, 1, 1)));
    // The mesh is removed only after createTriangleMesh has read it.
    engine->getSceneManager()->getMeshCache()->removeMesh(animated);
    return triangles;
}

PhysicsWorldTest::PhysicsWorldTest()
{
    // A half height of 0.5 centred at y = -0.5 puts the top face at y = 0, and mass 0 makes the
    // box static.
    ground = addBox(btVector3(100, 0.5f, 100), btVector3(0, -0.5f, 0), 0);
}

PhysicsWorldTest::~PhysicsWorldTest()
{
    // Bodies take themselves out of the world; plain boxes are ours to remove.
    for (CPhysicsBody* body : bodies)
        delete body;
    for (btRigidBody* box : boxes) {
        world()->removeRigidBody(box);
        // The fixture created the motion state and the shape itself, so it deletes them along with
        // each box.
        delete box->getMotionState();
        delete box->getCollisionShape();
        delete box;
    }
}

btDiscreteDynamicsWorld* PhysicsWorldTest::world() { return engine()->getDynamicsWorld(); }

CPhysicsBody* PhysicsWorldTest::addCar(const std::string& type, const btVector3& position,
                                       float sizeX, float sizeY, float sizeZ, float mass)
{
    CPhysicsBody* body = new CPhysicsBody(type, "", sizeX, sizeY, sizeZ, mass, engine(),
                                          new CVehicleTuningParams(type));
    bodies.push_back(body);
    btTransform place;
    place.setIdentity();
    place.setOrigin(position);
    // The transform is set before the body joins the world, so the car starts at `position`.
    body->getRigidBody()->setWorldTransform(place);
    body->getRigidBody()->setActivationState(DISABLE_DEACTIVATION);
    world()->addRigidBody(body->getRigidBody());
    if (body->getVehicle())
        world()->addVehicle(body->getVehicle());
    return body;
}

btRigidBody* PhysicsWorldTest::addBox(const btVector3& halfExtents, const btVector3& position,
                                      float mass)
{
    btCollisionShape* shape = new btBoxShape(halfExtents);
    btVector3 inertia(0, 0, 0);
    // Static boxes (mass 0) keep zero inertia.
    if (mass > 0)
        shape->calculateLocalInertia(mass, inertia);
    btTransform place;
    place.setIdentity();
    place.setOrigin(position);
    btRigidBody* box = new btRigidBody(mass, new btDefaultMotionState(place), shape, inertia);
    box->setActivationState(DISABLE_DEACTIVATION);
    world()->addRigidBody(box);
    boxes.push_back(box);
    return box;
}

void PhysicsWorldTest::step(int count, float dt)
{
    // Passing dt as both the elapsed time and the fixed step, with at most one substep, gives one
    // internal step per call; for example, count 60 at kStep advances one second.
    for (int i = 0; i < count; ++i)
        world()->stepSimulation(dt, 1, dt);
}

} // namespace physicstest
