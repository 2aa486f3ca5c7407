/*
 * Wraps two OpenGL-only steps around the engine: a render-target clear held inside a scissor box,
 * and a flush. With any other driver, the engine's full clear stands and nothing is flushed.
 */
#include "platform/GLDrawing.h"

#include <GL/gl.h>

namespace {

bool isOpenGL(irr::video::IVideoDriver* driver)
{
    return driver && driver->getDriverType() == irr::video::EDT_OPENGL;
}

} // namespace

void setRenderTargetClearedIn(irr::video::IVideoDriver* driver, irr::video::ITexture* target,
                              irr::video::SColor colour, const irr::core::recti& texels)
{
    if (!driver)
        return;
    const bool part = isOpenGL(driver) && texels.isValid() && texels.getArea() > 0;
    // The engine clears with glClear as it binds the target, which keeps to the scissor box.
    if (part) {
        glScissor(texels.UpperLeftCorner.X, texels.UpperLeftCorner.Y, texels.getWidth(), texels.getHeight());
        glEnable(GL_SCISSOR_TEST);
    }
    driver->setRenderTarget(target, true, true, colour);
    // Scissoring is switched off straight after, or every later draw would be clipped to the box.
    if (part)
        glDisable(GL_SCISSOR_TEST);
}

void startDrawing(irr::video::IVideoDriver* driver)
{
    if (isOpenGL(driver))
        glFlush();
}
