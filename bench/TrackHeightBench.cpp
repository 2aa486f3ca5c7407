// How much each mission of a run folder climbs and drops: the real loader builds the mission on
// the null driver, and rays down onto its ground follow the navigation path a metre at a time
// round the lap. Prints per mission the lap's length, the lowest and highest point of the track
// and their difference, the biggest climb and the biggest drop (from a low point to the next high
// one, dips of under half a metre ignored) and the steepest grade up and down over 10 m.
// usage: track_height_bench RUN_FOLDER
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "race/CWaypoint.h"
#include "world/CEntityManager.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "SBenchWorld.h"

namespace {

// Hits only the mission's static objects (the ground, the fence, the scenery), not the cars or
// the checkpoints' trigger volumes over the road.
struct SGroundRay : btCollisionWorld::ClosestRayResultCallback {
    SGroundRay(const btVector3& from, const btVector3& to, const std::set<const btCollisionObject*>& ground) :
        ClosestRayResultCallback(from, to), statics(ground)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return statics.count(static_cast<const btCollisionObject*>(proxy->m_clientObject)) > 0;
    }
    const std::set<const btCollisionObject*>& statics;
};

struct SHeights {
    float lapMetres = 0.0f, low = 1e9f, high = -1e9f, climb = 0.0f, drop = 0.0f, steepUp = 0.0f, steepDown = 0.0f;
};

// The largest rise along `h` from a low point to the next high one, round the loop twice so a
// climb across the line counts whole; a fall of less than `ignore` does not end a climb.
float biggestRise(const std::vector<float>& h, float ignore)
{
    float best = 0.0f, base = h[0], top = h[0];
    for (size_t i = 1; i < 2 * h.size(); ++i) {
        const float y = h[i % h.size()];
        if (y > top)
            top = y;
        if (top - y > ignore) { // this climb is over: a new one starts from here
            best = std::max(best, top - base);
            base = top = y;
        }
        base = std::min(base, y);
        if (base == y)
            top = y;
        best = std::max(best, top - base);
    }
    return best;
}

SHeights measure(SBenchWorld& bench)
{
    std::set<const btCollisionObject*> statics;
    for (int i = 0; i < bench.entities->getStaticObjectCount(); ++i) {
        CPhysicsBody* body = bench.entities->getStaticObject(i)->getPhysicsBody();
        if (body && body->getRigidBody())
            statics.insert(body->getRigidBody());
    }
    btDiscreteDynamicsWorld* physics = bench.engine->getDynamicsWorld();
    physics->updateAabbs();
    const int n = bench.gameData->getNavigationPointCount();
    std::vector<float> h;
    SHeights out;
    for (int k = 0; k < n; ++k) {
        const CWaypoint* a = bench.gameData->getNavigationPoint(k);
        const CWaypoint* b = bench.gameData->getNavigationPoint((k + 1) % n);
        const float span = std::hypot(b->getX() - a->getX(), b->getZ() - a->getZ());
        out.lapMetres += span;
        const int steps = std::max(1, int(std::lround(span)));
        for (int s = 0; s < steps; ++s) {
            const float t = float(s) / float(steps);
            const float x = a->getX() + (b->getX() - a->getX()) * t, z = a->getZ() + (b->getZ() - a->getZ()) * t;
            const float y = a->getY() + (b->getY() - a->getY()) * t;
            const btVector3 from(x, y + 4.0f, z), to(x, y - 40.0f, z); // under any arch over the road
            SGroundRay ray(from, to, statics);
            physics->rayTest(from, to, ray);
            h.push_back(ray.hasHit() ? ray.m_hitPointWorld.y() : y);
        }
    }
    if (h.empty())
        return out;
    for (float y : h) {
        out.low = std::min(out.low, y);
        out.high = std::max(out.high, y);
    }
    out.climb = biggestRise(h, 0.5f);
    std::vector<float> backwards(h.rbegin(), h.rend());
    out.drop = biggestRise(backwards, 0.5f);
    const size_t run = 10; // samples a metre apart
    for (size_t i = 0; i < h.size(); ++i) {
        const float rise = (h[(i + run) % h.size()] - h[i]) / float(run);
        out.steepUp = std::max(out.steepUp, rise);
        out.steepDown = std::max(out.steepDown, -rise);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: %s RUN_FOLDER\n", argv[0]);
        return 1;
    }
    if (!SBenchWorld::enterRunFolder(argv[1]))
        return 1;
    const std::vector<std::string> missions = SBenchWorld::missionFolders();
    SBenchWorld bench;
    if (!SBenchWorld::outputTo("/tmp/track_height_bench.log"))
        return 1;
    std::vector<std::pair<std::string, SHeights>> rows;
    if (bench.build(irr::video::EDT_NULL)) {
        for (const std::string& mission : missions) {
            if (!bench.gameData->loadMission(mission.c_str(), bench.entities, bench.sounds, &bench.settings))
                continue;
            rows.emplace_back(mission, measure(bench));
        }
        bench.entities->clear();
        bench.tearDown();
    }
    SBenchWorld::restoreOutput();
    std::printf("| mission | lap | lowest | highest | range | biggest climb | biggest drop | steepest up / down over 10 m |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const auto& [mission, r] : rows)
        std::printf("| %s | %.0f m | %.1f m | %.1f m | %.1f m | %.1f m | %.1f m | %.1f / %.1f %% |\n", mission.c_str(),
                    double(r.lapMetres), double(r.low), double(r.high), double(r.high - r.low), double(r.climb),
                    double(r.drop), 100.0 * double(r.steepUp), 100.0 * double(r.steepDown));
    return rows.size() == missions.size() ? 0 : 1;
}
