// The race display on the OpenGL driver (run under a private Xvfb): its images are made without
// mip maps, and what the race draws on the screen lands where it was asked to, read back from a
// texture of the screen's size.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/CGameEngine.h"
#include "core/SGameSettings.h"
#include "font/CGUITTFont.h"
#include "menu/CGuiTextButton.h"
#include "race/CRace.h"
#include "race/CRaceCanvas.h"
#include "support/TestSupport.h"

using namespace irr;

namespace {

const char* const kFont = "data/fonts/komika_axis.ttf";

// Members are built in declaration order, so glEngine exists before engine and settings take from
// it, and dir exists before cwd makes its path the working directory; every relative "data/..."
// path in these tests therefore resolves inside the scratch directory.
class RaceDisplayOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops Google Test from running the test body, so no test draws
        // without a window.
        ASSERT_NE(engine->getDevice(), nullptr) << "no OpenGL window (is DISPLAY set?)";
        // The three place images and one other image are written where the race and the later
        // getTexture calls look them up by relative path.
        for (const char* image : {"place01.png", "place02.png", "place03.png", "other.png"})
            testsupport::writeImage(engine, dir.file(std::string("data/2d/others/") + image));
        // The fonts are linked from the run directory rather than copied, and kFont reaches them
        // through this link.
        std::filesystem::create_directory_symlink(std::string(SANDVOLT_RUN_DIR) + "/data/fonts",
                                                  dir.file("data/fonts"));
    }

    // Runs `draw` into a screen-sized texture cleared to `background` and keeps its pixels.
    void drawFrame(video::SColor background, const std::function<void()>& draw)
    {
        video::IVideoDriver* driver = engine->getVideoDriver();
        // Each call replaces shot with the new frame's pixels, one u32 per pixel in rows 1024
        // wide, which is the layout at() indexes.
        shot = testsupport::captureFrame(engine, core::dimension2du(1024, 768), background, [&] {
            driver->setMaterial(driver->getMaterial2D());
            draw();
        });
        // This check keeps at() and litIn() inside the vector.
        ASSERT_EQ(shot.size(), 1024u * 768u);
    }

    // The mask drops alpha so that colours compare on red, green and blue only; opaque red
    // 0xFFFF0000 reads as 0xFF0000.
    u32 at(s32 x, s32 y) const { return shot[y * 1024 + x] & 0x00FFFFFF; }
    // Pixels of the box that are not the background.
    int litIn(const core::recti& box, u32 background) const
    {
        // The box is half-open: recti(20, 84, 45, 122) counts 25 columns by 38 rows.
        int lit = 0;
        for (s32 y = box.UpperLeftCorner.Y; y < box.LowerRightCorner.Y; ++y) {
            for (s32 x = box.UpperLeftCorner.X; x < box.LowerRightCorner.X; ++x)
                lit += at(x, y) != background;
        }
        return lit;
    }

    testsupport::CGLEngine glEngine{1024, 768};
    CGameEngine* engine = glEngine.get();
    SGameSettings& settings = glEngine.settings;
    testsupport::CScratchDir dir;
    testsupport::CWorkingDir cwd{dir.path()};
    std::vector<u32> shot;
};

} // namespace

TEST_F(RaceDisplayOnScreen, PlaceImagesAreMadeWithoutMipMaps)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // The only thing exercised is the constructor, given just the engine and settings, loading the
    // place images.
    CRace race(engine, &settings, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The flag must be on again after construction; otherwise other.png would also load without
    // mip maps.
    EXPECT_TRUE(driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS)) << "switched back on";
    for (const char* image : {"data/2d/others/place01.png", "data/2d/others/place02.png",
                              "data/2d/others/place03.png"}) {
        video::ITexture* texture = driver->getTexture(image);
        ASSERT_NE(texture, nullptr) << image;
        EXPECT_FALSE(texture->hasMipMaps()) << image;
    }
    // other.png is first loaded here, after the race, so it is made under the restored flag.
    video::ITexture* later = driver->getTexture("data/2d/others/other.png");
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->hasMipMaps()) << "an image made afterwards has them";
}

// Red, green and blue quarters and a see-through one at the lower right.
video::ITexture* quarters(CGameEngine* engine, const std::string& path)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // The image is 2 by 2 and each pixel becomes one quarter; pixel (1,1) has alpha 0.
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(2, 2));
    image->setPixel(0, 0, video::SColor(255, 255, 0, 0));
    image->setPixel(1, 0, video::SColor(255, 0, 255, 0));
    image->setPixel(0, 1, video::SColor(255, 0, 0, 255));
    image->setPixel(1, 1, video::SColor(0, 255, 255, 255));
    driver->writeImageToFile(image, path.c_str());
    image->drop();
    // Made as the race makes its place images.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    video::ITexture* texture = driver->getTexture(path.c_str());
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
    return texture;
}

// Two colours that differ by no more than a filter's rounding in any channel.
bool near(u32 a, u32 b)
{
    // Only the channels at shifts 0, 8 and 16 (blue, green, red) are checked, each within 8; for
    // example, 0xF8 against 0xFF differs by 7 and still counts as near.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

TEST_F(RaceDisplayOnScreen, ImagesFillTheirBoxWholeBlendedByTheirAlpha)
{
    video::ITexture* place = quarters(engine, dir.file("quarters.png"));
    ASSERT_NE(place, nullptr);
    CRaceCanvas canvas(engine);
    drawFrame(video::SColor(0xFF000000), [&] {
        // The 2-by-2 image is stretched to a 256-by-384 box at (384, 192), which covers x 384 to
        // 639 and y 192 to 575.
        canvas.drawImage(place, core::position2di(384, 192), core::recti(0, 0, 256, 384));
    });
    struct SProbe {
        s32 x, y;
        bool lit;
    };
    // Each edge has one probe just inside and one just outside it, so any shift or shrink of the
    // box shows up.
    const SProbe probes[] = {{383, 300, false}, {384, 300, true}, {639, 300, true}, {640, 300, false},
                             {500, 191, false}, {500, 192, true}, {500, 575, true}, {500, 576, false}};
    for (const SProbe& p : probes)
        EXPECT_EQ(at(p.x, p.y) != 0, p.lit) << p.x << "," << p.y;
    // Each quarter of the box shows a quarter of the image.
    EXPECT_TRUE(near(at(448, 288), 0xFF0000u)) << std::hex << at(448, 288);
    // The samples sit at the centres of the 128-by-192 quarters: 448 is 384 + 64 and 288 is 192 +
    // 96.
    EXPECT_TRUE(near(at(576, 288), 0x00FF00u)) << std::hex << at(576, 288);
    EXPECT_TRUE(near(at(448, 480), 0x0000FFu)) << std::hex << at(448, 480);
    // The background is opaque black, so the alpha-0 quarter must read 0.
    EXPECT_TRUE(near(at(576, 480), 0x000000u)) << "the see-through quarter shows what lies behind";
}

TEST_F(RaceDisplayOnScreen, TheOverlayDarkensByItsAlpha)
{
    CRaceCanvas canvas(engine);
    drawFrame(video::SColor(0xFFFFFFFF), [&] {
        // Black with alpha 232 over white leaves 255 × (255 − 232) / 255 = 23 in each channel,
        // hence 23 ± 2 on blue.
        canvas.drawRectangle(video::SColor(232, 0, 0, 0), core::recti(0, 0, 1024, 384));
    });
    const u32 darkened = at(500, 100);
    EXPECT_NEAR(static_cast<int>(darkened & 0xFF), 23, 2) << std::hex << darkened;
    EXPECT_EQ(at(500, 600), 0xFFFFFFu) << "below the rectangle";
}

TEST_F(RaceDisplayOnScreen, TextsAndLabelsLandInTheirBoxes)
{
    CRaceCanvas canvas(engine);
    gui::CGUITTFont* font = engine->getFont(kFont, 27);
    ASSERT_NE(font, nullptr);
    CGuiTextButton label(L"Champion!", kFont, 55.0f, true, true, video::SColor(0xFFD69900),
                         video::SColor(0xFFD69900), 300.0f, 700.0f, 400.0f, 480.0f, true, engine);
    // The cursor is placed at (5, 5), outside both boxes.
    engine->getDevice()->getCursorControl()->setPosition(5, 5);
    const core::recti textBox(20, 84, 256, 122);
    const core::recti labelBox(307, 307, 716, 368);
    drawFrame(video::SColor(0xFF000000), [&] {
        canvas.drawText(font, L"Lap 1 / 3", textBox, video::SColor(0xFFF2C601), false, true);
        canvas.drawLabel(&label);
        canvas.drawText(nullptr, L"no font, no text", core::recti(20, 600, 400, 700),
                        video::SColor(0xFFFFFFFF), false, true);
    });
    EXPECT_GT(litIn(textBox, 0), 100);
    EXPECT_GT(litIn(core::recti(20, 84, 45, 122), 0), 0) << "the text starts at the box's left edge";
    EXPECT_GT(litIn(labelBox, 0), 100);
    // The two boxes do not overlap (x up to 256, then from 307), so the sum counts no pixel twice
    // and equals the whole frame only if nothing lies outside them.
    EXPECT_EQ(litIn(core::recti(0, 0, 1024, 768), 0), litIn(textBox, 0) + litIn(labelBox, 0))
        << "nothing outside the two boxes";
}

// A text on ground as bright as itself still reads: white on white shows its glyphs by a thin
// dark edge round them, within a few pixels of the text's own box, and the glyphs themselves
// keep their colour (on black, the text's white is there).
TEST_F(RaceDisplayOnScreen, TextsReadOnGroundOfTheirOwnBrightness)
{
    CRaceCanvas canvas(engine);
    // Both sizes must pass the same edge and colour checks.
    for (u32 size : {27u, 49u}) {
        gui::CGUITTFont* font = engine->getFont(kFont, size);
        ASSERT_NE(font, nullptr);
        const core::recti textBox(200, 300, 600, 360);
        drawFrame(video::SColor(0xFFFFFFFF), [&] {
            canvas.drawText(font, L"Yeti 0:12:34", textBox, video::SColor(0xFFFFFFFF), false, true);
        });
        int dark = 0;
        for (s32 y = 0; y < 768; ++y) {
            for (s32 x = 0; x < 1024; ++x) {
                const u32 c = at(x, y);
                // A pixel counts as dark only when red, green and blue are all below 128.
                const bool isDark = ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
                dark += isDark;
                if (isDark) {
                    // The edge may reach 4 pixels past textBox on every side: x 196 to 603 and y
                    // 296 to 363.
                    EXPECT_TRUE(x >= 196 && x < 604 && y >= 296 && y < 364)
                        << "an edge pixel far from the text at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(dark, 150) << "size " << size;

        drawFrame(video::SColor(0xFF000000), [&] {
            canvas.drawText(font, L"Yeti 0:12:34", textBox, video::SColor(0xFFFFFFFF), false, true);
        });
        int white = 0;
        // On black, only exact 0xFFFFFF pixels inside the box count, so the edge colour cannot
        // make up the count.
        for (s32 y = textBox.UpperLeftCorner.Y; y < textBox.LowerRightCorner.Y; ++y)
            for (s32 x = textBox.UpperLeftCorner.X; x < textBox.LowerRightCorner.X; ++x)
                white += at(x, y) == 0xFFFFFFu;
        EXPECT_GT(white, 100) << "size " << size << ": the glyphs keep their own colour";
    }
}
