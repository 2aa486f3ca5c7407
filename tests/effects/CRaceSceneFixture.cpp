/*
 * Builds and drives the race scene for the pass tests. The constructor links the run folder into
 * the scratch dir. start() creates the sounds, camera, shaders and race, loads the mission, and
 * steps the race through 60 timed frames. The shaders and race it creates are what draw(),
 * readShadowMap() and fillMap() use, so each of those calls comes after start(). The destructor
 * tears down in the reverse order of creation and frees the large shadow and bloom targets.
 */
#include "CRaceSceneFixture.h"

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/CSoundManager.h"
#include "core/CGameEngine.h"
#include "effects/CShaderManager.h"
#include "race/CChaseCamera.h"
#include "race/CRace.h"

using namespace irr;

float SPicture::brightness(size_t i) const
{
    const video::SColor& c = pixels[i];
    // Luma weights scaled to 0..1: white gives 1.0 and pure red (255, 0, 0) gives 0.299.
    return (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue()) / 255.0f;
}

bool SPicture::operator==(const SPicture& other) const
{
    // Exact equality: both sizes and every pixel's full colour must match.
    return width == other.width && height == other.height && pixels == other.pixels;
}

CRaceSceneFixture::CRaceSceneFixture()
{
    testsupport::linkRunFolder(dir.path(), SANDVOLT_FIXTURE_DIR, false);
}

std::string CRaceSceneFixture::flatMission()
{
    std::ifstream in(std::string(SANDVOLT_FIXTURE_DIR) + "/missions/flat/mission.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CRaceSceneFixture::writeMission(const std::string& root, const std::string& name, const std::string& mission)
{
    const std::string folder = root + "/missions/" + name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/mission.xml") << mission;
    std::filesystem::copy_file(std::string(SANDVOLT_FIXTURE_DIR) + "/missions/flat/waypoints.xml",
                               folder + "/waypoints.xml");
}

void CRaceSceneFixture::start(const char* mission, s32 shadows)
{
    engine.settings.shadows = shadows;
    engine.settings.postProcessing = true;
    gameData.setEngine(engine.get());
    testsupport::captureStdout([&] {
        sounds = new CSoundManager(&engine.settings, engine.get());
        camera = new CChaseCamera(engine.get());
        bool supported = false;
        shaders = new CShaderManager(engine.get(), &engine.settings, &supported);
        race = new CRace(engine.get(), &engine.settings, &gameData, &entities, sounds, camera, shaders, nullptr,
                         nullptr);
        // The tests assert on this result before drawing anything.
        loaded = gameData.loadMission(mission, &entities, sounds, &engine.settings);
    });
    engine->setGameState(EGS_RACE);
    race->prepareMaterials();
    race->begin();
    for (u32 f = 1; f <= 60; ++f) {
        // The timer steps from 1016 ms (f = 1; integer division gives 1000 / 60 = 16) to 2000 ms
        // (f = 60), so the race runs for one second in 60 frames.
        engine->getDevice()->getTimer()->setTime(1000 + f * 1000 / 60);
        race->updateFrame();
    }
}

CRaceSceneFixture::~CRaceSceneFixture()
{
    // Entities are cleared first, while the race, shaders and sounds they were built with still
    // exist; output from the clearing is captured.
    testsupport::captureStdout([&] { entities.clear(); });
    delete race;
    if (shaders) {
        // The 2048 x 2048 float maps are large: gone with the test, not with the process.
        video::IVideoDriver* driver = engine->getVideoDriver();
        for (video::ITexture* target : shaders->shadowTargets)
            if (target)
                driver->removeTexture(target);
        for (video::ITexture* target : shaders->bloomTargets)
            if (target)
                driver->removeTexture(target);
    }
    delete shaders;
    delete camera;
    delete sounds;
}

void CRaceSceneFixture::draw(SPicture& scene, SPicture& finished)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // Cleared to white, so screen pixels the scene does not cover read as white in the finished
    // picture.
    driver->beginScene(true, true, video::SColor(0xFFFFFFFF));
    race->drawScene();
    const core::dimension2d<u32> size = driver->getScreenSize();
    finished.width = size.Width;
    finished.height = size.Height;
    std::vector<u8> rgba(size.Width * size.Height * 4);
    // Read before endScene, while the back buffer still holds this frame.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.Width, size.Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    finished.pixels.resize(size.Width * size.Height);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) {
            // GL rows count up from the bottom, so picture row y comes from GL row Height-1-y; at
            // height 480, row 0 comes from row 479.
            const u8* p = &rgba[((size.Height - 1 - y) * size.Width + x) * 4];
            // Alpha is forced opaque; only the colour is compared.
            finished.pixels[y * size.Width + x] = video::SColor(255, p[0], p[1], p[2]);
        }
    driver->endScene();
    read(shaders->bloomTargets[0], scene);
}

SPicture CRaceSceneFixture::drawScene()
{
    SPicture scene, finished;
    draw(scene, finished);
    return scene;
}

void CRaceSceneFixture::read(video::ITexture* target, SPicture& picture)
{
    picture.width = target->getSize().Width;
    picture.height = target->getSize().Height;
    picture.pixels.resize(picture.width * picture.height);
    const u32* texels = static_cast<const u32*>(target->lock(video::ETLM_READ_ONLY));
    // On a failed lock the assertion returns from read() with the picture sized but unfilled.
    ASSERT_NE(texels, nullptr);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = video::SColor(texels[i] | 0xFF000000);
    target->unlock();
}

std::vector<float> CRaceSceneFixture::readShadowMap()
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    video::ITexture* map = shaders->shadowTargets[0];
    // The map is treated as square, with its side taken from the width.
    const u32 side = map->getSize().Width;
    std::vector<float> texels(side * side * 4);
    // Binding the map as render target makes glReadPixels read from it; the screen is rebound
    // afterwards.
    driver->setRenderTarget(map, false, false, video::SColor(0));
    glReadPixels(0, 0, side, side, GL_RGBA, GL_FLOAT, texels.data());
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
    return texels;
}

void CRaceSceneFixture::fillMap(int index, video::SColor colour)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // The clear flags of setRenderTarget paint the whole map in `colour`; nothing is drawn.
    driver->setRenderTarget(shaders->shadowTargets[index], true, true, colour);
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
}

bool CRaceSceneFixture::groundPixel(const SPicture& picture, f32 x, f32 z, s32 margin, s32& px, s32& py)
{
    const core::position2d<s32> at =
        engine->getSceneManager()->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition({x, 0.0f, z});
    px = at.X;
    py = at.Y;
    // With margin 5 and a width of 640, x must lie in 5..634.
    return at.X >= margin && at.Y >= margin && at.X < static_cast<s32>(picture.width) - margin &&
           at.Y < static_cast<s32>(picture.height) - margin;
}
