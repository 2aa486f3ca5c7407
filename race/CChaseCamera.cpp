#include "race/CChaseCamera.h"

#include <btBulletDynamicsCommon.h>

#include "core/CGameEngine.h"
#include "race/SGroundRay.h"
#include "world/CPhysicsBody.h"
#include "world/BodyTransform.h"
#include "world/CVehicleEntity.h"

using namespace irr;

namespace {

// More than the reach of the near plane's corners (1 unit ahead of the eye), so that the ground
// beside and under the camera is never cut open.
const f32 kClearance = 2.0f;
// However close the ground behind the car, the camera never stands in the point it looks at.
const f32 kNearestView = 0.5f;

btVector3 toBullet(const core::vector3df& v) { return btVector3(v.X, v.Y, v.Z); }

} // namespace

CChaseCamera::CChaseCamera(CGameEngine* engine)
    : leashPoint(30.0f, 30.0f, 30.0f), carPoint(0.0f, 0.0f, 0.0f), distance(13.0f), height(4.5f),
      camera(nullptr), engine(engine)
{
    if (engine && engine->getSceneManager())
        camera = engine->getSceneManager()->addCameraSceneNode();
}

// The car's place as the scene shows it (the interpolated transform), and its forward axis.
bool CChaseCamera::carPosition(CVehicleEntity* vehicle, core::vector3df& position,
                               core::vector3df* forward)
{
    if (!vehicle || !vehicle->getBodyNode() || !vehicle->getPhysicsBody())
        return false;
    btRigidBody* body = vehicle->getPhysicsBody()->getRigidBody();
    if (!body)
        return false;
    const btTransform transform = shownTransform(body);
    const btVector3& origin = transform.getOrigin();
    position.set(origin.x(), origin.y(), origin.z());
    if (forward) {
        const btVector3 axis = transform.getBasis().getColumn(2);
        forward->set(axis.x(), axis.y(), axis.z());
    }
    return true;
}

void CChaseCamera::placeNode(const core::vector3df& car)
{
    if (!camera)
        return;
    const core::vector3df look = car + core::vector3df(0.0f, 0.5f * height, 0.0f);
    camera->setPosition(clearView(leashPoint + core::vector3df(0.0f, height, 0.0f), look));
    camera->setTarget(look);
}

// The leash point itself stays where the leash put it: once the car is away from the dune face
// or the rock, the camera is back behind it on its leash.
core::vector3df CChaseCamera::clearView(const core::vector3df& eye, const core::vector3df& look)
{
    btDiscreteDynamicsWorld* world = engine ? engine->getDynamicsWorld() : nullptr;
    if (!world)
        return eye;
    core::vector3df at = eye;
    // A camera behind or inside a dune face comes forward to the near side of it.
    SGroundRay sight(toBullet(look), toBullet(eye));
    world->rayTest(sight.m_rayFromWorld, sight.m_rayToWorld, sight);
    if (sight.hasHit()) {
        core::vector3df back = eye - look;
        const f32 length = back.getLength();
        back.normalize();
        const f32 reach = sight.m_closestHitFraction * length - kClearance;
        at = look + back * (reach > kNearestView ? reach : kNearestView);
    }
    SGroundRay ground(toBullet(at), toBullet(at - core::vector3df(0.0f, kClearance, 0.0f)));
    world->rayTest(ground.m_rayFromWorld, ground.m_rayToWorld, ground);
    if (ground.hasHit())
        at.Y = ground.m_hitPointWorld.y() + kClearance;
    return at;
}

bool CChaseCamera::update(CVehicleEntity* vehicle)
{
    core::vector3df car;
    if (!carPosition(vehicle, car, nullptr))
        return false;
    carPoint = car;
    core::vector3df leash = leashPoint - car;
    if (leash.getLength() > distance) {
        leash.normalize();
        leashPoint = car + leash * distance;
    }
    placeNode(car);
    return true;
}

void CChaseCamera::snapBehind(CVehicleEntity* vehicle)
{
    core::vector3df car, forward;
    if (!carPosition(vehicle, car, &forward))
        return;
    carPoint = car;
    core::vector3df behind = -forward;
    if (behind.getLengthSQ() != 0.0f)
        behind.normalize();
    leashPoint = car + behind * distance;
    placeNode(car);
}

void CChaseCamera::setDistance(f32 value) { distance = value; }
void CChaseCamera::setHeight(f32 value) { height = value; }
scene::ICameraSceneNode* CChaseCamera::getCameraNode() { return camera; }
