/*
 * Renders text through FreeType. Each font file is read once into memory and its face is shared by
 * every font of that path. Each font keeps one record per glyph of the face, and a glyph is
 * rendered into a page texture only when a character is measured or drawn. getGlyphIndexByChar is
 * where every text path starts: it maps a code point to a glyph index, falls back to U+FFFD, and
 * loads a batch of neighbouring characters with it. Drawing first lays the text out into each
 * page's position and source-rectangle lists, then pastes the pages and issues one batched draw
 * per used page. Changing hinting, monochrome or transparency discards all glyphs and pages, so
 * they render again with the new load flags.
 */
#include "font/CGUITTFont.h"

#include "font/SGUITTFace.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace irr {
namespace gui {

namespace {

// U+FFFD, the Unicode replacement character, is drawn for any code point the face has no glyph
// for.
const u32 kFallbackChar = 0xFFFD;
// Batch size used once, at the end of load, so that code points 0 to 126 are rendered up front.
const u32 kPreloadChars = 127;

void logLine(ILogger* logger, const core::stringc& message)
{
    // Fonts made without a device have no logger, so logging is a no-op for them.
    if (logger)
        logger->log("CGUITTFont", message.c_str(), ELL_INFORMATION);
}

} // namespace

CGUITTFont* CGUITTFont::createTTFont(IrrlichtDevice* device, const io::path& filename, u32 size,
                                     bool antialias, bool transparency)
{
    if (!device)
        return nullptr;
    // Both factory overloads end in create; this one also keeps the device, so load can log.
    return create(device->getGUIEnvironment(), device, filename, size, antialias, transparency);
}

CGUITTFont* CGUITTFont::createTTFont(IGUIEnvironment* env, const io::path& filename, u32 size, bool antialias,
                                     bool transparency)
{
    return create(env, nullptr, filename, size, antialias, transparency);
}

CGUITTFont* CGUITTFont::create(IGUIEnvironment* env, IrrlichtDevice* device, const io::path& filename, u32 size,
                               bool antialias, bool transparency)
{
    // The FreeType library is initialised by the first font created and released by the destructor
    // that empties the face map, so all fonts share one library.
    if (!SGUITTFace::libraryLoaded) {
        if (FT_Init_FreeType(&SGUITTFace::library) != 0)
            return nullptr;
        SGUITTFace::libraryLoaded = true;
    }
    CGUITTFont* font = new CGUITTFont(env);
    font->device = device;
    // A failed load drops the only reference. The destructor then finds no face to release, and if
    // no other face is registered it shuts FreeType down again.
    if (!font->load(filename, size, antialias, transparency)) {
        font->drop();
        return nullptr;
    }
    return font;
}

CGUITTFont::CGUITTFont(IGUIEnvironment* env)
    : monochrome(false), transparency(true), hinting(true), autoHinting(true), size(0), batchSize(1),
      pageTextureLimit(0, 0), device(nullptr), environment(env), driver(nullptr), face(nullptr), metrics(),
      loadFlags(FT_LOAD_RENDER), extraKerningX(0), extraKerningY(0), invisibleChars(L" ")
{
    // The driver is grabbed for the font's lifetime. Without an environment, driver stays null and
    // load refuses.
    if (environment)
        driver = environment->getVideoDriver();
    if (driver)
        driver->grab();
}

CGUITTFont::~CGUITTFont()
{
    resetGlyphPages();
    pages.clear();
    glyphs.clear();
    // Pages and glyph records go first. Then this font's reference to the shared face is released,
    // and the map entry is removed only when that was the last reference.
    auto found = SGUITTFace::faces.find(filename);
    if (found != SGUITTFace::faces.end() && face) {
        // drop() says when it freed the face; reading the count afterwards would touch freed memory.
        if (found->second->drop())
            SGUITTFace::faces.erase(found);
    }
    // Once the map is empty the library is released, so the next create initialises it again.
    if (SGUITTFace::faces.empty() && SGUITTFace::libraryLoaded) {
        FT_Done_FreeType(SGUITTFace::library);
        SGUITTFace::library = nullptr;
        SGUITTFace::libraryLoaded = false;
    }
    if (driver)
        driver->drop();
}

bool CGUITTFont::load(const io::path& file, u32 pixelSize, bool antialias, bool transparent)
{
    // A font loads once: a second call with a face already set fails, as does a zero size or an
    // empty path.
    if (!environment || !driver || pixelSize == 0 || file.size() == 0 || face)
        return false;
    ILogger* logger = device ? device->getLogger() : nullptr;

    filename = file;
    size = pixelSize;
    monochrome = !antialias;
    transparency = transparent;
    // The load flags derive from monochrome, so they are rebuilt after it is set.
    updateLoadFlags();

    // For a 16 pixel font with antialiasing and transparency this logs "Creating new font: <path>
    // 16pt +antialias +transparency".
    core::stringc message = "Creating new font: ";
    message += core::stringc(file);
    message += " ";
    message += size;
    message += antialias ? "pt +antialias " : "pt -antialias ";
    message += transparent ? "+transparency" : "-transparency";
    logLine(logger, message);

    SGUITTFace* shared = nullptr;
    // Fonts of the same file at other sizes share one face. A hit only adds a reference, so the
    // file is read once however many sizes are made.
    auto found = SGUITTFace::faces.find(filename);
    if (found != SGUITTFace::faces.end()) {
        shared = found->second;
        shared->grab();
    } else {
        shared = new SGUITTFace();
        // The face is registered before it is filled, so every failure goes through fail, which
        // unregisters it and drops the reference again.
        SGUITTFace::faces[filename] = shared;
        auto fail = [&](const char* why) {
            logLine(logger, why);
            SGUITTFace::faces.erase(filename);
            shared->drop();
            return false;
        };
        std::string bytes;
        // Only a refused read prints a warning with its reason; every other failure is only
        // logged.
        const SFileOpen read = readRegularFile(filename.c_str(), kFontFileLimit, bytes);
        if (read.result != EFileOpen::Opened) {
            if (read.result == EFileOpen::Refused)
                std::printf("Warning: font file %s could not be read (%s)\n", filename.c_str(),
                            read.problem.c_str());
            return fail("Failed to open the file.");
        }
        shared->fileSize = static_cast<FT_Long>(bytes.size());
        // FreeType reads a memory face in place, so the bytes are copied into a buffer owned by
        // the shared face that lives as long as the face. An empty file still gets a one byte
        // buffer, with fileSize 0.
        shared->fileData = new FT_Byte[bytes.empty() ? 1 : bytes.size()];
        std::memcpy(shared->fileData, bytes.data(), bytes.size());
        if (FT_New_Memory_Face(SGUITTFace::library, shared->fileData, shared->fileSize, 0, &shared->face) != 0) {
            shared->face = nullptr;
            return fail("FT_New_Memory_Face failed.");
        }
    }

    face = shared->face;
    // A width of 0 makes the width follow the height. The metrics are copied because other fonts
    // of the same file may set another size on the shared face later.
    FT_Set_Pixel_Sizes(face, 0, size);
    if (face->size)
        metrics = face->size->metrics;

    // One unloaded record per glyph of the face. The record of glyph index i sits at i - 1, and
    // index 0, FreeType's missing glyph, has none.
    SGUITTGlyph blank;
    blank.parent = this;
    glyphs.clear();
    glyphs.reallocate(static_cast<u32>(face->num_glyphs));
    for (FT_Long i = 0; i < face->num_glyphs; ++i)
        glyphs.push_back(blank);

    // With batchSize 127, getGlyphIndexByChar(0) gets half = 63 and start 0, so it loads code
    // points 0 to 126. The caller's batch size is restored afterwards.
    const u32 batch = batchSize;
    batchSize = kPreloadChars;
    getGlyphIndexByChar(0u);
    batchSize = batch;
    return true;
}

void CGUITTFont::updateLoadFlags()
{
    // Rebuilt from scratch each time, so switching an option back drops its flag. Monochrome adds
    // no-hinting whatever the hinting setting is.
    loadFlags = FT_LOAD_RENDER;
    if (!hinting)
        loadFlags |= FT_LOAD_NO_HINTING;
    if (!autoHinting)
        loadFlags |= FT_LOAD_NO_AUTOHINT;
    if (monochrome)
        loadFlags |= FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_HINTING;
}

// --- glyphs and pages ---

const SGUITTGlyph* CGUITTFont::getGlyph(u32 index) const
{
    return index > 0 && index <= glyphs.size() ? &glyphs[index - 1] : nullptr;
}

void CGUITTFont::loadGlyph(u32 glyphIndex) const
{
    // Index 0 and indices past the records are ignored, so FT_Get_Char_Index results can be passed
    // unchecked. A loaded glyph is not rendered again.
    if (glyphIndex == 0 || glyphIndex > glyphs.size())
        return;
    SGUITTGlyph& glyph = glyphs[glyphIndex - 1];
    if (!glyph.isLoaded)
        glyph.load(glyphIndex, face, driver, size, loadFlags);
}

u32 CGUITTFont::getGlyphIndexByChar(u32 c) const
{
    if (!face)
        return 0;
    // FT_Get_Char_Index gives 0 for a code point the face lacks. The fast path returns at once
    // when the glyph is already loaded.
    u32 index = FT_Get_Char_Index(face, c);
    if (index == 0)
        index = FT_Get_Char_Index(face, kFallbackChar);
    if (index != 0 && index <= glyphs.size() && glyphs[index - 1].isLoaded)
        return index;

    // With the default batchSize 1, half is 0 and only c itself is loaded. With 127 and c = 1000,
    // half is 63 and code points 937 to 1063 load; near 0 the start clamps to 0. The 64-bit
    // counter lets start + batchSize pass the top of u32 without wrapping, and the bound stops it
    // there.
    const u32 half = batchSize / 2;
    const u64 start = c > half ? c - half : 0;
    for (u64 ch = start; ch < start + batchSize && ch <= 0xFFFFFFFFu; ++ch)
        loadGlyph(FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)));
    // The batch runs around the missing character, not around U+FFFD standing in for it.
    loadGlyph(index);
    // An index without a record comes back as 0, the same as no glyph.
    return index <= glyphs.size() ? index : 0;
}

CGUITTGlyphPage* CGUITTFont::getLastGlyphPage() const
{
    // New glyphs are only offered the last page, and only while it has a free slot. Null tells the
    // caller a new page is needed.
    if (pages.empty())
        return nullptr;
    CGUITTGlyphPage* page = pages.getLast();
    return page->availableSlots > 0 ? page : nullptr;
}

core::dimension2du CGUITTFont::pageTextureSize(u32 pixelSize, const core::dimension2du& limit)
{
    // Pixel size 16 gives 256, 30 gives 512, 100 gives 2048 and 200 gives 4096. If the wanted side
    // exceeds either side of the limit, the limit itself is returned unsquared: limit (4096, 1024)
    // with size 100 gives (4096, 1024).
    u32 wanted = 4096;
    if (pixelSize <= 21)
        wanted = 256;
    else if (pixelSize <= 42)
        wanted = 512;
    else if (pixelSize <= 84)
        wanted = 1024;
    else if (pixelSize <= 168)
        wanted = 2048;
    if (wanted > limit.Width || wanted > limit.Height)
        return limit;
    return core::dimension2du(wanted, wanted);
}

CGUITTGlyphPage* CGUITTFont::createGlyphPage(u8 pixelMode) const
{
    if (!driver || !face)
        return nullptr;
    // The name carries family, style, size and page number. For example, the first page of a 16
    // pixel font ends in ".16_0", so fonts differing in any of these get different texture names.
    io::path name = "TTFontGlyphPage_";
    name += face->family_name ? face->family_name : "";
    name += ".";
    name += face->style_name ? face->style_name : "";
    name += ".";
    name += size;
    name += "_";
    name += pages.size();

    // The limit comes from setMaxPageTextureSize first, then the driver's maximum, then 1024 by
    // 1024 if the driver reports zero.
    core::dimension2du limit = pageTextureLimit;
    if (limit.Width == 0 || limit.Height == 0)
        limit = driver->getMaxTextureSize();
    if (limit.Width == 0 || limit.Height == 0)
        limit = core::dimension2du(1024, 1024);
    const core::dimension2du textureSize = pageTextureSize(size, limit);

    CGUITTGlyphPage* page = new CGUITTGlyphPage(driver, name, textureSize, core::dimension2du(size, size));
    // A page without a slot would be followed by another one for every glyph asked for.
    if (page->getSlotCount() == 0 || !page->createPageTexture(pixelMode, textureSize)) {
        delete page;
        return nullptr;
    }
    // Glyph records name their page by its position in pages, as layOut reads
    // pages[glyph->glyphPage]. So pages are only appended here and removed all together by
    // resetGlyphPages.
    pages.push_back(page);
    return page;
}

void CGUITTFont::updateGlyphPages() const
{
    // Runs after a text's glyphs are loaded and before its pages are drawn or read.
    for (u32 i = 0; i < pages.size(); ++i)
        pages[i]->paste();
}

void CGUITTFont::resetGlyphPages()
{
    // Glyphs are unloaded before their pages are deleted, since their glyphPage positions point
    // into pages. Rebuilding the flags makes the next glyph render with the current settings.
    for (u32 i = 0; i < glyphs.size(); ++i)
        glyphs[i].unload();
    for (u32 i = 0; i < pages.size(); ++i)
        delete pages[i];
    pages.clear();
    updateLoadFlags();
}

video::ITexture* CGUITTFont::getPageTextureByIndex(u32 i) const
{
    return i < pages.size() ? pages[i]->texture : nullptr;
}

// --- the interface's settings ---

void CGUITTFont::setKerningWidth(s32 kerning) { extraKerningX = kerning; }
void CGUITTFont::setKerningHeight(s32 kerning) { extraKerningY = kerning; }
s32 CGUITTFont::getKerningHeight() const { return extraKerningY; }
void CGUITTFont::setBatchLoadSize(u32 batch) { batchSize = batch; }
void CGUITTFont::setMaxPageTextureSize(const core::dimension2du& limit) { pageTextureLimit = limit; }
u32 CGUITTFont::getFontSizeSlot() const { return size; }
bool CGUITTFont::getTransparency() const { return transparency; }
bool CGUITTFont::getFontAutoHinting() const { return autoHinting; }
bool CGUITTFont::getFontHinting() const { return hinting; }
bool CGUITTFont::getMonochrome() const { return monochrome; }

void CGUITTFont::setTransparency(bool flag)
{
    transparency = flag;
    // Every glyph and page is discarded and rendered again lazily on the next measure or draw.
    resetGlyphPages();
}

void CGUITTFont::setMonochrome(bool flag)
{
    monochrome = flag;
    // The same reset as for transparency; here updateLoadFlags inside it also switches the
    // monochrome render flags.
    resetGlyphPages();
}

void CGUITTFont::setFontHinting(bool enable, bool enableAutoHinting)
{
    hinting = enable;
    autoHinting = enableAutoHinting;
    // The new hinting choice reaches FreeType through updateLoadFlags inside the reset.
    resetGlyphPages();
}

void CGUITTFont::setInvisibleCharacters(const wchar_t* s)
{
    // The wide text is made UTF-16 first, so a surrogate pair enters the set as one code point.
    setInvisibleCharactersU(toUtf16(s));
}

void CGUITTFont::setInvisibleCharactersU(const std::u16string& s)
{
    // The set is replaced, not extended. An empty string leaves no invisible characters, so a
    // space then goes through the page lists like any glyph.
    invisibleChars = L"";
    for (size_t i = 0; i < s.size();)
        invisibleChars.append(static_cast<wchar_t>(nextCodePoint(s, i)));
}

bool CGUITTFont::isInvisible(u32 c) const
{
    // Invisible characters are only left out of the page lists; layOut still advances the pen for
    // them.
    return invisibleChars.findFirst(static_cast<wchar_t>(c)) >= 0;
}

// --- text ---

std::u16string CGUITTFont::toUtf16(const wchar_t* text)
{
    std::u16string out;
    toUtf16(text, out);
    return out;
}

void CGUITTFont::toUtf16(const wchar_t* text, std::u16string& out)
{
    out.clear();
    // A null text yields an empty result.
    if (!text)
        return;
    for (; *text; ++text) {
        const u32 c = static_cast<u32>(*text);
        // For U+1F600, c - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the
        // low unit is 0xDC00 + 0x200 = 0xDE00. Values past U+10FFFF become U+FFFD; all others,
        // surrogate values included, pass through as one unit.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c > 0xFFFF ? kFallbackChar : c));
        }
    }
}

u32 CGUITTFont::nextCodePoint(const std::u16string& text, size_t& i)
{
    // Precondition: i < text.size().
    const u32 unit = text[i++];
    if (unit < 0xD800 || unit > 0xDBFF)
        return unit;
    // A high surrogate at the end gives 0 with i past it. One not followed by a low surrogate is
    // returned alone, with i left on the next unit.
    if (i >= text.size())
        return 0;
    const u32 low = text[i];
    if (low < 0xDC00 || low > 0xDFFF)
        return unit;
    ++i;
    // Bits 6 to 9 of the high unit hold the plane minus one. For 0xD83D and 0xDE00: ((0x360 &
    // 0x1F) + 1) << 16 = 0x10000, plus 0x3D << 10 = 0xF400, plus 0x200, giving 0x1F600.
    return ((((unit >> 6) & 0x1F) + 1) << 16) + ((unit & 0x3F) << 10) + (low & 0x3FF);
}

s32 CGUITTFont::ascender() const
{
    // FreeType metrics are 26.6 fixed point, so dividing by 64 gives whole pixels, truncated
    // toward zero.
    return static_cast<s32>(metrics.ascender / 64);
}

s32 CGUITTFont::charAdvance(u32 c, u32 glyphIndex) const
{
    const SGUITTGlyph* glyph = getGlyph(glyphIndex);
    // The advance is 26.6 as well. A missing glyph gets half the ascender below U+2000 and the
    // full ascender from there up: ascender 12 gives 6 or 12.
    if (glyph && glyph->isLoaded)
        return static_cast<s32>(glyph->advance.x / 64);
    return c < 0x2000 ? ascender() / 2 : ascender();
}

s32 CGUITTFont::charHeight(u32 c) const
{
    const SGUITTGlyph* glyph = getGlyph(getGlyphIndexByChar(c));
    if (glyph && glyph->isLoaded)
        return ascender() - glyph->offset.Y + glyph->sourceRect.getHeight();
    return c < 0x2000 ? ascender() / 2 : ascender();
}

core::vector2di CGUITTFont::getKerning(u32 thisLetter, u32 previousLetter) const
{
    // A 0 on either side, as at the start of a text or line, gives no kerning at all, not even the
    // extra kerning.
    if (!face || thisLetter == 0 || previousLetter == 0)
        return core::vector2di(0, 0);
    // The face is shared with the file's other sizes; setting the size is not free, so only when
    // another size was set last.
    if (!face->size || face->size->metrics.x_ppem != size || face->size->metrics.y_ppem != size)
        FT_Set_Pixel_Sizes(face, 0, size);
    // The extra kerning from setKerningWidth and setKerningHeight is added to every other pair,
    // even when the face has no kerning or FT_Get_Kerning fails.
    core::vector2di result(extraKerningX, extraKerningY);
    if (!FT_HAS_KERNING(face))
        return result;
    FT_Vector kerning;
    if (FT_Get_Kerning(face, getGlyphIndexByChar(previousLetter), getGlyphIndexByChar(thisLetter), FT_KERNING_DEFAULT,
                       &kerning) != 0)
        return result;
    // Scalable faces give 26.6 values, which are divided by 64. Other faces' values are added as
    // returned.
    if (FT_IS_SCALABLE(face)) {
        result.X += static_cast<s32>(kerning.x / 64);
        result.Y += static_cast<s32>(kerning.y / 64);
    } else {
        result.X += static_cast<s32>(kerning.x);
        result.Y += static_cast<s32>(kerning.y);
    }
    return result;
}

s32 CGUITTFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    if (!face)
        return extraKerningX;
    if (!thisLetter || !previousLetter)
        return 0;
    // Only the first character of each string is used.
    return getKerningWidthU(static_cast<u32>(*thisLetter), static_cast<u32>(*previousLetter));
}

s32 CGUITTFont::getKerningWidthU(u32 thisLetter, u32 previousLetter) const
{
    return getKerning(thisLetter, previousLetter).X;
}

core::dimension2d<u32> CGUITTFont::getWidthFromCharacter(wchar_t c) const
{
    const u32 code = static_cast<u32>(c);
    // Both sides fall back to the ascender-based size when the character has no loaded glyph.
    return core::dimension2d<u32>(static_cast<u32>(charAdvance(code, getGlyphIndexByChar(code))),
                                  static_cast<u32>(charHeight(code)));
}

core::dimension2d<u32> CGUITTFont::getDimension(const wchar_t* text) const
{
    // The result goes into the shared units buffer, overwriting whatever text was there.
    toUtf16(text, units);
    return getDimensionU(units);
}

core::dimension2d<u32> CGUITTFont::getDimensionU(const std::u16string& text) const
{
    // Every line gets the height of the tallest of g, j and _ plus one pixel, whatever it holds:
    // heights 14, 15 and 13 give 16.
    const s32 lineHeight = core::max_(charHeight('g'), charHeight('j'), charHeight('_')) + 1;
    s32 width = 0;
    s32 height = lineHeight;
    s32 lineWidth = 0;
    u32 previous = 0;
    for (size_t i = 0; i < text.size();) {
        const u32 c = nextCodePoint(text, i);
        // "\r\n" counts as one break; a lone '\r' or '\n' also breaks. Kerning restarts on each
        // new line.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < text.size() && text[i] == u'\n')
                ++i;
            height += lineHeight;
            width = core::max_(width, lineWidth);
            lineWidth = 0;
            previous = 0;
            continue;
        }
        // The same per-character step as layOut, so measured and drawn widths agree.
        lineWidth += getKerning(c, previous).X + charAdvance(c, getGlyphIndexByChar(c));
        previous = c;
    }
    width = core::max_(width, lineWidth);
    // An empty text measures 0 wide and one line high.
    return core::dimension2d<u32>(static_cast<u32>(core::max_(width, 0)), static_cast<u32>(core::max_(height, 0)));
}

s32 CGUITTFont::getCharacterFromPos(const wchar_t* text, s32 pixel_x) const
{
    return getCharacterFromPosU(toUtf16(text), pixel_x);
}

s32 CGUITTFont::getCharacterFromPosU(const std::u16string& text, s32 pixel_x) const
{
    s32 x = 0;
    s32 index = 0;
    u32 previous = 0;
    for (size_t i = 0; i < text.size(); ++index) {
        const u32 c = nextCodePoint(text, i);
        x += getKerning(c, previous).X + charAdvance(c, getGlyphIndexByChar(c));
        // The result counts code points, not UTF-16 units. With advances of 8 and 8 and pixel_x
        // 10, x is 8 after the first and 16 after the second, so 1 is returned; -1 means the text
        // ends left of pixel_x.
        if (x >= pixel_x)
            return index;
        previous = c;
    }
    return -1;
}

void CGUITTFont::draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                      bool vcenter, const core::rect<s32>* clip)
{
    if (!driver || !face)
        return;
    // Layout fills the render lists and pastes the pages before anything is drawn.
    layOut(text, position, hcenter, vcenter);
    drawPages(color, clip);
}

void CGUITTFont::drawWithEdge(const core::stringw& text, const core::rect<s32>& position, video::SColor color,
                              video::SColor edgeColor, s32 edge, bool hcenter, bool vcenter,
                              const core::rect<s32>* clip)
{
    if (!driver || !face)
        return;
    layOut(text, position, hcenter, vcenter);
    // An opaque font draws its edge at full alpha.
    if (!transparency)
        edgeColor.setAlpha(255);
    // The four dark copies go to the driver in one batch a page, under the text's own batch.
    const core::vector2di steps[4] = {{-edge, -edge}, {edge, -edge}, {-edge, edge}, {edge, edge}};
    // Each used page's edge list holds its glyphs four times, one per diagonal, so 10 glyphs make
    // 40 entries in a single batch call. set_used(0) keeps the storage between pages.
    for (u32 i = 0; i < usedPages.size(); ++i) {
        CGUITTGlyphPage* page = pages[usedPages[i]];
        if (!page->texture)
            continue;
        const u32 n = page->renderPositions.size();
        edgePositions.set_used(0);
        edgeSourceRects.set_used(0);
        for (const core::vector2di& step : steps) {
            for (u32 k = 0; k < n; ++k) {
                edgePositions.push_back(page->renderPositions[k] + step);
                edgeSourceRects.push_back(page->renderSourceRects[k]);
            }
        }
        driver->draw2DImageBatch(page->texture, edgePositions, edgeSourceRects, clip, edgeColor, true);
    }
    drawPages(color, clip);
}

void CGUITTFont::layOut(const core::stringw& text, const core::rect<s32>& position, bool hcenter, bool vcenter)
{
    // Every page's lists are emptied, so each text starts from nothing.
    for (u32 i = 0; i < pages.size(); ++i) {
        pages[i]->renderPositions.set_used(0);
        pages[i]->renderSourceRects.set_used(0);
    }
    usedPages.set_used(0);
    toUtf16(text.c_str(), units);
    core::vector2di offset = position.UpperLeftCorner;
    s32 centreX = 0;
    if (hcenter || vcenter) {
        const core::dimension2d<u32> extent = getDimensionU(units);
        if (hcenter)
            centreX = (position.getWidth() - static_cast<s32>(extent.Width)) >> 1;
        if (vcenter)
            offset.Y += (position.getHeight() - static_cast<s32>(extent.Height)) >> 1;
    }
    offset.X += centreX;

    u32 previous = 0;
    for (size_t i = 0; i < units.size();) {
        const u32 c = nextCodePoint(units, i);
        // Line breaks come first: a face without a glyph for them still breaks the line, as the
        // measuring does.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < units.size() && units[i] == u'\n')
                ++i;
            previous = 0;
            offset.Y += ascender();
            offset.X = position.UpperLeftCorner.X + centreX;
            continue;
        }
        const u32 index = getGlyphIndexByChar(c);
        // Kerning moves the pen in both X and Y.
        offset += getKerning(c, previous);
        const SGUITTGlyph* glyph = getGlyph(index);
        if (glyph && glyph->isLoaded && !isInvisible(c)) {
            CGUITTGlyphPage* page = pages[glyph->glyphPage];
            page->renderPositions.push_back(
                core::vector2di(offset.X + glyph->offset.X, offset.Y + ascender() - glyph->offset.Y));
            page->renderSourceRects.push_back(glyph->sourceRect);
            // Each page is listed once. The sort after the loop makes pages draw in index order.
            if (usedPages.linear_search(glyph->glyphPage) < 0)
                usedPages.push_back(glyph->glyphPage);
        }
        // The pen advances even for invisible or missing characters, using the fallback width.
        offset.X += charAdvance(c, index);
        previous = c;
    }

    updateGlyphPages();
    usedPages.sort();
}

void CGUITTFont::drawPages(video::SColor color, const core::rect<s32>* clip)
{
    if (!transparency)
        color.setAlpha(255);
    for (u32 i = 0; i < usedPages.size(); ++i) {
        CGUITTGlyphPage* page = pages[usedPages[i]];
        if (page->texture)
            driver->draw2DImageBatch(page->texture, page->renderPositions, page->renderSourceRects, clip, color, true);
    }
}

core::array<scene::ISceneNode*> CGUITTFont::addTextSceneNode(const wchar_t* text, scene::ISceneManager* smgr,
                                                             scene::ISceneNode* parent, const video::SColor& color,
                                                             bool center)
{
    core::array<scene::ISceneNode*> nodes;
    // A null scene manager, face or text gives an empty array.
    if (!smgr || !face || !text)
        return nodes;
    // One unit quad for every text of the run; each glyph takes a scaled copy of it.
    static scene::SMeshBuffer* unitQuad = nullptr;
    if (!unitQuad) {
        unitQuad = new scene::SMeshBuffer();
        const video::SColor white(255, 255, 255, 255);
        unitQuad->Vertices.push_back(video::S3DVertex(0, 0, 0, 0, 0, -1, white, 0, 0));
        unitQuad->Vertices.push_back(video::S3DVertex(1, 0, 0, 0, 0, -1, white, 1, 0));
        unitQuad->Vertices.push_back(video::S3DVertex(1, -1, 0, 0, 0, -1, white, 1, 1));
        unitQuad->Vertices.push_back(video::S3DVertex(0, -1, 0, 0, 0, -1, white, 0, 1));
        const u16 indices[] = {0, 1, 2, 0, 2, 3};
        for (u16 i : indices)
            unitQuad->Indices.push_back(i);
    }

    std::u16string line;
    const std::u16string all = toUtf16(text);
    core::array<scene::SMesh*> meshes;
    s32 top = 0;
    // The <= runs the loop once even for empty text. The break at the end of each pass stops it
    // after the last line.
    for (size_t start = 0; start <= all.size();) {
        size_t end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        line.assign(all, start, end - start);
        // With center, the pen starts at minus half of this line's width: width 41 starts at -20.
        s32 penX = center ? -static_cast<s32>(getDimensionU(line).Width / 2) : 0;
        u32 previous = 0;
        for (size_t i = 0; i < line.size();) {
            const u32 c = nextCodePoint(line, i);
            const u32 index = getGlyphIndexByChar(c);
            penX += getKerning(c, previous).X;
            const SGUITTGlyph* glyph = getGlyph(index);
            // Zero-area glyphs, such as blank ones, get no quad.
            if (glyph && glyph->isLoaded && !isInvisible(c) && glyph->sourceRect.getArea() > 0) {
                // Loading glyphs during the walk can add pages, so meshes grows to match and the
                // new slots start null. That way glyphPage always indexes it.
                if (meshes.size() < pages.size()) {
                    const u32 old = meshes.size();
                    meshes.set_used(pages.size());
                    for (u32 m = old; m < meshes.size(); ++m)
                        meshes[m] = nullptr;
                }
                if (!meshes[glyph->glyphPage])
                    meshes[glyph->glyphPage] = new scene::SMesh();
                const core::dimension2du& pageSize = pages[glyph->glyphPage]->getTextureSize();
                const f32 w = static_cast<f32>(glyph->sourceRect.getWidth());
                const f32 h = static_cast<f32>(glyph->sourceRect.getHeight());
                const f32 x = static_cast<f32>(penX + glyph->offset.X);
                // With +y up, the glyph's top sits ascender() - offset.Y below the line top. The
                // unit quad spans y 0 to -1, so scaling by h extends it downward.
                const f32 y = static_cast<f32>(top - (ascender() - glyph->offset.Y));
                // Texture coordinates are the source rectangle over the page size: x 32 to 48 on a
                // 256 page gives u from 0.125 to 0.1875.
                const f32 u0 = glyph->sourceRect.UpperLeftCorner.X / static_cast<f32>(pageSize.Width);
                const f32 v0 = glyph->sourceRect.UpperLeftCorner.Y / static_cast<f32>(pageSize.Height);
                const f32 u1 = glyph->sourceRect.LowerRightCorner.X / static_cast<f32>(pageSize.Width);
                const f32 v1 = glyph->sourceRect.LowerRightCorner.Y / static_cast<f32>(pageSize.Height);
                scene::SMeshBuffer* quad = new scene::SMeshBuffer();
                quad->Indices = unitQuad->Indices;
                for (u32 v = 0; v < unitQuad->Vertices.size(); ++v) {
                    video::S3DVertex vertex = unitQuad->Vertices[v];
                    vertex.Pos = core::vector3df(x + vertex.Pos.X * w, y + vertex.Pos.Y * h, 0);
                    // The unit quad's 0 or 1 coordinates select the low or high edge of the
                    // glyph's rectangle.
                    vertex.TCoords = core::vector2df(vertex.TCoords.X ? u1 : u0, vertex.TCoords.Y ? v1 : v0);
                    vertex.Color = color;
                    quad->Vertices.push_back(vertex);
                }
                quad->Material.setTexture(0, pages[glyph->glyphPage]->texture);
                quad->Material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
                quad->Material.Lighting = false;
                quad->Material.BackfaceCulling = false;
                quad->recalculateBoundingBox();
                meshes[glyph->glyphPage]->addMeshBuffer(quad);
                // addMeshBuffer holds its own reference, so this one is released.
                quad->drop();
            }
            penX += charAdvance(c, index);
            previous = c;
        }
        if (end >= all.size())
            break;
        start = end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
        // Each following line starts one ascender further down.
        top -= ascender();
    }
    // Pasted after every line's glyphs are loaded, so the nodes' textures hold them.
    updateGlyphPages();

    for (u32 i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        meshes[i]->recalculateBoundingBox();
        nodes.push_back(smgr->addMeshSceneNode(meshes[i], parent));
        // The scene node keeps its own reference to the mesh, so dropping here leaves the node as
        // its owner.
        meshes[i]->drop();
    }
    return nodes;
}

video::IImage* CGUITTFont::createImageFromChar(u32 c)
{
    const SGUITTGlyph* glyph = getGlyph(getGlyphIndexByChar(c));
    if (!glyph || !glyph->isLoaded || !driver)
        return nullptr;
    // Pasting first makes the page texture hold the glyph before it is read back.
    updateGlyphPages();
    video::ITexture* texture = pages[glyph->glyphPage]->texture;
    if (!texture || glyph->sourceRect.getWidth() <= 0 || glyph->sourceRect.getHeight() <= 0)
        return nullptr;
    // The read lock gives null where the texture cannot be read, and then no image is made.
    void* pixels = texture->lock(video::ETLM_READ_ONLY, 0);
    if (!pixels)
        return nullptr;
    // The page image uses the locked pixels in place without deleting them, so the copy and the
    // drop both happen before unlock.
    video::IImage* pageImage =
        driver->createImageFromData(texture->getColorFormat(), texture->getOriginalSize(), pixels, true, false);
    video::IImage* image = driver->createImage(
        texture->getColorFormat(),
        core::dimension2du(static_cast<u32>(glyph->sourceRect.getWidth()), static_cast<u32>(glyph->sourceRect.getHeight())));
    pageImage->copyTo(image, core::vector2di(0, 0), glyph->sourceRect);
    pageImage->drop();
    texture->unlock();
    // The caller owns the returned image and must drop it.
    return image;
}

} // namespace gui
} // namespace irr
