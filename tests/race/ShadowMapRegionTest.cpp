// The part of the shadow map a frame clears and blurs: every ground point the player's camera can
// see lands inside it, whatever way the camera looks, it is much less than the whole map behind a
// car, and its bands of rows hold every texel near both the view and a caster, and little else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/CGameEngine.h"
#include "race/ShadowMapRegion.h"
#include "support/TestSupport.h"

using namespace irr;

namespace {

// The chase camera's view of a car at `car` heading `heading` degrees, or another view.
struct SViewCase {
    const char* name;
    core::vector3df eye, target;
    f32 fov, aspect, far;
};

const SViewCase kViews[] = {
    {"behind a car heading north", {0, 5, -9}, {0, 1, 6}, core::PI / 2.5f, 4.0f / 3.0f, 100000.0f},
    {"behind a car heading south-west on a hill", {27, 14, 31}, {20, 9, 25}, core::PI / 2.5f, 16.0f / 9.0f, 100000.0f},
    {"low over the ground towards the horizon", {3, 0.8f, 2}, {40, 0.5f, 9}, 1.0f, 1.0f, 100000.0f},
    {"high above, looking down", {0, 60, 0}, {0, 0, 1}, core::PI / 3.0f, 4.0f / 3.0f, 100000.0f},
    {"a short view", {-5, 6, -5}, {30, 0, 30}, core::PI / 2.5f, 4.0f / 3.0f, 40.0f},
};

// The ground lies between these heights.
const f32 kLow = -2.0f, kHigh = 12.0f;

core::matrix4 viewProjection(scene::ICameraSceneNode* camera)
{
    camera->updateAbsolutePosition();
    camera->render();
    return camera->getProjectionMatrix() * camera->getViewMatrix();
}

// Whether the point lies inside the view of `vp` (depth from 0 to 1, as the engine projects).
bool inView(const core::matrix4& vp, const core::vector3df& p, f32& x, f32& y)
{
    f32 clip[4];
    vp.transformVect(clip, p);
    if (clip[3] <= 0.0f)
        return false;
    x = clip[0] / clip[3];
    y = clip[1] / clip[3];
    const f32 z = clip[2] / clip[3];
    return std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f && z >= 0.0f && z <= 1.0f;
}

TEST(ShadowMapRegion, EveryGroundPointInViewLandsInsideTheAreaAndTheRestMostlyOutside)
{
    testsupport::CNullEngine engine;
    scene::ISceneManager* scene = engine->getSceneManager();
    for (const SViewCase& c : kViews) {
        scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, c.eye, c.target);
        camera->setFOV(c.fov);
        camera->setAspectRatio(c.aspect);
        camera->setFarValue(c.far);
        // The light as the race places it: 300 units above the car, looking straight down.
        const core::vector3df car = c.eye + (c.target - c.eye) * 0.5f;
        scene::ICameraSceneNode* light = scene->addCameraSceneNode(nullptr, car + core::vector3df(0, 300, 0), car);
        light->setFarValue(1000.0f);
        light->setFOV(0.7853982f);
        const core::matrix4 lightVp = viewProjection(light);
        const core::matrix4 cameraVp = viewProjection(camera);

        const SLightArea area = areaOf(outlineOfGroundSeen(lightVp, camera, kLow, kHigh));
        int seen = 0, onMapOutside = 0, onMap = 0;
        for (f32 height : {kLow, 0.0f, kHigh}) {
            for (f32 x = car.X - 130.0f; x <= car.X + 130.0f; x += 1.0f) {
                for (f32 z = car.Z - 130.0f; z <= car.Z + 130.0f; z += 1.0f) {
                    const core::vector3df p(x, height, z);
                    f32 lx, ly, cx, cy;
                    if (!inView(lightVp, p, lx, ly))
                        continue;
                    ++onMap;
                    const bool inside = lx >= area.x0 - 1e-4f && lx <= area.x1 + 1e-4f && ly >= area.y0 - 1e-4f &&
                                        ly <= area.y1 + 1e-4f;
                    if (!inside)
                        ++onMapOutside;
                    if (inView(cameraVp, p, cx, cy)) {
                        ++seen;
                        EXPECT_TRUE(inside) << c.name << ": (" << x << ", " << height << ", " << z << ")";
                        if (!inside)
                            break;
                    }
                }
            }
        }
        EXPECT_GT(seen, 100) << c.name;
        // Looking along the ground, what lies behind the camera is left out.
        if (c.eye.Y < 20.0f) {
            EXPECT_GT(onMapOutside, onMap / 5) << c.name;
        }
        camera->remove();
        light->remove();
    }
}

TEST(ShadowMapRegion, ABoxReachingBehindTheLightTakesTheWholeMap)
{
    testsupport::CNullEngine engine;
    scene::ICameraSceneNode* light = engine->getSceneManager()->addCameraSceneNode(
        nullptr, core::vector3df(0, 300, 0), core::vector3df(0, 0, 0.01f));
    light->setFarValue(1000.0f);
    const core::matrix4 vp = viewProjection(light);
    const SLightArea low = areaOfBox(vp, core::aabbox3df(-1, 0, -1, 1, 2, 1));
    EXPECT_LT(low.x1 - low.x0, 0.1f);
    EXPECT_GT(low.x1, low.x0);
    const SLightArea tall = areaOfBox(vp, core::aabbox3df(-1, 0, -1, 1, 400, 1));
    EXPECT_EQ(tall.x0, -1.0f);
    EXPECT_EQ(tall.y1, 1.0f);
}

struct STexelCase {
    SLightArea area;
    s32 margin;
    core::recti texels;
};

// On ground without any height (a flat test ground) the area is the ground in view itself: no
// part of the view above the ground widens it.
TEST(ShadowMapRegion, OnFlatGroundTheAreaIsTheGroundInViewAndNoMore)
{
    testsupport::CNullEngine engine;
    scene::ISceneManager* scene = engine->getSceneManager();
    for (const SViewCase& c : kViews) {
        scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, c.eye, c.target);
        camera->setFOV(c.fov);
        camera->setAspectRatio(c.aspect);
        // Short enough for all the ground in view to lie on the map.
        camera->setFarValue(std::min(c.far, 80.0f));
        const core::vector3df car = c.eye + (c.target - c.eye) * 0.5f;
        scene::ICameraSceneNode* light = scene->addCameraSceneNode(nullptr, car + core::vector3df(0, 300, 0), car);
        light->setFarValue(1000.0f);
        light->setFOV(0.7853982f);
        const core::matrix4 lightVp = viewProjection(light);
        const core::matrix4 cameraVp = viewProjection(camera);

        const SLightArea area = areaOf(outlineOfGroundSeen(lightVp, camera, 0.0f, 0.0f));
        SLightArea seen;
        for (f32 x = car.X - 130.0f; x <= car.X + 130.0f; x += 0.25f) {
            for (f32 z = car.Z - 130.0f; z <= car.Z + 130.0f; z += 0.25f) {
                f32 lx, ly, cx, cy;
                if (inView(lightVp, {x, 0.0f, z}, lx, ly) && inView(cameraVp, {x, 0.0f, z}, cx, cy))
                    seen.add(lx, ly);
            }
        }
        ASSERT_FALSE(seen.empty()) << c.name;
        // Each side (the map is 2 across; the points are sampled every 0.002 of it).
        const f32 found[4] = {seen.x0, seen.y0, seen.x1, seen.y1};
        const f32 given[4] = {area.x0, area.y0, area.x1, area.y1};
        for (int side = 0; side < 4; ++side)
            EXPECT_NEAR(given[side], found[side], 0.01f) << c.name << ", side " << side;
        camera->remove();
        light->remove();
    }
}

TEST(ShadowMapRegion, AnAreaCoversEveryTexelItTouchesWidenedAndKeptOnTheMap)
{
    const STexelCase cases[] = {
        {SLightArea::whole(), 2, {0, 0, 1024, 1024}},
        {{0.0f, 0.0f, 0.5f, 0.5f}, 2, {510, 510, 770, 770}},
        {{-0.001f, 0.2501f, 0.001f, 0.7499f}, 0, {511, 640, 513, 896}},
        {{-3.0f, 0.9f, -0.999f, 5.0f}, 2, {0, 970, 3, 1024}},
        {{}, 2, {0, 0, 0, 0}},
    };
    for (const STexelCase& c : cases) {
        const core::recti t = texelsOf(c.area, 1024, c.margin);
        EXPECT_EQ(t, c.texels) << c.area.x0 << " " << c.area.y0 << " " << c.area.x1 << " " << c.area.y1 << ": "
                               << t.UpperLeftCorner.X << " " << t.UpperLeftCorner.Y << " "
                               << t.LowerRightCorner.X << " " << t.LowerRightCorner.Y;
    }
}


// Whether texel (x, y) of a map `side` texels square lies within `margin` texels of `area`.
bool nearArea(const SLightArea& area, s32 x, s32 y, u32 side, s32 margin)
{
    const core::recti t = texelsOf(area, side, margin);
    return x >= t.UpperLeftCorner.X && x < t.LowerRightCorner.X && y >= t.UpperLeftCorner.Y && y < t.LowerRightCorner.Y;
}

// Whether the texel's square, widened by `margin` texels, meets the convex polygon `outline`
// (sampled: the square's corners, its middle and the polygon's corners).
bool nearOutline(const std::vector<core::vector2df>& outline, s32 x, s32 y, u32 side, s32 margin)
{
    const f32 texel = 2.0f / static_cast<f32>(side);
    const f32 x0 = (x - margin) * texel - 1.0f, x1 = (x + 1 + margin) * texel - 1.0f;
    const f32 y0 = (y - margin) * texel - 1.0f, y1 = (y + 1 + margin) * texel - 1.0f;
    for (const core::vector2df& p : outline) {
        if (p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1)
            return true;
    }
    if (outline.size() < 3)
        return false;
    for (const core::vector2df& q : {core::vector2df(x0, y0), core::vector2df(x1, y0), core::vector2df(x0, y1),
                                     core::vector2df(x1, y1), core::vector2df((x0 + x1) / 2, (y0 + y1) / 2)}) {
        bool inside = true;
        for (size_t i = 0; i < outline.size(); ++i) {
            const core::vector2df& a = outline[i];
            const core::vector2df& b = outline[(i + 1) % outline.size()];
            inside = inside && (b.X - a.X) * (q.Y - a.Y) - (b.Y - a.Y) * (q.X - a.X) >= 0.0f;
        }
        if (inside)
            return true;
    }
    return false;
}

struct SBandCase {
    const char* name;
    std::vector<core::vector2df> outline; // counter-clockwise
    std::vector<SLightArea> casters;
    f32 most; // the largest share of the map the bands may take
};

TEST(ShadowMapRegion, BandsHoldEveryTexelNearTheOutlineAndACasterAndLittleElse)
{
    const u32 side = 256;
    const s32 margin = 2;
    const SBandCase cases[] = {
        {"a wedge from the car to the map's far edge", {{0.0f, -0.2f}, {0.9f, 1.0f}, {-0.9f, 1.0f}},
         {{-0.5f, 0.3f, -0.45f, 0.35f}, {0.1f, 0.8f, 0.2f, 0.95f}, {-0.05f, -0.25f, 0.05f, -0.15f}}, 0.1f},
        {"the wedge, casters everywhere", {{0.0f, -0.2f}, {0.9f, 1.0f}, {-0.9f, 1.0f}}, {SLightArea::whole()}, 0.4f},
        {"the whole map, casters everywhere", {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}},
         {SLightArea::whole()}, 1.0f},
        {"a thin slanted sliver", {{-0.8f, -0.8f}, {0.81f, 0.8f}, {0.8f, 0.81f}}, {SLightArea::whole()}, 0.15f},
        {"a single point", {{0.3f, 0.3f}}, {{0.25f, 0.25f, 0.35f, 0.35f}}, 0.01f},
        {"no caster in view", {{0.0f, -0.2f}, {0.9f, 1.0f}, {-0.9f, 1.0f}}, {{-0.9f, -0.9f, -0.8f, -0.8f}}, 0.0f},
    };
    for (const SBandCase& c : cases) {
        const std::vector<core::recti> bands =
            bandsOf(c.outline, margin, c.casters, margin, SLightArea::whole(), side, 8);
        s32 needed = 0, covered = 0;
        for (s32 y = 0; y < static_cast<s32>(side); ++y) {
            for (s32 x = 0; x < static_cast<s32>(side); ++x) {
                bool inBand = false;
                for (const core::recti& b : bands)
                    inBand = inBand || b.isPointInside(core::vector2di(x, y));
                covered += inBand ? 1 : 0;
                bool nearCaster = false;
                for (const SLightArea& a : c.casters)
                    nearCaster = nearCaster || nearArea(a, x, y, side, margin);
                if (nearCaster && nearOutline(c.outline, x, y, side, margin)) {
                    ++needed;
                    EXPECT_TRUE(inBand) << c.name << ": texel " << x << ", " << y;
                    if (!inBand)
                        return;
                }
            }
        }
        EXPECT_LE(covered, c.most * side * side) << c.name;
        if (needed == 0) {
            EXPECT_TRUE(bands.empty()) << c.name;
        }
    }
}

} // namespace
