#pragma once
#include <irrlicht.h>

// What the game asks of the OpenGL driver beyond the engine's own calls. With any other driver
// (the headless one) each does what the engine alone can: the whole target is cleared, nothing
// is handed on early.

// Makes `target` the render target, its colour cleared to `colour` and its depth to the far end
// only inside `texels` (x and y counted from its first texel); the rest keeps what it held. An
// empty or invalid `texels` clears the whole target.
void setRenderTargetClearedIn(irr::video::IVideoDriver* driver, irr::video::ITexture* target,
                              irr::video::SColor colour, const irr::core::recti& texels);

// Hands what has been drawn so far to the renderer without waiting for it. A software renderer
// draws a frame's passes on its own threads only once they are handed on, so handing on each
// pass as it is done lets them draw it while the game prepares the next one.
void startDrawing(irr::video::IVideoDriver* driver);
