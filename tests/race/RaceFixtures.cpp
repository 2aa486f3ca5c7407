/*
 * Builds a whole race on top of the mission world and drives it on a clock the test controls. The
 * constructor binds W, S, A and D to driving and sets the clock. With `display` on, it links the
 * run folder's art and loads its texts. It then builds the menu and the race over the engine, game
 * data, entities, sounds and camera they share. `load` or `resume` must begin the race before
 * frames run. Each frame sets the clock, runs one race frame, then gives the engine its device
 * turn.
 */
#include "RaceFixtures.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <filesystem>

#include "core/CGameEngine.h"
#include "core/CTranslation.h"
#include "world/CPhysicsBody.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"
#include "world/VehicleFixtures.h"

using namespace irr;
namespace fs = std::filesystem;

namespace racetest {

namespace {

// Only place images 1 to 3 are linked, skipping any listed as missing, so no link ever points at
// an absent file.
void linkDisplayArt(const fs::path& run, const fs::path& root, const std::vector<int>& missingPlaces)
{
    fs::create_directory_symlink(run / "data" / "fonts", root / "data" / "fonts");
    fs::create_directories(root / "data" / "2d" / "others");
    for (int place = 1; place <= 3; ++place) {
        if (std::find(missingPlaces.begin(), missingPlaces.end(), place) != missingPlaces.end())
            continue;
        const std::string image = "data/2d/others/place0" + std::to_string(place) + ".png";
        fs::create_symlink(run / image, root / image);
    }
}

} // namespace

CRaceWorld::CRaceWorld(const std::string& sourceFolder, SWorldOptions options)
    : CMissionWorld(sourceFolder, options.music), source(sourceFolder)
{
    // Without this call the engine holds no items creator.
    if (options.itemsCreator)
        engine.get()->setItemsCreator(&creator);
    SGameSettings& settings = engine.settings;
    settings.keyForward = gameData.findKeyByName("KEY_KEY_W");
    settings.keyBackward = gameData.findKeyByName("KEY_KEY_S");
    settings.keyLeft = gameData.findKeyByName("KEY_KEY_A");
    settings.keyRight = gameData.findKeyByName("KEY_KEY_D");
    // The clock starts at 100000 ms before the menu and race are built over the engine.
    setTime(timeMs);
    if (options.display) {
        const fs::path run(SANDVOLT_RUN_DIR);
        // A source that is a run folder brings them along.
        if (!fs::exists(fs::path(dir.path()) / "data" / "fonts"))
            linkDisplayArt(run, dir.path(), options.missingPlaceImages);
        texts = new CTranslation((run / "data" / "translation.lang").c_str());
    }
    // The race takes the menu's pointer, so the menu is built first; `texts` is still null unless
    // `display` was set.
    menu = new CMenu(&engine.settings, &gameData, engine.get(), &entities, sounds, texts);
    race = new CRace(engine.get(), &engine.settings, &gameData, &entities, sounds, &camera, nullptr,
                     menu, texts);
}

CRaceWorld::~CRaceWorld()
{
    // The race goes before the menu it points to.
    delete race;
    delete menu;
    delete texts;
}

void CRaceWorld::linkMission(const std::string& name, const std::string& mission)
{
    fs::create_directory_symlink(fs::path(source) / "missions" / mission,
                                 fs::path(dir.path()) / "missions" / name);
}

bool CRaceWorld::load(const std::string& folder)
{
    if (!CMissionWorld::load(folder))
        return false;
    engine->setGameState(EGS_RACE);
    race->prepareMaterials();
    race->begin();
    return true;
}

void CRaceWorld::setTime(u32 ms)
{
    timeMs = ms;
    engine.setTime(ms);
}

bool CRaceWorld::frame()
{
    ++frameIndex;
    // Time is recomputed from the frame count instead of adding a step each frame, so no rounding
    // piles up: at 60 frames a second frame 90 lands at base + 1500 ms, not 90 × 16 = 1440. The
    // 1000LL keeps the product from overflowing int.
    setTime(baseMs + static_cast<u32>(frameIndex * 1000LL / framesPerSecond));
    return endFrame(race->runFrame());
}

bool CRaceWorld::frameAt(u32 timerMs)
{
    // Later `frame()` calls count on from `timerMs`.
    baseMs = timerMs;
    frameIndex = 0;
    setTime(timerMs);
    return endFrame(race->runFrame());
}

// The events posted since the last frame were the device's delivery for this one; the presses it
// read are forgotten before the next, as the race loop's turn of the device does.
bool CRaceWorld::endFrame(bool going)
{
    engine->run();
    return going;
}

int CRaceWorld::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // The count includes the frame that ended the loop, so ending on the third frame returns
        // 3.
        if (!frame())
            return i + 1;
    }
    return count;
}

void CRaceWorld::resume()
{
    engine->setGameState(EGS_RACE);
    race->prepareMaterials();
    race->begin();
}

void CRaceWorld::advance(u32 ms)
{
    // The jump is taken from the current time, and frames after it count from the new base.
    baseMs = timeMs + ms;
    frameIndex = 0;
    setTime(baseMs);
}

// The engine's timer less the time spent paused in the menu.
f32 CRaceWorld::gameClock() { return static_cast<f32>(timeMs) - engine->pausedTime; }

// Negative through the 6000 ms countdown, and 0 on the frame of the start.
f32 CRaceWorld::raceTime() { return gameClock() - (gameData.getRaceStartTime() + 6000.0f); }

CVehicleEntity* CRaceWorld::player() { return entities.getVehicle(entities.getPlayerVehicleIndex()); }

CVehicleEntity* CRaceWorld::vehicle(int i) { return entities.getVehicle(i); }

btRigidBody* CRaceWorld::bodyOf(CVehicleEntity* car) { return car->getPhysicsBody()->getRigidBody(); }

void CRaceWorld::teleport(CVehicleEntity* car, const core::vector3df& position, float yawDegrees)
{
    vehicletest::teleport(car, position, yawDegrees);
}

std::string gameMission(int number) { return "missions/m0" + std::to_string(number) + "/"; }

::testing::AssertionResult gameMissionBuilt(const std::string& folder)
{
    // `folder` needs its trailing slash, as `gameMission` gives it.
    if (std::filesystem::exists(std::string(SANDVOLT_RUN_DIR) + "/" + folder + "mission.xml"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << folder << " is not in the run folder: build the `content` target";
}

btRigidBody* staticBody(CRaceWorld& world, const std::string& name)
{
    for (int i = 0; i < world.entities.getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = world.entities.getStaticObject(i);
        // Objects without a physics body are passed over; the first one with a body and the name
        // wins.
        if (object->getName() == name && object->getPhysicsBody())
            return object->getPhysicsBody()->getRigidBody();
    }
    return nullptr;
}

bool rayHits(CRaceWorld& world, const btCollisionObject* only, const btVector3& from, const btVector3& to, btVector3* at)
{
    struct SOnly : btCollisionWorld::ClosestRayResultCallback {
        SOnly(const btVector3& a, const btVector3& b, const btCollisionObject* o) :
            ClosestRayResultCallback(a, b), object(o)
        {
        }
        // This broadphase filter drops every other object, so the closest hit can only be on
        // `only`.
        bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject == object; }
        const btCollisionObject* object;
    } ray(from, to, only);
    world.engine.get()->getDynamicsWorld()->rayTest(from, to, ray);
    // `at` is written only when the ray hits.
    if (ray.hasHit() && at)
        *at = ray.m_hitPointWorld;
    return ray.hasHit();
}

} // namespace racetest
