// The shadow map is cleared and blurred only where the frame needs it: read back from the map, every
// texel under the ground the camera can see holds what a blur of the whole map gives it, and
// nothing an earlier frame left there, for rocks straddling the edge of the view, ahead of the car
// and near the map's far edge, at both map sizes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>
#include <vector>

#include "CRaceSceneFixture.h"
#include "core/CGameEngine.h"
#include "effects/CShaderManager.h"
#include "race/CRace.h"

using namespace irr;

namespace {

// Rocks (x, z) round the car at (0, -120), which faces +z: three along the left edge of the view,
// one ahead to the right, one near the map's far edge and one behind the camera.
const f32 kRocks[][2] = {{-18.0f, -110.0f}, {-28.0f, -100.0f}, {-43.0f, -85.0f},
                         {20.0f, -100.0f},  {0.0f, -8.0f},     {0.0f, -140.0f}};

// "missions/rocks/": the flat mission with the rocks added, with shadows that fade out with the
// distance to the camera or not ("NormalFixed", as the flat mission).
void writeRockMission(const std::string& root, bool fading)
{
    std::string mission = CRaceSceneFixture::flatMission();
    if (fading) {
        const std::string fixed = "\"NormalFixed\"";
        mission.replace(mission.find(fixed), fixed.size(), "\"Normal\"");
    }
    std::string rocks;
    for (const auto& r : kRocks) {
        rocks += "<StaticObject Name=\"Rock" + std::to_string(rocks.size()) +
                 "\" ParentName=\"NULL\">\n\t<Mesh Value=\"data/scenery/rock.b3d\"/>\n\t<Position X=\"" +
                 std::to_string(r[0]) + "\" Y=\"0\" Z=\"" + std::to_string(r[1]) +
                 "\"/>\n\t<Rotation X=\"0\" Y=\"20\" Z=\"0\"/>\n\t<Scale X=\"2\" Y=\"1.5\" Z=\"2\"/>\n"
                 "\t<Texture Value=\"data/scenery/rock.dds\"/>\n\t<Physic Type=\"MESH\" "
                 "Mesh=\"data/scenery/rock.b3d\" X=\"2\" Y=\"1.5\" Z=\"2\" Mass=\"0\"/>\n</StaticObject>\n\n";
    }
    const size_t at = mission.find("<Item ");
    mission.insert(at == std::string::npos ? mission.size() : at, rocks);
    CRaceSceneFixture::writeMission(root, "rocks", mission);
}

// Where the shadow term has faded the shadows out entirely, as its shader says.
f32 shadowFadeEnd()
{
    std::ifstream in("data/shaders/shadow/shadow.glsl");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch found;
    const std::string shader = text.str();
    if (!std::regex_search(shader, found, std::regex("const float kFadeEnd = ([0-9.]+);"))) {
        ADD_FAILURE() << "no kFadeEnd in the shadow term's shader";
        return 0.0f;
    }
    return std::stof(found[1]);
}

// Map size (shadows 1 or 2), and whether the shadows fade out.
class ShadowBlurRegion : public CRaceSceneFixture, public ::testing::WithParamInterface<std::tuple<s32, bool>> {
protected:
    ShadowBlurRegion()
    {
        writeRockMission(dir.path(), std::get<1>(GetParam()));
        start("missions/rocks/", std::get<0>(GetParam()));
        if (std::get<1>(GetParam()))
            reach = shadowFadeEnd();
    }

    // How far from the camera the shadow term reads the map.
    f32 reach = FLT_MAX;

    // Calls `visit(x, y, index of its first channel)` for every texel of the map that the shadow
    // term reads under the ground seen in `scene` (a texel can come more than once).
    template <class TVisit>
    void forEachTexelRead(const SPicture& scene, TVisit visit)
    {
        const s32 side = static_cast<s32>(shaders->shadowTargets[0]->getSize().Width);
        scene::ICameraSceneNode* light = shaders->getLightCamera();
        const core::matrix4 lightViewProjection = light->getProjectionMatrix() * light->getViewMatrix();
        const core::vector3df centre = light->getTarget();
        const f32 step = 2.0f * light->getPosition().Y * std::tan(light->getFOV() / 2.0f) / side / 2.0f;
        const core::vector3df eye = engine->getSceneManager()->getActiveCamera()->getAbsolutePosition();
        for (f32 z = centre.Z - 125.0f; z <= centre.Z + 125.0f; z += step) {
            for (f32 x = centre.X - 125.0f; x <= centre.X + 125.0f; x += step) {
                s32 px = 0, py = 0;
                if (!groundPixel(scene, x, z, 0, px, py) || eye.getDistanceFrom(core::vector3df(x, 0.0f, z)) > reach)
                    continue;
                f32 clip[4];
                lightViewProjection.transformVect(clip, core::vector3df(x, 0.0f, z));
                const s32 tx = static_cast<s32>(std::floor((0.5f * clip[0] / clip[3] + 0.5f) * side));
                const s32 ty = static_cast<s32>(std::floor((0.5f * clip[1] / clip[3] + 0.5f) * side));
                // The shadow term's filter reads the texels round the point.
                for (s32 y = std::max(0, ty - 1); y <= std::min(side - 1, ty + 1); ++y) {
                    for (s32 x2 = std::max(0, tx - 1); x2 <= std::min(side - 1, tx + 1); ++x2)
                        visit(x2, y, static_cast<size_t>(y * side + x2) * 4);
                }
            }
        }
    }
};

// One pass of the shadow blur over the whole map, as the shaders do it: three taps, the middle
// one half, stopping at the map's edge; the casters' moments weighted by their coverage.
std::vector<float> blurred(const std::vector<float>& map, s32 side, s32 dx, s32 dy)
{
    std::vector<float> out(map.size());
    for (s32 y = 0; y < side; ++y) {
        for (s32 x = 0; x < side; ++x) {
            float m1 = 0.0f, m2 = 0.0f, covered = 0.0f;
            for (s32 k = -1; k <= 1; ++k) {
                const s32 tx = std::clamp(x + k * dx, 0, side - 1), ty = std::clamp(y + k * dy, 0, side - 1);
                const float* t = &map[(ty * side + tx) * 4];
                const float c = (k == 0 ? 0.5f : 0.25f) * (1.0f - t[2]);
                m1 += t[0] * c;
                m2 += t[1] * c;
                covered += c;
            }
            float* o = &out[(y * side + x) * 4];
            if (covered > 0.0f) {
                o[0] = m1 / covered;
                o[1] = m2 / covered;
                o[2] = 1.0f - covered;
            } else {
                o[0] = o[1] = o[2] = 1.0f;
            }
            o[3] = 1.0f;
        }
    }
    return out;
}

// What an earlier frame could have left in a map: as a float, half covered by a caster close to
// the light.
const video::SColor kLeftOver(0x10204080);

TEST_P(ShadowBlurRegion, EveryTexelUnderTheGroundInViewIsBlurredAsTheWholeMapWouldBe)
{
    ASSERT_TRUE(loaded);
    s32* m = shaders->materials;
    const s32 blurs[2] = {m[ESM_SHADOW_BLUR_H], m[ESM_SHADOW_BLUR_V]};
    // The casters alone: the frame drawn without its blurs.
    m[ESM_SHADOW_BLUR_H] = m[ESM_SHADOW_BLUR_V] = -1;
    drawScene();
    const std::vector<float> casters = readShadowMap();
    m[ESM_SHADOW_BLUR_H] = blurs[0];
    m[ESM_SHADOW_BLUR_V] = blurs[1];
    // Whatever the second map held takes no part.
    fillMap(1, kLeftOver);
    const SPicture scene = drawScene();
    const std::vector<float> map = readShadowMap();

    const s32 side = static_cast<s32>(shaders->shadowTargets[0]->getSize().Width);
    const std::vector<float> expected = blurred(blurred(casters, side, 1, 0), side, 0, 1);
    int checked = 0, shadowed = 0, wrong = 0;
    forEachTexelRead(scene, [&](s32 x, s32 y, size_t i) {
        ++checked;
        if (expected[i + 2] < 1.0f)
            ++shadowed;
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && std::fabs(map[i + c] - expected[i + c]) <= 1e-5f;
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "texel " << x << ", " << y << ": " << map[i] << " " << map[i + 1] << " "
                          << map[i + 2] << " instead of " << expected[i] << " " << expected[i + 1] << " "
                          << expected[i + 2];
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(checked, 10000);
    // The rocks in view and the car cast shadows that were checked.
    EXPECT_GT(shadowed, 500);
}

// A frame clears only the part of the map it reads: every texel it reads holds the same whatever
// the map held before, and so does the picture.
TEST_P(ShadowBlurRegion, NothingAnEarlierFrameLeftInTheMapIsRead)
{
    ASSERT_TRUE(loaded);
    fillMap(0, video::SColor(0xFFFFFFFF));
    const SPicture clean = drawScene();
    const std::vector<float> cleanMap = readShadowMap();
    fillMap(0, kLeftOver);
    fillMap(1, kLeftOver);
    const SPicture scene = drawScene();
    const std::vector<float> map = readShadowMap();

    int checked = 0, wrong = 0;
    forEachTexelRead(scene, [&](s32 x, s32 y, size_t i) {
        ++checked;
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && map[i + c] == cleanMap[i + c];
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "texel " << x << ", " << y << ": " << map[i] << " " << map[i + 1] << " " << map[i + 2]
                          << " instead of " << cleanMap[i] << " " << cleanMap[i + 1] << " " << cleanMap[i + 2];
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(checked, 10000);
    EXPECT_TRUE(scene == clean) << "the picture differs";
}

INSTANTIATE_TEST_SUITE_P(MapSizesAndFades, ShadowBlurRegion, ::testing::Combine(::testing::Values(1, 2), ::testing::Bool()));

} // namespace
