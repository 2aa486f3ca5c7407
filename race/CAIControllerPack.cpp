/*
 * Drives a computer car around a closed loop of waypoints that it owns. Each update reads the
 * chassis transform and takes the sine of the heading error in the ground plane. From that it sets
 * the steering, sets engine and brake force from the speed, and moves to the next waypoint once
 * close enough. Every 2500 ms of accumulated driven time a stuck check compares positions and may
 * switch to reversing. restartWhereItStands resets that check and picks the target waypoint again.
 */
#include "race/CAIControllerPack.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "race/CWaypoint.h"
#include "world/CItemEntity.h"
#include "world/CPhysicsBody.h"
#include "world/CVehicleEntity.h"
#include "world/vehicle/btRaycastVehicle.h"

namespace {

const float kStuckCheckMs = 2500.0f;
const float kStuckDistance = 3.0f;
const float kReverseFactor = 1.2f;
const float kReverseSpeedLimit = 30.0f; // km/h either way while backing out
const float kTurnBrakeSpeed = 30.0f;    // km/h
// Compared with the sine of the heading error, so only turns sharper than about 8.6 degrees count.
const float kTurnBrakeError = 0.15f;
const float kTurnBrakeShare = 0.2f;
const float kSteeringGain = 0.45f;
const float kSteeringLimit = 0.75f;
// A waypoint counts as reached within 1 m plus 15 m per unit of error: 4 m at an error of 0.2, and
// 1 m when heading straight at it.
const float kReachBase = 1.0f;
const float kReachPerError = 15.0f;

} // namespace

CAIControllerPack::CAIControllerPack()
    : currentWaypoint(0), engineForce(0.0f), brakeForce(0.0f), steering(0.0f),
      lastCheckTime(0.0), lastPosition(0, 0, 0), reversing(0), vehicle(nullptr), manual(0),
      drivenTime(kStuckCheckMs)
{
}

CAIControllerPack::~CAIControllerPack()
{
    clearWaypoints();
}

void CAIControllerPack::setEngineForce(float force) { engineForce = force; }
float CAIControllerPack::getEngineForce() { return engineForce; }
void CAIControllerPack::setBrakeForce(float force) { brakeForce = force; }
float CAIControllerPack::getBrakeForce() { return brakeForce; }
void CAIControllerPack::setSteering(float value) { steering = value; }
float CAIControllerPack::getSteering() { return steering; }
void CAIControllerPack::setVehicle(CVehicleEntity* newVehicle) { vehicle = newVehicle; }
CVehicleEntity* CAIControllerPack::getVehicle() { return vehicle; }
bool CAIControllerPack::isManual() { return manual != 0; }

void CAIControllerPack::addWaypoint(CWaypoint* waypoint)
{
    if (waypoint)
        waypoints.push_back(waypoint);
}

CWaypoint* CAIControllerPack::getWaypoint(int i)
{
    if (i < 0 || i >= getWaypointCount())
        return nullptr;
    return waypoints[static_cast<size_t>(i)];
}

bool CAIControllerPack::removeWaypoint(int i)
{
    if (i < 0 || i >= getWaypointCount())
        return false;
    delete waypoints[static_cast<size_t>(i)];
    // currentWaypoint is not moved; if it now points past the end, update starts again from the
    // first point.
    waypoints.erase(waypoints.begin() + i);
    return true;
}

void CAIControllerPack::clearWaypoints()
{
    for (CWaypoint* waypoint : waypoints)
        delete waypoint;
    waypoints.clear();
}

int CAIControllerPack::getWaypointCount() { return static_cast<int>(waypoints.size()); }
// A negative i becomes a large unsigned value, which update also treats as past the end and resets
// to 0.
void CAIControllerPack::setCurrentWaypoint(int i) { currentWaypoint = static_cast<unsigned int>(i); }
int CAIControllerPack::getCurrentWaypoint() { return static_cast<int>(currentWaypoint); }

void CAIControllerPack::update(float frameSeconds, bool firstFrame)
{
    if (!vehicle)
        return;
    // It starts a full check's time on, so that its first update checks at once.
    if (frameSeconds > 0.0f)
        drivenTime += 1000.0 * frameSeconds;
    const float maxBrake = vehicle->getMaxBreakingForce();
    if (waypoints.empty()) {
        steering = 0.0f;
        engineForce = 0.0f;
        brakeForce = maxBrake;
        return;
    }
    CPhysicsBody* body = vehicle->getPhysicsBody();
    sandvolt::btRaycastVehicle* raycastVehicle = body ? body->getVehicle() : nullptr;
    btRigidBody* chassis = body ? body->getRigidBody() : nullptr;
    irr::scene::ISceneNode* node = vehicle->getBodyNode();
    // Without a physics vehicle, chassis, motion state or scene node, the controls stay as the
    // last update left them.
    if (!raycastVehicle || !chassis || !chassis->getMotionState() || !node)
        return;

    // The chassis as the last physics step left it: the race also drives the computer cars
    // between the steps of a long frame, before the scene shows where they are.
    const btTransform& transform = chassis->getWorldTransform();
    const btVector3 position = transform.getOrigin();
    // The basis's third column is the chassis's local z axis in world space, taken as forward.
    const btVector3 forward = transform.getBasis().getColumn(2);
    const double now = drivenTime;

    // Time in the pause menu never counts as standing still.
    if (firstFrame) {
        reversing = 0;
        lastCheckTime = now;
        lastPosition = position;
    } else if (now > lastCheckTime + kStuckCheckMs) {
        // Moving under 3 m since the last check, such as 2 m in 2.6 s, starts reversing; 3 m or
        // more at a later check ends it.
        reversing = lastPosition.distance(position) < kStuckDistance ? 1 : 0;
        lastCheckTime = now;
        lastPosition = position;
    }

    float topSpeed = vehicle->getMaxVelocity();
    float maxForce = vehicle->getMaxEngineForce();
    if (CItemEntity* item = vehicle->getItem()) {
        // A boost item adds its value to the engine force; any other item adds it to the top
        // speed.
        if (item->getType() == EIT_BOOST)
            maxForce += item->getValue();
        else
            topSpeed += item->getValue();
    }

    // A path that lost points behind the car's index starts over.
    if (currentWaypoint >= waypoints.size())
        currentWaypoint = 0;
    const CWaypoint* target = waypoints[currentWaypoint];
    const irr::core::vector3df at(position.x(), position.y(), position.z());
    const float dx = target->getX() - at.X;
    const float dz = target->getZ() - at.Z;
    const float distance = std::sqrt(dx * dx + dz * dz);

    float fx = forward.x();
    float fz = forward.z();
    const float length = forward.length();
    if (length > 0.0f) {
        fx /= length;
        fz /= length;
    }
    // Sine of the heading error in the ground plane, negative towards the car's +x side. A car
    // standing on its waypoint has no direction to it and drives straight.
    float error = distance > 0.0f ? (dz / distance) * fx - (dx / distance) * fz : 0.0f;
    // Backing up turns the car the other way for the same wheel angle, so the error is mirrored.
    if (reversing)
        error = -error;

    const float speed = raycastVehicle->getCurrentSpeedKmHour();
    if (speed >= topSpeed) {
        engineForce = 0.0f;
    } else if (!reversing) {
        engineForce = maxForce;
        brakeForce = 0.0f;
    } else if (speed > -kReverseSpeedLimit && speed < kReverseSpeedLimit) {
        engineForce = -kReverseFactor * maxForce;
        brakeForce = 0.0f;
    } else {
        engineForce = 0.0f;
        brakeForce = maxBrake;
    }

    // Above 30 km/h with an error over 0.15 in size, the car coasts on a fifth of its brake.
    if (speed > kTurnBrakeSpeed && std::fabs(error) > kTurnBrakeError) {
        engineForce = 0.0f;
        brakeForce = kTurnBrakeShare * maxBrake;
    }
    // At 30 km/h or slower, every brake set above is released.
    if (speed <= kTurnBrakeSpeed)
        brakeForce = 0.0f;

    // Facing +z with the waypoint 1 m to the +x side gives error 0*0 - 1*1 = -1 and steering
    // +0.45.
    steering = -kSteeringGain * error;
    if (steering > kSteeringLimit)
        steering = kSteeringLimit;
    if (steering < -kSteeringLimit)
        steering = -kSteeringLimit;

    if (distance < kReachBase + kReachPerError * std::fabs(error))
        currentWaypoint = currentWaypoint + 1 >= waypoints.size() ? 0 : currentWaypoint + 1;
}

void CAIControllerPack::restartWhereItStands()
{
    CPhysicsBody* body = vehicle ? vehicle->getPhysicsBody() : nullptr;
    btRigidBody* chassis = body ? body->getRigidBody() : nullptr;
    if (!chassis)
        return;
    const btVector3 position = chassis->getWorldTransform().getOrigin();
    reversing = 0;
    // The stuck check starts over from here, so the car is judged only after another 2500 ms of
    // driving.
    lastCheckTime = drivenTime;
    lastPosition = position;
    if (waypoints.empty())
        return;
    // The nearest waypoint, or the one after it once the car stands past it.
    const irr::core::vector2df at(position.x(), position.z());
    size_t nearest = 0;
    float best = -1.0f;
    for (size_t w = 0; w < waypoints.size(); ++w) {
        const float d = at.getDistanceFromSQ(irr::core::vector2df(waypoints[w]->getX(), waypoints[w]->getZ()));
        if (best < 0.0f || d < best) {
            best = d;
            nearest = w;
        }
    }
    const size_t next = nearest + 1 >= waypoints.size() ? 0 : nearest + 1;
    const irr::core::vector2df here(waypoints[nearest]->getX(), waypoints[nearest]->getZ());
    const irr::core::vector2df on(waypoints[next]->getX(), waypoints[next]->getZ());
    // A positive dot product means the car stands past nearest towards next: nearest (0,0), next
    // (10,0) and the car at (2,1) give 20, so next is chosen.
    currentWaypoint = static_cast<unsigned int>((at - here).dotProduct(on - here) > 0.0f ? next : nearest);
}
