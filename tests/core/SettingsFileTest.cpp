// "settings.xml": what the game reads back from what it wrote, and what it makes of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/TestSupport.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "core/CTranslation.h"
#include "core/SKeyEntry.h"

using testsupport::CNullEngine;
using testsupport::CScratchDir;

namespace {

// The unit tests run without an X display: no video mode is listed and the desktop is 1024 x 768.
const irr::u32 kDesktopWidth = 1024;
const irr::u32 kDesktopHeight = 768;

// Each test gets a fresh scratch folder, a null engine, texts read from a .lang file that does not
// exist, and a CGameData wired to that engine. Members are built in the order they are declared,
// so dir exists before texts asks it for a path, and texts exists before data takes its address.
struct SettingsFileTest : ::testing::Test {
    SettingsFileTest() : texts(dir.file("none.lang").c_str()), data(&texts)
    {
        // Without this call saveSettings writes nothing and returns false, as NoEngineMeansNoWrite
        // shows.
        data.setEngine(engine.get());
    }

    // Writes the text as settings.xml and reads it into fresh defaults. The EXPECT_TRUE means a
    // file that is there and readable counts as loaded even when its content is garbage or empty;
    // only a missing or unreadable file gives false.
    SGameSettings load(const std::string& fileText)
    {
        dir.write("settings.xml", fileText);
        SGameSettings settings;
        EXPECT_TRUE(data.loadSettings(dir.file("settings.xml"), &settings));
        return settings;
    }

    CScratchDir dir;
    CNullEngine engine;
    CTranslation texts;
    CGameData data;
};

// Pairs each progress code with the level it stands for; tests use it both ways, checking the code
// written for a level and the level read back from the code.
struct ProgressCase { const char* code; int level; };
const ProgressCase kProgress[] = {{"qWz517", 1}, {"Pkm208", 2}, {"Ynv643", 3}, {"GuR085", 4},
                                  {"TbW372", 5}, {"Hsx759", 6}, {"VoJ126", 7}, {"Lqe490", 8}};

} // namespace

TEST_F(SettingsFileTest, EveryFieldSurvivesWriteAndRead)
{
    // Loading a missing file returns false but still fills every field with its default, which
    // gives a complete starting point to change.
    SGameSettings out;
    data.loadSettings(dir.file("missing.xml"), &out);
    // The graphics values are set through their saved-prefixed fields, and reading the file fills
    // both the live field (bits) and the saved one (savedBits). So saveSettings writes the saved
    // block for graphics and the live fields for sound, controls, progress and FPS.
    out.savedBits = 32;
    out.savedFullscreen = false;
    out.savedFiltering = 2;
    out.savedAntiAliasing = true;
    out.savedVSync = true;
    out.savedShadows = 2;
    out.postProcessing = false;
    out.savedGraphicMode = 1;
    out.musicVolume = 40;
    out.environmentVolume = 70;
    out.controller = 1;
    // findKeyByName hands back an entry of the key table; the read-back side compares entries by
    // getName, not by pointer.
    out.keyForward = data.findKeyByName("KEY_UP");
    out.keyBackward = data.findKeyByName("KEY_DOWN");
    out.keyLeft = data.findKeyByName("KEY_KEY_J");
    out.keyRight = data.findKeyByName("KEY_KEY_L");
    out.progressLevel = 7;
    out.showFps = true;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &out));

    SGameSettings in;
    ASSERT_TRUE(data.loadSettings(dir.file("settings.xml"), &in));
    EXPECT_EQ(in.bits, 32);
    EXPECT_FALSE(in.fullscreen);
    EXPECT_EQ(in.filtering, 2);
    EXPECT_TRUE(in.antiAliasing);
    EXPECT_TRUE(in.vSync);
    EXPECT_EQ(in.shadows, 2);
    EXPECT_FALSE(in.postProcessing);
    EXPECT_EQ(in.graphicMode, 1);
    EXPECT_EQ(in.musicVolume, 40);
    EXPECT_EQ(in.environmentVolume, 70);
    EXPECT_EQ(in.controller, 1);
    EXPECT_EQ(in.keyForward->getName(), "KEY_UP");
    EXPECT_EQ(in.keyBackward->getName(), "KEY_DOWN");
    EXPECT_EQ(in.keyLeft->getName(), "KEY_KEY_J");
    EXPECT_EQ(in.keyRight->getName(), "KEY_KEY_L");
    EXPECT_EQ(in.progressLevel, 7);
    EXPECT_TRUE(in.showFps);
    // The saved block is what was read, so quitting at once writes the same file again.
    EXPECT_EQ(in.savedBits, 32);
    EXPECT_FALSE(in.savedFullscreen);
    EXPECT_EQ(in.savedFiltering, 2);
    EXPECT_TRUE(in.savedAntiAliasing);
    EXPECT_TRUE(in.savedVSync);
    EXPECT_EQ(in.savedShadows, 2);
    EXPECT_EQ(in.savedGraphicMode, 1);
    // Writing what was just read must give the same bytes, so a load followed by a save changes
    // nothing on disk.
    const std::string first = dir.read("settings.xml");
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &in));
    EXPECT_EQ(dir.read("settings.xml"), first);
}

// The exact bytes written from defaults: the desktop size, filtering and graphic mode written by
// name, the four default keys, the code for level 1, and blank lines between the groups of tags.
TEST_F(SettingsFileTest, FirstRunFileHasTheDocumentedLayout)
{
    SGameSettings settings;
    data.loadSettings(dir.file("missing.xml"), &settings);
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    EXPECT_EQ(dir.read("settings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Resolution X=\"1024\" Y=\"768\" />\n"
              "<Bits Value=\"24\" />\n"
              "<Fullscreen Value=\"1\" />\n"
              "<Filtering Value=\"Trilinear\" />\n"
              "<AntiAliasing Value=\"0\" />\n"
              "<VSync Value=\"0\" />\n"
              "<Shadows Value=\"0\" />\n"
              "<PostProcessing Value=\"1\" />\n"
              "<GraphicMode Value=\"OpenGL\" />\n\n"
              "<Music Value=\"80\" />\n"
              "<Environment Value=\"100\" />\n\n"
              "<Controller Value=\"Keyboard\" />\n"
              "<Forward Value=\"KEY_KEY_W\" />\n"
              "<Backward Value=\"KEY_KEY_S\" />\n"
              "<Left Value=\"KEY_KEY_A\" />\n"
              "<Right Value=\"KEY_KEY_D\" />\n\n"
              "<Mission Value=\"qWz517\" />\n\n"
              "<FPS Value=\"0\" />\n");
}

TEST_F(SettingsFileTest, ProgressCodesMapToTheirLevels)
{
    // Each level goes out as its own code and comes back as the same level, so a mismatch in
    // either direction shows up.
    for (const ProgressCase& c : kProgress) {
        SGameSettings out;
        data.loadSettings(dir.file("missing.xml"), &out);
        out.progressLevel = c.level;
        ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &out)) << c.code;
        EXPECT_NE(dir.read("settings.xml").find(std::string("<Mission Value=\"") + c.code + "\""),
                  std::string::npos) << c.code;
        SGameSettings in;
        data.loadSettings(dir.file("settings.xml"), &in);
        EXPECT_EQ(in.progressLevel, c.level) << c.code;
    }
    // A code in the wrong case or a level outside 1..8 is level 1.
    EXPECT_EQ(load("<Mission Value=\"hsx759\" />").progressLevel, 1);
    // A level past the table is written with the code for level 1, as the search below checks.
    SGameSettings tooFar;
    data.loadSettings(dir.file("missing.xml"), &tooFar);
    tooFar.progressLevel = 9;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &tooFar));
    EXPECT_NE(dir.read("settings.xml").find("<Mission Value=\"qWz517\""), std::string::npos);
}

// A missing file and a folder by that name give the same result: false, the resolution-reset flag
// set, and the desktop size in both the live and the saved fields.
TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndTheDesktopSize)
{
    // A folder in the file's place reads as no file (the engine's reader would run out of memory).
    std::filesystem::create_directory(dir.file("folder.xml"));
    for (const char* name : {"missing.xml", "folder.xml"}) {
        SCOPED_TRACE(name);
        SGameSettings settings;
        EXPECT_FALSE(data.loadSettings(dir.file(name), &settings));
        EXPECT_TRUE(data.isResolutionReset());
        EXPECT_EQ(settings.width, kDesktopWidth);
        EXPECT_EQ(settings.height, kDesktopHeight);
        EXPECT_EQ(settings.savedWidth, kDesktopWidth);
        EXPECT_EQ(settings.savedHeight, kDesktopHeight);
        EXPECT_TRUE(settings.fullscreen);
        EXPECT_EQ(settings.musicVolume, 80);
        EXPECT_EQ(settings.keyForward->getName(), "KEY_KEY_W");
        EXPECT_EQ(settings.keyRight->getName(), "KEY_KEY_D");
    }
}

TEST_F(SettingsFileTest, ResolutionTheScreenDoesNotOfferIsReplacedByTheDesktop)
{
    // A size some other screen has is put right without a word (the file may come from another
    // monitor); one that no screen has is a damaged file, and said.
    struct Case { const char* resolution; const char* warning; };
    // The first size is well-formed but no listed mode has it, so it is replaced without output.
    // Zero, oversized, negative, non-numeric and missing values each give one warning that quotes
    // the raw text; a missing X shows as an empty string before the " x ".
    const Case cases[] = {
        {"X=\"1234\" Y=\"567\"", nullptr},
        {"X=\"0\" Y=\"0\"", "\"0 x 0\""},
        {"X=\"100000\" Y=\"100000\"", "\"100000 x 100000\""},
        {"X=\"-1024\" Y=\"-768\"", "\"-1024 x -768\""},
        {"X=\"1024\" Y=\"wide\"", "\"1024 x wide\""},
        {"Y=\"768\"", "\" x 768\""},
    };
    for (const Case& c : cases) {
        SGameSettings settings;
        const std::string out = testsupport::captureStdout([&] {
            // The valid progress code (level 6 in the table) is added so the resolution is the
            // only fault. It also shows that reading carries on past a rejected resolution.
            settings = load(std::string("<Resolution ") + c.resolution + " /><Mission Value=\"Hsx759\" />");
        });
        EXPECT_TRUE(data.isResolutionReset()) << c.resolution;
        EXPECT_EQ(settings.width, kDesktopWidth) << c.resolution;
        EXPECT_EQ(settings.savedHeight, kDesktopHeight) << c.resolution;
        EXPECT_EQ(settings.progressLevel, 6) << c.resolution;
        // No Filtering tag is present, so this is the default, 1; compare the cases below, where a
        // Filtering tag with an unknown value gives 0.
        EXPECT_EQ(settings.filtering, 1) << c.resolution;
        const std::vector<std::string> lines = testsupport::gameLines(out);
        if (!c.warning) {
            EXPECT_TRUE(lines.empty()) << c.resolution << out;
            continue;
        }
        // Exactly one line: the warning names the file, the raw pair and the desktop size used
        // instead.
        ASSERT_EQ(lines.size(), 1u) << c.resolution << out;
        EXPECT_EQ(lines[0], "Warning: " + dir.file("settings.xml") + ": Resolution value " + c.warning +
                                " is not one the game can use; the screen's size 1024 x 768 is used");
    }
}

TEST_F(SettingsFileTest, ValuesAreReadExactlyAsWritten)
{
    // Columns per case: the expected filtering, graphic mode, music volume and forward key name.
    struct Case { const char* file; int filtering; int graphicMode; int music; const char* forward; };
    // Only exact names count: a Filtering tag whose value is not exactly "Trilinear" gives 0, and
    // GraphicMode gives 1 only for "DirectX". A repeated tag keeps its last value, a tag inside
    // another tag is read like a top-level one, and one inside a comment is not read.
    const Case cases[] = {
        {"<Filtering Value=\"trilinear\" />", 0, 0, 80, "KEY_KEY_W"},   // lower case is not Trilinear
        {"<Filtering />", 0, 0, 80, "KEY_KEY_W"},                        // missing attribute
        {"<GraphicMode Value=\"directx\" />", 1, 0, 80, "KEY_KEY_W"},
        {"<GraphicMode Value=\"DirectX\" />", 1, 1, 80, "KEY_KEY_W"},
        {"<Music Value=\"10\" /><Music Value=\"60\" />", 1, 0, 60, "KEY_KEY_W"}, // the last one wins
        {"<Music />", 1, 0, 80, "KEY_KEY_W"},                            // a missing number: the default
        {"<Forward Value=\"KEY_KEY_V\" />", 1, 0, 80, "KEY_KEY_W"},      // V is not in the key table
        {"<Forward />", 1, 0, 80, "KEY_KEY_W"},
        {"<Forward Value=\"KEY_UP\" />", 1, 0, 80, "KEY_UP"},
        {"<Outer><Music Value=\"30\" /></Outer>", 1, 0, 30, "KEY_KEY_W"}, // nesting is not looked at
        {"<!-- <Music Value=\"30\" /> -->", 1, 0, 80, "KEY_KEY_W"},       // nor are comments
    };
    for (const Case& c : cases) {
        const SGameSettings settings = load(c.file);
        EXPECT_EQ(settings.filtering, c.filtering) << c.file;
        EXPECT_EQ(settings.graphicMode, c.graphicMode) << c.file;
        EXPECT_EQ(settings.musicVolume, c.music) << c.file;
        EXPECT_EQ(settings.keyForward->getName(), c.forward) << c.file;
    }
}

TEST_F(SettingsFileTest, GarbageFileKeepsTheDefaults)
{
    // An empty file, binary junk, an attribute cut off before its closing quote, and four NUL
    // bytes. Each one keeps every default and still resets the resolution.
    const std::string garbage[] = {"", "\x01\x02\xff\xfe garbage <<<< >>>", "<Music Value=\"3",
                                   std::string("\0\0\0\0", 4)};
    for (const std::string& text : garbage) {
        const SGameSettings settings = load(text);
        EXPECT_EQ(settings.musicVolume, 80);
        EXPECT_EQ(settings.progressLevel, 1);
        EXPECT_EQ(settings.width, kDesktopWidth);
        EXPECT_TRUE(data.isResolutionReset());
    }
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFileAndSaysSo)
{
    SGameSettings settings;
    data.loadSettings(dir.file("missing.xml"), &settings);
    settings.progressLevel = 5;
    // A first good save gives a known file whose bytes must survive the failed save below.
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    const std::string before = dir.read("settings.xml");

    // A folder the game may not write to (as root, a path through a file fails the same way).
    settings.progressLevel = 2;
    // This path runs through a regular file as if it were a folder, so creating anything there
    // fails for any user, root included.
    const std::string blocked = dir.file("settings.xml") + "/settings.xml";
    bool saved = true;
    const std::string out = testsupport::captureStdout([&] { saved = data.saveSettings(blocked, &settings); });
    EXPECT_FALSE(saved);
    // The warning must start the captured output, not merely appear in it.
    EXPECT_EQ(out.rfind("Warning: Could not save the settings", 0), 0u) << out;
    EXPECT_EQ(dir.read("settings.xml"), before);
}

// The settings file is replaced whole, never rewritten in place: whatever still holds the old
// file (here a second name for it) keeps the old bytes, and no temporary file is left over.
TEST_F(SettingsFileTest, SavingReplacesTheFileInOneStep)
{
    SGameSettings settings;
    data.loadSettings(dir.file("missing.xml"), &settings);
    settings.progressLevel = 3;
    // Level 3 is saved first so that the old and new contents differ.
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    const std::string before = dir.read("settings.xml");
    // old.xml is a second hard link to the same inode. An in-place rewrite would change it too;
    // replacing the file leaves it holding the old bytes.
    ASSERT_EQ(link(dir.file("settings.xml").c_str(), dir.file("old.xml").c_str()), 0);

    settings.progressLevel = 6;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    EXPECT_EQ(dir.read("old.xml"), before);
    EXPECT_NE(dir.read("settings.xml"), before);
    SGameSettings saved;
    // Captures stdout so any warning from the load stays out of the test output.
    testsupport::captureStdout([&] { data.loadSettings(dir.file("settings.xml"), &saved); });
    EXPECT_EQ(saved.progressLevel, 6);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the two names remain, so the save leaves no temporary file behind in the folder.
    EXPECT_EQ(left, (std::vector<std::string>{"old.xml", "settings.xml"}));
}

// setEngine is never called, so the save must fail and must not create the file; stat failing
// confirms the file is absent.
TEST(SettingsFile, NoEngineMeansNoWrite)
{
    CScratchDir dir;
    CTranslation texts(dir.file("none.lang").c_str());
    CGameData data(&texts);
    SGameSettings settings;
    data.loadSettings(dir.file("missing.xml"), &settings);
    EXPECT_FALSE(data.saveSettings(dir.file("settings.xml"), &settings));
    struct stat info;
    EXPECT_NE(stat(dir.file("settings.xml").c_str(), &info), 0);
}

TEST_F(SettingsFileTest, ValuesTheGameCannotUseGiveTheDefaultWithAWarning)
{
    // Each case carries one unusable value. The field keeps its default (24 bits, 0 shadows, 80
    // music, 100 environment), and exactly one warning line is printed.
    struct Case { const char* file; int bits, shadows, music, environment; };
    // The rejected values are: numbers outside the int range, a bit depth the game lacks, shadows
    // outside 0..2, a volume over 100, a word, and a number with trailing letters.
    const Case cases[] = {
        {"<Bits Value=\"999999999\" />", 24, 0, 80, 100},
        {"<Bits Value=\"20\" />", 24, 0, 80, 100},
        {"<Shadows Value=\"7\" />", 24, 0, 80, 100},
        {"<Shadows Value=\"-1\" />", 24, 0, 80, 100},
        {"<Music Value=\"2147483648\" />", 24, 0, 80, 100},
        {"<Environment Value=\"-2147483648\" />", 24, 0, 80, 100},
        {"<Music Value=\"101\" />", 24, 0, 80, 100},
        {"<Music Value=\"forty\" />", 24, 0, 80, 100},
        {"<Music Value=\"40x\" />", 24, 0, 80, 100},
    };
    for (const Case& c : cases) {
        SGameSettings settings;
        const std::string out = testsupport::captureStdout([&] {
            // A readable progress code (level 4) is appended; without it the "holds no progress
            // code" warning would add a second line and break the count of one.
            settings = load(std::string(c.file) + "<Mission Value=\"GuR085\" />");
        });
        EXPECT_EQ(settings.bits, c.bits) << c.file;
        EXPECT_EQ(settings.shadows, c.shadows) << c.file;
        EXPECT_EQ(settings.musicVolume, c.music) << c.file;
        EXPECT_EQ(settings.environmentVolume, c.environment) << c.file;
        const std::vector<std::string> lines = testsupport::gameLines(out);
        ASSERT_EQ(lines.size(), 1u) << c.file << out;
        EXPECT_EQ(lines[0].rfind("Warning: " + dir.file("settings.xml") + ": ", 0), 0u) << lines[0];
    }
    // Values the game can use pass without a word.
    SGameSettings settings;
    const std::string out = testsupport::captureStdout([&] {
        // Boundary values pass silently: 16 bits, shadows 2, music 0, environment 100.
        settings = load("<Bits Value=\"16\" /><Shadows Value=\"2\" /><Music Value=\"0\" />"
                        "<Environment Value=\"100\" /><Mission Value=\"GuR085\" />");
    });
    EXPECT_TRUE(testsupport::gameLines(out).empty()) << out;
    EXPECT_EQ(settings.bits, 16);
    EXPECT_EQ(settings.shadows, 2);
    EXPECT_EQ(settings.musicVolume, 0);
    EXPECT_EQ(settings.environmentVolume, 100);
}

TEST_F(SettingsFileTest, UnreadableProgressKeepsThePlayersFileBeforeTheFirstWrite)
{
    // A progress code cut off mid-value, written in the wrong case, missing its attribute, and a
    // tag cut off mid-name. The earlier Music tag must still be read in each.
    const std::string cases[] = {"<Music Value=\"30\" /><Mission Value=\"Hsx7",
                                 "<Music Value=\"30\" /><Mission Value=\"hsx759\" />",
                                 "<Music Value=\"30\" /><Mission />",
                                 "<Music Value=\"30\" /><Miss"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Clears any kept copy from the previous case. Otherwise this save would go to the next
        // numbered .bad name, as the test further down shows.
        std::filesystem::remove(dir.file("settings.xml.bad"));
        SGameSettings settings;
        const std::string loadOut = testsupport::captureStdout([&] { settings = load(text); });
        EXPECT_NE(loadOut.find("Warning: " + dir.file("settings.xml") + " holds no progress code"),
                  std::string::npos) << loadOut;
        EXPECT_EQ(settings.progressLevel, 1);
        EXPECT_EQ(settings.musicVolume, 30);

        bool saved = false;
        const std::string saveOut = testsupport::captureStdout([&] {
            saved = data.saveSettings(dir.file("settings.xml"), &settings);
        });
        EXPECT_TRUE(saved);
        // The first save after such a load copies the player's file aside, byte for byte, and says
        // where.
        EXPECT_NE(saveOut.find("is kept as " + dir.file("settings.xml.bad")), std::string::npos) << saveOut;
        EXPECT_EQ(dir.read("settings.xml.bad"), text);
        // Only the first write keeps the file: later ones would copy the game's own.
        settings.progressLevel = 3;
        // Once the first save has happened, settings.xml holds the game's own output, so a second
        // save must leave the .bad copy alone.
        ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
        EXPECT_EQ(dir.read("settings.xml.bad"), text);
    }
}

TEST_F(SettingsFileTest, LeftoverTemporaryLinkIsNeverWrittenThrough)
{
    SGameSettings settings;
    data.loadSettings(dir.file("missing.xml"), &settings);
    settings.progressLevel = 4;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    // A leftover .tmp that is a symlink back to settings.xml. Writing through it would change
    // settings.xml in place instead of replacing it.
    std::filesystem::create_symlink(dir.file("settings.xml"), dir.file("settings.xml.tmp"));
    settings.progressLevel = 5;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    // symlink_status looks at the name itself, so this checks that settings.xml is now a regular
    // file, not a link.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("settings.xml"))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("settings.xml.tmp"))));
    SGameSettings in;
    data.loadSettings(dir.file("settings.xml"), &in);
    EXPECT_EQ(in.progressLevel, 5);
}

TEST_F(SettingsFileTest, FileCutShortInsideATagReadsWhatCameBefore)
{
    // Each ends inside a tag: its name, between attributes, inside "<?", "<!--" or "</".
    const char* const cuts[] = {"<Music Value=\"30\" /><FP", "<Music Value=\"30\" /><FPS Value",
                                "<Music Value=\"30\" /><FPS Value=", "<Music Value=\"30\" /><FPS ",
                                "<Music Value=\"30\" /><?xml vers", "<Music Value=\"30\" /><!-- note",
                                "<Music Value=\"30\" /></Mus", "<Music Value=\"30\" /><", "<Music Value=\"30\" />  <!"};
    for (const char* cut : cuts) {
        SGameSettings settings;
        testsupport::captureStdout([&] { settings = load(cut); });
        EXPECT_EQ(settings.musicVolume, 30) << cut;
    }
}

namespace {

// A small valid file whose progress code is level 2 in the table.
const char* const kLevelTwo = "<?xml version=\"1.0\"?>\n<Music Value=\"30\" />\n<Mission Value=\"Pkm208\" />\n";

std::string fileKind(const std::string& path)
{
    namespace fs = std::filesystem;
    // symlink_status does not follow links, so a link is reported as "link" whatever it points to.
    // That is why the link check comes first.
    const fs::file_status status = fs::symlink_status(path);
    return fs::is_symlink(status) ? "link" : fs::is_fifo(status) ? "pipe" : fs::is_directory(status) ? "folder"
           : fs::is_regular_file(status) ? "file" : fs::exists(status) ? "other" : "none";
}

} // namespace

// Something in the file's place that the game may not read (a pipe would block the start for
// ever, /dev/zero would fill the memory, a file of megabytes is no settings file) is not read:
// the game says so, starts from the defaults and at its first write moves the thing aside
// whole, so that whatever it holds is still there.
TEST_F(SettingsFileTest, SomethingThatIsNoSettingsFileIsKeptAsideUnread)
{
    struct Case { const char* what; const char* kind; };
    // The second column is what the .bad entry must be afterwards. The /dev/zero case is a
    // symlink, so it is kept as a link; the huge case is an ordinary file.
    const Case cases[] = {{"pipe", "pipe"}, {"zero", "link"}, {"folder", "folder"}, {"huge", "file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.file("settings.xml");
        const std::string what = c.what;
        if (what == "pipe")
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else if (what == "zero")
            std::filesystem::create_symlink("/dev/zero", file);
        else if (what == "folder")
            std::filesystem::create_directory(file);
        else
            dir.write("settings.xml", kLevelTwo + std::string(2 * 1024 * 1024, ' '));

        SGameSettings settings;
        const std::string loadOut = testsupport::captureStdout([&] { data.loadSettings(file, &settings); });
        // The warning opens with the path and "cannot be read (" followed by the reason, and
        // announces the .bad name before any save happens.
        EXPECT_EQ(loadOut.rfind("Warning: " + file + " cannot be read (", 0), 0u) << loadOut;
        EXPECT_NE(loadOut.find("will be kept as " + file + ".bad"), std::string::npos) << loadOut;
        EXPECT_EQ(settings.progressLevel, 1);

        settings.progressLevel = 3;
        bool saved = false;
        const std::string saveOut = testsupport::captureStdout([&] { saved = data.saveSettings(file, &settings); });
        EXPECT_TRUE(saved);
        // The whole save output is this one line, with nothing else printed.
        EXPECT_EQ(saveOut, "Warning: " + file + " is kept as " + file + ".bad\n");
        EXPECT_EQ(fileKind(file + ".bad"), c.kind);
        // After the move the new settings.xml is a plain file holding the progress just saved.
        EXPECT_EQ(fileKind(file), "file");
        SGameSettings again;
        data.loadSettings(file, &again);
        EXPECT_EQ(again.progressLevel, 3);
        // remove_all because the kept entry may be a folder.
        std::filesystem::remove_all(file + ".bad");
        std::filesystem::remove(file);
    }
}

// A player whose settings.xml the game may not read (no read right, or only the right to write)
// loses nothing: the file is kept aside as it is, and the progress won is saved beside it. Run as
// an ordinary user, since the root may read any file.
TEST_F(SettingsFileTest, AFileThePlayerMayNotReadIsKeptAsideAsItIs)
{
    // The owner, the group and, later, the child's own identity all use this id, so the mode bits
    // below decide access.
    const uid_t nobody = 65534;
    // 0000 gives no rights; 0200 gives the owner write without read.
    for (const mode_t mode : {mode_t(0000), mode_t(0200)}) {
        SCOPED_TRACE(mode);
        const std::string file = dir.file("settings.xml");
        dir.write("settings.xml", kLevelTwo);
        // The child, running under the other id, has to be able to move the file aside and create
        // the new one in this folder.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        // Giving a file to another owner needs the privilege to change ownership; the child then
        // drops to that id, so the permission check applies to it.
        ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        // EXPECT_EXIT runs the block in a child process, so setgid/setuid do not change the test
        // process. Exit code 2, 3 or 4 shows which step failed.
        EXPECT_EXIT(
            {
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(2);
                SGameSettings settings;
                const std::string out = testsupport::captureStdout([&] { data.loadSettings(file, &settings); });
                if (out.rfind("Warning: " + file + " cannot be read (Permission denied)", 0) != 0) {
                    // Prints what was actually said, so the failure can be read when the exit code
                    // is 3.
                    std::fprintf(stderr, "said: %s", out.c_str());
                    ::_exit(3);
                }
                settings.progressLevel = 4;
                ::_exit(data.saveSettings(file, &settings) ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
        ::chmod(file.c_str(), 0644);
        SGameSettings saved;
        data.loadSettings(file, &saved);
        EXPECT_EQ(saved.progressLevel, 4);
        ::chmod((file + ".bad").c_str(), 0644);
        EXPECT_EQ(dir.read("settings.xml.bad"), kLevelTwo);
        std::filesystem::remove(file + ".bad");
    }
}

// Each damaged file is kept under a name of its own: the first one kept may hold the progress.
TEST_F(SettingsFileTest, ASecondDamagedFileNeverReplacesTheFirstOneKept)
{
    // Three different damaged files, loaded and saved one after another, with no kept copy removed
    // in between.
    const std::string damaged[] = {"<Mission Value=\"Hsx7", "<Music Value=\"20\" /><Miss",
                                   "<Mission Value=\"nope\" />"};
    // Each kept copy takes the next free name, so the first one, which may hold the progress, is
    // never overwritten.
    const std::string kept[] = {"settings.xml.bad", "settings.xml.2.bad", "settings.xml.3.bad"};
    for (int i = 0; i < 3; ++i) {
        SGameSettings settings;
        testsupport::captureStdout([&] { settings = load(damaged[i]); });
        std::string out;
        // Each save prints exactly one line, naming the copy it has just kept.
        out = testsupport::captureStdout([&] { data.saveSettings(dir.file("settings.xml"), &settings); });
        EXPECT_EQ(out, "Warning: " + dir.file("settings.xml") + " is kept as " + dir.file(kept[i]) + "\n");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dir.read(kept[i]), damaged[i]);
}

// A settings.xml that is a link (to where the player keeps it) stays one: the save replaces the
// file at its end, in one step, and nothing is left beside the link.
TEST_F(SettingsFileTest, ALinkStaysALinkAndTheSaveGoesToItsEnd)
{
    namespace fs = std::filesystem;
    // Builds a chain settings.xml → home/hop.xml → home/real.xml, with each relative target
    // resolved from its link's own folder.
    fs::create_directory(dir.file("home"));
    dir.write("home/real.xml", kLevelTwo);
    fs::create_symlink("real.xml", dir.file("home/hop.xml"));
    fs::create_symlink("home/hop.xml", dir.file("settings.xml"));
    // Points at a file that does not exist yet; saving through it must create home/later.xml.
    fs::create_symlink("home/later.xml", dir.file("dangling.xml"));

    SGameSettings settings;
    data.loadSettings(dir.file("settings.xml"), &settings);
    EXPECT_EQ(settings.progressLevel, 2);
    settings.progressLevel = 5;
    ASSERT_TRUE(data.saveSettings(dir.file("settings.xml"), &settings));
    ASSERT_TRUE(data.saveSettings(dir.file("dangling.xml"), &settings));

    // All three names are still links after the saves, so only the files at the ends were
    // replaced.
    EXPECT_EQ(fileKind(dir.file("settings.xml")), "link");
    EXPECT_EQ(fileKind(dir.file("home/hop.xml")), "link");
    EXPECT_EQ(fileKind(dir.file("dangling.xml")), "link");
    for (const char* name : {"settings.xml", "dangling.xml"}) {
        SGameSettings saved;
        data.loadSettings(dir.file(name), &saved);
        EXPECT_EQ(saved.progressLevel, 5) << name;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.file("home")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The home folder holds just the three expected names, so nothing such as a temporary or .bad
    // file was left there.
    EXPECT_EQ(left, (std::vector<std::string>{"hop.xml", "later.xml", "real.xml"}));
}
