// The authoring check's prediction against the real launcher: the same small
// disc in D: is checked by tapcheck.exe and then started as a shell starts
// it, and what the launcher does must be what the check said.

#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "tests/wine/launcher_session.h"
#include "tests/wine/support/console.h"

using namespace wine_support;
using namespace launcher_test;

namespace {

struct Check {
    ConsoleRun run;
    bool Says(const std::string& text) const { return run.output.find(text) != std::string::npos; }
};

// tapcheck.exe on the disc's root, as an author runs it on the target.
Check CheckDisc() {
    return {RunConsole("\"" + BinDir() + "\\tapcheck.exe\" --json D:\\")};
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Files below D:\ whose full paths may be longer than the ANSI calls take:
// made through the wide calls with the long-path prefix, removed at the end.
class LongPaths {
public:
    ~LongPaths() {
        for (auto it = files.rbegin(); it != files.rend(); ++it) DeleteFileW(it->c_str());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    bool Copy(const std::string& source, const std::string& below) {
        if (!Folders(below)) return false;
        const std::wstring path = L"\\\\?\\D:\\" + Wide(below);
        if (!CopyFileW(Wide(source).c_str(), path.c_str(), FALSE)) return false;
        files.push_back(path);
        return true;
    }
    bool Put(const std::string& below, const std::string& bytes) {
        if (!Folders(below)) return false;
        const std::wstring path = L"\\\\?\\D:\\" + Wide(below);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        files.push_back(path);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return written == bytes.size();
    }

private:
    bool Folders(const std::string& below) {
        for (size_t slash = below.find('\\'); slash != std::string::npos; slash = below.find('\\', slash + 1)) {
            const std::wstring folder = L"\\\\?\\D:\\" + Wide(below.substr(0, slash));
            if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
            if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
            folders.push_back(folder);
        }
        return true;
    }
    std::vector<std::wstring> files, folders;
};

// The launcher shows the file-not-found box, starts nothing and ends.
void ExpectFileNotFound(Program& launcher, const StandInLog& log) {
    HWND box = launcher.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    EXPECT_EQ(MessageBoxText(box), fileNotFound);
    EXPECT_TRUE(PressOk(box));
    EXPECT_TRUE(launcher.WaitForExit(5000));
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();
}

// ---- The installed product's recorded path ---------------------------------------

struct RecordedCase {
    const char* name;
    const char* recorded;    // the value, with %s for the product's folder
    const char* currentDir;  // where the product starts; none: its own folder
};

void PrintTo(const RecordedCase& c, std::ostream* out) { *out << c.name; }

class RecordedPathTest : public LauncherTest, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(RecordedPathTest, TheCheckFindsTheProgramTheLauncherStarts) {
    const RecordedCase& c = GetParam();
    ASSERT_FALSE(InstallProduct().empty());
    const std::string folder = products.Path("Prod");
    std::string recorded = c.recorded;
    recorded.replace(recorded.find("%s"), 2, folder);
    ASSERT_TRUE(key.SetText(valueName, recorded));
    LayOutDisc();

    const Check check = CheckDisc();
    ASSERT_TRUE(check.run.finished);
    EXPECT_EQ(check.run.exitCode, 0u) << check.run.output;
    EXPECT_TRUE(check.Says("\"outcome\":\"shows-splash\"")) << check.run.output;
    EXPECT_TRUE(check.Says("\"installedProgramExists\":true")) << check.run.output;
    EXPECT_TRUE(check.Says("\"productMarker\":\"Prod\"")) << check.run.output;
    EXPECT_EQ(check.Says("starts in the launcher's current folder"), c.currentDir != nullptr) << check.run.output;

    const auto start = EnterOnTheSplash();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, folder + "\\Prod.exe");
    EXPECT_EQ(start->currentDir, c.currentDir ? std::string(c.currentDir) : folder);
    // The name the check printed is the one the launcher tests for.
    EXPECT_TRUE(WaitUntil([] { return MarkerHeld("Prod"); }, 5000));
}

const RecordedCase recordedCases[] = {
    {"WithoutExtension", "%s\\Prod", nullptr},
    {"InQuotes", "\"%s\\Prod.exe\"", "D:\\"},
    {"WithATrailingSpace", "%s\\Prod.exe ", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Values, RecordedPathTest, ::testing::ValuesIn(recordedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A product path written with forward slashes ("C:/Run/prod.exe"), which
// Windows takes as separators: the launcher starts the product in its own
// folder and, while it runs, finds its marker and ends silently, as the check
// foretells. (The launcher once took its folder and marker after the last
// backslash only.)
class ForwardSlashTest : public LauncherTest {};

TEST_F(ForwardSlashTest, TheProductStartsInItsOwnFolderAndItsMarkerIsFound) {
    ASSERT_FALSE(InstallProduct().empty());
    const std::string folder = products.Path("Prod");
    std::string slashed = folder + "\\Prod.exe";
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    ASSERT_TRUE(key.SetText(valueName, slashed));
    LayOutDisc();

    const Check check = CheckDisc();
    ASSERT_TRUE(check.run.finished);
    EXPECT_TRUE(check.Says("\"outcome\":\"shows-splash\"")) << check.run.output;
    EXPECT_TRUE(check.Says("\"productMarker\":\"Prod\"")) << check.run.output;
    EXPECT_FALSE(check.Says("starts in the launcher's current folder")) << check.run.output;

    const auto start = EnterOnTheSplash();
    ASSERT_TRUE(start);
    EXPECT_TRUE(_stricmp(start->currentDir.c_str(), folder.c_str()) == 0) << start->currentDir;
    ASSERT_TRUE(WaitUntil([] { return MarkerHeld("Prod"); }, 5000));

    // The product runs: the check says so, and the launcher ends silently.
    const Check running = CheckDisc();
    EXPECT_TRUE(running.Says("\"outcome\":\"ends-silently\"")) << running.run.output;
    launcher = disc.Start(Program::Wait::Suspended);
    const Watched watched = WatchUntilExit(*launcher, 10000);
    EXPECT_TRUE(watched.ended) << "the launcher still runs; windows:\n" << DescribeTopWindows();
    EXPECT_EQ(watched.windows, "");
}

struct FallbackCase {
    const char* name;
    const char* recorded;  // the value, with %s for the product's folder
    bool program;          // Prod.exe there is the product, or text
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class FallbackTest : public LauncherTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackTest, EnterStartsTheInstallerInsteadAsTheCheckSays) {
    const FallbackCase& c = GetParam();
    if (c.program) {
        ASSERT_FALSE(InstallProduct().empty());
    } else {
        ASSERT_TRUE(products.Put("Prod\\Prod.exe", "This file is no program.\r\n"));
    }
    std::string recorded = c.recorded;
    recorded.replace(recorded.find("%s"), 2, products.Path("Prod"));
    ASSERT_TRUE(key.SetText(valueName, recorded));
    LayOutDisc();

    const Check check = CheckDisc();
    EXPECT_EQ(check.run.exitCode, 0u) << check.run.output;
    EXPECT_TRUE(check.Says("Enter start the installer instead")) << check.run.output;

    const auto start = EnterOnTheSplash();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "D:\\setup.exe");
}

const FallbackCase fallbackCases[] = {
    {"ARecordedFileThatIsNoProgram", "%s\\Prod.exe", false},
    // The whole value is the program's name: arguments make it name none.
    {"ARecordedPathWithArguments", "%s\\Prod.exe /silent", true},
};

INSTANTIATE_TEST_SUITE_P(Values, FallbackTest, ::testing::ValuesIn(fallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The installer line ------------------------------------------------------------

struct InstallerCase {
    const char* name;
    const char* line;          // line 3
    const char* file;          // the file on the disc
    std::string bytes;         // its bytes; empty: the installer stand-in
    const char* finding;       // a code the check reports, or none
    bool starts;               // whether the launcher starts it
};

void PrintTo(const InstallerCase& c, std::ostream* out) { *out << c.name; }

class InstallerLineTest : public LauncherTest, public ::testing::WithParamInterface<InstallerCase> {};

TEST_P(InstallerLineTest, TheCheckForeseesWhetherTheLauncherStartsIt) {
    const InstallerCase& c = GetParam();
    ASSERT_TRUE(disc.Parameters(ParameterText(c.line)));
    ASSERT_TRUE(disc.Picture({}));
    if (c.bytes.empty()) {
        ASSERT_TRUE(disc.Installer(c.file));
    } else {
        ASSERT_TRUE(disc.Files().Put(c.file, c.bytes));
        // A real installer beside it, which nothing must start in its place.
        if (std::string(c.file) != "setup.exe") {
            ASSERT_TRUE(disc.Installer());
        }
    }

    const Check check = CheckDisc();
    ASSERT_TRUE(check.run.finished);
    EXPECT_EQ(check.run.exitCode, c.starts ? 0u : 1u) << check.run.output;
    EXPECT_TRUE(check.Says(c.starts ? "\"outcome\":\"starts-installer\"" : "\"outcome\":\"installer-not-found\""))
        << check.run.output;
    if (c.finding) {
        EXPECT_TRUE(check.Says(std::string("\"code\":\"") + c.finding + "\"")) << check.run.output;
    }
    EXPECT_FALSE(check.Says("\"code\":\"installer-kind\"") && c.starts) << check.run.output;

    launcher = disc.Start(c.starts ? Program::Wait::Suspended : Program::Wait::Nothing);
    if (c.starts) {
        const auto start = OnlyStartAfterSilentEnd(*launcher, log);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->program, "D:\\setup.exe");
    } else {
        ExpectFileNotFound(*launcher, log);
    }
}

const InstallerCase installerCases[] = {
    {"TextNamedAsAProgram", "setup.exe", "setup.exe", "This file is no program.\r\n", "installer-kind", false},
    {"AnInstallerPackage", "setup.msi", "setup.msi", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
     "installer-kind", false},
    {"TrailingDot", "setup.exe. /s", "setup.exe", "", nullptr, true},
    // Started through the command interpreter, which starts the program.
    {"ABatchFile", "setup.bat", "setup.bat", "@D:\\setup.exe\r\n", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Lines, InstallerLineTest, ::testing::ValuesIn(installerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Paths at the system's length limit ----------------------------------------------

// A folder path below D:\ that makes "D:\" + it + "\" + name exactly
// `length` characters long.
std::string FolderFor(size_t length, const std::string& name) {
    const size_t rest = length - 3 - 1 - name.size();
    return std::string(200, 'a') + "\\" + std::string(rest - 201, 'b');
}

TEST_F(LauncherTest, AnInstallerPathAtTheLimitStartsAndOneBeyondItDoesNot) {
    // Beyond the limit first: that run must start nothing.
    for (const size_t length : {size_t{260}, size_t{259}}) {
        SCOPED_TRACE(length);
        const std::string folder = FolderFor(length, "setup.exe");
        LongPaths files;
        ASSERT_TRUE(files.Copy(InstallerStandIn(), folder + "\\setup.exe"));
        ASSERT_TRUE(disc.Parameters(ParameterText(folder + "\\setup.exe")));
        ASSERT_TRUE(disc.Picture({}));

        const Check check = CheckDisc();
        const bool starts = length <= 259;
        EXPECT_EQ(check.run.exitCode, starts ? 0u : 1u) << check.run.output;
        EXPECT_EQ(check.Says("\"code\":\"path-too-long\""), !starts) << check.run.output;

        launcher = disc.Start(starts ? Program::Wait::Suspended : Program::Wait::Nothing);
        if (starts) {
            const auto start = OnlyStartAfterSilentEnd(*launcher, log);
            ASSERT_TRUE(start);
            EXPECT_EQ(start->program.size(), length);
            log.EndAll();
        } else {
            ExpectFileNotFound(*launcher, log);
        }
    }
}

TEST_F(LauncherTest, APicturePathBeyondTheLimitIsNotFound) {
    ASSERT_FALSE(InstallProduct().empty());
    const std::string folder = FolderFor(320, "splash.bmp");
    LongPaths files;
    ASSERT_TRUE(files.Put(folder + "\\splash.bmp", SplashPicture{}.File()));
    ASSERT_TRUE(disc.Parameters(ParameterText("setup.exe", folder + "\\splash.bmp")));
    ASSERT_TRUE(disc.Installer());

    const Check check = CheckDisc();
    EXPECT_EQ(check.run.exitCode, 1u) << check.run.output;
    EXPECT_TRUE(check.Says("\"code\":\"path-too-long\",\"line\":4")) << check.run.output;
    EXPECT_TRUE(check.Says("\"outcome\":\"picture-not-found\"")) << check.run.output;

    launcher = disc.Start(Program::Wait::Nothing);
    ExpectFileNotFound(*launcher, log);
}

// A launcher whose folder is too long for its own path to fit its buffer
// (the folder's 249 characters and "Tapstart.exe" make 261) cannot build the
// installer's command: it starts nothing, shows nothing and ends, and the
// check on that folder foresees that; shorter, both start the installer.
// Wine starts no program whose path has 260 characters or more
// (CreateProcessA refuses the name, CreateProcessW finds no file even with
// the long-path prefix), so there the launcher's side is shown only in a
// folder Wine starts it from, two characters short of the limit.
TEST_F(LauncherTest, ALauncherInAFolderTooLongToNameItselfEndsWithoutAMessage) {
    for (const size_t length : {size_t{249}, size_t{247}}) {
        SCOPED_TRACE(length);
        // "D:\" + below + "\" is `length` characters long.
        const std::string below = std::string(200, 'a') + "\\" + std::string(length - 4 - 201, 'c');
        const std::string folder = "D:\\" + below + "\\";
        ASSERT_EQ(folder.size(), length);
        LongPaths files;
        ASSERT_TRUE(files.Copy(disc.Files().Path("Tapstart.exe"), below + "\\Tapstart.exe"));
        ASSERT_TRUE(files.Copy(InstallerStandIn(), below + "\\setup.exe"));
        ASSERT_TRUE(files.Put(below + "\\tapstart.txt", ParameterText()));
        ASSERT_TRUE(files.Put(below + "\\splash.bmp", SplashPicture{}.File()));
        const bool fits = length + std::string("Tapstart.exe").size() < 261;

        const Check check{RunConsole("\"" + BinDir() + "\\tapcheck.exe\" --json \"D:\\" + below + "\"")};
        ASSERT_TRUE(check.run.finished);
        EXPECT_TRUE(check.Says(fits ? "\"outcome\":\"starts-installer\"" : "\"outcome\":\"ends-silently\""))
            << check.run.output;
        EXPECT_FALSE(check.Says("\"outcome\":\"installer-not-found\"")) << check.run.output;

        launcher = std::make_unique<Program>(folder + "Tapstart.exe", folder, "", Program::Wait::Suspended);
        if (fits) {
            ASSERT_TRUE(launcher->Started()) << GetLastError();
            const auto start = OnlyStartAfterSilentEnd(*launcher, log);
            ASSERT_TRUE(start);
            EXPECT_EQ(start->program, folder + "setup.exe");
            log.EndAll();
        } else if (launcher->Started()) {
            const Watched watched = WatchUntilExit(*launcher, 10000);
            EXPECT_TRUE(watched.ended) << DescribeTopWindows();
            EXPECT_EQ(watched.windows, "");
            Settle(300);
            EXPECT_TRUE(log.Starts().empty()) << log.Describe();
        } else {
            std::cout << "Wine did not start the launcher from " << folder << "Tapstart.exe (error " << GetLastError()
                      << "); only the check's side is shown\n";
        }
        launcher.reset();
    }
}

// ---- A picture the system does not draw ------------------------------------------------

// A picture of `bits` per pixel whose every colour entry is pure red.
std::string RedPicture(uint16_t bits) {
    BmpFile bmp;
    bmp.width = 240;
    bmp.height = 120;
    bmp.bitCount = bits;
    for (int i = 0; i < (1 << bits); ++i) bmp.colourTable += Bgr0(0, 0, 255);
    bmp.pixels = std::string(static_cast<size_t>((240 * bits + 31) / 32 * 4 * 120), '\0');
    return bmp.Build();
}

TEST_F(LauncherTest, ATwoBitPictureLeavesTheWindowBlankAsTheCheckWarns) {
    ASSERT_FALSE(InstallProduct().empty());
    for (const uint16_t bits : {uint16_t{4}, uint16_t{2}}) {
        SCOPED_TRACE(bits);
        ASSERT_TRUE(disc.Parameters(ParameterText()));
        ASSERT_TRUE(disc.Files().Put("splash.bmp", RedPicture(bits)));
        ASSERT_TRUE(disc.Installer());
        const Check check = CheckDisc();
        EXPECT_EQ(check.run.exitCode, 0u) << check.run.output;
        const bool drawn = bits == 4;
        EXPECT_EQ(check.Says("\"code\":\"picture-not-drawn\""), !drawn) << check.run.output;
        EXPECT_TRUE(check.Says(drawn ? "\"drawn\":true" : "\"drawn\":false")) << check.run.output;

        HWND splash = StartToSplash();
        ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        ASSERT_TRUE(BringToFront(splash));
        Settle(300);
        SaveScreenshot("launcher_check_agreement_" + std::to_string(bits) + "bit");
        POINT middle{120, 60};
        ClientToScreen(splash, &middle);
        HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, middle.x, middle.y);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(shown == RGB(255, 0, 0), drawn) << std::hex << shown;
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(launcher->WaitForExit(5000));
    }
}

}  // namespace
