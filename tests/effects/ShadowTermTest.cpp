// The ground's shadow term on OpenGL, read back from the scene target: the "flat" test mission
// with its rock made a thin plate whose top is 1 unit above the ground, 15 m ahead of the car (or
// two such plates lying across the shadow map's edges). The ground's colour passes and the lit
// pass leave the picture as it is (their materials replaced by ones that multiply by white or
// draw nothing), so the ground shows the shadow term alone: 1 in light, 0.45 in shadow. Each case
// runs at both shadow map sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CRaceSceneFixture.h"
#include "core/CGameEngine.h"
#include "effects/CShaderManager.h"
#include "race/CRace.h"
#include "world/CEntityManager.h"
#include "world/CItemEntity.h"

using namespace irr;

namespace {

// The plate's top is 1 unit above the ground, its sides 4 units long, square to the axes.
const f32 kPlateTop = 1.0f;
const f32 kPlateSide = 4.0f;
const f32 kShadowLight = 0.45f;

struct SPlate {
    f32 x, z;
};

// "missions/plate/": the flat mission with its rock made plates, each centred at (x, z).
void writePlateMission(const std::string& root, const char* name, const std::vector<SPlate>& plates)
{
    std::string mission = CRaceSceneFixture::flatMission();
    // The rock's box is 2 x 1.5 x 2: scaled to a 4 x 0.15 x 4 plate from 0.85 to 1 above the ground.
    const std::string rock = "<Position X=\"12\" Y=\"0\" Z=\"40\"/>\n\t<Rotation X=\"0\" Y=\"30\" Z=\"0\"/>\n"
                             "\t<Scale X=\"2\" Y=\"1.5\" Z=\"2\"/>";
    const size_t begin = mission.find("<StaticObject Name=\"Rock\"");
    const std::string close = "</StaticObject>";
    const size_t end = mission.find(close, begin);
    if (begin != std::string::npos && end != std::string::npos) {
        const std::string object = mission.substr(begin, end + close.size() - begin);
        std::string copies;
        for (size_t i = 0; i < plates.size(); ++i) {
            std::string plate = object;
            plate.replace(plate.find("Rock"), 4, "Plate" + std::to_string(i));
            const size_t at = plate.find(rock);
            if (at != std::string::npos)
                plate.replace(at, rock.size(),
                              "<Position X=\"" + std::to_string(plates[i].x) + "\" Y=\"0.85\" Z=\"" +
                                  std::to_string(plates[i].z) +
                                  "\"/>\n\t<Rotation X=\"0\" Y=\"0\" Z=\"0\"/>\n\t<Scale X=\"2\" Y=\"0.1\" Z=\"2\"/>");
            copies += plate + "\n";
        }
        mission.replace(begin, end + close.size() - begin, copies);
    }
    CRaceSceneFixture::writeMission(root, name, mission);
}

class ShadowTerm : public CRaceSceneFixture, public ::testing::WithParamInterface<s32> {
protected:
    explicit ShadowTerm(const std::vector<SPlate>& plates = {{0.0f, -105.0f}})
    {
        writePlateMission(dir.path(), "plate", plates);
        start("missions/plate/", GetParam());
        // The ground's passes multiply by white (and still lay its depth); the scenery and the
        // cars draw nothing.
        const s32 white = material("gl_FragColor = vec4(1.0);", video::EMT_ONETEXTURE_BLEND);
        const s32 nothing = material("discard;", video::EMT_SOLID);
        for (E_SHADER_MATERIAL m : {ESM_SPLATTING_BLEND, ESM_LIGHTING_BLEND})
            shaders->materials[m] = white;
        for (E_SHADER_MATERIAL m : {ESM_LIGHTING, ESM_LIGHTING_ALPHAREF})
            shaders->materials[m] = nothing;
    }

    s32 material(const std::string& pixel, video::E_MATERIAL_TYPE base)
    {
        const s32 id = engine->getVideoDriver()->getGPUProgrammingServices()->addHighLevelShaderMaterial(
            "void main() { gl_Position = ftransform(); }", "main", video::EVST_VS_2_0,
            ("void main() { " + pixel + " }").c_str(), "main", video::EPST_PS_2_0, nullptr, base, 0,
            video::EGSL_DEFAULT);
        EXPECT_GE(id, 0) << pixel;
        return id;
    }

    // The shadow term at the ground point (x, z) of a drawn scene: the mean of the 5 x 5 pixels
    // round it, or of that one pixel.
    float termAt(const SPicture& scene, f32 x, f32 z, bool single = false)
    {
        s32 px = 0, py = 0;
        if (!groundPixel(scene, x, z, 2, px, py)) {
            ADD_FAILURE() << "ground point off the picture: " << px << ", " << py;
            return -1.0f;
        }
        const s32 reach = single ? 0 : 2;
        float sum = 0.0f;
        for (s32 y = py - reach; y <= py + reach; ++y)
            for (s32 x2 = px - reach; x2 <= px + reach; ++x2)
                sum += scene.pixels[y * scene.width + x2].getRed() / 255.0f;
        return sum / static_cast<float>((2 * reach + 1) * (2 * reach + 1));
    }

    // Where a point `height` above the ground at (x, z) throws its shadow, seen from the light.
    core::vector3df shadowOf(f32 x, f32 height, f32 z)
    {
        const core::vector3df light = shaders->getLightCamera()->getPosition();
        const core::vector3df point(x, height, z);
        return light + (point - light) * (light.Y / (light.Y - height));
    }

    // The side of a shadow map texel on the ground below the light.
    f32 texelOnGround()
    {
        scene::ICameraSceneNode* light = shaders->getLightCamera();
        const f32 side = static_cast<f32>(shaders->shadowTargets[0]->getSize().Width);
        return 2.0f * light->getPosition().Y * std::tan(light->getFOV() / 2.0f) / side;
    }

    // Where the shadow term reads the map for the ground point (x, 0, z): 0 to 1 across it each
    // way, half a texel on from the light's own view (the shadow callback's bias on OpenGL).
    core::vector2df onMap(const core::vector2df& ground)
    {
        scene::ICameraSceneNode* light = shaders->getLightCamera();
        const core::matrix4 m = light->getProjectionMatrix() * light->getViewMatrix();
        f32 clip[4];
        m.transformVect(clip, core::vector3df(ground.X, 0.0f, ground.Y));
        const f32 half = 0.5f / static_cast<f32>(shaders->shadowTargets[0]->getSize().Width);
        return {0.5f * clip[0] / clip[3] + 0.5f + half, 0.5f * clip[1] / clip[3] + 0.5f + half};
    }

    // The shadow term at the ground point, seen from close above it.
    float closeUp(const core::vector2df& ground)
    {
        scene::ICameraSceneNode* view = engine->getSceneManager()->getActiveCamera();
        view->setPosition({ground.X - 0.5f, 2.0f, ground.Y - 0.5f});
        view->setTarget({ground.X, 0.0f, ground.Y});
        return termAt(drawScene(), ground.X, ground.Y, true);
    }
};

// A caster only 1 unit above the ground shadows it fully; the open ground beside it stays in
// full light.
TEST_P(ShadowTerm, APlateOneUnitAboveTheGroundCastsAFullShadow)
{
    ASSERT_TRUE(loaded);
    drawScene();
    const SPicture scene = drawScene();
    const core::vector3df centre = shadowOf(0.0f, kPlateTop, -105.0f);
    EXPECT_NEAR(termAt(scene, centre.X, centre.Z), kShadowLight, 0.04f);
    EXPECT_GT(termAt(scene, centre.X + kPlateSide, centre.Z), 0.97f);
}

// Across the plate's shadow the term falls from full light to full shadow in a ramp several
// texels wide, not in a step; the half-way points on both sides lie where the plate's edges throw
// their shadow, within a texel, so the shadow keeps the plate's size.
TEST_P(ShadowTerm, TheShadowKeepsThePlatesSizeAndHasASoftEdge)
{
    ASSERT_TRUE(loaded);
    drawScene();
    const SPicture scene = drawScene();
    const core::vector3df centre = shadowOf(0.0f, kPlateTop, -105.0f);
    const f32 texel = texelOnGround();
    const f32 half = shadowOf(kPlateSide / 2.0f, kPlateTop, -105.0f).X - centre.X;
    const f32 step = texel / 8.0f;
    std::vector<float> term;
    for (f32 x = centre.X - 2.0f * half; x <= centre.X + 2.0f * half; x += step)
        term.push_back(termAt(scene, x, centre.Z, true));
    const float middle = (1.0f + kShadowLight) / 2.0f, spread = 1.0f - kShadowLight;
    // The first and last sample in shadow beyond half-way, and the left edge's ramp from 90 % to
    // 10 % of the light.
    int left = -1, right = -1, litEnd = -1, darkStart = -1;
    for (int i = 0; i < static_cast<int>(term.size()); ++i) {
        if (term[i] < middle) {
            right = i;
            if (left < 0)
                left = i;
        }
        if (left < 0 && term[i] >= kShadowLight + 0.9f * spread)
            litEnd = i;
        if (darkStart < 0 && term[i] <= kShadowLight + 0.1f * spread)
            darkStart = i;
    }
    ASSERT_GE(left, 0);
    ASSERT_GT(litEnd, 0);
    ASSERT_GT(darkStart, litEnd);
    const f32 width = static_cast<f32>(right - left) * step;
    EXPECT_NEAR(width, 2.0f * half, texel) << "texel " << texel;
    const f32 ramp = static_cast<f32>(darkStart - litEnd) * step;
    EXPECT_GT(ramp, 1.5f * texel);
    EXPECT_LT(ramp, 6.0f * texel);
    // Fully dark inside, fully lit well outside.
    EXPECT_LT(term[term.size() / 2], kShadowLight + 0.03f);
    EXPECT_GT(term.front(), 0.97f);
    EXPECT_GT(term.back(), 0.97f);
}

// Two draws of the same frame give the same pixels, on the screen and in the scene.
TEST_P(ShadowTerm, TwoDrawsOfTheSameFrameAreTheSame)
{
    ASSERT_TRUE(loaded);
    SPicture scenes[2], finished[2];
    draw(scenes[0], finished[0]);
    // Whatever the targets held before (another frame, another race) takes no part: every target
    // is filled with a colour no pass writes, its depth too, before the second draw.
    video::IVideoDriver* driver = engine->getVideoDriver();
    driver->beginScene(true, true, video::SColor(0xFF3377AA));
    for (video::ITexture* target : shaders->shadowTargets)
        driver->setRenderTarget(target, true, true, video::SColor(0x10204080));
    for (video::ITexture* target : shaders->bloomTargets)
        driver->setRenderTarget(target, true, true, video::SColor(0xFF00FF00));
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
    driver->endScene();
    draw(scenes[1], finished[1]);
    EXPECT_TRUE(scenes[0] == scenes[1]);
    EXPECT_TRUE(finished[0] == finished[1]);
}

// Items cast shadows as the cars do: the map holds an item's depth seen from the light, not the
// colours of its texture. Read from the map as the depth pass leaves it (the blurs taken away).
TEST_P(ShadowTerm, AnItemLiesInTheMapAsItsDepth)
{
    ASSERT_TRUE(loaded);
    shaders->materials[ESM_SHADOW_BLUR_H] = -1;
    shaders->materials[ESM_SHADOW_BLUR_V] = -1;
    std::vector<video::E_MATERIAL_TYPE> looks;
    for (int i = 0; i < entities.getItemCount(); ++i)
        looks.push_back(entities.getItem(i)->getNode()->getMaterial(0).MaterialType);
    drawScene();
    const std::vector<float> map = readShadowMap();
    scene::ICameraSceneNode* light = shaders->getLightCamera();
    const f32 nearest = light->getNearValue(), range = light->getFarValue() - nearest;
    const s32 side = static_cast<s32>(shaders->shadowTargets[0]->getSize().Width);
    int checked = 0;
    for (int i = 0; i < entities.getItemCount(); ++i) {
        const core::aabbox3df box = entities.getItem(i)->getNode()->getTransformedBoundingBox();
        const core::vector2df at = onMap({box.getCenter().X, box.getCenter().Z});
        if (!(at.X > 0.0f && at.X < 1.0f && at.Y > 0.0f && at.Y < 1.0f))
            continue; // too far from the car
        ++checked;
        const float* texel = &map[(static_cast<s32>(at.Y * side) * side + static_cast<s32>(at.X * side)) * 4];
        // Somewhere between the item's top and its bottom, as far as the light is concerned.
        const f32 top = (light->getPosition().Y - box.MaxEdge.Y - nearest) / range;
        const f32 bottom = (light->getPosition().Y - box.MinEdge.Y - nearest) / range;
        EXPECT_LT(texel[2], 0.5f) << "item " << i << " not covering its texel";
        EXPECT_GE(texel[0], top - 1e-4f) << "item " << i;
        EXPECT_LE(texel[0], bottom + 1e-4f) << "item " << i;
    }
    EXPECT_GT(checked, 0);
    // The items keep their own look in the picture.
    for (int i = 0; i < entities.getItemCount(); ++i)
        EXPECT_EQ(entities.getItem(i)->getNode()->getMaterial(0).MaterialType, looks[i]) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(MapSizes, ShadowTerm, ::testing::Values(1, 2));

// The light camera, 300 units above the car with a field of view of pi/4 and the screen's aspect
// (the fixture's 640 x 480), sees this far to each side and ahead: one plate lies across the
// map's left edge, one across its far edge (the car stands at z = -120).
const f32 kMapHalf = 300.0f * std::tan(core::PI / 8.0f);
const f32 kMapHalfAhead = kMapHalf * 640.0f / 480.0f;
const f32 kCarZ = -120.0f;

class ShadowMapEdge : public ShadowTerm {
protected:
    ShadowMapEdge() : ShadowTerm({{-kMapHalf, kCarZ}, {0.0f, kCarZ - kMapHalfAhead}}) {}

    // The ground point on the way from the light's foot along `direction` where the term reads the
    // map `inside` texels inside its edge.
    core::vector2df nearEdge(const core::vector2df& direction, f32 inside)
    {
        const core::vector3df light = shaders->getLightCamera()->getPosition();
        const core::vector2df foot(light.X, light.Z);
        const f32 goal = inside / static_cast<f32>(shaders->shadowTargets[0]->getSize().Width);
        f32 low = 0.0f, high = 2.0f * kMapHalfAhead;
        for (int i = 0; i < 60; ++i) {
            const f32 mid = (low + high) / 2.0f;
            const core::vector2df uv = onMap(foot + direction * mid);
            const f32 margin = std::min(std::min(uv.X, 1.0f - uv.X), std::min(uv.Y, 1.0f - uv.Y));
            (margin > goal ? low : high) = mid;
        }
        return foot + direction * low;
    }
};

// The map's edge is the edge of the light's view, nothing beyond it: the ground just inside it is
// lit, neither darkened by the texture's border (black, which would read as a caster at the
// light) nor by a plate that the blurs would carry round from the opposite edge. The plates do
// reach the map's edges.
TEST_P(ShadowMapEdge, ItsEdgesStayLitOppositeACasterAcrossTheOtherEdge)
{
    ASSERT_TRUE(loaded);
    // The frame clears only the part of the map it reads: the rest is emptied here first, so that
    // the plates' reach shows all round the map.
    fillMap(0, video::SColor(0xFFFFFFFF));
    drawScene();
    const std::vector<float> map = readShadowMap();
    const s32 side = static_cast<s32>(shaders->shadowTargets[0]->getSize().Width);
    int edgesReached = 0;
    for (s32 line = 0; line < 4; ++line) {
        bool covered = false;
        for (s32 i = 0; i < side; ++i) {
            const s32 x = line == 0 ? 0 : line == 1 ? side - 1 : i;
            const s32 y = line == 2 ? 0 : line == 3 ? side - 1 : i;
            covered = covered || map[(y * side + x) * 4 + 2] < 0.5f;
        }
        edgesReached += covered ? 1 : 0;
    }
    EXPECT_EQ(edgesReached, 2);

    struct Case {
        const char* edge;
        core::vector2df outwards; // from the light's foot, across the edge opposite a plate
    };
    const Case cases[] = {{"right", {1.0f, 0.0f}}, {"near", {0.0f, 1.0f}}};
    for (const Case& c : cases) {
        for (f32 inside : {0.1f, 0.25f, 0.4f, 0.6f, 0.75f, 1.0f}) {
            EXPECT_GT(closeUp(nearEdge(c.outwards, inside)), 0.97f) << c.edge << " edge, " << inside << " texel inside";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MapSizes, ShadowMapEdge, ::testing::Values(1, 2));

// A caster the light sees almost edge-on: a triangle beside the car whose far corner stands 250
// units above its near edge, about a texel further out in the light's view.
const f32 kSliverOut = 3.0f;

class SteepCaster : public ShadowTerm {
protected:
    void addSliver()
    {
        const core::vector3df light = shaders->getLightCamera()->getPosition();
        const f32 texelAngle = 2.0f * std::tan(core::PI / 8.0f) / static_cast<f32>(shaders->shadowTargets[0]->getSize().Width);
        const f32 out = kSliverOut, rise = 250.0f;
        scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
        const video::SColor white(0xFFFFFFFF);
        buffer->Vertices.push_back(video::S3DVertex(light + core::vector3df(out, -light.Y, -5.0f), {0, 1, 0}, white, {0, 0}));
        buffer->Vertices.push_back(video::S3DVertex(light + core::vector3df(out, -light.Y, 5.0f), {0, 1, 0}, white, {1, 0}));
        const f32 far = light.Y - rise;
        buffer->Vertices.push_back(
            video::S3DVertex(light + core::vector3df(far * (out / light.Y + texelAngle), -far, 0.0f), {0, 1, 0}, white, {0, 1}));
        for (u16 i : {0, 1, 2})
            buffer->Indices.push_back(i);
        buffer->recalculateBoundingBox();
        scene::SMesh* mesh = new scene::SMesh();
        mesh->addMeshBuffer(buffer);
        mesh->recalculateBoundingBox();
        buffer->drop();
        scene::IMeshSceneNode* node = engine->getSceneManager()->addMeshSceneNode(mesh);
        mesh->drop();
        node->setAutomaticCulling(scene::EAC_OFF);
        video::SMaterial& material = node->getMaterial(0);
        material.Lighting = false;
        material.BackfaceCulling = false;
        material.MaterialType = static_cast<video::E_MATERIAL_TYPE>(shaders->materials[ESM_DEPTH]);
    }
};

// Where a caster's face is seen almost edge-on, its depth changes by hundreds of units across a
// texel; the spread the map keeps for it stays that of a caster a unit deep, or the blurs would
// carry it into the neighbouring texels and the shadow term would see light through the car's
// shadow there. Read from the map as the depth pass leaves it (the blurs taken away).
TEST_P(SteepCaster, AFaceSeenEdgeOnKeepsTheSpreadOfAShallowCaster)
{
    ASSERT_TRUE(loaded);
    drawScene();
    addSliver();
    shaders->materials[ESM_SHADOW_BLUR_H] = -1;
    shaders->materials[ESM_SHADOW_BLUR_V] = -1;
    drawScene();
    const std::vector<float> map = readShadowMap();
    scene::ICameraSceneNode* light = shaders->getLightCamera();
    const f32 depthRange = light->getFarValue() - light->getNearValue();
    const s32 side = static_cast<s32>(shaders->shadowTargets[0]->getSize().Width);
    // The texels round the sliver (the items lie elsewhere).
    const core::vector2df at = onMap({light->getPosition().X + kSliverOut, light->getPosition().Z});
    int casters = 0;
    float widest = 0.0f;
    for (s32 y = static_cast<s32>(at.Y * side) - 12; y <= static_cast<s32>(at.Y * side) + 12; ++y) {
        for (s32 x = static_cast<s32>(at.X * side) - 12; x <= static_cast<s32>(at.X * side) + 12; ++x) {
            const float* texel = &map[(y * side + x) * 4];
            if (texel[2] > 0.5f)
                continue;
            ++casters;
            widest = std::max(widest, std::sqrt(std::max(texel[1] - texel[0] * texel[0], 0.0f)) * depthRange);
        }
    }
    EXPECT_GT(casters, 4);
    EXPECT_LT(widest, 1.0f) << "world units";
}

INSTANTIATE_TEST_SUITE_P(MapSizes, SteepCaster, ::testing::Values(1, 2));

} // namespace
