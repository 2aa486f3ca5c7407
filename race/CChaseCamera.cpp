#include "race/CChaseCamera.h"

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/CGameEngine.h"
#include "race/SGroundRay.h"
#include "world/CPhysicsBody.h"
#include "world/BodyTransform.h"
#include "world/CVehicleEntity.h"

using namespace irr;

namespace {

// The camera keeps this far over the ground under it, the near plane's corners well clear of it.
const f32 kClearance = 2.0f;
// Never quite straight over the car: the view would spin with the smallest move.
const f32 kSteepest = 80.0f;
// A view lowered to see in under the fence's top still looks down on the car.
const f32 kFlattest = 5.0f;
// How fast a turned view comes back towards the leash's own place, degrees a second: gently, so
// that a car scraping along the fence does not swing the view back and forth.
const f32 kTurnBack = 60.0f;

// How far the camera edges, a degree at a time, before it looks further round for a clear view.
const f32 kNearTurn = 8.0f;
// How far past its next step back a turned view must be clear before it steps back: a view held
// off by the fence stays where it is rather than dither against it.
const f32 kTurnBackMargin = 4.0f;

// The turns tried when the leash's own place gives no clear view: up over the car, down towards
// the ground, and out to a side, which is the way out from under the fence's top when the car is
// pressed against it. Fine steps near the leash's place, so that the view gives way to the fence
// by a little at a time.
struct STurn {
    f32 raise, swing;
};
const f32 kRaises[] = {0, 5, 10, 15, 20, 25, 30, 40, 50, 60, -5, -10, -15, -20, -30, -45};
const f32 kSwings[] = {0, 5, 10, 15, 20, 25, 30, 40, 50, 60, 75, 90, 110, 135, 160, 180};
constexpr size_t kTurnCount = sizeof(kRaises) / sizeof(kRaises[0]) * sizeof(kSwings) / sizeof(kSwings[0]);

// Every turn, to both sides.
const std::array<STurn, 2 * kTurnCount>& turns()
{
    static const std::array<STurn, 2 * kTurnCount> all = [] {
        std::array<STurn, 2 * kTurnCount> out{};
        size_t n = 0;
        for (f32 r : kRaises)
            for (f32 w : kSwings) {
                out[n++] = {r, w};
                out[n++] = {r, -w};
            }
        return out;
    }();
    return all;
}

// Nearest the view's last turn first, and of those the least turned: a view the fence shuts off
// gives way by as little as it can.
f32 turnCost(const STurn& turn, f32 raise, f32 swing)
{
    return std::fabs(turn.raise - raise) + std::fabs(turn.swing - swing) +
           0.25f * (std::fabs(turn.raise) + std::fabs(turn.swing));
}

btVector3 toBullet(const core::vector3df& v) { return btVector3(v.X, v.Y, v.Z); }

// How far the near plane's corners reach from the eye.
f32 nearReach(scene::ICameraSceneNode* camera)
{
    const f32 up = std::tan(0.5f * camera->getFOV());
    const f32 across = up * camera->getAspectRatio();
    return camera->getNearValue() * std::sqrt(1.0f + up * up + across * across);
}

// Whether the ground, the fence or the scenery comes within `radius` of `at`.
bool solidNear(btCollisionWorld* world, const core::vector3df& at, f32 radius)
{
    struct SAnySolid : btCollisionWorld::ContactResultCallback {
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return (proxy->m_collisionFilterGroup & btBroadphaseProxy::StaticFilter) &&
                   object->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override
        {
            if (point.getDistance() < 0.0f)
                hit = true;
            return 0;
        }
        bool hit = false;
    } solid;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(at)));
    world->contactTest(&probe, solid);
    return solid.hit;
}

f32 towards(f32 value, f32 step)
{
    return value > 0.0f ? std::fmax(0.0f, value - step) : std::fmin(0.0f, value + step);
}

} // namespace

CChaseCamera::CChaseCamera(CGameEngine* engine)
    : leashPoint(30.0f, 30.0f, 30.0f), carPoint(0.0f, 0.0f, 0.0f), bodyMiddle(0.0f, 0.0f, 0.0f),
      backward(0.0f, 0.0f, -1.0f), bodyLength(0.0f), raise(0.0f), distance(13.0f), height(4.5f),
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
    const btVector3 axis = transform.getBasis().getColumn(2);
    if (forward)
        forward->set(axis.x(), axis.y(), axis.z());
    backward.set(-axis.x(), 0.0f, -axis.z());
    if (backward.getLengthSQ() < 1e-6f)
        backward.set(0.0f, 0.0f, -1.0f);
    backward.normalize();
    measureBody(vehicle);
    return true;
}

// The body node stands where the physics body is shown (the car's own nodes follow it).
void CChaseCamera::measureBody(CVehicleEntity* vehicle)
{
    const btTransform transform = shownTransform(vehicle->getPhysicsBody()->getRigidBody());
    const core::aabbox3df box = vehicle->getBodyNode()->getBoundingBox();
    const btVector3 middle = transform * toBullet(box.getCenter());
    bodyMiddle.set(middle.x(), middle.y(), middle.z());
    bodyLength = box.getExtent().Z;
}

bool CChaseCamera::clearView(const core::vector3df& eye)
{
    btDiscreteDynamicsWorld* world = engine->getDynamicsWorld();
    if (solidNear(world, eye, nearReach(camera)))
        return false;
    SGroundRay sight(toBullet(bodyMiddle), toBullet(eye));
    world->rayTest(sight.m_rayFromWorld, sight.m_rayToWorld, sight);
    return !sight.hasHit();
}

bool CChaseCamera::eyeAt(f32 raiseBy, f32 swingBy, core::vector3df& eye)
{
    const core::vector3df leashEye = leashPoint + core::vector3df(0.0f, height, 0.0f);
    const core::vector3df away = leashEye - bodyMiddle;
    core::vector3df flat(away.X, 0.0f, away.Z);
    // A leash point right over the car: the view from behind it.
    if (flat.getLength() < 0.1f)
        flat = backward;
    const f32 across = flat.getLength();
    const f32 heading = std::atan2(flat.X, flat.Z) + swingBy * core::DEGTORAD;
    f32 pitch = std::atan2(away.Y, across) * core::RADTODEG;
    if (raiseBy > 0.0f)
        pitch = std::fmin(pitch + raiseBy, std::fmax(pitch, kSteepest));
    else if (raiseBy < 0.0f)
        pitch = std::fmax(pitch + raiseBy, std::fmin(pitch, kFlattest));
    pitch *= core::DEGTORAD;
    // However near the car came to the leash point, the camera stays a car's length away.
    const f32 reach = std::fmax(away.getLength(), bodyLength);
    eye = bodyMiddle + core::vector3df(std::cos(pitch) * std::sin(heading), std::sin(pitch),
                                       std::cos(pitch) * std::cos(heading)) * reach;
    btDiscreteDynamicsWorld* world = engine ? engine->getDynamicsWorld() : nullptr;
    if (!world)
        return true;
    SGroundRay ground(toBullet(eye), toBullet(eye - core::vector3df(0.0f, kClearance, 0.0f)));
    world->rayTest(ground.m_rayFromWorld, ground.m_rayToWorld, ground);
    if (ground.hasHit())
        eye.Y = ground.m_hitPointWorld.y() + kClearance;
    return clearView(eye);
}

bool CChaseCamera::findTurn(f32& swingBy, core::vector3df& eye)
{
    const f32 lastRaise = raise;
    auto take = [&](const STurn& turn) {
        if (!eyeAt(turn.raise, turn.swing, eye))
            return false;
        raise = turn.raise;
        swingBy = turn.swing;
        return true;
    };
    // A degree at a time near the last view first: the camera edges away from what closes in.
    for (f32 by = 1.0f; by <= kNearTurn; by += 1.0f) {
        const STurn near[] = {{lastRaise + by, 0.0f}, {lastRaise - by, 0.0f}, {lastRaise, by},
                              {lastRaise, -by}};
        if (std::any_of(std::begin(near), std::end(near), take))
            return true;
    }
    std::array<STurn, 2 * kTurnCount> order = turns();
    std::sort(order.begin(), order.end(), [&](const STurn& a, const STurn& b) {
        return turnCost(a, lastRaise, 0.0f) < turnCost(b, lastRaise, 0.0f);
    });
    return std::any_of(order.begin(), order.end(), take);
}

// A view swung out to a side takes the leash with it: the leash point stays on the car's side of
// the fence and is dragged on from there, rather than swing the view back behind the fence.
void CChaseCamera::swingLeash(f32 swingBy)
{
    const core::vector3df away = leashPoint - bodyMiddle;
    const f32 across = core::vector2df(away.X, away.Z).getLength();
    if (across < 0.1f)
        return;
    const f32 heading = std::atan2(away.X, away.Z) + swingBy * core::DEGTORAD;
    leashPoint.X = bodyMiddle.X + across * std::sin(heading);
    leashPoint.Z = bodyMiddle.Z + across * std::cos(heading);
}

void CChaseCamera::placeNode(const core::vector3df& car)
{
    if (!camera)
        return;
    const core::vector3df look = car + core::vector3df(0.0f, 0.5f * height, 0.0f);
    core::vector3df eye;
    f32 swingBy = 0.0f;
    if (raise != 0.0f) {
        // Back towards the leash's own height, while that stays clear by a margin.
        const f32 seconds =
            engine && engine->frameDelta > 0.0f ? std::fmin(engine->frameDelta, 0.1f) : 1.0f / 60.0f;
        const f32 step = kTurnBack * seconds;
        const f32 next = towards(raise, step);
        if (eyeAt(towards(raise, step + kTurnBackMargin), 0.0f, eye) && eyeAt(next, 0.0f, eye))
            raise = next;
        else if (!eyeAt(raise, 0.0f, eye) && !findTurn(swingBy, eye))
            eyeAt(raise, 0.0f, eye);
    } else if (!eyeAt(0.0f, 0.0f, eye) && !findTurn(swingBy, eye)) {
        // Nowhere clear (the car's middle sunk into something for a moment): the leash's place.
        eyeAt(0.0f, 0.0f, eye);
    }
    if (swingBy != 0.0f)
        swingLeash(swingBy);
    camera->setPosition(eye);
    camera->setTarget(look);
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
    raise = 0.0f;
    placeNode(car);
}

void CChaseCamera::setDistance(f32 value) { distance = value; }
void CChaseCamera::setHeight(f32 value) { height = value; }
scene::ICameraSceneNode* CChaseCamera::getCameraNode() { return camera; }
