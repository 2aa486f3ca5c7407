// The game's eight missions as the build writes them into the run folder, loaded through the
// game's own mission loader into a real physics world: everything loads without a complaint,
// and what a player meets is where it should be: the paths lie over the drivable ground, the
// navigation loop crosses the checkpoints in order, the cars stand on the ground behind the
// line, the pick-ups hang within reach over the track where a driver can choose them.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/CSoundManager.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "race/CAIControllerPack.h"
#include "race/CWaypoint.h"
#include "support/TestSupport.h"
#include "tools/missiongen/CGroundTextures.h"
#include "tools/missiongen/CLandscape.h"
#include "tools/missiongen/CTrackCatalogue.h"
#include "world/CEntityManager.h"
#include "world/CItemEntity.h"
#include "world/COSEntity.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"
#include "world/SEntityDesc.h"
#include "world/vehicle/btRaycastVehicle.h"

using namespace irr;
using missiongen::STrackDesign;

namespace {

// The complaints among what a load printed: the game's own, and the engine library's about files
// it could not open (a texture that is not there is skipped without a word from the game).
std::vector<std::string> complaints(const std::string& out)
{
    static const std::regex complaint("ERROR|Warning|Sound Error|Could not");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, complaint))
            lines.push_back(line);
    return lines;
}

std::string folderOf(int number) { return "missions/m0" + std::to_string(number) + "/"; }

btVector3 toBullet(const core::vector3df& v) { return btVector3(v.X, v.Y, v.Z); }

class MissionContentTest : public ::testing::Test {
protected:
    MissionContentTest() : cwd(SANDVOLT_RUN_DIR)
    {
        sounds = new CSoundManager(&engine.settings, engine.get());
        testsupport::captureStdout([&] { sounds->loadAudio(); });
        gameData.setEngine(engine.get());
    }
    ~MissionContentTest() override
    {
        testsupport::captureStdout([&] { entities.clear(); });
        delete sounds;
    }

    bool load(const STrackDesign& design)
    {
        bool loaded = false;
        out = testsupport::captureStdout([&] {
            loaded = gameData.loadMission(folderOf(design.number).c_str(), &entities, sounds, &engine.settings);
        });
        // What is what in the physics world.
        checkpointIds.clear();
        for (int i = 0; i < entities.getCheckpointCount(); ++i)
            checkpointIds[entities.getCheckpoint(i)->getRigidBody()] = entities.getCheckpoint(i)->getId();
        ground = nullptr;
        for (int i = 0; i < entities.getStaticObjectCount(); ++i) {
            CStaticObjectEntity* object = entities.getStaticObject(i);
            if (object->getDesc()->getMapping() == 1)
                ground = object->getPhysicsBody()->getRigidBody();
        }
        return loaded;
    }

    // Every body a ray from `from` to `to` passes, nearest first.
    std::vector<std::pair<float, const btCollisionObject*>> hits(const btVector3& from, const btVector3& to)
    {
        btCollisionWorld::AllHitsRayResultCallback ray(from, to);
        engine->getDynamicsWorld()->rayTest(from, to, ray);
        std::vector<std::pair<float, const btCollisionObject*>> found;
        for (int i = 0; i < ray.m_collisionObjects.size(); ++i)
            found.push_back({ray.m_hitFractions[i], ray.m_collisionObjects[i]});
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return found;
    }

    // The first solid thing straight below (x, top, z): the body and its height, skipping the
    // checkpoints (drive-through triggers) and the cars.
    const btCollisionObject* below(float x, float top, float z, float& height)
    {
        const btVector3 from(x, top, z), to(x, top - 400.0f, z);
        for (const auto& hit : hits(from, to)) {
            if (checkpointIds.count(hit.second) || isVehicle(hit.second))
                continue;
            height = top - 400.0f * hit.first;
            return hit.second;
        }
        return nullptr;
    }

    bool isVehicle(const btCollisionObject* body)
    {
        for (int i = 0; i < entities.getVehicleCount(); ++i)
            if (entities.getVehicle(i)->getPhysicsBody()->getRigidBody() == body)
                return true;
        return false;
    }

    // The checkpoints a segment passes through, in the order it meets them.
    std::vector<int> crossed(const btVector3& from, const btVector3& to)
    {
        std::vector<int> ids;
        for (const auto& hit : hits(from, to))
            if (checkpointIds.count(hit.second))
                ids.push_back(checkpointIds[hit.second]);
        return ids;
    }

    testsupport::CNullEngine engine;
    testsupport::CWorkingDir cwd;
    CSoundManager* sounds = nullptr;
    CGameData gameData{nullptr};
    CEntityManager entities{engine.get()};
    std::string out;
    std::map<const btCollisionObject*, int> checkpointIds;
    const btCollisionObject* ground = nullptr;
};

// The line-up the issue asks for: rising difficulty over five lap races or more against three
// computer cars and two rallies or more of the player alone against reference times.
TEST(MissionCatalogue, OffersLapRacesAgainstThreeCarsAndRalliesAlone)
{
    int lapRaces = 0, rallies = 0;
    std::set<missiongen::ELandscape> landscapes;
    for (const STrackDesign& d : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(d.name);
        landscapes.insert(d.landscape);
        const missiongen::SLandscapeStyle look = missiongen::CLandscape::styleOf(d.landscape);
        for (const std::string& texture : {look.ground, look.slope, look.track, look.rock})
            EXPECT_TRUE(missiongen::CGroundTextures::knows(texture)) << texture; // else it comes out plain grey
        int computers = 0, players = 0;
        for (const auto& car : d.cars)
            (car.player ? players : computers)++;
        EXPECT_EQ(players, 1);
        if (d.rally) {
            ++rallies;
            EXPECT_EQ(computers, 0);
            EXPECT_FALSE(d.rallyTimes.empty());
        } else {
            ++lapRaces;
            EXPECT_EQ(computers, 3);
        }
    }
    EXPECT_EQ(missiongen::CTrackCatalogue::designs().size(), 8u);
    EXPECT_GE(lapRaces, 5);
    EXPECT_GE(rallies, 2);
    EXPECT_EQ(landscapes.size(), 8u);
}

TEST_F(MissionContentTest, EveryMissionLoadsCleanlyWithItsRulesAndEntities)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        EXPECT_EQ(complaints(out), std::vector<std::string>()) << out;

        EXPECT_EQ(gameData.getRaceType(), design.rally ? 1 : 0);
        EXPECT_EQ(gameData.getLaps(), design.laps);
        EXPECT_EQ(gameData.getRallyTimeCount(), s32(design.rallyTimes.size()));
        EXPECT_GT(gameData.getNavigationPointCount(), 50);
        EXPECT_EQ(entities.getCheckpointCount(), 3);
        ASSERT_EQ(entities.getVehicleCount(), s32(design.cars.size()));
        EXPECT_EQ(entities.getItemCount(), design.items);
        EXPECT_GT(entities.getStaticObjectCount(), 20);

        // One ground, drawn at its own size and in buffers the engine can index.
        int grounds = 0;
        for (int i = 0; i < entities.getStaticObjectCount(); ++i) {
            CStaticObjectEntity* object = entities.getStaticObject(i);
            ASSERT_NE(object->getId(), -1) << object->getName();
            if (object->getDesc()->getMapping() != 1)
                continue;
            ++grounds;
            EXPECT_TRUE(object->getNode()->getScale().equals(core::vector3df(1, 1, 1)));
            EXPECT_EQ(object->getDesc()->getTextureCount(), 4); // splat map and three details
            for (u32 b = 0; b < object->getMesh()->getMeshBufferCount(); ++b)
                EXPECT_LT(object->getMesh()->getMeshBuffer(b)->getVertexCount(), 65536u);
        }
        EXPECT_EQ(grounds, 1);

        // The player's car and the computer cars, each with its own path and its own colour.
        std::set<u32> colours;
        int computers = 0;
        for (int i = 0; i < entities.getVehicleCount(); ++i) {
            CVehicleEntity* car = entities.getVehicle(i);
            colours.insert(car->getDesc()->getColor().color);
            auto* ai = dynamic_cast<CAIControllerPack*>(car->getControllerPack());
            if (i == entities.getPlayerVehicleIndex()) {
                EXPECT_TRUE(car->getControllerPack()->isManual());
                continue;
            }
            ++computers;
            ASSERT_NE(ai, nullptr);
            EXPECT_GT(ai->getWaypointCount(), 50);
            EXPECT_GT(car->getMaxVelocity(), 1.0f);
            EXPECT_GT(car->getMaxEngineForce(), 1.0f);
        }
        EXPECT_EQ(colours.size(), size_t(entities.getVehicleCount()));
        EXPECT_EQ(computers, design.rally ? 0 : 3);

        std::set<s32> kinds;
        for (int i = 0; i < entities.getItemCount(); ++i) {
            kinds.insert(entities.getItem(i)->getType());
            EXPECT_NE(entities.getItem(i)->getMesh(), nullptr);
        }
        EXPECT_EQ(kinds, (std::set<s32>{0, 1})); // boost and speed
    }
}

TEST_F(MissionContentTest, PathsLieOverTheDrivableGround)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        ASSERT_NE(ground, nullptr);
        // Navigation points: just above the ground, nothing else between.
        for (s32 i = 0; i < gameData.getNavigationPointCount(); ++i) {
            const CWaypoint* p = gameData.getNavigationPoint(i);
            float height = 0.0f;
            ASSERT_EQ(below(p->getX(), p->getY() + 0.01f, p->getZ(), height), ground) << "navigation point " << i;
            EXPECT_GT(p->getY() - height, 0.0f) << "navigation point " << i;
            EXPECT_LT(p->getY() - height, 2.0f) << "navigation point " << i;
        }
        // Computer paths (flat points): the first solid thing under each is the ground, 10 to 30
        // metres from the one before, round a closed loop.
        for (int v = 0; v < entities.getVehicleCount(); ++v) {
            auto* ai = dynamic_cast<CAIControllerPack*>(entities.getVehicle(v)->getControllerPack());
            if (!ai)
                continue;
            const int n = ai->getWaypointCount();
            for (int i = 0; i < n; ++i) {
                const CWaypoint* p = ai->getWaypoint(i);
                const CWaypoint* q = ai->getWaypoint((i + 1) % n);
                float height = 0.0f;
                ASSERT_EQ(below(p->getX(), 300.0f, p->getZ(), height), ground) << "car " << v << " point " << i;
                const float gap = std::hypot(q->getX() - p->getX(), q->getZ() - p->getZ());
                EXPECT_GE(gap, 10.0f) << "car " << v << " point " << i;
                EXPECT_LE(gap, 30.0f) << "car " << v << " point " << i;
            }
        }
    }
}

TEST_F(MissionContentTest, FenceStandsClearOfTheComputerLanesAndHasNoCornerToCatchACar)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        CStaticObjectEntity* fence = nullptr;
        for (int i = 0; i < entities.getStaticObjectCount(); ++i)
            if (entities.getStaticObject(i)->getName() == "Fence")
                fence = entities.getStaticObject(i);
        ASSERT_NE(fence, nullptr);
        const btCollisionObject* fenceBody = fence->getPhysicsBody()->getRigidBody();
        // Sideways from every computer lane, a car's height over the ground: the fence is more
        // than the track's half width away, so a car on its lane never meets it.
        const float clearance = 0.5f * design.width + 3.0f;
        for (int v = 0; v < entities.getVehicleCount(); ++v) {
            auto* ai = dynamic_cast<CAIControllerPack*>(entities.getVehicle(v)->getControllerPack());
            if (!ai)
                continue;
            const int n = ai->getWaypointCount();
            for (int i = 0; i < n; ++i) {
                const CWaypoint* p = ai->getWaypoint(i);
                const CWaypoint* q = ai->getWaypoint((i + 1) % n);
                const core::vector2df along = core::vector2df(q->getX() - p->getX(), q->getZ() - p->getZ()).normalize();
                for (float t = 0.0f; t < 1.0f; t += 0.25f) {
                    const float x = p->getX() + t * (q->getX() - p->getX()), z = p->getZ() + t * (q->getZ() - p->getZ());
                    float height = 0.0f;
                    below(x, 300.0f, z, height);
                    for (float side : {1.0f, -1.0f}) {
                        const btVector3 from(x, height + 0.8f, z);
                        const btVector3 to = from + btVector3(-along.Y, 0.0f, along.X) * side * clearance;
                        for (const auto& hit : hits(from, to))
                            EXPECT_NE(hit.second, fenceBody) << "car " << v << " point " << i << "+" << t << ": the fence "
                                                             << hit.first * clearance << " m off the lane";
                    }
                }
            }
        }
        // Along each face of each run of fence, one step after another (a quad from the foot to
        // the knee and one from the knee to the top): no sharp corner, no post.
        const scene::IMeshBuffer* buffer = fence->getMesh()->getMeshBuffer(0);
        const auto* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
        const u32 quads = buffer->getVertexCount() / 8;
        ASSERT_GT(quads, 100u);
        // The foot of each step: the two lowest corners of its first quad, in whatever order
        // the mesh holds them.
        auto foot = [&](u32 k, core::vector3df& p, core::vector3df& q) {
            std::array<core::vector3df, 4> c;
            for (u32 i = 0; i < 4; ++i)
                c[i] = vertices[8 * k + i].Pos;
            std::sort(c.begin(), c.end(), [](const core::vector3df& a, const core::vector3df& b) { return a.Y < b.Y; });
            p = c[0];
            q = c[1];
        };
        int runs = 0;
        for (u32 k = 0; k + 1 < quads; ++k) {
            core::vector3df a0, a1, b0, b1;
            foot(k, a0, a1);
            foot(k + 1, b0, b1);
            // The corner they share, and each step's other end.
            if (a0.getDistanceFrom(b0) < 0.01f || a0.getDistanceFrom(b1) < 0.01f)
                std::swap(a0, a1);
            if (b1.getDistanceFrom(a1) < 0.01f)
                std::swap(b0, b1);
            if (a1.getDistanceFrom(b0) > 0.01f) {
                ++runs;
                continue;
            }
            const core::vector2df u(a1.X - a0.X, a1.Z - a0.Z), w(b1.X - b0.X, b1.Z - b0.Z);
            const float turn = std::acos(std::clamp(u.dotProduct(w) / (u.getLength() * w.getLength()), -1.0f, 1.0f));
            EXPECT_LT(turn * core::RADTODEG, 25.0f) << "a corner of the fence at " << a1.X << ", " << a1.Z;
        }
        // Each side one run round the lap (its two faces), or a few where another stretch passes
        // close by.
        EXPECT_LE(runs, 12);
    }
}

TEST_F(MissionContentTest, NavigationLoopCrossesTheCheckpointsInOrder)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        const s32 n = gameData.getNavigationPointCount();
        ASSERT_GT(n, 2);
        // Round the loop from point 0, which stands on the line.
        std::vector<int> order;
        for (s32 i = 0; i < n; ++i) {
            const CWaypoint* a = gameData.getNavigationPoint(i);
            const CWaypoint* b = gameData.getNavigationPoint((i + 1) % n);
            for (int id :
                 crossed(btVector3(a->getX(), a->getY(), a->getZ()), btVector3(b->getX(), b->getY(), b->getZ())))
                if (order.empty() || order.back() != id)
                    order.push_back(id);
        }
        if (order.size() > 1 && order.front() == order.back())
            order.pop_back(); // the line met at both ends of the loop
        ASSERT_EQ(order.size(), 3u) << "crossed " << ::testing::PrintToString(order);
        std::rotate(order.begin(), std::find(order.begin(), order.end(), 0), order.end());
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
        // Point 0 is at the line: checkpoint 0 is the first met going backwards from it.
        const CWaypoint* zero = gameData.getNavigationPoint(0);
        const CWaypoint* last = gameData.getNavigationPoint(n - 1);
        EXPECT_EQ(crossed(btVector3(last->getX(), last->getY(), last->getZ()),
                          btVector3(zero->getX(), zero->getY(), zero->getZ()) +
                              (btVector3(zero->getX(), zero->getY(), zero->getZ()) -
                               btVector3(last->getX(), last->getY(), last->getZ())) *
                                  0.3f),
                  (std::vector<int>{0}));
    }
}

TEST_F(MissionContentTest, CarsStartOnTheGroundJustBehindTheLine)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        for (int i = 0; i < entities.getVehicleCount(); ++i) {
            CVehicleEntity* car = entities.getVehicle(i);
            SCOPED_TRACE(car->getName());
            const core::vector3df position = car->getDesc()->getPosition();
            EXPECT_GT(position.getLength(), 50.0f); // well away from the world's origin
            float height = 0.0f;
            ASSERT_EQ(below(position.X, position.Y + 3.0f, position.Z, height), ground);
            EXPECT_GE(position.Y - height, 0.0f);
            EXPECT_LT(position.Y - height, 0.4f);
            // Level under all four wheels: the start is flat.
            for (float dx : {-1.0f, 1.0f}) {
                for (float dz : {-2.0f, 2.0f}) {
                    float corner = 0.0f;
                    below(position.X + dx, position.Y + 3.0f, position.Z + dz, corner);
                    EXPECT_NEAR(corner, height, 0.05f);
                }
            }
            // Facing the line: straight ahead within 25 metres lies checkpoint 0, and nothing
            // else the car could hit.
            core::vector3df ahead(0.0f, 0.0f, 25.0f);
            core::matrix4 turn;
            turn.setRotationDegrees(car->getDesc()->getRotation());
            turn.rotateVect(ahead);
            const btVector3 from = toBullet(position) + btVector3(0.0f, 1.5f, 0.0f);
            const std::vector<int> met = crossed(from, from + toBullet(ahead));
            EXPECT_EQ(met, (std::vector<int>{0}));
            for (const auto& hit : hits(from, from + toBullet(ahead)))
                EXPECT_TRUE(checkpointIds.count(hit.second) || isVehicle(hit.second)) << "something solid on the grid";
        }
    }
}

// Every car is carried by its springs: settled on the grid, each wheel stands on the ground with
// force to spare and the body keeps clear of the ground. A car too heavy for its springs sinks
// onto its belly and slides on it over the frictionless track (the trucks did, at 1400 kg).
TEST_F(MissionContentTest, EveryCarRestsOnItsWheelsWithItsBodyClearOfTheGround)
{
    btDiscreteDynamicsWorld* world = engine->getDynamicsWorld();
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        std::vector<btVector3> settling;
        for (int step = 0; step < 180; ++step) {
            world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
            if (step == 120)
                for (int i = 0; i < entities.getVehicleCount(); ++i)
                    settling.push_back(entities.getVehicle(i)->getPhysicsBody()->getRigidBody()->getCenterOfMassPosition());
        }

        for (int i = 0; i < entities.getVehicleCount(); ++i) {
            CVehicleEntity* car = entities.getVehicle(i);
            SCOPED_TRACE(car->getName());
            const btRigidBody* body = car->getPhysicsBody()->getRigidBody();
            EXPECT_LT(body->getCenterOfMassPosition().distance(settling[size_t(i)]), 0.01f) << "not settled";
            const sandvolt::btRaycastVehicle* vehicle = car->getPhysicsBody()->getVehicle();
            ASSERT_NE(vehicle, nullptr);
            for (int w = 0; w < vehicle->getNumWheels(); ++w) {
                const sandvolt::btWheelInfo& wheel = vehicle->getWheelInfo(w);
                EXPECT_EQ(wheel.m_raycastInfo.m_groundObject, ground) << "wheel " << w;
                EXPECT_LT(wheel.m_wheelsSuspensionForce, 0.9f * wheel.m_maxSuspensionForce) << "wheel " << w;
                EXPECT_GT(wheel.m_raycastInfo.m_suspensionLength, 0.0f) << "wheel " << w;
            }
            int touching = 0;
            btDispatcher* dispatcher = world->getDispatcher();
            for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
                const btPersistentManifold* contact = dispatcher->getManifoldByIndexInternal(m);
                const bool pair = (contact->getBody0() == body && contact->getBody1() == ground) ||
                                  (contact->getBody1() == body && contact->getBody0() == ground);
                for (int p = 0; pair && p < contact->getNumContacts(); ++p)
                    touching += contact->getContactPoint(p).getDistance() < 0.05f;
            }
            EXPECT_EQ(touching, 0) << "the body lies on the ground";
        }
    }
}

TEST_F(MissionContentTest, ItemsHangWithinReachOverTheTrackWhereADriverChoosesThem)
{
    for (const STrackDesign& design : missiongen::CTrackCatalogue::designs()) {
        SCOPED_TRACE(folderOf(design.number));
        ASSERT_TRUE(load(design)) << out;
        CVehicleEntity* player = entities.getVehicle(entities.getPlayerVehicleIndex());
        // Where the computer cars drive: every stretch of their paths.
        std::vector<core::line2df> lanes;
        for (int v = 0; v < entities.getVehicleCount(); ++v)
            if (auto* ai = dynamic_cast<CAIControllerPack*>(entities.getVehicle(v)->getControllerPack()))
                for (int k = 0; k < ai->getWaypointCount(); ++k) {
                    const CWaypoint* a = ai->getWaypoint(k);
                    const CWaypoint* b = ai->getWaypoint((k + 1) % ai->getWaypointCount());
                    lanes.emplace_back(a->getX(), a->getZ(), b->getX(), b->getZ());
                }
        int offTheLanes = 0, helpers = 0;
        for (int i = 0; i < entities.getItemCount(); ++i) {
            CItemEntity* item = entities.getItem(i);
            const core::vector3df p = item->getNode()->getPosition();
            float height = 0.0f;
            ASSERT_EQ(below(p.X, p.Y, p.Z, height), ground) << "item " << i;
            // A car's body sits about at ground level: the item must be within the 3 metre reach
            // of a car passing under it, and high enough not to be buried.
            EXPECT_GT(p.Y - height, 0.5f) << "item " << i;
            EXPECT_LT(p.Y - height, 2.0f) << "item " << i;
            // Within reach of a car on the track: on it, or on a narrow track just off its edge.
            float nearest = 1e9f;
            const s32 n = gameData.getNavigationPointCount();
            for (s32 k = 0; k < n; ++k) {
                const CWaypoint* a = gameData.getNavigationPoint(k);
                const CWaypoint* b = gameData.getNavigationPoint((k + 1) % n);
                const core::line2df segment(a->getX(), a->getZ(), b->getX(), b->getZ());
                nearest = std::min(nearest, segment.getClosestPoint(core::vector2df(p.X, p.Z)).getDistanceFrom(
                                                core::vector2df(p.X, p.Z)));
            }
            EXPECT_LT(nearest, 0.5f * design.width + 1.5f) << "item " << i;
            // A helping item adds a share of the player's car, never a second engine.
            const float value = item->getValue();
            if (value > 0.0f) {
                ++helpers;
                const float limit = item->getType() == 0 ? player->getMaxEngineForce() : player->getMaxVelocity();
                EXPECT_LT(value, 0.5f * limit) << "item " << i;
                // Out of the computer cars' way: their lanes pass it by more than a car's reach
                // (3 m), with room for a car's swing off its lane.
                float lane = 1e9f;
                for (const core::line2df& w : lanes)
                    lane = std::min(lane, w.getClosestPoint(core::vector2df(p.X, p.Z))
                                              .getDistanceFrom(core::vector2df(p.X, p.Z)));
                offTheLanes += design.rally || lane > 4.0f ? 1 : 0;
            }
        }
        EXPECT_GT(helpers, 0);
        EXPECT_EQ(offTheLanes, helpers) << "helping items lie within reach of the computer cars' lanes";
    }
}

} // namespace
