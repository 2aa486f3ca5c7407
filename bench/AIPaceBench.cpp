// How long the computer cars of every lap race of a run folder take for the mission's laps, at
// several frame rates and lane draws: the real loader and race loop on the null driver, the
// clock moved by the frame rate. The player's car is taken out of the physics world, so that
// nobody meets it on the grid. Prints each car's lane length and race time, and the field's mean
// time against the one at the first frame rate of the same draw.
// usage: ai_pace_bench RUN_FOLDER [DRAWS [FPS...]]   (default: 3 draws at 60, 20, 6 and 3 fps)
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/CSoundManager.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "core/SGameSettings.h"
#include "menu/CMenu.h"
#include "race/CAIControllerPack.h"
#include "race/CChaseCamera.h"
#include "race/CItemsCreator.h"
#include "race/CRace.h"
#include "race/CWaypoint.h"
#include "world/CEntityManager.h"
#include "world/CPhysicsBody.h"
#include "world/CVehicleEntity.h"
#include "SBenchWorld.h"

namespace {

// Time limit for each race, counted from the measured start; a car not home by then keeps -1 as
// its time.
const float kLimitSeconds = 900.0f;

struct SCarTime {
    std::string name;
    float laneMetres = 0.0f;
    float seconds = -1.0f; // -1: not home within the limit
};

// Sums the flat (x, z) distances between consecutive waypoints, including the leg from the last
// back to the first, so a closed lane of n points gives n legs; with no waypoints the result is 0.
float laneLength(CAIControllerPack* path)
{
    float metres = 0.0f;
    const int n = path->getWaypointCount();
    for (int i = 0; i < n; ++i) {
        const CWaypoint* a = path->getWaypoint(i);
        const CWaypoint* b = path->getWaypoint((i + 1) % n);
        metres += std::hypot(b->getX() - a->getX(), b->getZ() - a->getZ());
    }
    return metres;
}

// Averages only the cars that came home; when none did it returns -1, which the caller also reads
// as "no reference yet". Example: 120 s, -1 and 130 s give 125 s.
float meanOf(const std::vector<SCarTime>& cars)
{
    float sum = 0.0f;
    int count = 0;
    for (const SCarTime& car : cars) {
        if (car.seconds >= 0.0f) {
            sum += car.seconds;
            ++count;
        }
    }
    return count ? sum / count : -1.0f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: %s RUN_FOLDER [DRAWS [FPS...]]\n", argv[0]);
        return 1;
    }
    // A zero or unreadable count or rate becomes 1; for the rates this keeps the frame time
    // division below from dividing by zero.
    const int draws = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<int> rates;
    for (int i = 3; i < argc; ++i)
        rates.push_back(std::max(1, std::atoi(argv[i])));
    if (rates.empty())
        rates = {60, 20, 6, 3};
    if (!SBenchWorld::enterRunFolder(argv[1]))
        return 1;
    const std::vector<std::string> missions = SBenchWorld::missionFolders();
    SBenchWorld bench;
    bench.build(irr::video::EDT_NULL);
    bench.buildRace(true);

    // The game's own printing goes to the log from here until restoreOutput, so the table printed
    // at the end reaches the terminal alone.
    if (!SBenchWorld::outputTo("/tmp/ai_pace_bench.log"))
        return 1;
    bench.sounds->loadAudio();
    std::vector<std::string> lines;
    // Game clock in ms; it only moves forward, across every mission, draw and rate.
    irr::u32 now = 1000;
    for (const std::string& mission : missions) {
        for (int draw = 1; draw <= draws; ++draw) {
            float firstMean = -1.0f;
            for (const int fps : rates) {
                bench.timer->setTime(now);
                // The same seed gives the same lanes at every frame rate.
                std::srand(static_cast<unsigned>(draw));
                // A mission that fails to load, or whose race type is not 0, ends the rates of
                // this draw; the next draw tries it again.
                if (!bench.gameData->loadMission(mission.c_str(), bench.entities, bench.sounds, &bench.settings))
                    break;
                if (bench.gameData->getRaceType() != 0)
                    break;
                // The player's vehicle is taken out before its rigid body and put back in the
                // reverse order after the race, so the world holds it again for the next mission's
                // load.
                CVehicleEntity* player = bench.entities->getVehicle(bench.entities->getPlayerVehicleIndex());
                btDiscreteDynamicsWorld* world = bench.engine->getDynamicsWorld();
                if (player && player->getPhysicsBody()) {
                    world->removeVehicle(player->getPhysicsBody()->getVehicle());
                    world->removeRigidBody(player->getPhysicsBody()->getRigidBody());
                }
                std::vector<SCarTime> cars;
                std::vector<CVehicleEntity*> racing;
                // Only cars driven by a CAIControllerPack are timed; cars and racing grow
                // together, so index c names the same car in both.
                for (int i = 0; i < bench.entities->getVehicleCount(); ++i) {
                    CVehicleEntity* car = bench.entities->getVehicle(i);
                    auto* path = dynamic_cast<CAIControllerPack*>(car->getControllerPack());
                    if (!path)
                        continue;
                    cars.push_back({car->getName(), laneLength(path)});
                    racing.push_back(car);
                }
                bench.race->prepareMaterials();
                bench.race->begin();
                const irr::u32 start = now;
                const float raceStart = bench.gameData->getRaceStartTime() + 6000.0f;
                size_t home = 0;
                // Stops once every timed car is home or after (900 + 6) s of frames, e.g. 54 360
                // frames at 60 fps.
                for (int f = 1; home < cars.size() && f < (kLimitSeconds + 6.0f) * fps; ++f) {
                    // Each frame's time is worked out from the race's start rather than added up,
                    // so rounding never builds up: at 3 fps the frames fall at 333, 666 and 1000
                    // ms.
                    now = start + static_cast<irr::u32>(f * 1000LL / fps);
                    bench.timer->setTime(now);
                    bench.race->updateFrame();
                    for (size_t c = 0; c < racing.size(); ++c) {
                        // The seconds check records a car only on the first frame its lap count
                        // reaches the mission's laps.
                        if (cars[c].seconds < 0.0f && racing[c]->getLap() >= bench.gameData->getLaps()) {
                            // Example: a race start of 1000 ms (so raceStart 7000) and a car home
                            // at now = 127 000 give 120.0 s.
                            cars[c].seconds = (static_cast<float>(now) - raceStart) / 1000.0f;
                            ++home;
                        }
                    }
                }
                if (player && player->getPhysicsBody()) {
                    world->addRigidBody(player->getPhysicsBody()->getRigidBody());
                    world->addVehicle(player->getPhysicsBody()->getVehicle());
                }
                const float mean = meanOf(cars);
                // The first rate with any finished car becomes the reference, so the first printed
                // line of a draw shows +0.0 %.
                if (firstMean < 0.0f)
                    firstMean = mean;
                char line[512];
                int at = std::snprintf(line, sizeof line, "  %-16s %4d %4d", mission.c_str(), draw, fps);
                for (const SCarTime& car : cars)
                    at += std::snprintf(line + at, sizeof line - at, "  %s %4.0fm %6.1fs", car.name.c_str(),
                                        car.laneMetres, car.seconds);
                // Example: a reference of 120 s and a mean of 126 s print +5.0 %.
                std::snprintf(line + at, sizeof line - at, "   mean %6.1f s (%+5.1f %%)", mean,
                              firstMean > 0.0f ? 100.0f * (mean - firstMean) / firstMean : 0.0f);
                lines.push_back(line);
                // The next race starts one second after this one's last frame.
                now += 1000;
            }
        }
    }
    bench.entities->clear();
    SBenchWorld::restoreOutput();

    std::printf("computer cars' race times by lane draw and frame rate; a car not home in %.0f s "
                "shows -1 (game output in /tmp/ai_pace_bench.log)\n", kLimitSeconds);
    std::printf("  %-16s %4s %4s  car, lane length, time ...   field's mean (against the first rate)\n",
                "mission", "draw", "fps");
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());

    bench.tearDown();
    return 0;
}
