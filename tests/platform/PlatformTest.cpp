// Opening a file only when it is one, putting a file in place in one step, keeping one under a
// fresh name, the folder claim, the desktop size without a display, and finding an OpenGL
// extension in the driver's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/DesktopSize.h"
#include "platform/FolderLock.h"
#include "platform/RegularFile.h"
#include "platform/GLCapabilities.h"
#include "core/CGameEngine.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Collects the names directly inside the folder, without descending into subfolders, and sorts
// them so that comparisons do not depend on the order the directory iterator returns.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the same file three times, with short, longer and empty contents, and then checks that
// no other file is left in the folder.
TEST(AtomicFile, NewBytesReplaceTheFileWholeAndLeaveNothingElse)
{
    testsupport::CScratchDir dir;
    std::string error;
    ASSERT_TRUE(replaceFileAtomically(dir.file("a.xml"), "first", error)) << error;
    EXPECT_EQ(dir.read("a.xml"), "first");
    // A second name for the old file still sees the old bytes: the file was replaced, not
    // rewritten where it lay.
    ASSERT_EQ(link(dir.file("a.xml").c_str(), dir.file("held.xml").c_str()), 0);
    // The link made above still shares the first file's data, so "held.xml" keeping "first" shows
    // that the name was pointed at new data rather than overwritten where it lay.
    ASSERT_TRUE(replaceFileAtomically(dir.file("a.xml"), "second, longer", error)) << error;
    EXPECT_EQ(dir.read("a.xml"), "second, longer");
    EXPECT_EQ(dir.read("held.xml"), "first");
    // Empty contents still leave a zero-length file under the name; the file is not removed.
    ASSERT_TRUE(replaceFileAtomically(dir.file("a.xml"), "", error)) << error;
    EXPECT_EQ(dir.read("a.xml"), "");
    // The only two names left are the target and the test's own link, so none of the three writes
    // left a temporary file behind.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"a.xml", "held.xml"}));
}

TEST(AtomicFile, FailureKeepsTheOldFileSaysWhyAndLeavesNothingBehind)
{
    // One failure shape: a description for the trace, and a target path relative to the scratch
    // folder.
    struct Case {
        const char* what;
        const char* target; // inside the scratch folder
    };
    const Case cases[] = {
        {"a folder stands where the file should go", "taken"},
        {"the folder is missing", "missing/a.xml"},
        {"a file stands where a folder should be", "plain/a.xml"},
    };
    // Each case gets its own scratch folder, so anything a failed call leaves behind cannot affect
    // the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CScratchDir dir;
        fs::create_directory(dir.file("taken"));
        dir.write("taken/inside", "kept");
        dir.write("plain", "kept");
        // The snapshot is taken after setup, so any name a failed replace leaves at the top level
        // shows up as a difference.
        const std::vector<std::string> before = filesIn(dir.path());
        std::string error;
        // In the "taken" case the target is a non-empty folder, and the call must refuse it rather
        // than put a file in its place.
        EXPECT_FALSE(replaceFileAtomically(dir.file(c.target), "new", error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(filesIn(dir.path()), before);
        EXPECT_EQ(dir.read("taken/inside"), "kept");
        EXPECT_EQ(dir.read("plain"), "kept");
    }
}

// A named pipe must not block (a blocked open hangs this test until ctest ends it), an endless
// device must not be read, and a file longer than its kind is refused, not read to its end.
TEST(RegularFile, OnlyARegularFileWithinItsLimitIsRead)
{
    testsupport::CScratchDir dir;
    dir.write("plain.txt", "twelve bytes");
    // This file is 101 bytes, one more than the limit of 100 passed below.
    dir.write("big.txt", std::string(101, 'x'));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("plain.txt", dir.file("link.txt"));
    // The link ends at a device that never reaches end of file, so reading it to its end would
    // never finish.
    fs::create_symlink("/dev/zero", dir.file("zero"));
    fs::create_symlink(dir.file("pipe"), dir.file("pipe-link"));
    // The link points at a name that does not exist, so it should be reported as Missing, the same
    // as a plain missing file.
    fs::create_symlink(dir.file("gone.txt"), dir.file("dangling"));

    struct Case { const char* name; EFileOpen result; const char* bytes; const char* problem; };
    const Case cases[] = {
        {"plain.txt", EFileOpen::Opened, "twelve bytes", ""},
        {"link.txt", EFileOpen::Opened, "twelve bytes", ""},
        {"missing.txt", EFileOpen::Missing, "", "No such file or directory"},
        {"dangling", EFileOpen::Missing, "", "No such file or directory"},
        {"pipe", EFileOpen::Refused, "", "not a regular file"},
        {"pipe-link", EFileOpen::Refused, "", "not a regular file"},
        {"zero", EFileOpen::Refused, "", "not a regular file"},
        {"folder", EFileOpen::Refused, "", "a folder, not a file"},
        {"big.txt", EFileOpen::Refused, "", "larger than 100 bytes, too large for its kind"},
    };
    for (const Case& c : cases) {
        // The buffer starts non-empty so each case shows it is cleared, including when the file is
        // refused or missing.
        std::string bytes = "left over";
        const SFileOpen read = readRegularFile(dir.file(c.name), 100, bytes);
        EXPECT_EQ(read.result, c.result) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(read.problem, c.problem) << c.name;
        // Whatever the outcome, readRegularFile hands back no open descriptor.
        EXPECT_EQ(read.fd, -1) << c.name;
    }

    // An opened file reads as an ordinary blocking descriptor.
    const SFileOpen opened = openRegularFile(dir.file("link.txt"), 100);
    // This is an assertion so that fcntl and close never run on -1.
    ASSERT_EQ(opened.result, EFileOpen::Opened);
    EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(opened.fd);
}

// followLinks resolves chains of links, both relative and absolute, to the path where a file would
// actually be read or written.
TEST(RegularFile, LinksAreFollowedToTheFileTheyEndAt)
{
    testsupport::CScratchDir dir;
    fs::create_directory(dir.file("elsewhere"));
    dir.write("elsewhere/real.xml", "x");
    // A relative target is resolved against the folder holding the link, here "elsewhere", not
    // against the test folder.
    fs::create_symlink("real.xml", dir.file("elsewhere/hop.xml"));
    fs::create_symlink("elsewhere/hop.xml", dir.file("relative.xml"));
    fs::create_symlink(dir.file("elsewhere/hop.xml"), dir.file("absolute.xml"));
    fs::create_symlink("elsewhere/new.xml", dir.file("dangling.xml"));
    fs::create_symlink("loop.xml", dir.file("loop.xml"));
    EXPECT_EQ(followLinks(dir.file("relative.xml")), dir.file("elsewhere/real.xml"));
    EXPECT_EQ(followLinks(dir.file("absolute.xml")), dir.file("elsewhere/real.xml"));
    // A dangling chain resolves to the missing file's path, so a save through it would create that
    // file.
    EXPECT_EQ(followLinks(dir.file("dangling.xml")), dir.file("elsewhere/new.xml"));
    EXPECT_EQ(followLinks(dir.file("elsewhere/real.xml")), dir.file("elsewhere/real.xml"));
    // A path that does not exist and is not a link comes back unchanged.
    EXPECT_EQ(followLinks(dir.file("missing.xml")), dir.file("missing.xml"));
    EXPECT_EQ(followLinks(dir.file("loop.xml")), dir.file("loop.xml")); // gives up, does not hang
    // A save through this link would put a file in the device's place.
    fs::create_symlink("/dev/null", dir.file("device.xml"));
    fs::create_symlink("device.xml", dir.file("to-device.xml"));
    EXPECT_EQ(followLinks(dir.file("device.xml")), dir.file("device.xml"));
    // When a chain ends at a device, the path given is returned as it stands; the call does not
    // stop at the intermediate "device.xml".
    EXPECT_EQ(followLinks(dir.file("to-device.xml")), dir.file("to-device.xml"));
}

// Each call takes the base name if it is free, and otherwise puts the next free number before the
// last extension, for example settings.xml.bad, then settings.xml.2.bad.
TEST(AtomicFile, AFreshNameNeverReplacesAnEarlierFile)
{
    testsupport::CScratchDir dir;
    std::string error;
    const std::string base = dir.file("settings.xml.bad");
    EXPECT_EQ(writeUnderFreshName(base, "first", error), base) << error;
    EXPECT_EQ(writeUnderFreshName(base, "second", error), dir.file("settings.xml.2.bad")) << error;
    dir.write("settings.xml", "third");
    // Moving an existing file takes the next free number, 3, since the base and .2 are both taken.
    EXPECT_EQ(moveUnderFreshName(dir.file("settings.xml"), base, error), dir.file("settings.xml.3.bad")) << error;
    // A link moves as the link, whatever it points to.
    fs::create_symlink("/dev/zero", dir.file("settings.xml"));
    // "settings.xml" now names a link to an endless device; only the link is renamed, and the
    // device is not opened.
    EXPECT_EQ(moveUnderFreshName(dir.file("settings.xml"), base, error), dir.file("settings.xml.4.bad")) << error;
    EXPECT_TRUE(fs::is_symlink(dir.file("settings.xml.4.bad")));
    EXPECT_EQ(dir.read("settings.xml.bad"), "first");
    EXPECT_EQ(dir.read("settings.xml.2.bad"), "second");
    EXPECT_EQ(dir.read("settings.xml.3.bad"), "third");
    // Both moves removed "settings.xml", so only the four numbered names remain.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"settings.xml.2.bad", "settings.xml.3.bad",
                                                              "settings.xml.4.bad", "settings.xml.bad"}));
    // A missing source gives an empty path and a reason in the error string.
    EXPECT_EQ(moveUnderFreshName(dir.file("gone"), base, error), "");
    EXPECT_FALSE(error.empty());
}

// Another process holds the folder: the claim fails until that process is gone.
TEST(FolderLock, OneProcessAtATimeHoldsAFolder)
{
    testsupport::CScratchDir dir;
    // "ready" carries the holder's claim result to the test process; "release" tells the holder
    // when to exit. Only child processes ever claim, so the test process never holds the folder
    // itself.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        char byte = claimFolder(dir.path()) ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char claimed = 0;
    // Blocking here until the holder reports means the second claim cannot run before the first.
    ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
    EXPECT_EQ(claimed, 'y');
    const pid_t second = ::fork();
    if (second == 0)
        ::_exit(claimFolder(dir.path()) ? 1 : 0);
    int status = -1;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process claimed a held folder";
    (void)!::write(release[1], "x", 1);
    ::waitpid(holder, &status, 0);
    // By now the holder has exited without any explicit release, so a new claim should succeed.
    const pid_t after = ::fork();
    if (after == 0)
        ::_exit(claimFolder(dir.path()) ? 0 : 1);
    ::waitpid(after, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder stayed held after its holder ended";
    // All four pipe ends are closed here, since the test process never closed any of them earlier.
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST(DesktopSize, WithoutADisplayTheSmallestScreenIsAssumed)
{
    // The test only holds with DISPLAY unset or empty; otherwise the query could see a real
    // screen.
    ASSERT_EQ(std::getenv("DISPLAY") ? std::string(std::getenv("DISPLAY")) : "", "");
    // 1024 by 768 is the size expected when no display can be asked.
    EXPECT_EQ(queryDesktopSize(), irr::core::dimension2du(1024, 768));
}

TEST(GLCapabilities, AnExtensionCountsOnlyByItsWholeName)
{
    const char* const s3tc = "GL_EXT_texture_compression_s3tc";
    const struct {
        const char* list;
        bool found;
    } cases[] = {
        {"GL_EXT_texture_compression_s3tc", true},
        {"GL_ARB_a GL_EXT_texture_compression_s3tc GL_ARB_b", true},
        {"GL_ARB_a GL_EXT_texture_compression_s3tc", true},
        {"GL_EXT_texture_compression_s3tc_srgb", false},
        {"GL_EXT_texture_compression_s3tc_srgb GL_EXT_texture_compression_s3tc", true},
        {"XGL_EXT_texture_compression_s3tc", false},
        {"GL_ARB_a GL_EXT_texture_compression_s3tcX GL_ARB_b", false},
        {"GL_EXT_texture_compression_s", false},
        {"", false},
    };
    // The list only matches on a whole space-separated name. A longer name starting with the
    // extension, a name with an extra leading character, a truncated name and an empty list all
    // give false. A near miss earlier in the list does not hide an exact name later in it.
    for (const auto& c : cases)
        EXPECT_EQ(hasGLExtension(c.list, s3tc), c.found) << '"' << c.list << '"';
}

// Mesa's software renderers by the names they give; a card's renderer is none of them.
TEST(GLCapabilities, SoftwareRenderersAreKnownByName)
{
    struct Case { const char* renderer; bool software; };
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true},
                          {"Mesa DRI swrast", true}, {"Software Rasterizer", true},
                          {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"", false}, {nullptr, false}};
    // A null renderer string gives false rather than failing.
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRendererName(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
    testsupport::CNullEngine null;
    // The null engine's driver is not taken for a software renderer, and neither is a missing
    // driver.
    EXPECT_FALSE(isSoftwareRenderer(null->getVideoDriver()));
    EXPECT_FALSE(isSoftwareRenderer(nullptr));
}

} // namespace
