// The shader manager on OpenGL: every material built, the render targets of each shadow setting,
// what it prints, the cameras; on the null driver nothing at all; a missing shader file reported.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"
#include "core/CGameEngine.h"
#include "effects/CShaderManager.h"

using namespace irr;

namespace {

// What the manager printed, from its first line on (the engine library's log comes before).
std::string managerLines(const std::string& out)
{
    // The search starts at the support line the manager prints first; without that line the result
    // is empty, so a manager that printed nothing fails the comparison rather than matching a
    // shorter tail.
    const size_t start = out.find("Shader Model 2.0 Support");
    return start == std::string::npos ? "" : out.substr(start);
}

// One row per shadows setting: the side expected of every shadow target, and the lines printed
// between the support line and the bloom lines.
struct SShadowCase {
    s32 shadows;
    u32 side;  // 0: no shadow targets
    const char* printed;
};

const char* const kBloomLines = "Bloom RTTs are creating... \n0, 1, 2 [DONE].\n";
// Settings 2 and 3 both expect 2048-texel targets and print the same lines as setting 1; setting 0
// expects null targets and no shadow lines.
const SShadowCase kShadows[] = {
    {0, 0, ""},
    {1, 1024, "Shadow RTTs are creating... \n0, 1 [DONE].\n"},
    {2, 2048, "Shadow RTTs are creating... \n0, 1 [DONE].\n"},
    {3, 2048, "Shadow RTTs are creating... \n0, 1 [DONE].\n"},
};

class ShaderManager : public ::testing::Test {
protected:
    // Members are built in declaration order, so the working directory changes to SANDVOLT_RUN_DIR
    // before the engine is made, and the camera is added once the engine exists; the engine is
    // torn down before the directory is restored.
    ShaderManager() { camera = engine->getSceneManager()->addCameraSceneNode(); }
    testsupport::CWorkingDir cwd{SANDVOLT_RUN_DIR};
    testsupport::CGLEngine engine{1366, 768};
    scene::ICameraSceneNode* camera;
};

TEST_F(ShaderManager, BuildsEveryMaterialAndTheTargetsOfEachShadowSetting)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    for (const SShadowCase& c : kShadows) {
        // The manager reads the settings through the pointer it is given, so this has to be set
        // before each construction.
        engine.settings.shadows = c.shadows;
        bool supported = false;
        CShaderManager* shaders = nullptr;
        const std::string out = testsupport::captureStdout(
            [&] { shaders = new CShaderManager(engine.get(), &engine.settings, &supported); });
        // An ASSERT here ends the whole test, not only this setting, before shaders is used.
        ASSERT_TRUE(supported) << c.shadows;
        EXPECT_EQ(managerLines(out),
                  std::string("Shader Model 2.0 Support [PASSED]\n") + c.printed + kBloomLines) << c.shadows;
        // gameLines holds lines such as the "ERROR: shader file" reports checked in the last test;
        // here there must be none.
        EXPECT_TRUE(testsupport::gameLines(out).empty()) << out;
        // A material that was not built is -1, as the broken-file test checks, so any id of 0 or
        // more means it was built.
        for (int m = 0; m < ESM_COUNT; ++m)
            EXPECT_GE(shaders->materials[m], 0) << "material " << m << ", shadows " << c.shadows;
        for (video::ITexture* target : shaders->shadowTargets) {
            if (c.side == 0) {
                EXPECT_EQ(target, nullptr);
                continue;
            }
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->getSize(), core::dimension2d<u32>(c.side, c.side));
            EXPECT_EQ(target->getColorFormat(), video::ECF_A32B32G32R32F);
        }
        // 341 x 192 is a quarter of 1366 x 768, rounded down (341.5 to 341).
        const core::dimension2d<u32> sizes[3] = {{1366, 768}, {341, 192}, {341, 192}};
        for (int t = 0; t < 3; ++t) {
            ASSERT_NE(shaders->bloomTargets[t], nullptr);
            EXPECT_EQ(shaders->bloomTargets[t]->getSize(), sizes[t]) << t;
            EXPECT_EQ(shaders->bloomTargets[t]->getColorFormat(), video::ECF_A8R8G8B8) << t;
        }
        // Building the manager adds its light camera without taking the active camera away from
        // the fixture's.
        EXPECT_EQ(engine->getSceneManager()->getActiveCamera(), camera);
        scene::ICameraSceneNode* light = shaders->getLightCamera();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getPosition(), core::vector3df(0.0f, 700.0f, 120.0f));
        EXPECT_FLOAT_EQ(light->getFarValue(), 1000.0f);
        // 0.7853982 is pi/4 in radians.
        EXPECT_FLOAT_EQ(light->getFOV(), 0.7853982f);
        // The post quad hangs hidden under the light camera: the scene never draws it.
        CScreenQuadEntity* quad = shaders->getScreenQuad();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(reinterpret_cast<scene::ISceneNode*>(quad)->getParent(), light);
        EXPECT_FALSE(reinterpret_cast<scene::ISceneNode*>(quad)->isVisible());
        // Shadow targets exist only for settings above 0, hence the null check.
        for (video::ITexture* target : shaders->shadowTargets)
            if (target)
                driver->removeTexture(target);
        delete shaders;
    }
}

TEST(ShaderManagerNullDriver, BuildsNothingAndPrintsNothing)
{
    testsupport::CNullEngine engine;
    // The root's child count is taken before construction and compared at the end, so the manager
    // must add no node to the scene.
    const s32 nodes = static_cast<s32>(engine->getSceneManager()->getRootSceneNode()->getChildren().size());
    // Starting at true shows that the constructor itself sets it to false.
    bool supported = true;
    CShaderManager* shaders = nullptr;
    const std::string out = testsupport::captureStdout(
        [&] { shaders = new CShaderManager(engine.get(), &engine.settings, &supported); });
    EXPECT_FALSE(supported);
    EXPECT_EQ(out.find("Shader"), std::string::npos) << out;
    EXPECT_EQ(out.find("RTT"), std::string::npos) << out;
    EXPECT_EQ(shaders->getLightCamera(), nullptr);
    EXPECT_EQ(shaders->getScreenQuad(), nullptr);
    EXPECT_EQ(static_cast<s32>(engine->getSceneManager()->getRootSceneNode()->getChildren().size()), nodes);
    delete shaders;
}

// A missing shader file, a missing piece that files include, or a file that does not compile is
// reported by name and leaves out only the materials built from it.
TEST(ShaderManagerFiles, ABrokenShaderFileIsReportedAndItsMaterialsLeftUnbuilt)
{
    // Each unbuilt material is expected at -1. The reports list one line per unbuilt material in
    // order, so blur.glsl, which builds two materials, is reported twice.
    const struct {
        const char* file;
        bool broken; // there, but with a syntax error
        std::vector<int> unbuilt;
        std::vector<std::string> reports;
    } cases[] = {
        {"pp/bloom.glsl", false, {ESM_BLOOM}, {"could not be read"}},
        {"shadow/blur.glsl", false, {ESM_SHADOW_BLUR_H, ESM_SHADOW_BLUR_V}, {"could not be read", "could not be read"}},
        {"lighting.glsl", true, {ESM_LIGHTING, ESM_LIGHTING_ALPHAREF},
         {"(main_f) did not compile", "(main_f) did not compile"}},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy of the shaders, so one case's removed or broken file
        // never reaches the next.
        testsupport::CScratchDir dir;
        std::filesystem::create_directories(dir.file("data"));
        std::filesystem::copy(std::string(SANDVOLT_RUN_DIR) + "/data/shaders", dir.file("data/shaders"),
                              std::filesystem::copy_options::recursive);
        const std::string path = dir.file(std::string("data/shaders/") + c.file);
        // A broken file is still there and is read, then fails to compile; any other case removes
        // the file so that it cannot be read.
        if (c.broken)
            std::ofstream(path, std::ios::app) << "\nthis is not GLSL\n";
        else
            std::filesystem::remove(path);
        // The engine runs inside the scratch directory, so the relative "data/shaders/" paths
        // resolve to the damaged copy.
        testsupport::CWorkingDir cwd(dir.path());
        testsupport::CGLEngine engine(640, 480);
        bool supported = false;
        CShaderManager* shaders = nullptr;
        const std::string out = testsupport::captureStdout(
            [&] { shaders = new CShaderManager(engine.get(), &engine.settings, &supported); });
        // Support does not depend on the files: it stays true when one is missing or broken.
        EXPECT_TRUE(supported);
        std::vector<std::string> lines;
        for (const std::string& report : c.reports)
            lines.push_back(std::string("ERROR: shader file \"data/shaders/") + c.file + "\" " + report);
        EXPECT_EQ(testsupport::gameLines(out), lines) << c.file;
        for (int m = 0; m < ESM_COUNT; ++m) {
            if (std::find(c.unbuilt.begin(), c.unbuilt.end(), m) != c.unbuilt.end())
                EXPECT_EQ(shaders->materials[m], -1) << c.file << " " << m;
            else
                EXPECT_GE(shaders->materials[m], 0) << c.file << " " << m;
        }
        delete shaders;
    }
}

} // namespace
