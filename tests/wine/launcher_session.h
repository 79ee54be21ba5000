#pragma once
// What every launcher test sets up: the disc in D: with Tapstart.exe, the
// registry key where the product's installer records the product's path,
// the stand-ins' log, and a folder on C: where products are "installed".
// Everything is removed again when the test ends.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "launcher/core/launch_parameters.h"
#include "tests/wine/support/file_tree.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/launcher_disc.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/splash_picture.h"
#include "tests/wine/support/standin_log.h"
#include "tests/wine/support/user_key.h"

namespace launcher_test {

constexpr char keyPath[] = ".DEFAULT\\Software\\CdtoolsTest\\Product";
constexpr char valueName[] = "InstallPath";

// The regions of the parameter file's lines 5 to 7 on the default 240 x 120
// picture.
constexpr RECT launchRegion{20, 20, 100, 50};
constexpr RECT exitRegion{140, 20, 220, 50};
constexpr RECT installRegion{20, 70, 100, 100};

inline std::string RectLine(const RECT& r) {
    return FormatHotRect(HotRect{r.left, r.top, r.right, r.bottom});
}

// The seven lines, with the installer line and picture given.
inline std::string ParameterText(const std::string& installer = "setup.exe", const std::string& picture = "splash.bmp",
                                 const RECT& launch = launchRegion, const RECT& exit = exitRegion,
                                 const RECT& install = installRegion) {
    return wine_support::CrLfLines(
        {keyPath, valueName, installer, picture, RectLine(launch), RectLine(exit), RectLine(install)});
}

// The launcher's message box: its text, caption "Tapstart", an icon, owned
// by the window that was active. (Wine's boxes do not take the topmost flag
// on, so that part is not seen here.)
inline void ExpectLauncherBox(HWND box, const char* text, HWND owner) {
    const wine_support::BoxLooks looks = wine_support::LooksOf(box);
    EXPECT_EQ(looks.text, text);
    EXPECT_EQ(looks.caption, "Tapstart");
    EXPECT_TRUE(looks.hasIcon);
    EXPECT_EQ(looks.owner, owner);
}

// A launcher that must end at once, showing nothing, with code 0, after
// starting one program: what that one told, or nothing when the count was
// wrong (a failure already).
inline std::optional<wine_support::StandInStart> OnlyStartAfterSilentEnd(wine_support::Program& launcher,
                                                                         const wine_support::StandInLog& log) {
    const wine_support::Watched watched = wine_support::WatchUntilExit(launcher, 10000);
    EXPECT_TRUE(watched.ended) << "the launcher still runs; windows:\n" << wine_support::DescribeTopWindows();
    EXPECT_EQ(watched.windows, "");
    EXPECT_EQ(launcher.ExitCode(), 0u);
    log.WaitForStarts(1, 10000);
    // Anything else it started would have come by now.
    wine_support::Settle(300);
    const std::vector<wine_support::StandInStart> starts = log.Starts();
    EXPECT_EQ(starts.size(), 1u) << log.Describe();
    if (starts.size() != 1) return std::nullopt;
    return starts.front();
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(disc.Ready()) << "no Tapstart.exe on D: (" << wine_support::BinDir() << ")";
        ASSERT_TRUE(key.Made());
        ASSERT_TRUE(log.Ready());
        ASSERT_FALSE(FindWindowA(nullptr, "Tapstart")) << "a launcher of an earlier test still runs";
    }

    // The product stand-in "installed" as `name` in its own folder on C:,
    // its path recorded as the installer would. Returns the path.
    std::string InstallProduct(const std::string& name = "Prod\\Prod.exe") {
        if (!products.Copy(wine_support::ProductStandIn(), name)) return {};
        const std::string path = products.Path(name);
        return key.SetText(valueName, path) ? path : std::string();
    }

    // The default disc: parameters, picture and installer.
    void LayOutDisc(const wine_support::SplashPicture& picture = {}) {
        ASSERT_TRUE(disc.Parameters(ParameterText()));
        ASSERT_TRUE(disc.Picture(picture));
        ASSERT_TRUE(disc.Installer());
    }

    // Starts the launcher and waits for its splash, painted.
    HWND StartToSplash() {
        launcher = disc.Start();
        if (!launcher->Started()) return nullptr;
        return wine_support::WaitForSplash(*launcher);
    }

    // Starts the launcher to its splash, presses Enter as a user would and
    // waits for it to end: the one start it made, or nothing (a failure
    // already) when there was no splash or not exactly one start.
    std::optional<wine_support::StandInStart> EnterOnTheSplash() {
        HWND splash = StartToSplash();
        EXPECT_NE(splash, nullptr) << "no splash; windows:\n" << wine_support::DescribeTopWindows();
        if (!splash || !wine_support::BringToFront(splash)) return std::nullopt;
        wine_support::PressKey(VK_RETURN);
        EXPECT_TRUE(launcher->WaitForExit(10000));
        const std::vector<wine_support::StandInStart> starts = log.WaitForStarts(1, 10000);
        EXPECT_EQ(starts.size(), 1u) << log.Describe();
        if (starts.size() != 1) return std::nullopt;
        return starts.front();
    }

    // Declared first, removed last: products must have ended before.
    wine_support::FileTree products{"C:\\cdtools-test\\"};
    wine_support::LauncherDisc disc;
    wine_support::UserKey key{keyPath};
    wine_support::StandInLog log;
    std::unique_ptr<wine_support::Program> launcher;
};

}  // namespace launcher_test
