#pragma once
#include <irrlicht.h>

#include "effects/CShaderCallback.h"

// A render target filtered onto the current target (the blurs), with the size of the texture it
// reads; the whole target unless a region of it is set.
class CScreen_FB_CB : public CShaderCallback {
public:
    CScreen_FB_CB(CGameEngine* engine, bool offsetOnOpenGL);
    void setConstants(IShaderConstantServices* services) override;
    void setTextureSize(irr::u32 width, irr::u32 height);
    // The part of the target drawn, as fractions of its width and height from its first texel;
    // (0, 0) to (1, 1) is the whole target.
    void setRegion(const irr::core::rectf& region);

private:
    irr::s32 texelOffsetId;
    irr::s32 yuvId;
    irr::s32 textureSizeId;
    irr::s32 screenMapId;
    irr::s32 insetId;
    irr::video::E_DRIVER_TYPE offsetDriver;
    irr::u32 textureSize[2];
    irr::f32 inset[4];
    bool firstCall;
    CGameEngine* engine;
};
