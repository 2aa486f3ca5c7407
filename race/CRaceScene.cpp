#include "race/CRace.h"

#include <algorithm>
#include <array>
#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <vector>

#include "audio/CSound.h"
#include "audio/CSoundManager.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "core/SGameSettings.h"
#include "effects/CScreenQuadEntity.h"
#include "effects/CShaderManager.h"
#include "platform/GLCapabilities.h"
#include "platform/GLDrawing.h"
#include "race/ShadowMapRegion.h"
#include "world/CEntityManager.h"
#include "world/CItemEntity.h"
#include "world/CStaticObjectEntity.h"
#include "world/CVehicleEntity.h"
#include "world/SEntityDesc.h"

using namespace irr;

namespace {

void applyTextureFilter(scene::ISceneNode* node, s32 filtering)
{
    node->setMaterialFlag(video::EMF_BILINEAR_FILTER, filtering != 1 && filtering != 2);
    node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, filtering == 1 || filtering == 2);
    node->setMaterialFlag(video::EMF_ANISOTROPIC_FILTER, filtering == 2);
}

// Unlit, without fog, culled by its box, filtered as the settings say.
void prepareNode(scene::ISceneNode* node, s32 filtering)
{
    if (!node)
        return;
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    node->setMaterialFlag(video::EMF_FOG_ENABLE, false);
    node->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    applyTextureFilter(node, filtering);
}

bool isGround(CStaticObjectEntity* object)
{
    return object->getDesc()->getMapping() == 1;
}

// The shadow map is read texel by texel (its filter is in the shader); beyond its border the
// ground is lit.
void bindShadowMap(scene::ISceneNode* node, video::ITexture* shadowMap)
{
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        video::SMaterialLayer& layer = node->getMaterial(i).TextureLayer[4];
        layer.Texture = shadowMap;
        layer.TextureWrapU = video::ETC_CLAMP_TO_BORDER;
        layer.TextureWrapV = video::ETC_CLAMP_TO_BORDER;
        layer.BilinearFilter = false;
        layer.TrilinearFilter = false;
        layer.AnisotropicFilter = 0;
    }
}

// How a scene pass shows a node: hidden, shown as it is, shown with its own look (the material
// types the mission loaded it with), or shown with a shader material.
const s32 kHidden = -100;
const s32 kAsItIs = -101;
const s32 kOwnLook = -102;

// A shader material that could not be built (-1) shows the node with its own look: a broken
// shader file costs its effect, never the car, the gate or the fence drawn with it.
void showAs(scene::ISceneNode* node, s32 look, const std::vector<video::E_MATERIAL_TYPE>* own)
{
    if (!node)
        return;
    node->setVisible(look != kHidden);
    if (look == kHidden || look == kAsItIs)
        return;
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        video::E_MATERIAL_TYPE& type = node->getMaterial(i).MaterialType;
        if (look >= 0)
            type = static_cast<video::E_MATERIAL_TYPE>(look);
        else if (own && i < own->size())
            type = (*own)[i];
    }
}

// The own looks of the `i`th of `looks`, when there are any (a node added since the race was
// entered has none).
const std::vector<video::E_MATERIAL_TYPE>* ownLooks(const std::vector<std::vector<video::E_MATERIAL_TYPE>>& looks,
                                                    size_t i)
{
    return i < looks.size() ? &looks[i] : nullptr;
}

// A car's scene nodes: its body, then its four wheels.
const size_t kCarNodes = 5;
using SCarNodes = std::array<scene::ISceneNode*, kCarNodes>;

SCarNodes carNodes(CVehicleEntity* vehicle)
{
    return {vehicle->getBodyNode(), vehicle->getWheelNodeFL(), vehicle->getWheelNodeFR(), vehicle->getWheelNodeBL(),
            vehicle->getWheelNodeBR()};
}

// The ground's colour passes multiply onto what is already in the picture.
const f32 kMultiplyBlend = video::pack_textureBlendFunc(video::EBF_DST_COLOR, video::EBF_ZERO,
                                                        video::EMFN_MODULATE_1X, video::EAS_TEXTURE);


// Where each thing visible under `node` that the light camera draws lands on its map.
void addCasters(scene::ISceneNode* node, const core::matrix4& lightViewProjection, std::vector<SLightArea>& areas)
{
    for (scene::ISceneNode* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        if (child->getType() != scene::ESNT_CAMERA && child->getMaterialCount() > 0)
            areas.push_back(areaOfBox(lightViewProjection, child->getTransformedBoundingBox()));
        addCasters(child, lightViewProjection, areas);
    }
}

// Texels beyond an area that a pass still reads or writes: a blur reaches one texel each way,
// the shadow term's filter one texel past the point it shades, and the map is read half a texel
// off its drawing; rounding takes the rest.
const s32 kBlurReach = 2;
const s32 kTermReach = 2;

// Where the shadows have faded out entirely, in world units from the camera: the shadow term's
// kFadeEnd (data/shaders/shadow/shadow.glsl). Beyond it the term does not read the map.
const f32 kShadowFadeEnd = 110.0f;

// The shadow map's rows are blurred in this many bands, each as wide as it needs.
const u32 kBands = 32;

} // namespace

// What one scene pass draws: items (the active ones) or none, and the look of the ground, the
// scenery (transparent scenery apart) and the cars.
struct CRace::SPassLook {
    s32 items; // active items only
    s32 ground;
    s32 scenery;
    s32 transparentScenery;
    s32 vehicles;
};

void CRace::prepareMaterials()
{
    // A software renderer's anisotropic sampling has no bound on its cost: ground seen at a
    // grazing angle took 20 s a frame on llvmpipe, and the window answered nothing meanwhile.
    // There the anisotropic filter is drawn as trilinear.
    s32 filtering = settings->filtering;
    if (filtering == 2 && isSoftwareRenderer(engine->getVideoDriver()))
        filtering = 1;
    itemLooks.resize(entities->getItemCount());
    for (int i = 0; i < entities->getItemCount(); ++i) {
        scene::ISceneNode* node = entities->getItem(i)->getNode();
        prepareNode(node, filtering);
        takeOwnLook(node, itemLooks[i]);
    }
    video::ITexture* shadowMap = shaders && settings->shadows > 0 ? shaders->shadowTargets[0] : nullptr;
    staticLooks.resize(entities->getStaticObjectCount());
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        scene::ISceneNode* node = object->getNode();
        prepareNode(node, filtering);
        takeOwnLook(node, staticLooks[i]);
        if (node && shadowMap && isGround(object))
            bindShadowMap(node, shadowMap);
    }
    vehicleLooks.resize(kCarNodes * entities->getVehicleCount());
    for (int i = 0; i < entities->getVehicleCount(); ++i) {
        CVehicleEntity* vehicle = entities->getVehicle(i);
        const SCarNodes nodes = carNodes(vehicle);
        for (size_t n = 0; n < kCarNodes; ++n) {
            prepareNode(nodes[n], filtering);
            takeOwnLook(nodes[n], vehicleLooks[kCarNodes * i + n]);
        }
        if (CSound* engineSound = vehicle->getEngineSound())
            engineSound->setGain(static_cast<f32>(settings->environmentVolume) * 0.002f);
    }
    if (CSound* track = sound ? sound->getCurrentTrack() : nullptr)
        track->setState(ESS_PLAYING_RELATIVE);
}

// The node's material types, except where a scene pass has given it a shader material (a race
// that goes on after a pause): those keep the own look taken before.
void CRace::takeOwnLook(scene::ISceneNode* node, SLooks& looks)
{
    if (!node) {
        looks.clear();
        return;
    }
    looks.resize(node->getMaterialCount(), video::EMT_SOLID);
    for (u32 k = 0; k < node->getMaterialCount(); ++k) {
        const video::E_MATERIAL_TYPE type = node->getMaterial(k).MaterialType;
        const bool shader = shaders && std::find(std::begin(shaders->materials), std::end(shaders->materials),
                                                 static_cast<s32>(type)) != std::end(shaders->materials);
        if (!shader)
            looks[k] = type;
    }
}

// The scene in passes: the shadow map, the ground's depth under the sky, the ground's shadow
// term, colour and light multiplied onto each other, the lit scenery and cars, then the glow.
// A race without the shader manager (the tests, the benchmarks) draws the scene as it stands.
void CRace::drawScene()
{
    if (!shaders) {
        showSky(true);
        engine->getSceneManager()->drawAll();
        showSky(false);
        return;
    }
    video::IVideoDriver* driver = engine->getVideoDriver();
    const s32* m = shaders->materials;
    const s32 shadowTerm = m[gameData->getShadowType() == 1 ? ESM_SHADOW_NF : ESM_SHADOW];
    const bool shadowed = settings->shadows > 0 && shadowsReady(shadowTerm);
    if (shadowed)
        drawShadowMap();
    const bool bloom = settings->postProcessing && bloomReady();
    if (bloom)
        driver->setRenderTarget(shaders->bloomTargets[0], true, true, video::SColor(0));

    // Each pass is handed to the renderer as soon as it is issued (see startDrawing).
    drawGroundDepth();
    startDrawing(driver);
    if (shadowed) {
        showForPass({kHidden, shadowTerm, kHidden, kHidden, kHidden});
        engine->getSceneManager()->drawAll();
        startDrawing(driver);
    }
    // Without splatting the ground shows its own look; without its light it keeps its colour.
    showForPass({kHidden, m[shadowed ? ESM_SPLATTING_BLEND : ESM_SPLATTING], kHidden, kHidden, kHidden});
    setGroundBlend();
    engine->getSceneManager()->drawAll();
    startDrawing(driver);
    const s32 groundLight = m[ESM_LIGHTING_BLEND] >= 0 ? m[ESM_LIGHTING_BLEND] : kHidden;
    showForPass({kOwnLook, groundLight, m[ESM_LIGHTING], m[ESM_LIGHTING_ALPHAREF], m[ESM_LIGHTING]});
    setGroundBlend();
    engine->getSceneManager()->drawAll();

    if (bloom)
        drawBloom();
}

void CRace::showSky(bool visible)
{
    if (engine->skyBox)
        engine->skyBox->setVisible(visible);
}

void CRace::showForPass(const SPassLook& look)
{
    for (int i = 0; i < entities->getItemCount(); ++i) {
        CItemEntity* item = entities->getItem(i);
        if (item)
            showAs(item->getNode(), item->isActive() ? look.items : kHidden, ownLooks(itemLooks, i));
    }
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        if (!object)
            continue;
        const s32 scenery = object->getDesc()->isTransparent() ? look.transparentScenery : look.scenery;
        showAs(object->getNode(), isGround(object) ? look.ground : scenery, ownLooks(staticLooks, i));
    }
    for (int i = 0; i < entities->getVehicleCount(); ++i) {
        CVehicleEntity* vehicle = entities->getVehicle(i);
        if (!vehicle)
            continue;
        const SCarNodes nodes = carNodes(vehicle);
        for (size_t n = 0; n < kCarNodes; ++n)
            showAs(nodes[n], look.vehicles, ownLooks(vehicleLooks, kCarNodes * i + n));
    }
}

// Shadows are drawn only with the casters' depths, the term on the ground and the splatting that
// multiplies onto it; without any of them, none at all. Without their blurs they have hard edges.
bool CRace::shadowsReady(s32 shadowTerm)
{
    const s32* m = shaders->materials;
    return shaders->shadowTargets[0] && m[ESM_DEPTH] >= 0 && m[ESM_DEPTH_ALPHA] >= 0 && shadowTerm >= 0 &&
           m[ESM_SPLATTING_BLEND] >= 0;
}

// Depth moments of the scenery and the cars seen from high above the player, then blurred.
void CRace::drawShadowMap()
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    scene::ISceneManager* sceneManager = engine->getSceneManager();
    video::ITexture** targets = shaders->shadowTargets;
    const s32* m = shaders->materials;
    const core::dimension2du size = targets[0]->getSize();

    scene::ICameraSceneNode* light = shaders->getLightCamera();
    CVehicleEntity* player = playerVehicle();
    if (scene::ISceneNode* body = player ? player->getBodyNode() : nullptr) {
        const core::vector3df at = body->getPosition();
        light->setPosition(at + core::vector3df(0.0f, 300.0f, 0.0f));
        light->setTarget(at);
    }
    scene::ICameraSceneNode* view = sceneManager->getActiveCamera();
    // This frame's matrices of the light, and where the ground in view lands on the map: only
    // the texels the ground's shadow term and the blurs read this frame are cleared (the map
    // holds several times the screen's pixels; clearing all of it cost as much as drawing the
    // casters).
    light->updateAbsolutePosition();
    light->render();
    if (view)
        view->updateAbsolutePosition();
    const core::matrix4 lightViewProjection = light->getProjectionMatrix() * light->getViewMatrix();
    std::vector<core::vector2df> seen;
    SLightArea ground;
    groundInView(lightViewProjection, view, seen, ground);
    const SLightArea seenArea = areaOf(seen).cut(ground);
    setRenderTargetClearedIn(driver, targets[0], video::SColor(0xFFFFFFFF),
                             seenArea.empty() ? core::recti() : texelsOf(seenArea, size.Width, kTermReach + kBlurReach));
    showForPass({m[ESM_DEPTH], kHidden, m[ESM_DEPTH], m[ESM_DEPTH_ALPHA], m[ESM_DEPTH]});
    sceneManager->setActiveCamera(light);
    video::SOverrideMaterial& override = driver->getOverrideMaterial();
    override.Material.ZWriteEnable = true;
    override.EnableFlags = video::EMF_ZWRITE_ENABLE;
    override.EnablePasses = scene::ESNRP_SOLID;
    sceneManager->drawAll();
    sceneManager->setActiveCamera(view);

    // Only the texels the ground's shadow term can read this frame, and only near casters, are
    // blurred, band by band of rows: elsewhere the map either stays as it was cleared, empty,
    // which is what the blurs would make of it, or is never read. The first blur fills the rows
    // the second one reads besides its own.
    std::vector<SLightArea> casters;
    addCasters(sceneManager->getRootSceneNode(), lightViewProjection, casters);
    const std::vector<core::recti> bands =
        seenArea.empty() ? std::vector<core::recti>()
                         : bandsOf(seen, kTermReach, casters, kBlurReach, ground, size.Width, size.Width / kBands);
    if (bands.empty()) {
        driver->setRenderTarget(nullptr, true, true, video::SColor(0));
        return;
    }
    const f32 w = static_cast<f32>(size.Width), h = static_cast<f32>(size.Height);
    std::vector<core::rectf> blurred, rows;
    for (const core::recti& band : bands) {
        blurred.emplace_back(band.UpperLeftCorner.X / w, band.UpperLeftCorner.Y / h, band.LowerRightCorner.X / w,
                             band.LowerRightCorner.Y / h);
        const s32 top = std::max(0, band.UpperLeftCorner.Y - 1);
        const s32 bottom = std::min(static_cast<s32>(size.Height), band.LowerRightCorner.Y + 1);
        rows.emplace_back(band.UpperLeftCorner.X / w, top / h, band.LowerRightCorner.X / w, bottom / h);
    }
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
    screenPass(m[ESM_SHADOW_BLUR_H], targets[0], targets[1], false, video::SColor(0xFFFFFFFF), &rows);
    screenPass(m[ESM_SHADOW_BLUR_V], targets[1], targets[0], false, video::SColor(0xFFFFFFFF), &blurred);
    driver->setRenderTarget(nullptr, true, true, video::SColor(0));
}

// Where the ground `view` sees, as far as its shadows reach, lands on the map seen through
// `lightViewProjection`: the outline of the view (`seen`, no point without a camera or a ground),
// and the rectangle round the ground itself (`ground`).
void CRace::groundInView(const core::matrix4& lightViewProjection, scene::ICameraSceneNode* view,
                         std::vector<core::vector2df>& seen, SLightArea& ground)
{
    core::aabbox3df box;
    bool anyGround = false;
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        scene::ISceneNode* node = object ? object->getNode() : nullptr;
        if (!node || !isGround(object))
            continue;
        const core::aabbox3df b = node->getTransformedBoundingBox();
        if (anyGround)
            box.addInternalBox(b);
        else
            box = b;
        anyGround = true;
    }
    seen.clear();
    ground = SLightArea();
    if (!anyGround || !view)
        return;
    // Shadows that do not fade ("NormalFixed") reach as far as the camera sees.
    const f32 reach = gameData->getShadowType() == 1 ? FLT_MAX : kShadowFadeEnd;
    seen = outlineOfGroundSeen(lightViewProjection, view, box.MinEdge.Y, box.MaxEdge.Y, reach);
    ground = areaOfBox(lightViewProjection, box);
}

// The ground alone lays the depth, under the sky; the ground's later passes draw exactly on it.
void CRace::drawGroundDepth()
{
    showForPass({kHidden, kAsItIs, kHidden, kHidden, kHidden});
    setGroundDepth(true);
    showSky(true);
    engine->getSceneManager()->drawAll();
    showSky(false);
    setGroundDepth(false);
}

void CRace::setGroundDepth(bool lay)
{
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        scene::ISceneNode* node = object ? object->getNode() : nullptr;
        if (!node || !isGround(object))
            continue;
        node->setMaterialFlag(video::EMF_ZWRITE_ENABLE, lay);
        node->setMaterialFlag(video::EMF_COLOR_MASK, !lay);
        for (u32 k = 0; k < node->getMaterialCount(); ++k)
            node->getMaterial(k).ZBuffer = lay ? video::ECFN_LESSEQUAL : video::ECFN_EQUAL;
    }
}

void CRace::setGroundBlend()
{
    for (int i = 0; i < entities->getStaticObjectCount(); ++i) {
        CStaticObjectEntity* object = entities->getStaticObject(i);
        scene::ISceneNode* node = object ? object->getNode() : nullptr;
        if (!node || !isGround(object))
            continue;
        for (u32 k = 0; k < node->getMaterialCount(); ++k)
            node->getMaterial(k).MaterialTypeParam = kMultiplyBlend;
    }
}

bool CRace::bloomReady()
{
    const s32* m = shaders->materials;
    for (video::ITexture* target : shaders->bloomTargets) {
        if (!target)
            return false;
    }
    for (E_SHADER_MATERIAL material : {ESM_SCREEN_COPY, ESM_BLUR_H, ESM_BLUR_V, ESM_BLOOM}) {
        if (m[material] < 0)
            return false;
    }
    return true;
}

// The scene shrunk to a quarter, blurred twice each way, and laid over itself on the screen.
void CRace::drawBloom()
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    video::ITexture** targets = shaders->bloomTargets;
    const s32* m = shaders->materials;
    const video::SColor black(0xFF000000);
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
    screenPass(m[ESM_SCREEN_COPY], targets[0], targets[1], true, black);
    screenPass(m[ESM_BLUR_H], targets[1], targets[2], true, black);
    screenPass(m[ESM_BLUR_V], targets[2], targets[1], true, black);
    screenPass(m[ESM_BLUR_H], targets[1], targets[2], true, black);
    screenPass(m[ESM_BLUR_V], targets[2], targets[1], true, black);

    CScreenQuadEntity* quad = shaders->getScreenQuad();
    video::SMaterial& material = quad->getMaterial(0);
    material.TextureLayer[0].BilinearFilter = true;
    material.TextureLayer[1].BilinearFilter = true;
    material.MaterialType = static_cast<video::E_MATERIAL_TYPE>(m[ESM_BLOOM]);
    material.setTexture(0, targets[0]);
    material.setTexture(1, targets[1]);
    shaders->setScreenTextureSize(targets[0]->getSize().Width, targets[0]->getSize().Height);
    quad->drawQuad();
    // Bloom target 1 is drawn into again next frame: it must not stay bound for reading.
    material.setTexture(1, nullptr);
}

// `source` drawn with `material` over the whole of `target`, or over each of `regions` (fractions
// of the target from its first texel), which is not cleared; then back to the back buffer. A pass
// without its material, source or target is left out.
void CRace::screenPass(s32 material, video::ITexture* source, video::ITexture* target, bool bilinear,
                       video::SColor colour, const std::vector<core::rectf>* regions)
{
    if (material < 0 || !source || !target)
        return;
    video::IVideoDriver* driver = engine->getVideoDriver();
    driver->setRenderTarget(target, false, false, colour);
    CScreenQuadEntity* quad = shaders->getScreenQuad();
    video::SMaterial& look = quad->getMaterial(0);
    look.setFlag(video::EMF_BILINEAR_FILTER, bilinear);
    look.MaterialType = static_cast<video::E_MATERIAL_TYPE>(material);
    look.setTexture(0, source);
    shaders->setScreenTextureSize(source->getSize().Width, source->getSize().Height);
    if (regions) {
        for (const core::rectf& region : *regions) {
            shaders->setScreenRegion(region);
            quad->drawQuad();
        }
        shaders->setScreenRegion(core::rectf(0.0f, 0.0f, 1.0f, 1.0f));
    } else {
        quad->drawQuad();
    }
    driver->setRenderTarget(nullptr, false, false, video::SColor(0));
}
