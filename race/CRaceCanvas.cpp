#include "race/CRaceCanvas.h"

#include "core/CGameEngine.h"
#include "effects/CScreenQuadEntity.h"
#include "font/CGUITTFont.h"
#include "menu/CGuiTextButton.h"

using namespace irr;

namespace {

// The edge's darkness, as a share of the text's own alpha.
const u32 kEdgeAlpha = 200;

// About a twenty-fourth of the font's height, and at least a pixel.
s32 edgeWidth(const gui::CGUITTFont* font)
{
    const s32 width = static_cast<s32>(font->getFontSize() / 24);
    return width > 1 ? width : 1;
}

} // namespace

CRaceCanvas::CRaceCanvas(CGameEngine* engine) : engine(engine) {}

CRaceCanvas::~CRaceCanvas() {}

void CRaceCanvas::drawText(gui::IGUIFont* font, const core::stringw& text, const core::recti& box,
                           video::SColor colour, bool hcenter, bool vcenter)
{
    if (!font)
        return;
    // A thin dark edge under the text, so that it reads on ground as bright as its colour.
    const video::SColor dark(colour.getAlpha() * kEdgeAlpha / 255, 0, 0, 0);
    if (gui::CGUITTFont* ttf = dynamic_cast<gui::CGUITTFont*>(font))
        ttf->drawWithEdge(text, box, colour, dark, edgeWidth(ttf), hcenter, vcenter, nullptr);
    else
        font->draw(text, box, colour, hcenter, vcenter, nullptr);
}

void CRaceCanvas::drawImage(video::ITexture* texture, const core::position2di& position,
                            const core::recti& sourceRect)
{
    if (CScreenQuadEntity* quad = engine->getScreenQuad())
        quad->renderWith(texture, true, position, sourceRect, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
}

void CRaceCanvas::drawRectangle(video::SColor colour, const core::recti& box)
{
    engine->getVideoDriver()->draw2DRectangle(colour, box, nullptr);
}

// A label's click is of no use in a race.
void CRaceCanvas::drawLabel(CGuiTextButton* label)
{
    if (label)
        label->update();
}
