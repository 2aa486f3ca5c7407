/*
 * Feeds a filtering screen pass's shader its constants: the texel offset and YUV values of the
 * screen placement, the inset of the region drawn, the size of the texture read, and texture unit
 * 0 as ScreenMap. setTextureSize and setRegion only store values, which setConstants sends each
 * time the material is drawn; the constant ids are looked up once, on the first call.
 */
#include "effects/CScreen_FB_CB.h"

#include "core/CGameEngine.h"
#include "platform/IShaderConstantServices.h"

using namespace irr;

// Until the setters run, the inset is all zeros (the whole target) and the texture size is 0 by 0.
CScreen_FB_CB::CScreen_FB_CB(CGameEngine* engine, bool offsetOnOpenGL)
    : texelOffsetId(-1), yuvId(-1), textureSizeId(-1), screenMapId(-1), insetId(-1),
      offsetDriver(offsetDriverFor(offsetOnOpenGL)), textureSize{0, 0}, inset{0, 0, 0, 0}, firstCall(true), engine(engine)
{
}

void CScreen_FB_CB::setTextureSize(u32 width, u32 height)
{
    textureSize[0] = width;
    textureSize[1] = height;
}

// The vertex stage takes what is cut off each side (left, bottom, right, top), so that the screen
// passes whose callbacks set nothing of it cover their whole target.
void CScreen_FB_CB::setRegion(const core::rectf& region)
{
    inset[0] = region.UpperLeftCorner.X;
    inset[1] = region.UpperLeftCorner.Y;
    // Example: a region from (0.25, 0.5) to (0.75, 1) gives the inset {0.25, 0.5, 0.25, 0}.
    inset[2] = 1.0f - region.LowerRightCorner.X;
    inset[3] = 1.0f - region.LowerRightCorner.Y;
}

void CScreen_FB_CB::setConstants(IShaderConstantServices* services)
{
    if (firstCall) {
        texelOffsetId = services->getVertexShaderConstantID("TexelOffset");
        yuvId = services->getVertexShaderConstantID("YUV");
        textureSizeId = services->getPixelShaderConstantID("TextureSize");
        screenMapId = services->getPixelShaderConstantID("ScreenMap");
        insetId = services->getVertexShaderConstantID("Inset");
        firstCall = false;
    }
    setScreenPlacement(services, engine->getVideoDriver(), offsetDriver, texelOffsetId, yuvId);
    services->setVertexShaderConstant(insetId, inset, 4);
    // The shader takes the size as floats, so the stored integers are converted on each call.
    const f32 size[2] = {static_cast<f32>(textureSize[0]), static_cast<f32>(textureSize[1])};
    services->setPixelShaderConstant(textureSizeId, size, 2);
    const s32 unit = 0;
    services->setPixelShaderConstant(screenMapId, &unit, 1);
}
