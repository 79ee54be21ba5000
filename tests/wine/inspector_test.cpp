// The real Kestrix.exe under Wine, driven with real keys and clicks: what a
// user sees at start, tab switching, Enter and Escape on each page, the
// About box and F1.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "inspector/core/system_info_lines.h"
#include "inspector/res/resource.h"
#include "tests/wine/inspector_session.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using inspector_test::InspectorSession;
using inspector_test::systemInfoTab;
using inspector_test::techSupportTab;
using inspector_test::troubleshootingTab;

namespace {

int DriveLineCount(HWND page) {
    return static_cast<int>(SendDlgItemMessageA(page, IDC_HARD_DRIVES, LB_GETCOUNT, 0, 0));
}

// Clicks a tab and checks the rule every tab change must leave behind.
void SelectTab(InspectorSession& inspector, int tab) {
    inspector.ClickTab(tab);
    // The inspector takes the click up in its own time.
    WaitUntil(
        [&] {
            return inspector.SelectedTab() == tab && inspector.VisiblePageCount() == 1 &&
                   inspector.FocusInside(inspector.Page(tab));
        },
        3000);
    ASSERT_EQ(inspector.SelectedTab(), tab);
    ASSERT_EQ(inspector.VisiblePageCount(), 1) << "after selecting tab " << tab;
    ASSERT_TRUE(IsWindowVisible(inspector.Page(tab))) << "tab " << tab;
    ASSERT_TRUE(inspector.FocusInside(inspector.Page(tab))) << "tab " << tab;
}

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(inspector.program().Started());
        ASSERT_NE(inspector.main(), nullptr) << "no Kestrix window";
        ASSERT_TRUE(BringToFront(inspector.main()));
    }
    InspectorSession inspector;
};

TEST_F(InspectorTest, StartShowsSystemInfoFilledWithQuitFocused) {
    HWND page = inspector.Page(systemInfoTab);
    ASSERT_NE(page, nullptr);
    // The processor library lies beside the program: no message.
    EXPECT_EQ(inspector.program().WaitForMessageBox(0), nullptr);
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value) {
            EXPECT_FALSE(ControlText(page, line.controlId).empty()) << line.label;
        }
    }
    // C: and Z: are fixed disks in every prefix.
    EXPECT_GE(DriveLineCount(page), 2);
    EXPECT_EQ(inspector.SelectedTab(), systemInfoTab);
    EXPECT_EQ(inspector.VisiblePageCount(), 1);
    EXPECT_TRUE(IsWindowVisible(page));
    HWND focus = inspector.Focus();
    EXPECT_EQ(focus, GetDlgItem(inspector.main(), IDCANCEL)) << "\"Quit\" should hold the focus";
    EXPECT_EQ(ControlText(inspector.main(), IDCANCEL), "Quit");
    SaveScreenshot("inspector_system_info");
}

TEST_F(InspectorTest, TabSwitchingBackAndForthShowsOnePageWithTheFocusInside) {
    const int drivesAtStart = DriveLineCount(inspector.Page(systemInfoTab));
    const int order[] = {troubleshootingTab, techSupportTab, systemInfoTab, techSupportTab,
                         troubleshootingTab, systemInfoTab, troubleshootingTab};
    for (int tab : order) {
        SelectTab(inspector, tab);
        if (HasFatalFailure()) return;
    }
    // The first ">>" takes the focus on the Troubleshooting page.
    EXPECT_EQ(inspector.Focus(), GetDlgItem(inspector.Page(troubleshootingTab), IDC_DISPLAY_SETTINGS));
    SaveScreenshot("inspector_troubleshooting");
    SelectTab(inspector, techSupportTab);
    SaveScreenshot("inspector_tech_support");
    // Activations re-read the display only: the drive list was not refilled.
    EXPECT_EQ(DriveLineCount(inspector.Page(systemInfoTab)), drivesAtStart);
}

struct PageKeyCase {
    const char* name;
    int tab;
    int lastOtherTab;  // selected before, so the focus lies inside the page
    WORD key;
    bool hides;
};

class PageKeyTest : public InspectorTest, public ::testing::WithParamInterface<PageKeyCase> {};

TEST_P(PageKeyTest, KeyActsOnThePageHoldingTheFocus) {
    const PageKeyCase& c = GetParam();
    SpawnedProcesses tools("rundll32.exe");  // what Enter on the first ">>" starts
    SelectTab(inspector, c.lastOtherTab);
    SelectTab(inspector, c.tab);
    if (HasFatalFailure()) return;
    HWND page = inspector.Page(c.tab);
    PressKey(c.key);
    ASSERT_TRUE(inspector.program().Running()) << "the key reached the main dialog";
    if (c.hides) WaitUntil([&] { return !IsWindowVisible(page); }, 3000);
    EXPECT_EQ(IsWindowVisible(page) != FALSE, !c.hides);
    // The tab stays selected; a hidden page leaves the tab area empty.
    EXPECT_EQ(inspector.SelectedTab(), c.tab);
    EXPECT_EQ(inspector.VisiblePageCount(), c.hides ? 0 : 1);
    if (!c.hides) return;
    // Back only after another tab was chosen.
    SelectTab(inspector, c.lastOtherTab);
    SelectTab(inspector, c.tab);
}

const PageKeyCase pageKeyCases[] = {
    {"EscapeOnSystemInfo", systemInfoTab, techSupportTab, VK_ESCAPE, true},
    {"EscapeOnTroubleshooting", troubleshootingTab, techSupportTab, VK_ESCAPE, true},
    {"EscapeOnTechSupport", techSupportTab, troubleshootingTab, VK_ESCAPE, true},
    {"EnterOnSystemInfo", systemInfoTab, troubleshootingTab, VK_RETURN, true},
    {"EnterOnTechSupport", techSupportTab, troubleshootingTab, VK_RETURN, false},
    // The focus came to the first ">>" by the tab change, not by the dialog
    // manager's own Tab key: Enter must still press it (it starts the
    // display settings, which show nothing under Wine), not end the page.
    {"EnterOnTroubleshootingRightAfterTheTabChange", troubleshootingTab, techSupportTab, VK_RETURN, false},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageKeyTest, ::testing::ValuesIn(pageKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InspectorTest, EnterOnTroubleshootingPressesTheFocusedButton) {
    SelectTab(inspector, troubleshootingTab);
    if (HasFatalFailure()) return;
    HWND page = inspector.Page(troubleshootingTab);
    // Tab twice: from the first ">>" to the QuickTime one, whose message
    // shows that it was pressed (no QuickTime in the prefix).
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    WaitUntil([&] { return inspector.Focus() == GetDlgItem(page, IDC_QUICKTIME_SETTINGS); }, 3000);
    ASSERT_EQ(inspector.Focus(), GetDlgItem(page, IDC_QUICKTIME_SETTINGS));
    PressKey(VK_RETURN);
    HWND box = inspector.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "Enter did not press the focused button";
    EXPECT_EQ(MessageBoxText(box), "File not found. Quicktime must be installed to make these modifications.");
    EXPECT_EQ(WindowText(box), "Kestrix");
    EXPECT_EQ(GetWindow(box, GW_OWNER), inspector.main());
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(inspector.program().Running());
}

TEST_F(InspectorTest, AboutFromTheSystemMenuCentresOverTheDisabledMainWindow) {
    HWND about = inspector.OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsWindowEnabled(inspector.main()));
    EXPECT_EQ(GetWindow(about, GW_OWNER), inspector.main());
    RECT mainRect;
    RECT aboutRect;
    GetWindowRect(inspector.main(), &mainRect);
    GetWindowRect(about, &aboutRect);
    EXPECT_NEAR((aboutRect.left + aboutRect.right) / 2, (mainRect.left + mainRect.right) / 2, 1);
    EXPECT_NEAR((aboutRect.top + aboutRect.bottom) / 2, (mainRect.top + mainRect.bottom) / 2, 1);
    SaveScreenshot("inspector_about");
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(inspector.main()) != FALSE; }, 3000));
    EXPECT_TRUE(inspector.program().Running());
}

TEST_F(InspectorTest, MainWindowIsCentredOnTheWorkArea) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect;
    GetWindowRect(inspector.main(), &rect);
    EXPECT_NEAR(rect.left - work.left, work.right - rect.right, 1);
    EXPECT_NEAR(rect.top - work.top, work.bottom - rect.bottom, 1);
}

// F1 asks the viewer for Kestrix.HLP beside the program; Wine's viewer has
// no such file and asks in its own box whether to look for it, naming the
// path. "No" dismisses it.
void AnswerHelpViewerNo(HWND error) {
    BringToFront(error);
    Click(GetDlgItem(error, IDNO));
}

TEST_F(InspectorTest, F1OpensTheProgramsHelpFile) {
    SpawnedProcesses viewer("winhlp32.exe");
    for (int tab : {-1, troubleshootingTab}) {
        if (tab >= 0) SelectTab(inspector, tab);
        if (HasFatalFailure()) return;
        PressKey(VK_F1);
        HWND error = WaitForAnyWindow("ERROR", 20000);
        ASSERT_NE(error, nullptr) << "no help viewer; windows:\n" << DescribeTopWindows();
        const std::string text = MessageBoxText(error);
        EXPECT_NE(text.find("'" + BinDir() + "\\Kestrix.HLP'"), std::string::npos) << text;
        AnswerHelpViewerNo(error);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000));
        // The viewer started: no "Failed to launch help." from the inspector.
        EXPECT_EQ(inspector.program().WaitForMessageBox(1000), nullptr);
        BringToFront(inspector.main());
    }
}

// Keeps this thread's own windows answering (another program may be waiting
// for them) while we wait for `done` or until the time ran out.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    return WaitUntil(
        [&] {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            return done();
        },
        ms);
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// A help viewer of the test's own: the window WinHelpA hands its request to
// (class "MS_WINHELP", the request a WM_COPYDATA), so the test sees the file
// and context asked for, and can answer as a viewer that failed. Wine's
// request: WORD size, WORD command, LONG data, LONG reserved, WORD offset of
// the file name, WORD offset of the data.
class FakeHelpViewer {
public:
    struct Request {
        HWND owner;
        unsigned command;
        unsigned long context;
        std::string file;
    };

    explicit FakeHelpViewer(LRESULT answer) : answer(answer) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MS_WINHELP";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "MS_WINHELP", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeHelpViewer() {
        if (window) DestroyWindow(window);
        UnregisterClassA("MS_WINHELP", GetModuleHandleA(nullptr));
    }
    FakeHelpViewer(const FakeHelpViewer&) = delete;
    FakeHelpViewer& operator=(const FakeHelpViewer&) = delete;

    bool Ready() const { return window != nullptr; }
    const std::vector<Request>& Requests() const { return requests; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FakeHelpViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message != WM_COPYDATA || !self) return DefWindowProcA(window, message, wParam, lParam);
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const char*>(data->lpData);
        Request request{reinterpret_cast<HWND>(wParam), 0, 0, {}};
        if (data->cbData >= 16) {
            WORD command = 0;
            LONG context = 0;
            WORD fileAt = 0;
            std::memcpy(&command, bytes + 2, sizeof(command));
            std::memcpy(&context, bytes + 4, sizeof(context));
            std::memcpy(&fileAt, bytes + 12, sizeof(fileAt));
            request.command = command;
            request.context = static_cast<unsigned long>(context);
            if (fileAt && fileAt < data->cbData) {
                request.file.assign(bytes + fileAt, strnlen(bytes + fileAt, data->cbData - fileAt));
            }
        }
        self->requests.push_back(request);
        return self->answer;
    }

    LRESULT answer;
    HWND window = nullptr;
    std::vector<Request> requests;
};

// Waits, answering the viewer's requests, until `count` have come.
bool WaitForHelpRequests(const FakeHelpViewer& viewer, size_t count) {
    return PumpUntil([&] { return viewer.Requests().size() >= count; }, 5000);
}

// F1 asks for help on the innermost dialog that holds the focus: the main
// dialog while "Quit" has it, else the page the tab change focused.
TEST_F(InspectorTest, F1AsksForTheContextOfTheDialogHoldingTheFocus) {
    FakeHelpViewer viewer(TRUE);
    ASSERT_TRUE(viewer.Ready());
    struct Case {
        int tab;  // -1: none selected since the start
        unsigned long context;
    };
    const Case cases[] = {{-1, 0x20000 + 132},
                          {troubleshootingTab, 0x20000 + 129},
                          {techSupportTab, 0x20000 + 131},
                          {systemInfoTab, 0x20000 + 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        if (c.tab >= 0) SelectTab(inspector, c.tab);
        if (HasFatalFailure()) return;
        const size_t before = viewer.Requests().size();
        PressKey(VK_F1);
        ASSERT_TRUE(WaitForHelpRequests(viewer, before + 1)) << "no request reached the viewer";
        const FakeHelpViewer::Request& request = viewer.Requests().back();
        EXPECT_EQ(request.command, static_cast<unsigned>(HELP_CONTEXT));
        EXPECT_EQ(request.context, c.context);
        EXPECT_EQ(request.file, BinDir() + "\\Kestrix.HLP");
        EXPECT_EQ(request.owner, inspector.main());
    }
    // One request a key, and no message about it.
    PumpFor(300);
    EXPECT_EQ(viewer.Requests().size(), std::size(cases));
    EXPECT_EQ(inspector.program().WaitForMessageBox(0), nullptr);
}

TEST_F(InspectorTest, HelpViewerThatFailsGivesTheMessageAndTheInspectorRunsOn) {
    FakeHelpViewer viewer(FALSE);
    ASSERT_TRUE(viewer.Ready());
    PressKey(VK_F1);
    ASSERT_TRUE(WaitForHelpRequests(viewer, 1));
    HWND box = inspector.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    EXPECT_EQ(MessageBoxText(box), "Failed to launch help.");
    EXPECT_EQ(WindowText(box), "Kestrix");
    EXPECT_EQ(GetWindow(box, GW_OWNER), inspector.main());
    ASSERT_TRUE(BringToFront(box));
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(inspector.program().Running());
    EXPECT_EQ(viewer.Requests().size(), 1u);
}

// A window of the test's own, to take the activation away from the inspector
// the way any other program would.
class OtherWindow {
public:
    OtherWindow() {
        window = CreateWindowExA(0, "STATIC", "other program", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200, 80,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~OtherWindow() { DestroyWindow(window); }
    HWND Get() const { return window; }

private:
    HWND window;
};

// The display line is re-read on activation, on deactivation and on a
// device-mode change, and at no other time: a text planted in the control
// stays until one of them comes.
TEST_F(InspectorTest, DisplayLineIsReadAgainOnActivationAndDeviceModeChange) {
    HWND page = inspector.Page(systemInfoTab);
    ASSERT_NE(page, nullptr);
    const std::string display = ControlText(page, IDC_DISPLAY);
    ASSERT_FALSE(display.empty());
    const int drives = DriveLineCount(page);
    const auto plant = [&] { SendDlgItemMessageA(page, IDC_DISPLAY, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("planted")); };

    plant();
    PumpFor(800);
    EXPECT_EQ(ControlText(page, IDC_DISPLAY), "planted") << "read again without a reason";

    OtherWindow other;
    const auto restored = [&] { return ControlText(page, IDC_DISPLAY) == display; };
    ASSERT_TRUE(BringToFront(other.Get()));
    PumpUntil(restored, 3000);
    EXPECT_EQ(ControlText(page, IDC_DISPLAY), display) << "not read on deactivation";

    plant();
    ASSERT_TRUE(BringToFront(inspector.main()));
    PumpUntil(restored, 3000);
    EXPECT_EQ(ControlText(page, IDC_DISPLAY), display) << "not read on activation";

    plant();
    SendMessageA(inspector.main(), WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>("DISPLAY"));
    EXPECT_EQ(ControlText(page, IDC_DISPLAY), display) << "not read on a device-mode change";

    EXPECT_EQ(DriveLineCount(page), drives) << "the drive list was filled again";
}

// The focus a user left on a page's button is where it was after the About
// box closes and after another program had the front: Enter then presses
// that button again, and keys never go to a window nobody sees.
TEST_F(InspectorTest, FocusStaysOnThePagesButtonAcrossTheAboutBoxAndAnotherWindow) {
    SelectTab(inspector, troubleshootingTab);
    if (HasFatalFailure()) return;
    HWND page = inspector.Page(troubleshootingTab);
    HWND quickTime = GetDlgItem(page, IDC_QUICKTIME_SETTINGS);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return inspector.Focus() == quickTime; }, 3000));

    for (WORD closeKey : {VK_ESCAPE, VK_RETURN}) {
        HWND about = inspector.OpenAbout();
        ASSERT_NE(about, nullptr);
        PressKey(closeKey);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 3000));
        EXPECT_TRUE(WaitUntil([&] { return inspector.Focus() == quickTime; }, 3000))
            << "after the About box closed with key " << closeKey;
        EXPECT_TRUE(IsWindowVisible(page));
    }

    {
        OtherWindow other;
        ASSERT_TRUE(BringToFront(other.Get()));
        PumpFor(300);
    }
    ASSERT_TRUE(BringToFront(inspector.main()));
    EXPECT_TRUE(WaitUntil([&] { return inspector.Focus() == quickTime; }, 3000)) << "after activation";

    PressKey(VK_RETURN);
    HWND box = inspector.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "Enter did not press the button that kept the focus";
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return inspector.Focus() == quickTime; }, 3000)) << "after the message box";
}

// The fourth ">>" opens Windows.hlp in the Windows folder; Wine's viewer
// names it in its box.
TEST_F(InspectorTest, WindowsHelpButtonOpensWindowsHelp) {
    SpawnedProcesses viewer("winhlp32.exe");
    SelectTab(inspector, troubleshootingTab);
    if (HasFatalFailure()) return;
    Click(GetDlgItem(inspector.Page(troubleshootingTab), IDC_WINDOWS_HELP));
    HWND error = WaitForAnyWindow("ERROR", 20000);
    ASSERT_NE(error, nullptr) << "no help viewer; windows:\n" << DescribeTopWindows();
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string text = MessageBoxText(error);
    EXPECT_NE(text.find("'" + std::string(windows) + "\\Help\\Windows.hlp'"), std::string::npos) << text;
    AnswerHelpViewerNo(error);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000));
    EXPECT_EQ(inspector.program().WaitForMessageBox(1000), nullptr);
}

// The ways a user ends the inspector from its main window: Enter and Escape
// right after start (with "Quit" focused), the "Quit" button, and the close
// command (Alt+F4), which the dialog manager turns into Cancel.
enum class Ending { Key, ClickQuit };

struct EndCase {
    const char* name;
    Ending how;
    WORD key;
    WORD modifier;  // 0: none
};

class EndTest : public InspectorTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, EndsTheInspector) {
    const EndCase& c = GetParam();
    if (c.how == Ending::ClickQuit) {
        Click(GetDlgItem(inspector.main(), IDCANCEL));
    } else if (c.modifier) {
        PressKey(c.key, {c.modifier});
    } else {
        PressKey(c.key);
    }
    EXPECT_TRUE(inspector.program().WaitForExit(5000));
    EXPECT_EQ(inspector.program().ExitCode(), 0u);
}

const EndCase endCases[] = {
    {"EnterRightAfterStart", Ending::Key, VK_RETURN, 0},
    {"EscapeRightAfterStart", Ending::Key, VK_ESCAPE, 0},
    {"QuitButton", Ending::ClickQuit, 0, 0},
    {"CloseCommand", Ending::Key, VK_F4, VK_MENU},
};

INSTANTIATE_TEST_SUITE_P(Main, EndTest, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- After a page ends --------------------------------------------------------

enum class Then { Enter, Escape, F1 };

struct PageEndCase {
    const char* name;
    int tab;
    int otherTab;  // selected first, so the focus comes inside the page by a tab change
    int tabKeys;   // Tab pressed inside the page before it ends
    WORD endKey;
    Then then;
};

class PageEndTest : public InspectorTest, public ::testing::WithParamInterface<PageEndCase> {};

// The page hides and the focus goes to "Quit", visible, as at start: Enter
// and Escape then end the inspector, F1 asks for the main dialog's help, and
// no key reaches the hidden page (whose ">>" would say QuickTime is missing).
TEST_P(PageEndTest, FocusGoesToTheMainDialogsQuit) {
    const PageEndCase& c = GetParam();
    FakeHelpViewer viewer(TRUE);
    ASSERT_TRUE(viewer.Ready());
    SelectTab(inspector, c.otherTab);
    SelectTab(inspector, c.tab);
    if (HasFatalFailure()) return;
    HWND page = inspector.Page(c.tab);
    for (int i = 0; i < c.tabKeys; ++i) PressKey(VK_TAB);
    ASSERT_TRUE(inspector.FocusInside(page));
    PressKey(c.endKey);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(page); }, 3000)) << "the page did not end";
    ASSERT_TRUE(inspector.program().Running());

    HWND quit = GetDlgItem(inspector.main(), IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return inspector.Focus() == quit; }, 3000))
        << "focus on " << ClassOf(inspector.Focus()) << " \"" << WindowText(inspector.Focus()) << "\"";
    EXPECT_TRUE(IsWindowVisible(inspector.Focus()));
    EXPECT_EQ(inspector.VisiblePageCount(), 0);
    EXPECT_EQ(inspector.SelectedTab(), c.tab);

    switch (c.then) {
    case Then::Enter:
    case Then::Escape:
        PressKey(c.then == Then::Enter ? VK_RETURN : VK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return !inspector.program().Running(); }, 5000))
            << "the key did not reach the main dialog; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(inspector.program().ExitCode(), 0u);
        EXPECT_TRUE(viewer.Requests().empty());
        break;
    case Then::F1:
        PressKey(VK_F1);
        ASSERT_TRUE(WaitForHelpRequests(viewer, 1)) << "no request reached the viewer";
        EXPECT_EQ(viewer.Requests().back().context, 0x20000u + 132);
        EXPECT_EQ(viewer.Requests().back().owner, inspector.main());
        EXPECT_EQ(inspector.program().WaitForMessageBox(0), nullptr);
        break;
    }
}

const PageEndCase pageEndCases[] = {
    // Tab twice, to the QuickTime ">>", then Escape: Enter must not press it.
    {"EscapeOnTroubleshootingFromItsThirdButtonThenEnter", troubleshootingTab, techSupportTab, 2, VK_ESCAPE,
     Then::Enter},
    {"EscapeOnTroubleshootingThenEscape", troubleshootingTab, techSupportTab, 0, VK_ESCAPE, Then::Escape},
    {"EscapeOnTroubleshootingThenF1", troubleshootingTab, techSupportTab, 1, VK_ESCAPE, Then::F1},
    {"EscapeOnSystemInfoThenEnter", systemInfoTab, techSupportTab, 0, VK_ESCAPE, Then::Enter},
    {"EnterOnSystemInfoThenEscape", systemInfoTab, troubleshootingTab, 0, VK_RETURN, Then::Escape},
    {"EnterOnSystemInfoThenF1", systemInfoTab, troubleshootingTab, 0, VK_RETURN, Then::F1},
    {"EscapeOnTechSupportThenEnter", techSupportTab, troubleshootingTab, 0, VK_ESCAPE, Then::Enter},
    {"EscapeOnTechSupportThenF1", techSupportTab, troubleshootingTab, 0, VK_ESCAPE, Then::F1},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageEndTest, ::testing::ValuesIn(pageEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Tab keys ------------------------------------------------------------------

// The tab the key selected is selected, its page the only one shown, and the
// focus inside it, as after a click on the tab.
void ExpectTabSelectedAsByClick(InspectorSession& inspector, int tab) {
    WaitUntil(
        [&] {
            return inspector.SelectedTab() == tab && inspector.VisiblePageCount() == 1 &&
                   inspector.FocusInside(inspector.Page(tab));
        },
        3000);
    EXPECT_EQ(inspector.SelectedTab(), tab);
    EXPECT_EQ(inspector.VisiblePageCount(), 1) << "tab " << tab;
    EXPECT_TRUE(IsWindowVisible(inspector.Page(tab))) << "tab " << tab;
    EXPECT_TRUE(inspector.FocusInside(inspector.Page(tab))) << "tab " << tab;
}

struct TabKeysCase {
    const char* name;
    WORD next;
    WORD previous;
    bool shiftForPrevious;  // Ctrl+Shift+Tab rather than a key of its own
};

class TabKeysTest : public InspectorTest, public ::testing::WithParamInterface<TabKeysCase> {
protected:
    void Press(bool forwards) {
        const TabKeysCase& c = GetParam();
        if (forwards) {
            PressKey(c.next, {VK_CONTROL});
        } else if (c.shiftForPrevious) {
            PressKey(c.previous, {VK_CONTROL, VK_SHIFT});
        } else {
            PressKey(c.previous, {VK_CONTROL});
        }
    }
};

// From "Quit" at start, round the three tabs and on to the first again, then
// back round the other way.
TEST_P(TabKeysTest, RoundTheTabsAndBackWrapping) {
    for (int tab : {troubleshootingTab, techSupportTab, systemInfoTab}) {
        Press(true);
        SCOPED_TRACE("forwards to " + std::to_string(tab));
        ExpectTabSelectedAsByClick(inspector, tab);
        if (HasFailure()) return;
        // The first time, as a click gives it: the first ">>".
        if (tab == troubleshootingTab) {
            EXPECT_EQ(inspector.Focus(), GetDlgItem(inspector.Page(tab), IDC_DISPLAY_SETTINGS));
        }
    }
    for (int tab : {techSupportTab, troubleshootingTab, systemInfoTab}) {
        Press(false);
        SCOPED_TRACE("backwards to " + std::to_string(tab));
        ExpectTabSelectedAsByClick(inspector, tab);
        if (HasFailure()) return;
    }
    EXPECT_TRUE(inspector.program().Running());
    EXPECT_EQ(inspector.program().WaitForMessageBox(0), nullptr);
}

// From a ">>" that Tab reached, and from "Quit" after a page ended.
TEST_P(TabKeysTest, WorkWhereverTheFocusIs) {
    SelectTab(inspector, troubleshootingTab);
    if (HasFatalFailure()) return;
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_EQ(inspector.Focus(), GetDlgItem(inspector.Page(troubleshootingTab), IDC_QUICKTIME_SETTINGS));
    Press(true);
    ExpectTabSelectedAsByClick(inspector, techSupportTab);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return inspector.VisiblePageCount() == 0; }, 3000));
    Press(false);
    ExpectTabSelectedAsByClick(inspector, troubleshootingTab);
    // Back on the page, as a click brings it back: the dialog manager gives
    // the focus to the button that had it; Tab alone still goes on from it.
    HWND page = inspector.Page(troubleshootingTab);
    EXPECT_EQ(inspector.Focus(), GetDlgItem(page, IDC_QUICKTIME_SETTINGS));
    PressKey(VK_TAB);
    EXPECT_EQ(inspector.Focus(), GetDlgItem(page, IDC_WINDOWS_HELP));
    EXPECT_EQ(inspector.program().WaitForMessageBox(0), nullptr);
}

const TabKeysCase tabKeysCases[] = {
    {"CtrlTab", VK_TAB, VK_TAB, true},
    {"CtrlPage", VK_NEXT, VK_PRIOR, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, TabKeysTest, ::testing::ValuesIn(tabKeysCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Help at the end -----------------------------------------------------------

enum class AskHelp { Never, ByF1, ByWindowsHelpButton };

struct HelpEndCase {
    const char* name;
    AskHelp ask;
    unsigned command;  // of the request asked, 0 for none
};

class HelpEndTest : public InspectorTest, public ::testing::WithParamInterface<HelpEndCase> {};

// Whoever asked the viewer is the one that tells it to quit (HELP_QUIT, for
// the same file) when the inspector ends; a viewer nobody asked is left.
TEST_P(HelpEndTest, ViewerIsToldToQuitWhenTheInspectorEnds) {
    const HelpEndCase& c = GetParam();
    FakeHelpViewer viewer(TRUE);
    ASSERT_TRUE(viewer.Ready());
    if (c.ask == AskHelp::ByF1) {
        PressKey(VK_F1);
    } else if (c.ask == AskHelp::ByWindowsHelpButton) {
        SelectTab(inspector, troubleshootingTab);
        if (HasFatalFailure()) return;
        Click(GetDlgItem(inspector.Page(troubleshootingTab), IDC_WINDOWS_HELP));
    }
    if (c.ask != AskHelp::Never) {
        ASSERT_TRUE(WaitForHelpRequests(viewer, 1));
        ASSERT_EQ(viewer.Requests().size(), 1u);
        EXPECT_EQ(viewer.Requests()[0].command, c.command);
        ASSERT_TRUE(BringToFront(inspector.main()));
    }
    Click(GetDlgItem(inspector.main(), IDCANCEL));
    EXPECT_TRUE(PumpUntil([&] { return !inspector.program().Running(); }, 5000));
    PumpFor(300);
    if (c.ask == AskHelp::Never) {
        EXPECT_TRUE(viewer.Requests().empty());
        return;
    }
    ASSERT_EQ(viewer.Requests().size(), 2u) << "no word to the viewer at the end";
    const FakeHelpViewer::Request& asked = viewer.Requests()[0];
    const FakeHelpViewer::Request& quit = viewer.Requests()[1];
    EXPECT_EQ(quit.command, static_cast<unsigned>(HELP_QUIT));
    EXPECT_EQ(quit.owner, asked.owner);
    EXPECT_EQ(quit.file, asked.file);
}

const HelpEndCase helpEndCases[] = {
    {"NoHelpAsked", AskHelp::Never, 0},
    {"AfterF1", AskHelp::ByF1, HELP_CONTEXT},
    {"AfterTheWindowsHelpButton", AskHelp::ByWindowsHelpButton, HELP_FINDER},
};

INSTANTIATE_TEST_SUITE_P(Requests, HelpEndTest, ::testing::ValuesIn(helpEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
