// The order in which the scene manager draws solid nodes, on OpenGL: where two nodes meet at the
// same depth (a wheel under its car's body in the shadow map, whose depth has 16 bits) the one drawn
// last wins, so that order must not depend on where the nodes' textures happen to lie in memory,
// which changes from one run of the game to the next. Two runs are stood in for by two pairs of
// textures, one pair lying in memory the other way round from the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CGameEngine.h"
#include "support/TestSupport.h"

using namespace irr;

namespace {

const u32 kRed = 0xFFFF0000;
const u32 kBlue = 0xFF0000FF;

video::ITexture* plainTexture(video::IVideoDriver* driver, const std::string& name, u32 colour)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
    image->fill(video::SColor(colour));
    video::ITexture* texture = driver->addTexture(name.c_str(), image);
    image->drop();
    return texture;
}

// The colour at the middle of a frame showing two unlit cubes in one place, the first one added
// with `first`, the second with `second`.
u32 whereTheyMeet(CGameEngine* engine, video::ITexture* first, video::ITexture* second)
{
    scene::ISceneManager* scene = engine->getSceneManager();
    std::vector<scene::ISceneNode*> cubes;
    for (video::ITexture* texture : {first, second}) {
        scene::ISceneNode* cube = scene->addCubeSceneNode(10.0f);
        cube->setMaterialFlag(video::EMF_LIGHTING, false);
        cube->setMaterialTexture(0, texture);
        cubes.push_back(cube);
    }
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 0.0f});
    const std::vector<u32> frame =
        testsupport::captureFrame(engine, {64, 64}, video::SColor(0xFF000000), [&] { scene->drawAll(); });
    for (scene::ISceneNode* cube : cubes)
        cube->remove();
    camera->remove();
    return frame.size() == 64 * 64 ? frame[32 * 64 + 32] | 0xFF000000 : 0;
}

} // namespace

TEST(SolidDrawOrder, NodesMeetingAtOneDepthDrawAlikeWhereverTheirTexturesLie)
{
    testsupport::CGLEngine engine(640, 480);
    ASSERT_NE(engine->getDevice(), nullptr) << "no OpenGL window (is DISPLAY set?)";
    video::IVideoDriver* driver = engine->getVideoDriver();
    // Made in turn, so that some red one lies below some blue one in memory and another above.
    std::vector<video::ITexture*> reds, blues;
    for (int i = 0; i < 4; ++i) {
        reds.push_back(plainTexture(driver, "order/red " + std::to_string(i), kRed));
        blues.push_back(plainTexture(driver, "order/blue " + std::to_string(i), kBlue));
    }
    video::ITexture *redBelow = nullptr, *blueAbove = nullptr, *redAbove = nullptr, *blueBelow = nullptr;
    for (video::ITexture* red : reds)
        for (video::ITexture* blue : blues) {
            if (red < blue)
                redBelow = red, blueAbove = blue;
            else
                redAbove = red, blueBelow = blue;
        }
    ASSERT_TRUE(redBelow && redAbove) << "the textures lie all one way round in memory";

    const u32 oneRun = whereTheyMeet(engine.get(), redBelow, blueAbove);
    const u32 anotherRun = whereTheyMeet(engine.get(), redAbove, blueBelow);
    EXPECT_TRUE(oneRun == kRed || oneRun == kBlue) << std::hex << oneRun;
    EXPECT_EQ(oneRun, anotherRun) << std::hex << oneRun << " " << anotherRun;
}
