// No computer car is left behind: in every lap race of the game, for several draws of the lanes
// and at 60, 20, 6 and 3 frames a second, every computer car completes every lap. A car that stays
// caught on the scenery or off the track fails it, with where it stood. And the good items lie off
// their lanes: the field takes hardly any.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "world/CItemEntity.h"
#include "world/CPhysicsBody.h"
#include "world/CVehicleEntity.h"

using racetest::CRaceWorld;

namespace {

struct SField {
    bool lapRace = false;
    std::string stragglers; // the cars not home in time, and where they were
    int goodItemsTaken = 0; // pick-ups that help (boost or speed), taken by the computer cars
    int putBacks = 0;       // computer cars put back onto the track
    int repeated = 0;       // put back again near the same place soon after
};

// A put-back leaves the car at rest to the last bit after the frame; nothing else the race does
// stops a car dead.
bool putBack(CRaceWorld& world, int i)
{
    const btRigidBody* body = world.bodyOf(world.vehicle(i));
    return body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero();
}

// The same car put back again within this much of its world time, this near: it was sent
// straight back into the trouble it was taken out of.
const float kRepeatSeconds = 20.0f;
const float kRepeatReach = 30.0f;

// Races the computer cars alone (the player's car taken out of the world, so the field's
// trouble is its own) until every one is home or the bound is over.
SField raceTheField(const std::string& folder, int framesPerSecond, unsigned draw)
{
    SField field;
    CRaceWorld world(SANDVOLT_RUN_DIR);
    world.framesPerSecond = framesPerSecond;
    std::srand(draw);
    if (!world.load(folder)) {
        field.stragglers = "the mission did not load: " + world.out;
        return field;
    }
    field.lapRace = world.gameData.getRaceType() == 0;
    if (!field.lapRace)
        return field;
    CPhysicsBody* player = world.player()->getPhysicsBody();
    btDiscreteDynamicsWorld* physics = world.engine.get()->getDynamicsWorld();
    physics->removeVehicle(player->getVehicle());
    physics->removeRigidBody(player->getRigidBody());

    const int laps = world.gameData.getLaps();
    auto home = [&](int i) { return world.vehicle(i)->getLap() >= laps; };
    bool allHome = false;
    const size_t cars = static_cast<size_t>(world.entities.getVehicleCount());
    std::vector<CItemEntity*> carried(cars, nullptr);
    std::vector<float> lastPutBackAt(cars, -1e9f);
    std::vector<btVector3> lastPutBackWhere(cars, btVector3(0, 0, 0));
    const float frameSeconds = std::min(1.0f / static_cast<float>(framesPerSecond), 0.5f);
    // Ten minutes: the slowest field of the game needs under five.
    for (int f = 0; !allHome && f < 10 * 60 * framesPerSecond; ++f) {
        world.frame();
        for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
            CItemEntity* item = world.vehicle(i)->getItem();
            if (item && item != carried[size_t(i)] && item->getValue() > 0.0f)
                ++field.goodItemsTaken;
            carried[size_t(i)] = item;
            if (i != world.entities.getPlayerVehicleIndex() && world.raceTime() > 1000.0f && !home(i) && putBack(world, i)) {
                const float seconds = static_cast<float>(f) * frameSeconds;
                const btVector3& at = world.bodyOf(world.vehicle(i))->getWorldTransform().getOrigin();
                ++field.putBacks;
                if (seconds - lastPutBackAt[size_t(i)] < kRepeatSeconds && at.distance(lastPutBackWhere[size_t(i)]) < kRepeatReach)
                    ++field.repeated;
                lastPutBackAt[size_t(i)] = seconds;
                lastPutBackWhere[size_t(i)] = at;
            }
        }
        allHome = true;
        for (int i = 0; i < world.entities.getVehicleCount(); ++i)
            allHome = allHome && (i == world.entities.getPlayerVehicleIndex() || home(i));
    }
    std::ostringstream text;
    for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
        if (i == world.entities.getPlayerVehicleIndex() || home(i))
            continue;
        const btVector3& at = world.bodyOf(world.vehicle(i))->getWorldTransform().getOrigin();
        text << " " << world.vehicle(i)->getName() << " (lap " << world.vehicle(i)->getLap() << " of " << laps
             << ", at " << at.x() << ", " << at.y() << ", " << at.z() << ")";
    }
    field.stragglers = text.str();
    physics->addRigidBody(player->getRigidBody());
    physics->addVehicle(player->getVehicle());
    return field;
}

class FieldFinish : public ::testing::TestWithParam<int> {};

TEST_P(FieldFinish, EveryComputerCarCompletesEveryLap)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    int putBacks = 0, repeated = 0;
    for (int fps : {60, 20, 6, 3})
        for (unsigned draw : {1u, 2u, 3u}) {
            const SField field = raceTheField(folder, fps, draw);
            if (!field.lapRace && field.stragglers.empty())
                GTEST_SKIP() << folder << " is a rally";
            EXPECT_EQ(field.stragglers, "") << folder << " at " << fps << " fps, lane draw " << draw
                                            << ": not home within ten minutes";
            // The good items lie off the computer lanes: a computer car takes one only when a
            // knock puts it off its line.
            std::printf("[ field ] %s at %d fps, lane draw %u: %d good items taken by the computer cars\n",
                        folder.c_str(), fps, draw, field.goodItemsTaken);
            EXPECT_LE(field.goodItemsTaken, 2) << folder << " at " << fps << " fps, lane draw " << draw;
            putBacks += field.putBacks;
            repeated += field.repeated;
        }
    std::printf("[ field ] %s: %d computer cars put back over the 12 races, %d of them again soon near the same place\n",
                folder.c_str(), putBacks, repeated);
    // A computer car put back races on from there: never straight back into the same trouble.
    EXPECT_EQ(repeated, 0) << folder;
    EXPECT_LE(putBacks, 12) << folder << ": more put-backs than races";
}

INSTANTIATE_TEST_SUITE_P(Missions, FieldFinish, ::testing::Range(1, 9));

} // namespace
