#pragma once

#include <btBulletDynamicsCommon.h>

// A ray that finds the ground and the scenery only: not a car standing there, not a
// checkpoint's trigger.
struct SGroundRay : btCollisionWorld::ClosestRayResultCallback {
    SGroundRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to)
    {
        m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ClosestRayResultCallback::needsCollision(proxy) && object->hasContactResponse();
    }
};
