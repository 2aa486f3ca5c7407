// The race is the same race on a slow machine as on a fast one: every lap race of the game, with
// the same lanes drawn, takes the field as long at 20 and 6 frames a second as at 60 (and at 3 the
// field still finishes), and the same drive of the player's car takes the same race time at 6
// frames a second as at 60.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "core/CGameEngine.h"
#include "world/CPhysicsBody.h"
#include "world/CVehicleEntity.h"

using racetest::CRaceWorld;

namespace {

// The computer cars' mean race time in seconds, or -1 when one is not home within 15 minutes;
// false for a mission that is no lap race.
bool fieldTime(const std::string& folder, int framesPerSecond, float& meanSeconds)
{
    CRaceWorld world(SANDVOLT_RUN_DIR);
    world.framesPerSecond = framesPerSecond;
    std::srand(1);
    if (!world.load(folder))
        return false;
    if (world.gameData.getRaceType() != 0)
        return false;
    // Nobody meets the player's car on the grid.
    CPhysicsBody* player = world.player()->getPhysicsBody();
    btDiscreteDynamicsWorld* physics = world.engine.get()->getDynamicsWorld();
    physics->removeVehicle(player->getVehicle());
    physics->removeRigidBody(player->getRigidBody());

    std::vector<float> times(static_cast<size_t>(world.entities.getVehicleCount()), -1.0f);
    int out = 0;
    for (int i = 0; i < world.entities.getVehicleCount(); ++i)
        out += i != world.entities.getPlayerVehicleIndex();
    for (int f = 0; out > 0 && f < 15 * 60 * framesPerSecond; ++f) {
        world.frame();
        for (int i = 0; i < world.entities.getVehicleCount(); ++i) {
            if (i != world.entities.getPlayerVehicleIndex() && times[i] < 0.0f &&
                world.vehicle(i)->getLap() >= world.gameData.getLaps()) {
                times[i] = world.raceTime() / 1000.0f;
                --out;
            }
        }
    }
    physics->addRigidBody(player->getRigidBody());
    physics->addVehicle(player->getVehicle());
    float sum = 0.0f;
    for (int i = 0; i < world.entities.getVehicleCount(); ++i)
        sum += i != world.entities.getPlayerVehicleIndex() ? times[i] : 0.0f;
    meanSeconds = out > 0 ? -1.0f : sum / static_cast<float>(world.entities.getVehicleCount() - 1);
    return true;
}

class FrameRate : public ::testing::TestWithParam<int> {};

TEST_P(FrameRate, ComputerCarsTakeAsLongOnASlowMachineAsAtSixty)
{
    const std::string folder = racetest::gameMission(GetParam());
    ASSERT_TRUE(racetest::gameMissionBuilt(folder));
    float fast = 0.0f;
    if (!fieldTime(folder, 60, fast))
        GTEST_SKIP() << folder << " is a rally";
    ASSERT_GT(fast, 0.0f) << "a computer car did not finish at 60 fps";
    for (int fps : {20, 6, 3}) {
        float slow = 0.0f;
        ASSERT_TRUE(fieldTime(folder, fps, slow));
        std::printf("[ frame rate ] %s: the computer cars' mean time %.1f s at 60 fps, %.1f s at %d fps\n",
                    folder.c_str(), fast, slow, fps);
        EXPECT_GT(slow, 0.0f) << "a computer car did not finish at " << fps << " fps";
        // At 3 frames a second the cars still finish, and mostly in their time, but what the race
        // looks at once a frame (the items, the overturn rule) can make it another race.
        if (slow > 0.0f && fps > 3) {
            EXPECT_NEAR(slow / fast, 1.0f, 0.08f) << fps << " fps";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, FrameRate, ::testing::Range(1, 9));

// The race time of the player's car, the forward key held from the start, on the straight rally
// leg of the test missions: -1 when it is not through the line within a minute of race time.
float sprintTime(int framesPerSecond)
{
    CRaceWorld world(SANDVOLT_FIXTURE_DIR);
    world.framesPerSecond = framesPerSecond;
    // The leg is driven in the game's own buggy.
    const std::filesystem::path cars = std::filesystem::path(world.dir.path()) / "data" / "cars";
    std::filesystem::remove(cars);
    std::filesystem::create_directory_symlink(std::filesystem::path(SANDVOLT_RUN_DIR) / "data" / "cars", cars);
    if (!world.load("missions/sprint/"))
        return ADD_FAILURE() << world.out, -2.0f;
    world.press(irr::KEY_KEY_W, true);
    for (int f = 0; f < 70 * framesPerSecond; ++f) {
        world.frame();
        world.press(irr::KEY_KEY_W, true);
        if (world.player()->isFinished())
            return world.raceTime() / 1000.0f;
    }
    return -1.0f;
}

TEST(FrameRate, SameDriveTakesTheSameRaceTimeAtSixFramesASecondAsAtSixty)
{
    const float fast = sprintTime(60);
    const float slow = sprintTime(6);
    std::printf("[ frame rate ] sprint on the forward key: %.2f s at 60 fps, %.2f s at 6 fps\n", fast, slow);
    ASSERT_GT(fast, 0.0f) << "not through at 60 fps";
    ASSERT_GT(slow, 0.0f) << "not through at 6 fps";
    // A frame of 1/6 s is the resolution of the slow race's clock.
    EXPECT_NEAR(slow, fast, 0.03f * fast + 1.0f / 6.0f);
}

} // namespace
