// The constant callbacks of the race's shader materials, against a recording stand-in for the
// constant services, on OpenGL: which names are looked up and when, and the values set by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/TestSupport.h"
#include "CRecordingConstants.h"
#include "core/CGameEngine.h"
#include "effects/CCombine2Tex_CB.h"
#include "effects/CDepth_CB.h"
#include "effects/CScreen_CB.h"
#include "effects/CScreen_FB_CB.h"
#include "effects/CSplatting3Tex_CB.h"
#include "effects/CVSM_FB_CB.h"
#include "effects/LightingCB.h"
#include "platform/CShaderConstantAdapter.h"

using namespace irr;
using effectstest::CRecordingConstants;
using effectstest::SSetConstant;

namespace {

// One case per material callback: its name, a factory, and the constants it sets in the order it
// sets them. The factory receives the engine and a camera, and it returns a new callback that the
// caller must drop.
struct SCallbackCase {
    const char* name;
    std::function<CShaderCallback*(CGameEngine*, scene::ICameraSceneNode*)> make;
    // Every constant, "v:" or "p:" by stage, in the order the values are set.
    std::vector<std::string> sets;
};

// The CVSM_FB_CB factory passes the same camera as both of its cameras, because this table only
// checks names and order. In each "sets" list the "v:" entries come before the "p:" entries, so
// every callback sets its vertex constants before its pixel constants.
const SCallbackCase kCallbacks[] = {
    {"CDepth_CB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new CDepth_CB(e); },
     {"v:WVP", "p:DiffuseTexture"}},
    {"CVSM_FB_CB", [](CGameEngine* e, scene::ICameraSceneNode* c) { return new CVSM_FB_CB(e, c, c); },
     {"v:WVP", "v:WVPS", "v:W", "v:S", "p:TextureSize", "p:CameraPosition", "p:Far", "p:Near", "p:ShadowMap"}},
    {"LightingCB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new LightingCB(e); },
     {"v:WVP", "v:iW", "v:tW", "p:eyePosition", "p:lightPosition", "p:DiffuseTexture"}},
    {"CSplatting3Tex_CB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new CSplatting3Tex_CB(e); },
     {"v:WVP", "v:W", "v:Resolution", "p:Blending", "p:S0", "p:C00", "p:C01", "p:C02"}},
    {"CScreen_CB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new CScreen_CB(e, false); },
     {"v:TexelOffset", "v:YUV", "p:ScreenMap"}},
    {"CScreen_FB_CB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new CScreen_FB_CB(e, false); },
     {"v:TexelOffset", "v:YUV", "v:Inset", "p:TextureSize", "p:ScreenMap"}},
    {"CCombine2Tex_CB", [](CGameEngine* e, scene::ICameraSceneNode*) { return new CCombine2Tex_CB(e, false); },
     {"v:TexelOffset", "v:YUV", "p:FirstMap", "p:SecondMap"}},
};

// The name behind each recorded set, in order.
std::vector<std::string> setNames(const CRecordingConstants& r, const std::vector<std::string>& lookups)
{
    // Turns recorded ids back into the looked-up names. This only works if the recorder numbers
    // ids from 100 in lookup order, so that lookup k gets id 100 + k. An id below 100 wraps to a
    // huge size_t, and an id past the end is out of range. Both come out as "?", so a bad id makes
    // the comparison fail instead of indexing out of bounds.
    std::vector<std::string> out;
    for (const SSetConstant& s : r.sets) {
        const size_t index = static_cast<size_t>(s.id - 100);
        out.push_back(index < lookups.size() ? lookups[index] : "?");
    }
    return out;
}

// Compares all 16 elements within 1e-4. The ASSERTs return only from this helper, so a missing or
// wrongly sized set skips the element checks while the calling test carries on.
void expectMatrix(const SSetConstant* set, const core::matrix4& m, const char* what)
{
    ASSERT_NE(set, nullptr) << what;
    ASSERT_EQ(set->floats.size(), 16u) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(set->floats[i], m[i], 1e-4f) << what << " element " << i;
}

// The fixture builds a known scene on the OpenGL engine. The viewer is at (3,4,5), and the "light"
// camera sits 300 units above (10,0,20) with far 1000. The driver gets fixed projection, view and
// world matrices, so the tests can compute each expected constant from them.
class ShaderCallbacks : public ::testing::Test {
protected:
    // recorder is built from engine's driver in the initializer list, so engine must stay declared
    // before recorder.
    ShaderCallbacks() : recorder(engine->getVideoDriver())
    {
        scene::ISceneManager* scene = engine->getSceneManager();
        // This position (3,4,5) is what CameraPosition and eyePosition are expected to carry.
        camera = scene->addCameraSceneNode(nullptr, core::vector3df(3, 4, 5), core::vector3df(0, 0, 50));
        light = scene->addCameraSceneNode(nullptr, core::vector3df(10, 300, 20), core::vector3df(10, 0, 20));
        // Far = 1000 is what CVSM_FB_CB must report as "Far".
        light->setFarValue(1000.0f);
        light->render(); // its view matrix
        // Adding a camera node makes it active by default in Irrlicht, so the light would
        // otherwise be active. Making the viewer active again keeps the eye and WVP tied to camera
        // rather than to the light.
        scene->setActiveCamera(camera);
        video::IVideoDriver* driver = engine->getVideoDriver();
        projection.buildProjectionMatrixPerspectiveFovLH(0.9f, 1.3f, 1.0f, 500.0f);
        view.buildCameraLookAtMatrixLH(core::vector3df(1, 2, 3), core::vector3df(4, 0, 9), core::vector3df(0, 1, 0));
        world.setRotationDegrees(core::vector3df(0, 30, 0));
        world.setTranslation(core::vector3df(7, 1, -2));
        world.setScale(core::vector3df(2, 1, 1));
        driver->setTransform(video::ETS_PROJECTION, projection);
        driver->setTransform(video::ETS_VIEW, view);
        driver->setTransform(video::ETS_WORLD, world);
    }

    // Computes projection × view × world in that order, which is the WVP every callback is
    // expected to send.
    core::matrix4 pvw() const
    {
        core::matrix4 m = projection;
        m *= view;
        m *= world;
        return m;
    }

    // Members are built in declaration order, and the fixture constructor relies on engine
    // existing before anything else.
    testsupport::CGLEngine engine;
    CRecordingConstants recorder;
    scene::ICameraSceneNode* camera;
    scene::ICameraSceneNode* light;
    core::matrix4 projection, view, world;
};

TEST_F(ShaderCallbacks, FirstCallLooksEveryNameUpOnceLaterCallsSetByIdOnly)
{
    // Each callback is fresh, so its first setConstants has to look every name up.
    for (const SCallbackCase& c : kCallbacks) {
        CShaderCallback* callback = c.make(engine.get(), light);
        recorder.clear();
        callback->setConstants(&recorder);
        // Sorting both lists checks that each name was looked up exactly once, in any order. A
        // repeated lookup or a stage mismatch between "v:" and "p:" breaks the equality.
        std::vector<std::string> sorted = recorder.lookups, expected = c.sets;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.name;
        // This copy is needed because recorder.lookups is cleared below, yet the ids set later
        // must still map back to these names.
        const std::vector<std::string> lookups = recorder.lookups;
        EXPECT_EQ(setNames(recorder, lookups), c.sets) << c.name;

        // The sets and lookups are cleared but the ids are kept, so cached ids from the first call
        // stay valid.
        recorder.sets.clear();
        recorder.lookups.clear();
        callback->setConstants(&recorder);
        callback->setConstants(&recorder);
        // Two more calls with no lookups show that ids are cached after the first call and never
        // looked up again.
        EXPECT_TRUE(recorder.lookups.empty()) << c.name;
        // The expected sequence is the case's list twice over. For example, CDepth_CB gives WVP,
        // DiffuseTexture, WVP, DiffuseTexture.
        std::vector<std::string> twice = c.sets;
        twice.insert(twice.end(), c.sets.begin(), c.sets.end());
        EXPECT_EQ(setNames(recorder, lookups), twice) << c.name;
        callback->drop();
    }
}

TEST_F(ShaderCallbacks, ShadowTermGetsBothViewsTheBiasMatrixAndTheMapsSize)
{
    // The viewer and the light are different cameras here, so WVP and WVPS must come out
    // different.
    CVSM_FB_CB* callback = new CVSM_FB_CB(engine.get(), camera, light);
    callback->setTextureSize(1024, 1024);
    callback->setConstants(&recorder);

    expectMatrix(recorder.find("WVP", true), pvw(), "WVP");
    // WVPS maps world space into the light's clip space: the light's projection × the light's view
    // × world.
    core::matrix4 wvps = light->getProjectionMatrix();
    wvps *= light->getViewMatrix();
    wvps *= world;
    expectMatrix(recorder.find("WVPS", true), wvps, "WVPS");
    expectMatrix(recorder.find("W", true), world, "W");
    // OpenGL: the map's rows run up, and texel centres sit half a texel in.
    core::matrix4 bias(core::matrix4::EM4CONST_NOTHING);
    // EM4CONST_NOTHING leaves the elements uninitialised, so every one is zeroed before the bias
    // is filled in.
    for (int i = 0; i < 16; ++i)
        bias[i] = 0.0f;
    bias[0] = 0.5f;
    // +0.5 on y, with no sign flip, matches the rows running upward.
    bias[5] = 0.5f;
    bias[10] = bias[15] = 1.0f;
    // The translation is 0.5 + 0.5/1024 = 0.50048828: the usual 0.5 shift plus half a texel of the
    // 1024-wide map set at the top of this test.
    bias[12] = bias[13] = 0.50048828f;
    // S = bias × WVPS, so the bias is applied after the light's projection.
    core::matrix4 s = bias;
    s *= wvps;
    expectMatrix(recorder.find("S", true), s, "S");

    // These values come from setTextureSize above, the viewer's position, the light's far value
    // and its default near value.
    EXPECT_EQ(recorder.find("TextureSize", false)->floats, (std::vector<float>{1024.0f, 1024.0f}));
    EXPECT_EQ(recorder.find("CameraPosition", false)->floats, (std::vector<float>{3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(recorder.find("Far", false)->floats, (std::vector<float>{1000.0f}));
    EXPECT_EQ(recorder.find("Near", false)->floats, (std::vector<float>{light->getNearValue()}));
    // The shadow map is read from sampler unit 4.
    EXPECT_EQ(recorder.find("ShadowMap", false)->ints, (std::vector<s32>{4}));
    callback->drop();
}

TEST_F(ShaderCallbacks, LightingGetsTheNormalsMatrixAndAFixedSun)
{
    LightingCB* callback = new LightingCB(engine.get());
    callback->setConstants(&recorder);
    expectMatrix(recorder.find("WVP", true), pvw(), "WVP");
    // tW is the plain transpose of world, and iW is the transpose of its inverse, which is the
    // matrix that carries normals.
    expectMatrix(recorder.find("tW", true), world.getTransposed(), "tW");
    core::matrix4 inverse;
    ASSERT_TRUE(world.getInverse(inverse));
    expectMatrix(recorder.find("iW", true), inverse.getTransposed(), "iW");
    // The light position is a fixed constant and does not come from the light camera node.
    EXPECT_EQ(recorder.find("lightPosition", false)->floats, (std::vector<float>{0.0f, 700.0f, 120.0f}));
    EXPECT_EQ(recorder.find("eyePosition", false)->floats, (std::vector<float>{3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(recorder.find("DiffuseTexture", false)->ints, (std::vector<s32>{0}));

    // A world flattened on one axis has no inverse: its own transpose stands in.
    core::matrix4 flat = world;
    // The rotation about y leaves elements 1, 4, 6 and 9 at zero. Setting the y scale to 0 zeroes
    // element 5 as well, so the second row and column are all zero and getInverse fails.
    flat.setScale(core::vector3df(2, 0, 1));
    engine->getVideoDriver()->setTransform(video::ETS_WORLD, flat);
    // The light node is moved so that an unchanged lightPosition below proves the sun does not
    // follow it.
    light->setPosition(core::vector3df(-50, 20, 0));
    recorder.sets.clear();
    callback->setConstants(&recorder);
    expectMatrix(recorder.find("iW", true), flat.getTransposed(), "iW of a flat world");
    EXPECT_EQ(recorder.find("lightPosition", false)->floats, (std::vector<float>{0.0f, 700.0f, 120.0f}));
    callback->drop();
}

TEST_F(ShaderCallbacks, SplattingAndScreenPassesGetTheirSizesAndSamplerUnits)
{
    CSplatting3Tex_CB* splatting = new CSplatting3Tex_CB(engine.get());
    splatting->setConstants(&recorder);
    expectMatrix(recorder.find("WVP", true), pvw(), "WVP");
    expectMatrix(recorder.find("W", true), world, "W");
    // The resolution and blending values are fixed constants, checked exactly as sent.
    EXPECT_EQ(recorder.find("Resolution", true)->floats, (std::vector<float>{16.0f, 25.0f, 25.0f}));
    EXPECT_EQ(recorder.find("Blending", false)->floats, (std::vector<float>{0.2f, 7.0f, 23.0f}));
    const char* units[] = {"S0", "C00", "C01", "C02"};
    // The samplers use units 0 to 3, in the order S0, C00, C01, C02.
    for (s32 i = 0; i < 4; ++i)
        EXPECT_EQ(recorder.find(units[i], false)->ints, (std::vector<s32>{i})) << units[i];
    splatting->drop();

    // OpenGL, with the offset meant for Direct3D 9: none, and the flip of OpenGL.
    {
        CScreen_FB_CB* screen = new CScreen_FB_CB(engine.get(), false);
        // A 341 × 192 size has to come back unchanged as TextureSize.
        screen->setTextureSize(341, 192);
        recorder.clear();
        screen->setConstants(&recorder);
        EXPECT_EQ(recorder.find("TexelOffset", true)->floats, (std::vector<float>{0.0f, 0.0f}));
        EXPECT_EQ(recorder.find("YUV", true)->ints, (std::vector<s32>{-1, 1}));
        EXPECT_EQ(recorder.find("TextureSize", false)->floats, (std::vector<float>{341.0f, 192.0f}));
        EXPECT_EQ(recorder.find("ScreenMap", false)->ints, (std::vector<s32>{0}));
        // The whole target until a region is set; then what is cut off left, bottom, right, top.
        EXPECT_EQ(recorder.find("Inset", true)->floats, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
        // For the rect (0.25, 0.5)–(0.75, 1.0) the insets are: left 0.25, bottom 0.5, right 1 −
        // 0.75 = 0.25, top 1 − 1.0 = 0.
        screen->setRegion(core::rectf(0.25f, 0.5f, 0.75f, 1.0f));
        // Only the sets are cleared, so the ids cached by the first call still resolve through
        // find.
        recorder.sets.clear();
        screen->setConstants(&recorder);
        EXPECT_EQ(recorder.find("Inset", true)->floats, (std::vector<float>{0.25f, 0.5f, 0.25f, 0.0f}));
        screen->drop();
    }
    // The offset, where it applies, is half a pixel of the current target (here the 1366 x 768
    // screen) towards the top left.
    CScreen_FB_CB* offset = new CScreen_FB_CB(engine.get(), true);
    // The recorder is cleared between callbacks, so find sees only this callback's sets.
    recorder.clear();
    offset->setConstants(&recorder);
    // Clip space spans 2 units across 1366 pixels, so half a pixel is 0.5 × 2 / 1366 = 1/1366. It
    // is negative to move left and positive to move up.
    const std::vector<float> texel = recorder.find("TexelOffset", true)->floats;
    ASSERT_EQ(texel.size(), 2u);
    EXPECT_FLOAT_EQ(texel[0], -1.0f / 1366.0f);
    EXPECT_FLOAT_EQ(texel[1], 1.0f / 768.0f);
    offset->drop();
    CScreen_CB* copy = new CScreen_CB(engine.get(), false);
    recorder.clear();
    copy->setConstants(&recorder);
    EXPECT_EQ(recorder.find("YUV", true)->ints, (std::vector<s32>{-1, 1}));
    EXPECT_EQ(recorder.find("ScreenMap", false)->ints, (std::vector<s32>{0}));
    copy->drop();
    CCombine2Tex_CB* combine = new CCombine2Tex_CB(engine.get(), false);
    recorder.clear();
    combine->setConstants(&recorder);
    EXPECT_EQ(recorder.find("TexelOffset", true)->floats, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(recorder.find("FirstMap", false)->ints, (std::vector<s32>{0}));
    EXPECT_EQ(recorder.find("SecondMap", false)->ints, (std::vector<s32>{1}));
    combine->drop();
}

// The engine library's side of the adapter: constants set by name, floats and integers apart.
class CNamedConstants : public video::IMaterialRendererServices {
public:
    // Records each named set along with its stage. Each call keeps either its floats or its ints,
    // and the other list stays empty.
    struct SCall { bool vertex; std::string name; std::vector<float> floats; std::vector<s32> ints; };
    void setBasicRenderStates(const video::SMaterial&, const video::SMaterial&, bool) override {}
    bool setVertexShaderConstant(const c8* n, const f32* v, int c) override { return add(true, n, v, nullptr, c); }
    // Bool sets and sets by index are ignored, and a bool set reports failure.
    bool setVertexShaderConstant(const c8*, const bool*, int) override { return false; }
    bool setVertexShaderConstant(const c8* n, const s32* v, int c) override { return add(true, n, nullptr, v, c); }
    void setVertexShaderConstant(const f32*, s32, s32) override {}
    bool setPixelShaderConstant(const c8* n, const f32* v, int c) override { return add(false, n, v, nullptr, c); }
    bool setPixelShaderConstant(const c8*, const bool*, int) override { return false; }
    bool setPixelShaderConstant(const c8* n, const s32* v, int c) override { return add(false, n, nullptr, v, c); }
    void setPixelShaderConstant(const f32*, s32, s32) override {}
    video::IVideoDriver* getVideoDriver() override { return nullptr; }
    std::vector<SCall> calls;

private:
    // Copies count values from whichever pointer is non-null.
    bool add(bool vertex, const c8* name, const f32* f, const s32* i, int count)
    {
        calls.push_back({vertex, name, f ? std::vector<float>(f, f + count) : std::vector<float>(),
                         i ? std::vector<s32>(i, i + count) : std::vector<s32>()});
        return true;
    }
};

TEST(ShaderConstantAdapter, AnIdStandsForItsNameInEveryMaterial)
{
    CNamedConstants first, second;
    // Each adapter wraps its own services, so a set can be traced back to the material it went
    // through.
    CShaderConstantAdapter a(&first), b(&second);
    const s32 wvp = a.getVertexShaderConstantID("WVP");
    const s32 map = a.getPixelShaderConstantID("ScreenMap");
    // This test depends only on names: an id obtained through one adapter and stage is valid
    // through any other.
    EXPECT_NE(wvp, map);
    // Another material's program: the same name, the same id, whichever stage asks.
    EXPECT_EQ(b.getPixelShaderConstantID("WVP"), wvp);
    EXPECT_EQ(b.getVertexShaderConstantID("ScreenMap"), map);

    // The elements after the first three are zero-initialised, so all 16 floats are defined.
    const f32 m[16] = {1, 2, 3};
    const s32 unit = 4;
    b.setVertexShaderConstant(wvp, m, 16);
    b.setPixelShaderConstant(map, &unit, 1);
    // Ids that were never handed out are dropped without reaching the services, which is why only
    // two calls are expected.
    b.setPixelShaderConstant(-1, &unit, 1);
    b.setPixelShaderConstant(1 << 20, &unit, 1);
    ASSERT_EQ(second.calls.size(), 2u);
    EXPECT_TRUE(second.calls[0].vertex);
    EXPECT_EQ(second.calls[0].name, "WVP");
    EXPECT_EQ(second.calls[0].floats, std::vector<float>(m, m + 16));
    EXPECT_FALSE(second.calls[1].vertex);
    EXPECT_EQ(second.calls[1].name, "ScreenMap");
    EXPECT_EQ(second.calls[1].ints, std::vector<s32>{4});
    // Looking names up through a forwards no set to its services.
    EXPECT_TRUE(first.calls.empty());
}

TEST(ShaderCallbackThroughEngine, OnSetConstantsSetsByNameThroughTheAdapter)
{
    testsupport::CNullEngine engine;
    CNamedConstants services;
    CScreen_CB* callback = new CScreen_CB(engine.get(), false);
    // The engine callback is called twice. Each call has to reach the services by name, with the
    // ids resolved through the adapter.
    callback->OnSetConstants(&services, 0);
    callback->OnSetConstants(&services, 0);
    // Three constants per call over two calls gives six sets, with the names repeating in set
    // order.
    ASSERT_EQ(services.calls.size(), 6u);
    const char* names[] = {"TexelOffset", "YUV", "ScreenMap"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(services.calls[i].name, names[i % 3]);
    // Call 1 is the first YUV set, and it carries the OpenGL flip {-1, 1}.
    EXPECT_EQ(services.calls[1].ints, (std::vector<s32>{-1, 1}));
    callback->drop();
}

} // namespace
