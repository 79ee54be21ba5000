// The real Tapstart.exe's splash window under Wine, for an installed
// product: where it stands, what it shows, and what real clicks and keys on
// it start.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "launcher/core/splash_placement.h"
#include "platform/system/window_limits.h"
#include "tests/wine/launcher_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/snapshot.h"
#include "tests/wine/support/spy.h"

using namespace wine_support;
using namespace launcher_test;

namespace {

// A client point of the splash on screen.
POINT OnScreen(HWND splash, POINT client) {
    // The splash has a border, so its client origin is not its window's corner; points have to be
    // converted before they are clicked or read from the screen.
    ClientToScreen(splash, &client);
    return client;
}

// Colours are compared as text so that a failed check prints them readably: a COLORREF keeps red
// in its low byte, and RGB(255, 0, 16) becomes "#ff0010".
std::string Hex(COLORREF c) {
    char text[16];
    wsprintfA(text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// ---- Place, looks and title ------------------------------------------------------

struct LooksCase {
    // Becomes the last part of the test's name and of its screenshot's file name, so it has to be
    // unique and made of letters and digits.
    const char* name;
    int bitCount;
    bool topDown;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const LooksCase& c, std::ostream* out) { *out << c.name; }

class SplashLooksTest : public LauncherTest, public ::testing::WithParamInterface<LooksCase> {};

// The picture is 250 x 130, not the default 240 x 120, so a window of a fixed size would fail. The
// checks go from the window's rectangle and styles to the pixels that stand on the screen.
TEST_P(SplashLooksTest, StandsAtTheCornerWithThePicturesSizeAndShowsItsPixels) {
    SplashPicture picture;
    picture.bitCount = GetParam().bitCount;
    picture.topDown = GetParam().topDown;
    picture.width = 250;
    picture.height = 130;
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc(picture);
    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();

    // Where the placement rule puts it (the screen's corner), at the picture's size.
    RECT outer;
    GetWindowRect(splash, &outer);
    // The expected place is worked out by the placement function itself for the present screen, so
    // the test holds no coordinates of its own and runs at any resolution.
    const SplashPlacement placed = PlaceSplash(SystemWindowScreen(), picture.width, picture.height);
    EXPECT_EQ(outer.left, placed.x);
    EXPECT_EQ(outer.top, placed.y);
    // The outer rectangle has the picture's size, border included. The client area is therefore
    // smaller than the picture, which is why the last columns and rows cannot be seen.
    EXPECT_EQ(outer.right - outer.left, picture.width);
    EXPECT_EQ(outer.bottom - outer.top, picture.height);
    const LONG style = GetWindowLongA(splash, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_BORDER);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Testing it with & would succeed for the
    // border alone, so the dialog frame bit is tested by itself.
    EXPECT_FALSE(style & WS_DLGFRAME) << "a caption or dialog frame";
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // No waiting here: StartToSplash returned a painted splash, so the title has to be there
    // already.
    EXPECT_TRUE(launcher->WaitForWindow("TapStart", 0));
    EXPECT_EQ(launcher->TopWindows().size(), 1u) << DescribeTopWindows();

    // The pixels are read from the screen and not from the window, so a window lying over the
    // splash would be read in its place.
    ASSERT_TRUE(BringToFront(splash));
    Settle(300);
    SaveScreenshot(std::string("launcher_splash_") + GetParam().name);
    RECT client;
    GetClientRect(splash, &client);
    HDC screen = GetDC(nullptr);
    // Each quarter's middle and its corners next to the others; the border
    // hides the last columns and rows.
    const int w = picture.width, h = picture.height;
    // For 250 x 130 the quarters' middles are (62, 32), (187, 32), (62, 97) and (187, 97), and the
    // four pixels around the centre run from (124, 64) to (125, 65). A picture upside down,
    // mirrored or moved by one pixel shows at one of them. The client rectangle's right and bottom
    // are exclusive, hence the - 1 in the last point.
    const POINT points[] = {{w / 4, h / 4},     {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4},
                            {0, 0},             {w / 2 - 1, h / 2 - 1}, {w / 2, h / 2 - 1}, {w / 2 - 1, h / 2},
                            {w / 2, h / 2},     {client.right - 1, client.bottom - 1}};
    for (const POINT& p : points) {
        const POINT at = OnScreen(splash, p);
        EXPECT_EQ(Hex(GetPixel(screen, at.x, at.y)), Hex(picture.ColourAt(p.x, p.y))) << "at " << p.x << ", " << p.y;
    }
    ReleaseDC(nullptr, screen);

    // The launcher has to be gone before the next test: SetUp there fails on a window titled
    // "Tapstart", and FindWindow compares titles without regard to case, so this splash would
    // match.
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(launcher->WaitForExit(5000));
}

// A picture stored top-down is shown upright, in a window of its height.
constexpr LooksCase looksCases[] = {{"EightBit", 8, false}, {"TwentyFourBit", 24, false}, {"TopDown", 24, true}};

// Runs in the compiler, and so needs SplashPicture::Writes to be constexpr. It stops at the first
// bit count that cannot be written.
constexpr bool EveryCaseWritten() {
    for (const LooksCase& c : looksCases) {
        if (!SplashPicture::Writes(c.bitCount)) return false;
    }
    return true;
}
// A row added to looksCases with an unsupported bit count stops the build here, before it could
// fail as a missing splash at run time.
static_assert(EveryCaseWritten(), "a case's bit count that SplashPicture::File does not write (teach it first)");

INSTANTIATE_TEST_SUITE_P(Pictures, SplashLooksTest, ::testing::ValuesIn(looksCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The title comes with the first paint: a launcher started while the first
// one's splash is shown but not yet painted must not find it. Read from the
// system's own records, not by looking at the window now and then (a look
// that comes late, on a loaded machine, sees the title already): the
// window's creation, showing and name changes as the system recorded them,
// in their order, and every message the splash got, with its title and
// visibility at the moment the system handed the message over.
TEST_F(LauncherTest, TheTitleIsEmptyUntilTheFirstPaintAndTapStartAfterIt) {
    // The order of the set-up matters: the spy's hooks first, then the launcher suspended, then
    // the event hook on its process id, and only then Resume. Any other order could lose the
    // window's first events.
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc();
    Spy spy("message_spy.dll");
    // Two hooks, since messages reach a window in two ways: WH_CALLWNDPROC sees those that are
    // sent, such as WM_SETTEXT, and WH_GETMESSAGE those taken from the queue, such as WM_PAINT.
    // The spy's lines tell them apart as "sent" and "taken".
    ASSERT_TRUE(spy.HookEverywhere(WH_CALLWNDPROC, "SentHook")) << GetLastError();
    ASSERT_TRUE(spy.HookEverywhere(WH_GETMESSAGE, "TakenHook")) << GetLastError();
    // WindowEvents needs the process id, which exists only once the process does. Suspended, the
    // launcher has an id but cannot make its window yet.
    launcher = disc.Start(Program::Wait::Suspended);
    ASSERT_TRUE(launcher->Started());
    WindowEvents events(launcher->Id());
    ASSERT_TRUE(events.Hooked()) << GetLastError();
    launcher->Resume();

    // Its final state, waited for; the order is read from the records.
    HWND splash = WaitForSplash(*launcher);
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    // Waits for the name change to be recorded, at most 5 seconds. A timeout is not checked here:
    // the name is then missing from the order compared below, which fails with the events listed.
    events.PumpUntil(
        [&] {
            for (const WindowEvent& event : events.Of(splash)) {
                if (event.event == EVENT_OBJECT_NAMECHANGE) return true;
            }
            return false;
        },
        5000);

    // The system's order: made, shown, and only then named.
    std::string order;
    // Each kind of event counts at its first occurrence, so create, show, name, show gives "create
    // show name ". A kind that is not expected would be added as well and fail the comparison.
    for (const WindowEvent& event : events.Of(splash)) {
        const std::string name = EventName(event.event);
        if (order.find(name) == std::string::npos) order += name + " ";
    }
    EXPECT_EQ(order, "create show name ") << "the splash is " << Hwnd(splash) << "; events:\n" << events.Describe();

    // The splash's own record: untitled until its first paint began, visible
    // by then, and titled TapStart in that paint.
    const std::vector<std::string> lines = spy.TakeThrough("loaded");
    ASSERT_FALSE(lines.empty()) << "the spy did not come into the launcher";
    // The space after the handle keeps it from matching a longer handle that begins with the same
    // digits.
    const std::string window = " window " + Hwnd(splash) + " ";
    std::vector<std::string> told;
    // The lines taken are not used; the call is there so that the naming has been told before the
    // record is read. The loop below needs Lines to hold the earlier messages too, as it looks for
    // the paint that came before.
    spy.TakeThrough("sent WM_SETTEXT" + window);
    for (const std::string& line : spy.Lines()) {
        if (line.find(window) != std::string::npos) told.push_back(line);
    }
    std::string described;
    for (const std::string& line : told) described += "    " + line + "\n";
    // The index of the first WM_PAINT. Without one it ends at told.size(), and the assertion below
    // stops the test before told[paint] is read.
    size_t paint = 0;
    while (paint < told.size() && told[paint].find(" WM_PAINT ") == std::string::npos) ++paint;
    ASSERT_LT(paint, told.size()) << "no paint was told:\n" << described;
    EXPECT_NE(told[paint].find("visible 1 title \"\""), std::string::npos) << "the first paint:\n" << described;
    for (size_t i = 0; i < paint; ++i) {
        EXPECT_NE(told[i].find("title \"\""), std::string::npos) << "titled before the first paint:\n" << described;
        EXPECT_EQ(told[i].find(" WM_SETTEXT "), std::string::npos) << "named before the first paint:\n" << described;
    }
    // The search can start at the paint, because the loop above has already failed the test for a
    // WM_SETTEXT before it.
    size_t named = paint;
    while (named < told.size() && told[named].find("sent WM_SETTEXT") == std::string::npos) ++named;
    ASSERT_LT(named, told.size()) << "never named after the first paint:\n" << described;
    EXPECT_NE(told[named].find("text \"TapStart\""), std::string::npos) << described;
    // Nothing between the paint's start and the name but what the paint
    // itself sends: no message from the queue.
    for (size_t i = paint + 1; i < named; ++i) {
        // While a window procedure handles WM_PAINT, the thread is not back in its message loop. A
        // "taken" line between the paint and the name would mean that the title was set later,
        // outside the paint. compare gives 0 for equal text, so NE means "does not begin with".
        EXPECT_NE(told[i].compare(0, 6, "taken "), 0) << "named after the first paint ended:\n" << described;
    }

    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(launcher->WaitForExit(5000));
}

// ---- Clicks --------------------------------------------------------------------

enum class Outcome { Nothing, Product, Installer, Ends, TwoThingsMessage };

// The members with defaults come last so that a row may leave them out: a plain left click on the
// default regions needs just a name, a point and an outcome.
struct ClickCase {
    const char* name;
    POINT at;  // client coordinates, the picture's pixels
    Outcome outcome;
    bool rightButton = false;
    RECT launch = launchRegion;
    RECT exit = exitRegion;
    RECT install = installRegion;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

// Shared by the click and key tests. A test stores its window in splash before it calls
// ExpectOutcome, which checks that window and closes it when nothing was to happen.
class SplashActionTest : public LauncherTest {
protected:
    // What must have happened after an action: the launcher gone, and the
    // one program (or none) started as the launcher starts it.
    void ExpectOutcome(Outcome outcome, const std::string& productPath) {
        // That nothing happens cannot be waited for, so a wrong start or exit gets 800 ms to show
        // itself. The assertions here leave only this method, not the calling test, which is why
        // the call is each test's last step.
        if (outcome == Outcome::Nothing) {
            Settle(800);
            EXPECT_TRUE(launcher->Running()) << "the launcher ended";
            EXPECT_TRUE(IsWindowVisible(splash));
            EXPECT_TRUE(log.Starts().empty()) << log.Describe();
            // Still usable: Escape closes it.
            ASSERT_TRUE(BringToFront(splash));
            PressKey(VK_ESCAPE);
            EXPECT_TRUE(launcher->WaitForExit(5000));
            return;
        }
        // The launcher ends only after its box is answered, so OK is pressed before the common
        // wait for the exit below. From there on this outcome is checked like Ends: no program
        // started.
        if (outcome == Outcome::TwoThingsMessage) {
            HWND box = launcher->WaitForMessageBox(5000);
            ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
            EXPECT_EQ(MessageBoxText(box), twoThings);
            EXPECT_TRUE(PressOk(box));
        }
        EXPECT_TRUE(launcher->WaitForExit(10000)) << "the launcher still runs; windows:\n" << DescribeTopWindows();
        if (outcome == Outcome::Ends || outcome == Outcome::TwoThingsMessage) {
            // The launcher is gone, but a program it wrongly started may not have written to the
            // log yet.
            Settle(300);
            EXPECT_TRUE(log.Starts().empty()) << log.Describe();
            return;
        }
        const std::vector<StandInStart> starts = log.WaitForStarts(1, 10000);
        ASSERT_EQ(starts.size(), 1u) << log.Describe();
        if (outcome == Outcome::Product) {
            EXPECT_EQ(starts[0].program, productPath);
            // The product's path is expected in quotes, the installer's below without them, as
            // D:\setup.exe holds no space. SpacedDiscTest has the quoted installer.
            EXPECT_EQ(starts[0].commandLine, "\"" + productPath + "\"");
            EXPECT_EQ(starts[0].currentDir, productPath.substr(0, productPath.find_last_of('\\')));
            EXPECT_TRUE(MarkerHeld("Prod"));
        } else {
            EXPECT_EQ(starts[0].program, "D:\\setup.exe");
            EXPECT_EQ(starts[0].commandLine, "D:\\setup.exe");
            EXPECT_EQ(starts[0].currentDir, "D:\\");
        }
    }

    HWND splash = nullptr;
};

class SplashClickTest : public SplashActionTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SplashClickTest, TheFirstRegionHoldingThePressActs) {
    const ClickCase& c = GetParam();
    const std::string product = InstallProduct();
    ASSERT_FALSE(product.empty());
    // The parameter file is written here and not by LayOutDisc, which knows only the default
    // regions.
    ASSERT_TRUE(disc.Parameters(ParameterText("setup.exe", "splash.bmp", c.launch, c.exit, c.install)));
    ASSERT_TRUE(disc.Picture({}));
    ASSERT_TRUE(disc.Installer());
    splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));

    const POINT at = OnScreen(splash, c.at);
    if (c.rightButton) {
        // The button events carry no position and act where the cursor stands, so it is moved
        // first and given a moment to arrive.
        SetCursorPos(at.x, at.y);
        Settle(50);
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, inputs, sizeof(INPUT));
        Settle();
    } else {
        ClickAt(at);
    }
    ExpectOutcome(c.outcome, product);
}

// Right and bottom do not belong to a region, so this one holds no point, not even (0, 0), where
// AllRegionsEmpty clicks.
constexpr RECT none{0, 0, 0, 0};

// Left and top belong to a region, right and bottom do not: launch {20, 20, 100, 50} holds x from
// 20 to 99 and y from 20 to 49, so (99, 49) starts the product and (100, 35) does nothing. In the
// overlap rows the point lies in two regions: (80, 40) in launch and exit, (70, 75) in exit and
// install, and the earlier one has to win.
const ClickCase clickCases[] = {
    {"InsideLaunch", {60, 35}, Outcome::Product},
    {"LaunchTopLeftCorner", {20, 20}, Outcome::Product},
    {"LaunchLastPixel", {99, 49}, Outcome::Product},
    {"LaunchRightEdge", {100, 35}, Outcome::Nothing},
    {"LaunchBottomEdge", {60, 50}, Outcome::Nothing},
    {"LaunchLeftOfIt", {19, 35}, Outcome::Nothing},
    {"InsideExit", {180, 35}, Outcome::Ends},
    {"ExitTopEdge", {180, 20}, Outcome::Ends},
    {"ExitRightEdge", {220, 35}, Outcome::Nothing},
    {"InsideInstall", {60, 85}, Outcome::Installer},
    {"InstallLeftEdge", {20, 85}, Outcome::Installer},
    {"InstallBottomEdge", {60, 100}, Outcome::Nothing},
    {"OutsideEveryRegion", {180, 90}, Outcome::Nothing},
    {"RightButtonInLaunch", {60, 35}, Outcome::Nothing, true},
    {"RightButtonInExit", {180, 35}, Outcome::Nothing, true},
    // Overlapping regions: launch is tried first, then exit, then install.
    {"LaunchOverExit", {80, 40}, Outcome::Product, false, {20, 20, 100, 50}, {60, 30, 200, 80}, installRegion},
    {"ExitOverInstall", {70, 75}, Outcome::Ends, false, launchRegion, {60, 30, 200, 80}, {20, 70, 100, 100}},
    {"AllRegionsEmpty", {0, 0}, Outcome::Nothing, false, none, none, none},
};

INSTANTIATE_TEST_SUITE_P(Points, SplashClickTest, ::testing::ValuesIn(clickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Keys ------------------------------------------------------------------------

enum class Product { Installed, ValueRemovedAfterStart, FileMissing, NotAProgram };

struct KeyCase {
    const char* name;
    WORD key;
    WORD modifier;  // held around the key; 0: none
    Product product;
    Outcome outcome;
    bool regionsEmpty = false;
    bool installerMissing = false;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class SplashKeyTest : public SplashActionTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SplashKeyTest, KeysActOnTheSplash) {
    const KeyCase& c = GetParam();
    std::string product = InstallProduct();
    ASSERT_FALSE(product.empty());
    // InstallProduct has recorded the path already and the registry value stays, so the launcher
    // still finds a product recorded and shows its splash; the trouble comes when Enter tries to
    // start it.
    if (c.product == Product::FileMissing || c.product == Product::NotAProgram) {
        // The recorded path names a file that is gone, or one that is no program.
        ASSERT_TRUE(products.Remove("Prod\\Prod.exe"));
        if (c.product == Product::NotAProgram) {
            ASSERT_TRUE(products.Put("Prod\\Prod.exe", "not a program"));
        }
    }
    ASSERT_TRUE(disc.Parameters(c.regionsEmpty ? ParameterText("setup.exe", "splash.bmp", none, none, none)
                                               : ParameterText()));
    ASSERT_TRUE(disc.Picture({}));
    if (!c.installerMissing) {
        ASSERT_TRUE(disc.Installer());
    }
    splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    // The value goes only after the splash is up. Without it from the start, the launcher would
    // run the installer at once and show no splash. The expected outcome needs the value to be
    // read again on Enter.
    if (c.product == Product::ValueRemovedAfterStart) {
        ASSERT_TRUE(key.Remove(valueName));
    }
    ASSERT_TRUE(BringToFront(splash));

    if (c.modifier) {
        PressKey(c.key, {c.modifier});
    } else {
        PressKey(c.key);
    }
    ExpectOutcome(c.outcome, product);
}

// Rows with empty regions show that the keys do not depend on them. With the product's file gone
// and no installer on the disc, neither can be started, which leaves the message.
const KeyCase keyCases[] = {
    {"EnterStartsTheProductInItsFolder", VK_RETURN, 0, Product::Installed, Outcome::Product},
    {"EnterWithEveryRegionEmpty", VK_RETURN, 0, Product::Installed, Outcome::Product, true},
    {"EnterAfterTheValueWasRemovedStartsTheInstallerFromTheDisc", VK_RETURN, 0, Product::ValueRemovedAfterStart,
     Outcome::Installer},
    {"EnterWithTheProductGoneStartsTheInstaller", VK_RETURN, 0, Product::FileMissing, Outcome::Installer},
    {"EnterWithTheProductNoProgramStartsTheInstaller", VK_RETURN, 0, Product::NotAProgram, Outcome::Installer},
    {"EnterWithTheProductGoneAndNoInstaller", VK_RETURN, 0, Product::FileMissing, Outcome::TwoThingsMessage, false,
     true},
    {"Escape", VK_ESCAPE, 0, Product::Installed, Outcome::Ends},
    {"EscapeWithEveryRegionEmpty", VK_ESCAPE, 0, Product::Installed, Outcome::Ends, true},
    {"AltF4", VK_F4, VK_MENU, Product::Installed, Outcome::Ends},
    {"SpaceDoesNothing", VK_SPACE, 0, Product::Installed, Outcome::Nothing},
};

INSTANTIATE_TEST_SUITE_P(Keys, SplashKeyTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A recorded path without a folder: started as it stands, from the
// launcher's own folder, which it also leaves current.
TEST_F(LauncherTest, AProductPathWithoutAFolderStartsFromTheCurrentDirectory) {
    ASSERT_TRUE(disc.Files().Copy(ProductStandIn(), "Prod.exe"));
    ASSERT_TRUE(key.SetText(valueName, "Prod.exe"));
    LayOutDisc();
    const auto start = EnterOnTheSplash();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "D:\\Prod.exe");
    EXPECT_EQ(start->commandLine, "\"Prod.exe\"");
    EXPECT_EQ(start->currentDir, "D:\\");
}

// ---- An installer that is missing ------------------------------------------------

TEST_F(LauncherTest, AnInstallClickWithTheInstallerMissingShowsTheTwoThingsMessageAndEnds) {
    // disc.Installer is left out on purpose: the parameter file names setup.exe, but the disc does
    // not hold it.
    ASSERT_FALSE(InstallProduct().empty());
    ASSERT_TRUE(disc.Parameters(ParameterText()));
    ASSERT_TRUE(disc.Picture({}));
    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    // (60, 85) lies inside the install region {20, 70, 100, 100}.
    ClickAt(OnScreen(splash, {60, 85}));

    HWND box = launcher->WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ExpectLauncherBox(box, twoThings, splash);
    EXPECT_TRUE(launcher->Running());
    EXPECT_TRUE(PressOk(box));
    EXPECT_TRUE(launcher->WaitForExit(5000));
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();
}

// ---- Nothing left behind ---------------------------------------------------------

struct SystemState {
    // Now fills these by position, so their order has to match its list: files, users, machine.
    // The files of both drives are joined in one snapshot.
    Snapshot files, users, machine;
    static SystemState Now() {
        return {[] {
                    Snapshot all = FilesBelow("C:\\");
                    for (auto& entry : FilesBelow("D:\\")) all.insert(entry);
                    return all;
                }(),
                RegistryBelow(HKEY_USERS, "HKEY_USERS"), RegistryBelow(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE")};
    }
};

// The first snapshot is taken after the product and the disc are laid out, so the test's own files
// are in both. The second waits for the launcher's end, so that what it might write on closing is
// seen too.
TEST_F(LauncherTest, ShowingAndClosingTheSplashChangesNoFileAndNoRegistryValue) {
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc();
    const DWORD start = GetTickCount();
    const SystemState before = SystemState::Now();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms.
    const DWORD taken = GetTickCount() - start;

    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(launcher->WaitForExit(5000));
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();

    const SystemState after = SystemState::Now();
    // Two snapshots that saw nothing would be equal as well; these lower bounds keep the
    // comparisons below from passing on empty ones.
    EXPECT_GT(before.files.size(), 500u) << "the prefix's files were not seen (" << taken << " ms)";
    EXPECT_GT(before.machine.size(), 1000u) << "the registry was not seen";
    EXPECT_EQ(Differences(before.files, after.files), "");
    EXPECT_EQ(Differences(before.users, after.users), "");
    EXPECT_EQ(Differences(before.machine, after.machine), "");
}

// ---- Spaces in paths ------------------------------------------------------------

// An unquoted path with a space would let C:\Program.exe run instead.
TEST_F(LauncherTest, AProductPathWithASpaceStartsTheProductNotAProgramPlantedBeforeIt) {
    FileTree planted("C:\\");
    ASSERT_FALSE(Exists("C:\\Program.exe")) << "left over from elsewhere";
    ASSERT_TRUE(planted.Copy(InstallerStandIn(), "Program.exe"));
    FileTree folder("C:\\Program Files\\Cdtools Prod\\");
    ASSERT_TRUE(folder.Copy(ProductStandIn(), "Prod.exe"));
    const std::string product = folder.Path("Prod.exe");
    ASSERT_TRUE(key.SetText(valueName, product));
    LayOutDisc();
    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    ClickAt(OnScreen(splash, {60, 35}));

    EXPECT_TRUE(launcher->WaitForExit(10000));
    const std::vector<StandInStart> starts = log.WaitForStarts(1, 10000);
    Settle(300);
    // Counted again after the pause, since the wait above can return at the first start and miss a
    // second one.
    ASSERT_EQ(log.Starts().size(), 1u) << log.Describe();
    EXPECT_EQ(starts[0].program, product);
    EXPECT_EQ(starts[0].currentDir, "C:\\Program Files\\Cdtools Prod");
    EXPECT_TRUE(MarkerHeld("Prod"));
    // folder and planted are locals and go before the fixture's log does. The product still runs,
    // and Windows does not delete the file of a running program, so it is ended here.
    log.EndAll();
}

struct SpacedDiscCase {
    const char* name;
    const char* installerLine;
    const char* installer;    // the file, in the disc's folder
    const char* commandLine;  // after the folder, quoted as the launcher quotes it
};

void PrintTo(const SpacedDiscCase& c, std::ostream* out) { *out << c.name; }

// Not built on LauncherTest, whose disc stands at the root of D:; this test makes its own disc,
// key and log in its body.
class SpacedDiscTest : public ::testing::Test, public ::testing::WithParamInterface<SpacedDiscCase> {};

// A disc copied to a folder with a space: D:\My.exe outside it must not run.
TEST_P(SpacedDiscTest, TheInstallerInTheFolderStartsAndNothingOutsideIt) {
    const SpacedDiscCase& c = GetParam();
    FileTree root("D:\\");
    ASSERT_TRUE(root.Copy(InstallerStandIn(), "My.exe"));
    LauncherDisc disc("My Disc");
    ASSERT_TRUE(disc.Ready());
    // The key is made but no path is recorded in it, so no product counts as installed and the
    // launcher goes straight to the installer, without a splash.
    UserKey key(keyPath);
    StandInLog log;
    ASSERT_TRUE(disc.Parameters(ParameterText(c.installerLine)));
    ASSERT_TRUE(disc.Picture({}));
    ASSERT_TRUE(disc.Installer(c.installer));

    // Suspended, so that no window can come and go before OnlyStartAfterSilentEnd watches for it.
    auto launcher = disc.Start(Program::Wait::Suspended);
    const auto start = OnlyStartAfterSilentEnd(*launcher, log);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, disc.Files().Path(c.installer));
    EXPECT_EQ(start->commandLine, c.commandLine);
    // The disc's folder is current even when the installer lies in a folder below it, as in
    // ProgramNameWithASpace.
    EXPECT_EQ(start->currentDir, "D:\\My Disc");
}

// The quotes go around the program and leave the arguments outside. In the last row the first
// space belongs to the program's name, so cutting the line there would look for a program called
// Setup.
const SpacedDiscCase spacedDiscCases[] = {
    {"PlainInstallerLine", "setup.exe", "setup.exe", "\"D:\\My Disc\\setup.exe\""},
    {"WithArguments", "setup.exe /s", "setup.exe", "\"D:\\My Disc\\setup.exe\" /s"},
    {"ProgramNameWithASpace", "Setup Files\\setup.exe -s", "Setup Files\\setup.exe",
     "\"D:\\My Disc\\Setup Files\\setup.exe\" -s"},
};

INSTANTIATE_TEST_SUITE_P(Lines, SpacedDiscTest, ::testing::ValuesIn(spacedDiscCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
