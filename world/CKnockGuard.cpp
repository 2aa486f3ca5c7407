#include "world/CKnockGuard.h"
#include "world/CMeshShape.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace {

// Closing slower than this, the wall's own contacts hold the car: a car grinding along the wall
// keeps touching it.
const btScalar kFastClosing = btScalar(5);
// A face that leans less than this off the level (the wall's top) holds up, not back.
const btScalar kSideways = btScalar(0.2);
// Radians a second. In the test autopilot's races on all eight missions a car turned faster than
// this in 28 of 7.5 million steps; a knock on a gate post spins one at over 20.
const btScalar kFastestSpin = btScalar(8);
// How far past the step's reach the wall is looked for.
const btScalar kLookFurther = btScalar(0.5);

struct SWallRay : btCollisionWorld::ClosestRayResultCallback {
    SWallRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const CMeshShape* mesh = dynamic_cast<const CMeshShape*>(object->getCollisionShape());
        return mesh && mesh->neverLifts();
    }
};

// The point of the car's body furthest along `direction`, and the body's middle.
bool reach(const btRigidBody* car, const btVector3& direction, btVector3& furthest, btVector3& middle)
{
    const btCollisionShape* shape = car->getCollisionShape();
    const btTransform& body = car->getWorldTransform();
    const btCompoundShape* compound = shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr;
    const int parts = compound ? compound->getNumChildShapes() : 1;
    bool found = false;
    btScalar best = 0;
    for (int i = 0; i < parts; ++i) {
        const btCollisionShape* part = compound ? compound->getChildShape(i) : shape;
        if (!part->isConvex())
            continue;
        const btTransform at = compound ? body * compound->getChildTransform(i) : body;
        const btVector3 local = at.getBasis().transpose() * direction;
        const btVector3 point = at * static_cast<const btConvexShape*>(part)->localGetSupportingVertex(local);
        if (!found || point.dot(direction) > best) {
            best = point.dot(direction);
            furthest = point;
            middle = at.getOrigin();
            found = true;
        }
    }
    return found;
}

} // namespace

void CKnockGuard::holdBack(btCollisionWorld* world, btRigidBody* car, btScalar step)
{
    const btVector3 velocity = car->getLinearVelocity();
    const btScalar speed = velocity.length();
    if (speed < kFastClosing || !car->getBroadphaseHandle())
        return;
    const btVector3 heading = velocity / speed;
    btVector3 nose, middle;
    if (!reach(car, heading, nose, middle))
        return;
    // From the body's middle along its way, as far as its nose gets this step and a little more.
    const btScalar ahead = (nose - middle).dot(heading) + speed * step + kLookFurther;
    SWallRay ray(middle, middle + heading * ahead);
    world->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    if (!ray.hasHit())
        return;
    // Level, out of the face towards the car (the wall's lean would push it down into the
    // ground), and how fast the car closes on the face.
    btVector3 out(ray.m_hitNormalWorld.x(), 0, ray.m_hitNormalWorld.z());
    if (out.length() < kSideways)
        return;
    out.normalize();
    if (out.dot(heading) > 0)
        out = -out;
    const btScalar closing = -velocity.dot(out);
    if (closing < kFastClosing)
        return;
    btVector3 nearest, unused;
    if (!reach(car, -out, nearest, unused))
        return;
    const btScalar gap = (nearest - ray.m_hitPointWorld).dot(out);
    // Already in it: the wall's contacts push it out.
    if (gap < 0 || closing * step <= gap)
        return;
    car->setLinearVelocity(velocity + out * (closing - gap / step));
}

void CKnockGuard::calmSpin(btRigidBody* car)
{
    const btVector3 spin = car->getAngularVelocity();
    const btScalar rate = spin.length();
    if (rate > kFastestSpin)
        car->setAngularVelocity(spin * (kFastestSpin / rate));
}
