/*
 * Builds the race's shader resources once at start-up and frees them at the end. After checking
 * the driver's shader support, the constructor makes the light camera, the shadow and bloom render
 * targets, the screen quad, the constant callbacks and then the materials; this order matters
 * because the quad hangs on the light camera, the shadow callback needs both cameras, and every
 * material needs its callback. Shader text comes from the shader folder, with include lines
 * expanded one level deep, and each stage gets a version line and defines that pick the stage and
 * turn the chosen entry into main. A material that cannot be read or compiled leaves -1 and an
 * error line, and the others are still built.
 */
#include "effects/CShaderManager.h"

#include <cstdio>
#include <string>

#include "core/CGameEngine.h"
#include "core/SGameSettings.h"
#include "effects/CCombine2Tex_CB.h"
#include "effects/CDepth_CB.h"
#include "effects/CScreenQuadEntity.h"
#include "effects/CScreen_CB.h"
#include "effects/CScreen_FB_CB.h"
#include "effects/CSplatting3Tex_CB.h"
#include "effects/CVSM_FB_CB.h"
#include "effects/LightingCB.h"
#include "platform/RegularFile.h"

using namespace irr;

namespace {

const char* const kShaderFolder = "data/shaders/";
const f32 kLightFar = 1000.0f;
// The light camera's field of view in radians (π/4, 45 degrees).
const f32 kLightFov = 0.7853982f;

// The whole of a shader file; false after an "ERROR: " line naming it when it cannot be read.
bool readShaderFile(const std::string& path, std::string& text)
{
    const SFileOpen file = readRegularFile(path, kTextFileLimit, text);
    if (file.result == EFileOpen::Opened)
        return true;
    // A missing file gets the short message; any other failure adds the reason that
    // readRegularFile reports.
    if (file.result == EFileOpen::Missing)
        std::printf("ERROR: shader file \"%s\" could not be read\n", path.c_str());
    else
        std::printf("ERROR: shader file \"%s\" could not be read (%s)\n", path.c_str(), file.problem.c_str());
    return false;
}

// The shader file with each line `#include "NAME"` (NAME under the shader folder) replaced by that
// file's text, so that shaders share pieces; false after the "ERROR: " line of a file that cannot
// be read. Included files include nothing further.
bool readShaderWithIncludes(const std::string& path, std::string& text)
{
    std::string file;
    if (!readShaderFile(path, file))
        return false;
    const std::string directive = "#include \"";
    text.clear();
    size_t at = 0;
    // Splits the file into lines, each keeping its '\n'; a last line with no newline ends at the
    // end of the file.
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        end = end == std::string::npos ? file.size() : end + 1;
        const std::string line = file.substr(at, end - at);
        // The closing quote is searched for after the opening one, so `#include "pp/x.glsl"` names
        // pp/x.glsl.
        const size_t close = line.find('"', directive.size());
        // Only a line that starts exactly with the directive, with no leading space, and has a
        // closing quote is replaced; every other line is copied as it is.
        if (line.compare(0, directive.size(), directive) == 0 && close != std::string::npos) {
            std::string piece;
            // The included file is read with readShaderFile, not expanded again, so any include
            // line inside it stays as plain text.
            if (!readShaderFile(kShaderFolder + line.substr(directive.size(), close - directive.size()), piece))
                return false;
            text += piece;
            // Without this newline, the included file's last line would join the next line of the
            // including file.
            if (!piece.empty() && piece.back() != '\n')
                text += '\n';
        } else {
            text += line;
        }
        at = end;
    }
    return true;
}

// One stage of a shader file as GLSL wants it: the version on the very first line, the stage the
// file is compiled for, and the file's entry function as that stage's main.
std::string stageText(const std::string& file, const char* stage, const char* entry)
{
    // Example: stageText(f, "FRAGMENT_SHADER", "main_f") gives "#version 120\n#define
    // FRAGMENT_SHADER\n#define main_f main\n" followed by f. GLSL requires the version line to
    // come first.
    return std::string("#version 120\n#define ") + stage + "\n#define " + entry + " main\n" + file;
}

} // namespace

CShaderManager::CShaderManager(CGameEngine* engine, SGameSettings* settings, bool* outSupported)
    : materials{}, shadowTargets{nullptr, nullptr}, bloomTargets{nullptr, nullptr, nullptr},
      depthCallback(nullptr), shadowCallback(nullptr), splattingCallback(nullptr),
      screenCallbacks{nullptr, nullptr}, screenFBCallbacks{nullptr, nullptr}, combineCallback(nullptr),
      lightingCallback(nullptr), screenQuad(nullptr), lightCamera(nullptr), shadersSupported(false),
      engine(engine)
{
    // Starting every id at -1 marks all materials as unbuilt when the driver lacks support and the
    // constructor returns early.
    for (s32& id : materials)
        id = -1;
    *outSupported = false;
    video::IVideoDriver* driver = engine->getVideoDriver();
    // The race's shaders are GLSL on OpenGL; a Direct3D driver would need HLSL.
    const video::E_DRIVER_TYPE type = driver->getDriverType();
    shadersSupported = (type == video::EDT_OPENGL && driver->queryFeature(video::EVDF_ARB_GLSL)) ||
                       (type == video::EDT_DIRECT3D9 && driver->queryFeature(video::EVDF_HLSL));
    *outSupported = shadersSupported;
    if (!shadersSupported)
        return;
    std::printf("Shader Model 2.0 Support [PASSED]\n");

    scene::ISceneManager* sceneManager = engine->getSceneManager();
    scene::ICameraSceneNode* mainCamera = sceneManager->getActiveCamera();
    // The light camera is created as the active camera, so the main camera is saved first and made
    // active again afterwards.
    createLightCamera();
    sceneManager->setActiveCamera(mainCamera);
    createRenderTargets(settings);
    createScreenQuad();
    createCallbacks(settings, mainCamera);
    createMaterials();
}

CShaderManager::~CShaderManager()
{
    // Nothing was built on an unsupported driver and every pointer is still null, so there is
    // nothing to free.
    if (!shadersSupported)
        return;
    lightCamera->remove();
    lightCamera = nullptr;
    // The quad still holds the reference of its creation: the camera's removal does not free it.
    delete screenQuad;
    // Kept until here, not just by the materials: a callback whose materials all failed to
    // build would otherwise be gone while the race still hands it texture sizes.
    depthCallback->drop();
    shadowCallback->drop();
    splattingCallback->drop();
    for (CScreen_CB* callback : screenCallbacks)
        callback->drop();
    for (CScreen_FB_CB* callback : screenFBCallbacks)
        callback->drop();
    combineCallback->drop();
    lightingCallback->drop();
}

CScreenQuadEntity* CShaderManager::getScreenQuad() { return screenQuad; }

scene::ICameraSceneNode* CShaderManager::getLightCamera() { return lightCamera; }

void CShaderManager::setScreenTextureSize(u32 width, u32 height)
{
    // The callbacks are null when shaders are unsupported, so both setters then do nothing. Both
    // filtering callbacks receive the same values.
    for (CScreen_FB_CB* callback : screenFBCallbacks) {
        if (callback)
            callback->setTextureSize(width, height);
    }
}

void CShaderManager::setScreenRegion(const core::rectf& region)
{
    for (CScreen_FB_CB* callback : screenFBCallbacks) {
        if (callback)
            callback->setRegion(region);
    }
}

void CShaderManager::createLightCamera()
{
    lightCamera = engine->getSceneManager()->addCameraSceneNode(
        nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), -1, true);
    lightCamera->setPosition(core::vector3df(0.0f, 700.0f, 120.0f));
    lightCamera->setFarValue(kLightFar);
    lightCamera->setFOV(kLightFov);
}

void CShaderManager::createRenderTargets(SGameSettings* settings)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    if (settings->shadows > 0) {
        // A shadows setting of 1 gives 1024-texel maps and any higher setting gives 2048; both
        // shadow targets are square and hold four floats per texel.
        const u32 side = settings->shadows == 1 ? 1024 : 2048;
        const core::dimension2d<u32> size(side, side);
        std::printf("Shadow RTTs are creating... \n");
        shadowTargets[0] = driver->addRenderTargetTexture(size, "", video::ECF_A32B32G32R32F);
        std::printf("0, ");
        shadowTargets[1] = driver->addRenderTargetTexture(size, "", video::ECF_A32B32G32R32F);
        std::printf("1 ");
        std::printf("[DONE].\n");
    }
    const core::dimension2d<u32> screen = driver->getScreenSize();
    // Integer division truncates: a 1366 by 768 screen gives 341 by 192.
    const core::dimension2d<u32> quarter(screen.Width / 4, screen.Height / 4);
    std::printf("Bloom RTTs are creating... \n");
    bloomTargets[0] = driver->addRenderTargetTexture(screen, "", video::ECF_A8R8G8B8);
    std::printf("0, ");
    bloomTargets[1] = driver->addRenderTargetTexture(quarter, "", video::ECF_A8R8G8B8);
    std::printf("1, ");
    bloomTargets[2] = driver->addRenderTargetTexture(quarter, "", video::ECF_A8R8G8B8);
    std::printf("2 ");
    std::printf("[DONE].\n");
}

void CShaderManager::createScreenQuad()
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // Mip maps are turned off only while the quad is built, so any texture it creates gets none,
    // and they are turned back on for later loads.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    screenQuad = new CScreenQuadEntity(lightCamera, engine->getSceneManager(), 1);
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
    // Drawn only by the screen passes, never by the scene manager.
    screenQuad->setVisible(false);
    video::SMaterial& material = screenQuad->getMaterial(0);
    // On every layer, repeat wrapping with no filtering makes the screen passes sample texel for
    // texel.
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer) {
        video::SMaterialLayer& texture = material.TextureLayer[layer];
        texture.TextureWrapU = video::ETC_REPEAT;
        texture.TextureWrapV = video::ETC_REPEAT;
        texture.BilinearFilter = false;
        texture.TrilinearFilter = false;
        texture.AnisotropicFilter = 0;
    }
    // With no depth test and no depth writes, the quad covers its target whatever was drawn there
    // and leaves the depth buffer as it was.
    material.ZBuffer = video::ECFN_NEVER;
    material.ZWriteEnable = false;
}

void CShaderManager::createCallbacks(SGameSettings* settings, scene::ICameraSceneNode* mainCamera)
{
    depthCallback = new CDepth_CB(engine);
    shadowCallback = new CVSM_FB_CB(engine, mainCamera, lightCamera);
    splattingCallback = new CSplatting3Tex_CB(engine);
    // screenCallbacks[0] serves ESM_SCREEN and [1] serves ESM_SCREEN_COPY. screenFBCallbacks[0]
    // serves ESM_SCREEN_FB and [1] is shared by all four blur materials, so one texture size or
    // region set applies to all of them.
    for (CScreen_CB*& callback : screenCallbacks)
        callback = new CScreen_CB(engine, false);
    for (CScreen_FB_CB*& callback : screenFBCallbacks)
        callback = new CScreen_FB_CB(engine, false);
    combineCallback = new CCombine2Tex_CB(engine, false);
    lightingCallback = new LightingCB(engine);
    // The shadow callback is given the same side as the shadow targets made in
    // createRenderTargets; with shadows off it gets no size.
    if (settings->shadows > 0) {
        const u32 side = settings->shadows == 1 ? 1024 : 2048;
        shadowCallback->setTextureSize(side, side);
    }
}

void CShaderManager::createMaterials()
{
    using video::EMT_ONETEXTURE_BLEND;
    using video::EMT_SOLID;
    const char* const quad = "screenquad.glsl";
    // When one file supplies both stages, the pixel entry picks which function in it becomes the
    // fragment main; both depth materials share one callback.
    materials[ESM_DEPTH] = addMaterial("shadow/depth.glsl", "shadow/depth.glsl", "main_f", EMT_SOLID, depthCallback);
    materials[ESM_DEPTH_ALPHA] =
        addMaterial("shadow/depth.glsl", "shadow/depth.glsl", "main_f_Alpha", EMT_SOLID, depthCallback);
    materials[ESM_SHADOW] =
        addMaterial("shadow/shadow.glsl", "shadow/shadow.glsl", "main_f_EMU", EMT_SOLID, shadowCallback);
    materials[ESM_SHADOW_NF] =
        addMaterial("shadow/shadow.glsl", "shadow/shadow.glsl", "main_f_NF_EMU", EMT_SOLID, shadowCallback);
    materials[ESM_SPLATTING] =
        addMaterial("splatting3tex.glsl", "splatting3tex.glsl", "main_f", EMT_SOLID, splattingCallback);
    materials[ESM_SPLATTING_BLEND] =
        addMaterial("splatting3tex.glsl", "splatting3tex.glsl", "main_f", EMT_ONETEXTURE_BLEND, splattingCallback);
    // The screen materials all take their vertex stage from the quad file and differ only in their
    // pixel file and callback.
    materials[ESM_SCREEN] = addMaterial(quad, quad, "main_f", EMT_SOLID, screenCallbacks[0]);
    materials[ESM_SCREEN_COPY] = addMaterial(quad, quad, "main_f", EMT_SOLID, screenCallbacks[1]);
    materials[ESM_SCREEN_FB] = addMaterial(quad, quad, "main_f", EMT_SOLID, screenFBCallbacks[0]);
    materials[ESM_SHADOW_BLUR_H] = addMaterial(quad, "shadow/blurh.glsl", "main_f", EMT_SOLID, screenFBCallbacks[1]);
    materials[ESM_SHADOW_BLUR_V] = addMaterial(quad, "shadow/blurv.glsl", "main_f", EMT_SOLID, screenFBCallbacks[1]);
    materials[ESM_BLUR_H] = addMaterial(quad, "pp/blurh.glsl", "main_f", EMT_SOLID, screenFBCallbacks[1]);
    materials[ESM_BLUR_V] = addMaterial(quad, "pp/blurv.glsl", "main_f", EMT_SOLID, screenFBCallbacks[1]);
    materials[ESM_BLOOM] = addMaterial(quad, "pp/bloom.glsl", "main_f", EMT_SOLID, combineCallback);
    materials[ESM_LIGHTING] = addMaterial("lighting.glsl", "lighting.glsl", "main_f", EMT_SOLID, lightingCallback);
    materials[ESM_LIGHTING_ALPHAREF] = addMaterial("lighting.glsl", "lighting.glsl", "main_f",
                                                   video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, lightingCallback);
    materials[ESM_LIGHTING_BLEND] =
        addMaterial("lighting_b.glsl", "lighting_b.glsl", "main_f", EMT_ONETEXTURE_BLEND, lightingCallback);
}

// The material's id, or -1 after an "ERROR: " line naming the file that failed.
s32 CShaderManager::addMaterial(const char* vertexFile, const char* pixelFile, const char* pixelEntry,
                                video::E_MATERIAL_TYPE baseMaterial, video::IShaderConstantSetCallBack* callback)
{
    const std::string vertexPath = std::string(kShaderFolder) + vertexFile;
    const std::string pixelPath = std::string(kShaderFolder) + pixelFile;
    std::string vertexText, pixelText;
    // If either file cannot be read, no compile is attempted and the caller's slot stays -1.
    if (!readShaderWithIncludes(vertexPath, vertexText) || !readShaderWithIncludes(pixelPath, pixelText))
        return -1;
    const std::string vertex = stageText(vertexText, "VERTEX_SHADER", "main_v");
    const std::string pixel = stageText(pixelText, "FRAGMENT_SHADER", pixelEntry);
    // Both stages are compiled from text whose entry has already been renamed to main by the
    // define.
    const s32 id = engine->getVideoDriver()->getGPUProgrammingServices()->addHighLevelShaderMaterial(
        vertex.c_str(), "main_v", video::EVST_VS_2_0, pixel.c_str(), pixelEntry, video::EPST_PS_2_0,
        callback, baseMaterial, 0, video::EGSL_DEFAULT);
    if (id < 0) {
        // When both stages come from the same file, the message names that file once.
        if (vertexPath == pixelPath)
            std::printf("ERROR: shader file \"%s\" (%s) did not compile\n", pixelPath.c_str(), pixelEntry);
        else
            std::printf("ERROR: shader files \"%s\" and \"%s\" (%s) did not compile\n", vertexPath.c_str(),
                        pixelPath.c_str(), pixelEntry);
    }
    return id;
}
