// The authoring check on the target system: what it says the launcher would
// decide from the real registry, markers and windows, and that it changes
// none of them.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fakes/bmp_builder.h"
#include "support/console.h"
#include "support/program.h"
#include "support/standin_log.h"

namespace {

using wine_support::RunConsole;
using wine_support::TempDir;

const std::string keyPath = ".DEFAULT\\Software\\Tapcheck Test";

void Save(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small complete disc in a fresh folder.
class DiscFolder {
public:
    DiscFolder() {
        Save(dir.Path() + "\\tapstart.txt", keyPath + "\r\nProgramPath\r\nsetup.exe\r\nsplash.bmp\r\n0 0 10 10\r\n");
        BmpFile bmp;
        bmp.width = 16;
        bmp.height = 16;
        bmp.pixels = std::string(16 * 48, '\x20');
        Save(dir.Path() + "\\splash.bmp", bmp.Build());
        CopyFileA(wine_support::InstallerStandIn().c_str(), (dir.Path() + "\\setup.exe").c_str(), FALSE);
    }
    const std::string& Path() const { return dir.Path(); }

private:
    TempDir dir;
};

// The test's registry value, removed again afterwards.
class InstalledValue {
public:
    explicit InstalledValue(const std::string& data) {
        HKEY key = nullptr;
        if (RegCreateKeyA(HKEY_USERS, keyPath.c_str(), &key) == ERROR_SUCCESS) {
            RegSetValueExA(key, "ProgramPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1));
            RegCloseKey(key);
        }
    }
    ~InstalledValue() { RegDeleteKeyA(HKEY_USERS, keyPath.c_str()); }
};

// A marker as the product or a launcher holds it.
class Marker {
public:
    explicit Marker(const char* name)
        : handle(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name)) {}
    ~Marker() { CloseHandle(handle); }

private:
    HANDLE handle;
};

wine_support::ConsoleRun Check(const DiscFolder& disc) {
    return RunConsole("\"" + wine_support::BinDir() + "\\tapcheck.exe\" --json \"" + disc.Path() + "\"");
}

bool Says(const wine_support::ConsoleRun& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

TEST(TapcheckOnTarget, TellsTheLaunchersDecisionFromTheRealSystem) {
    const DiscFolder disc;
    {
        const auto run = Check(disc);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Says(run, "\"outcome\":\"starts-installer\"")) << run.output;
        EXPECT_TRUE(Says(run, "\"registry\":\"key-absent\"")) << run.output;
    }
    const InstalledValue value("C:\\Acme Demo\\DemoProduct.exe");
    {
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"shows-splash\"")) << run.output;
        EXPECT_TRUE(Says(run, "\"valueBytes\":29,\"valueLimit\":256")) << run.output;
        EXPECT_TRUE(Says(run, "\"productMarker\":\"DemoProduct\",\"productMarkerState\":\"absent\"")) << run.output;
    }
    {
        const Marker product("DemoProduct");
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"ends-silently\"")) << run.output;
    }
    {
        const Marker launcher("TapStartMap");
        const auto run = Check(disc);
        EXPECT_TRUE(Says(run, "\"outcome\":\"brings-other-launcher-forward\"")) << run.output;
        EXPECT_TRUE(Says(run, "\"launcherWindow\":false")) << run.output;
    }
}

TEST(TapcheckOnTarget, CountsAValueTooLongForTheLauncherAsNotInstalled) {
    const DiscFolder disc;
    const InstalledValue value("C:\\" + std::string(300, 'p') + ".exe");
    const auto run = Check(disc);
    EXPECT_TRUE(Says(run, "\"registry\":\"too-long\"")) << run.output;
    EXPECT_TRUE(Says(run, "\"outcome\":\"starts-installer\"")) << run.output;
}

TEST(TapcheckOnTarget, RefusesPreviewsInThisBuild) {
    const DiscFolder disc;
    const auto run = RunConsole("\"" + wine_support::BinDir() + "\\tapcheck.exe\" --preview x.png \"" + disc.Path() + "\"");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Says(run, "makes no previews")) << run.output;
}

}  // namespace
