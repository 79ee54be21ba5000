// The real Tapstart.exe under Wine with a picture that loads but whose
// window would show none of it: the message of a picture that does not load,
// then the end, with the launcher's marker gone, and the next start with a
// good picture shows its splash. The smallest picture that shows something,
// and one wider than a window can be, still show. The authoring check, run
// on the same disc beforehand, says each time what the launcher then does.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "launcher/core/splash_placement.h"
#include "platform/system/window_limits.h"
#include "tests/wine/launcher_session.h"
#include "tests/wine/support/console.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"

using namespace wine_support;
using namespace launcher_test;

namespace {

struct PictureCase {
    const char* name;
    int width;
    int height;
    bool shows;
    SIZE client;  // of the splash window, when it shows
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class WindowOfPictureTest : public LauncherTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    // The Windows build of the authoring check on the disc, as an author
    // runs it on the target machine.
    ConsoleRun CheckDisc() const {
        return RunConsole("\"" + BinDir() + "\\tapcheck.exe\" --json " + disc.Folder());
    }
};

bool Says(const ConsoleRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

TEST_P(WindowOfPictureTest, TheCheckForetellsWhetherTheSplashShowsOrTheMissingPictureMessage) {
    const PictureCase& c = GetParam();
    ASSERT_FALSE(InstallProduct().empty());
    SplashPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    LayOutDisc(picture);

    const ConsoleRun check = CheckDisc();
    ASSERT_TRUE(check.finished);
    EXPECT_TRUE(Says(check, "\"loaded\":true")) << check.output;
    EXPECT_EQ(check.exitCode, c.shows ? 0u : 1u) << check.output;
    EXPECT_EQ(Says(check, "\"code\":\"picture-window-empty\""), !c.shows) << check.output;
    EXPECT_TRUE(Says(check, c.shows ? "\"outcome\":\"shows-splash\"" : "\"outcome\":\"picture-not-found\""))
        << check.output;

    launcher = disc.Start();
    ASSERT_TRUE(launcher->Started());
    if (c.shows) {
        HWND splash = WaitForSplash(*launcher);
        ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        RECT outer{}, client{};
        GetWindowRect(splash, &outer);
        GetClientRect(splash, &client);
        // The system cuts a window wider than it can be; the picture's left
        // part shows. The placement rule, given this system, knows it.
        const SplashPlacement placed = PlaceSplash(SystemWindowScreen(), c.width, c.height);
        EXPECT_EQ(outer.left, placed.x);
        EXPECT_EQ(outer.top, placed.y);
        EXPECT_EQ(client.right, c.client.cx);
        EXPECT_EQ(client.bottom, c.client.cy);
        EXPECT_EQ(outer.right - outer.left, placed.outerWidth);
        EXPECT_EQ(outer.bottom - outer.top, placed.outerHeight);
        EXPECT_EQ(client.right, placed.clientWidth);
        EXPECT_EQ(client.bottom, placed.clientHeight);
        ASSERT_TRUE(BringToFront(splash));
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(launcher->WaitForExit(5000));
        EXPECT_EQ(launcher->ExitCode(), 0u);
        return;
    }

    HWND box = launcher->WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ExpectLauncherBox(box, fileNotFound, nullptr);
    Settle(300);
    EXPECT_EQ(launcher->TopWindows().size(), 1u) << "the message only; windows:\n" << DescribeTopWindows();
    EXPECT_TRUE(PressOk(box));
    ASSERT_TRUE(launcher->WaitForExit(5000)) << "the launcher still runs; windows:\n" << DescribeTopWindows();
    EXPECT_EQ(launcher->ExitCode(), 0u);
    EXPECT_FALSE(MarkerHeld("TapStartMap")) << "the launcher's marker outlived it";
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();

    // The author mends the picture: the next start shows it.
    ASSERT_TRUE(disc.Picture({}));
    const ConsoleRun mended = CheckDisc();
    EXPECT_EQ(mended.exitCode, 0u) << mended.output;
    launcher = disc.Start();
    HWND splash = WaitForSplash(*launcher);
    ASSERT_NE(splash, nullptr) << "no splash after the picture was mended; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(launcher->WaitForExit(5000));
}

const PictureCase pictureCases[] = {
    {"ZeroWide", 0, 200, false, {}},
    {"WiderThanAWindowAndOneHigh", 70000, 1, false, {}},
    {"TwoByTwoAllUnderTheBorder", 2, 2, false, {}},
    {"ThreeByThreeShowsOnePixel", 3, 3, true, {1, 1}},
    {"WiderThanAWindowShowsItsLeftPart", 70000, 3, true, {32765, 1}},
};

INSTANTIATE_TEST_SUITE_P(Pictures, WindowOfPictureTest, ::testing::ValuesIn(pictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the launcher is given as the system's limits is what a window of the
// splash's kind meets, and what the check takes for a typical Windows.
TEST(SystemWindowLimits, AreWhatAPopupWithABorderMeets) {
    const WindowLimits limits = SystemWindowLimits();
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_BORDER, 0, 0, 100, 50, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.right - outer.left - client.right, 2 * limits.borderWidth);
    EXPECT_EQ(outer.bottom - outer.top - client.bottom, 2 * limits.borderHeight);
    MoveWindow(window, 0, 0, 100000, 90000, FALSE);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, limits.maxWidth);
    EXPECT_EQ(outer.bottom - outer.top, limits.maxHeight);
    DestroyWindow(window);

    const WindowScreen screen = SystemWindowScreen();
    EXPECT_EQ(screen.screen, (ScreenArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(screen.workArea, (ScreenArea{work.left, work.top, work.right, work.bottom}));
    EXPECT_EQ(screen.limits, limits);

    EXPECT_EQ(limits.maxWidth, typicalWindowLimits.maxWidth);
    EXPECT_EQ(limits.maxHeight, typicalWindowLimits.maxHeight);
    EXPECT_EQ(limits.borderWidth, typicalWindowLimits.borderWidth);
    EXPECT_EQ(limits.borderHeight, typicalWindowLimits.borderHeight);
}

}  // namespace
