// The Troubleshooting page of the real Kestrix.exe under Wine, used as a
// person would: the tab clicked, the ">>" buttons clicked or reached with
// Tab and pressed with Enter, the tools they start watched and ended.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/inspector_session.h"
#include "tests/wine/support/dialog_units.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"

using namespace wine_support;
using inspector_test::InspectorSession;
using inspector_test::systemInfoTab;
using inspector_test::troubleshootingTab;

namespace {

constexpr int displaySettingsButton = 1005;
constexpr int installedProgramsButton = 1006;
constexpr int quickTimeButton = 1007;
constexpr int windowsHelpButton = 1013;

const char notInstalled[] = "File not found. Quicktime must be installed to make these modifications.";

// ---- What Kestrix starts -----------------------------------------------------

std::string FileNameOf(std::string path) {
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path;
}

// The full path of a process's program, asked while it may already have
// ended. The call is newer than the Windows our headers are set for.
std::string ImagePathOf(HANDLE process) {
    using QueryName = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);
    static const auto query = reinterpret_cast<QueryName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA")));
    char path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!query || !query(process, 0, path, &size)) return {};
    return std::string(path, size);
}

// Kestrix in a job of its own, so that every program it starts joins the
// job too. The job's port tells of each one as it is created, so the test
// learns which tool a button started even when the tool ends at once, and
// can end whatever is left by its handle. Closing the job ends them as well,
// should the test itself die.
class StartedPrograms {
public:
    struct Started {
        DWORD id;
        std::string name;  // lower-case file name, empty when it could not be asked
        HANDLE process;
        std::string path;  // the program's full path, as the system gives it
    };

    StartedPrograms() {
        job = CreateJobObjectA(nullptr, nullptr);
        port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
        if (!job || !port) return;
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
        association.CompletionKey = job;
        association.CompletionPort = port;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ready = SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                        sizeof(association)) &&
                SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        if (ready) listener = std::thread([this] { Listen(); });
    }

    ~StartedPrograms() {
        EndAll();
        if (listener.joinable()) {
            PostQueuedCompletionStatus(port, 0, stopKey, nullptr);
            listener.join();
        }
        for (const Started& s : started) CloseHandle(s.process);
        if (job) CloseHandle(job);
        if (port) CloseHandle(port);
    }
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    // Puts the program (not started anything yet) into the job.
    bool Adopt(DWORD processId) {
        if (!ready) return false;
        HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, processId);
        if (!process) return false;
        // Known before it joins: the port's word of it may come at once.
        root = processId;
        const bool adopted = AssignProcessToJobObject(job, process) != FALSE;
        CloseHandle(process);
        if (!adopted) root = 0;
        return adopted;
    }

    // The programs started from the adopted one, in the order they came.
    std::vector<Started> List() const {
        std::lock_guard<std::mutex> lock(mutex);
        // A process is named only once its program is mapped, a moment
        // after the job hears of it.
        for (Started& s : started) {
            if (s.path.empty()) s.path = ImagePathOf(s.process);
            if (s.name.empty()) s.name = FileNameOf(s.path);
        }
        return started;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Started& s : List()) names.push_back(s.name);
        return names;
    }

    std::optional<Started> WaitForStart(const std::string& name, DWORD timeoutMs) const {
        std::optional<Started> found;
        WaitUntil(
            [&] {
                for (const Started& s : List()) {
                    if (s.name == name) found = s;
                }
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

    bool AllEndedWithin(DWORD timeoutMs) const {
        return WaitUntil(
            [&] {
                for (const Started& s : List()) {
                    if (WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT) return false;
                }
                return true;
            },
            timeoutMs);
    }

    // Ends every started program still running, by its own handle.
    void EndAll() {
        for (const Started& s : List()) {
            if (WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(s.process, 1);
                WaitForSingleObject(s.process, 5000);
            }
        }
    }

private:
    static constexpr ULONG_PTR stopKey = 1;

    void Listen() {
        for (;;) {
            DWORD message = 0;
            ULONG_PTR key = 0;
            LPOVERLAPPED data = nullptr;
            if (!GetQueuedCompletionStatus(port, &message, &key, &data, INFINITE) || key == stopKey) return;
            const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
            if (message != JOB_OBJECT_MSG_NEW_PROCESS || id == root) continue;
            // Opened at once: a tool that ends quickly stays known by its handle.
            HANDLE process =
                OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, id);
            if (!process) continue;
            const std::string path = ImagePathOf(process);
            std::lock_guard<std::mutex> lock(mutex);
            started.push_back({id, FileNameOf(path), process, path});
        }
    }

    HANDLE job = nullptr;
    HANDLE port = nullptr;
    bool ready = false;
    std::atomic<DWORD> root{0};
    std::thread listener;
    mutable std::mutex mutex;
    mutable std::vector<Started> started;
};

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + (name.empty() ? "?" : name);
    return "[" + text + "]";
}

// ---- Files in the prefix's system folder -----------------------------------

std::string SystemFolder() {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length < MAX_PATH ? length : 0);
}

// ---- Windows --------------------------------------------------------------

// BS_PUSHBUTTON, or BS_DEFPUSHBUTTON for the one Enter presses.
LONG ButtonType(HWND button) { return GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK; }

std::vector<HWND> MessageBoxesOf(const Program& program) {
    std::vector<HWND> boxes;
    for (HWND window : program.TopWindows()) {
        if (IsMessageBox(window)) boxes.push_back(window);
    }
    return boxes;
}

// What a user would do: bring the box up front and click its button.
bool Answer(HWND box, int buttonId) {
    BringToFront(box);
    HWND button = GetDlgItem(box, buttonId);
    if (!button) return false;
    Click(button);
    return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

// ---- The fixture: Kestrix started, its Troubleshooting tab clicked --------

class TroubleshootingPageTest : public ::testing::Test {
protected:
    // Kestrix started in `currentDir`, or in its own folder.
    explicit TroubleshootingPageTest(const std::string& currentDir = "")
        : kestrix(BinDir() + "\\Kestrix.exe", currentDir) {}

    void SetUp() override {
        ASSERT_TRUE(kestrix.program().Started());
        ASSERT_TRUE(started.Adopt(kestrix.program().Id())) << "no job for Kestrix: " << GetLastError();
        ASSERT_NE(kestrix.main(), nullptr) << "no Kestrix window";
        ASSERT_TRUE(BringToFront(kestrix.main()));
        kestrix.ClickTab(troubleshootingTab);
        page = kestrix.Page(troubleshootingTab);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(page) != FALSE; }, 3000))
            << "the Troubleshooting page did not show";
    }

    HWND Button(int id) const { return GetDlgItem(page, id); }

    // Tab pressed `count` times from the first ">>", then the focus checked.
    void FocusByTabKey(int count, int expectedButton) {
        ASSERT_EQ(kestrix.Focus(), Button(displaySettingsButton));
        for (int i = 0; i < count; ++i) PressKey(VK_TAB);
        ASSERT_EQ(kestrix.Focus(), Button(expectedButton)) << "after " << count << " Tab keys";
    }

    // No message box of Kestrix's comes within the time.
    void ExpectNoMessage(DWORD ms) {
        HWND box = kestrix.program().WaitForMessageBox(ms);
        EXPECT_EQ(box, nullptr) << "unexpected message: \"" << (box ? MessageBoxText(box) : "") << "\"";
    }

    // Declared first, so it outlives Kestrix and ends what Kestrix left.
    StartedPrograms started;
    InspectorSession kestrix;
    HWND page = nullptr;
};

TEST_F(TroubleshootingPageTest, SelectingTheTabFocusesTheFirstButtonOnAPageLaidOutByTemplate129) {
    EXPECT_EQ(kestrix.Focus(), Button(displaySettingsButton));
    EXPECT_EQ(kestrix.VisiblePageCount(), 1);
    const std::string shot = SaveScreenshot("troubleshooting_page");
    if (!WindowsPathFromEnv("CDTOOLS_ARTIFACTS").empty()) {
        EXPECT_FALSE(shot.empty()) << "no screenshot written";
    }

    // Where the buttons are clicked: the template's places in the page's
    // dialog units (the whole layout is checked in inspector_layout_test).
    DialogUnits units;
    ASSERT_TRUE(units.Ready());
    RECT client;
    GetClientRect(page, &client);
    const RECT size = units.Pixels(0, 0, 186, 181);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    struct Place {
        int id;
        int x, y;
    };
    for (const Place& p : {Place{displaySettingsButton, 155, 15}, Place{installedProgramsButton, 155, 55},
                           Place{quickTimeButton, 155, 105}, Place{windowsHelpButton, 155, 155}}) {
        const RECT want = units.Pixels(p.x, p.y, 15, 10);
        const RECT actual = ControlRect(page, p.id);
        EXPECT_TRUE(EqualRect(&actual, &want)) << p.id << ": " << Describe(actual) << " vs " << Describe(want);
        EXPECT_EQ(ControlText(page, p.id), ">>");
    }
}

// ---- QuickTime: the files in the system folder decide -----------------------

enum class Panel { Absent, Present, HeldByTest };

struct QuickTimeCase {
    const char* name;
    Panel quickTime;  // quicktime.cpl
    Panel qtw16;      // qtw16.cpl
    const char* tool;  // what must start; none: the message instead
};

void PrintTo(const QuickTimeCase& c, std::ostream* out) { *out << c.name; }

class QuickTimeButtonTest : public TroubleshootingPageTest, public ::testing::WithParamInterface<QuickTimeCase> {};

TEST_P(QuickTimeButtonTest, FilesInTheSystemFolderDecide) {
    const QuickTimeCase& c = GetParam();
    const std::string folder = SystemFolder();
    ASSERT_FALSE(folder.empty());
    // The prefix has neither file; a test that found one would prove nothing.
    ASSERT_FALSE(Exists(folder + "\\quicktime.cpl"));
    ASSERT_FALSE(Exists(folder + "\\qtw16.cpl"));
    // Empty stand-in panels: the tool given one finds nothing to show and ends.
    std::vector<std::unique_ptr<ScratchFile>> files;
    std::vector<std::unique_ptr<HeldFile>> held;
    const std::pair<Panel, const char*> panels[] = {{c.quickTime, "quicktime.cpl"}, {c.qtw16, "qtw16.cpl"}};
    for (const auto& [panel, name] : panels) {
        if (panel == Panel::Absent) continue;
        files.push_back(std::make_unique<ScratchFile>(folder + "\\" + name));
        ASSERT_TRUE(files.back()->Made()) << name;
        if (panel != Panel::HeldByTest) continue;
        held.push_back(std::make_unique<HeldFile>(files.back()->path, 0));
        ASSERT_TRUE(held.back()->Holding()) << name;
    }

    Click(Button(quickTimeButton));

    if (!c.tool) {
        HWND box = kestrix.program().WaitForMessageBox(5000);
        ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(MessageBoxText(box), notInstalled);
        EXPECT_EQ(WindowText(box), "Kestrix");
        EXPECT_EQ(GetWindow(box, GW_OWNER), kestrix.main());
        Settle(500);
        EXPECT_EQ(MessageBoxesOf(kestrix.program()).size(), 1u) << "exactly one message";
        EXPECT_TRUE(started.Names().empty()) << "started " << Joined(started.Names());
        ASSERT_TRUE(Answer(box, IDOK));
    } else {
        EXPECT_TRUE(started.WaitForStart(c.tool, 10000)) << "started " << Joined(started.Names());
        // Not a real control panel: the tool finds nothing to show and ends.
        EXPECT_TRUE(started.AllEndedWithin(20000)) << "still running among " << Joined(started.Names());
        ExpectNoMessage(1000);
        EXPECT_EQ(started.Names(), std::vector<std::string>{c.tool});
    }
    EXPECT_TRUE(kestrix.program().Running());
    EXPECT_TRUE(IsWindowVisible(page));
}

const QuickTimeCase quickTimeCases[] = {
    {"NeitherFile", Panel::Absent, Panel::Absent, nullptr},
    {"QuickTimeCpl", Panel::Present, Panel::Absent, "rundll32.exe"},
    {"Qtw16Cpl", Panel::Absent, Panel::Present, "control.exe"},
    {"BothFilesOnlyTheFirstIsUsed", Panel::Present, Panel::Present, "rundll32.exe"},
    {"QuickTimeCplHeldOpenCountsAsAbsent", Panel::HeldByTest, Panel::Absent, nullptr},
    {"QuickTimeCplHeldOpenFallsToQtw16", Panel::HeldByTest, Panel::Present, "control.exe"},
};

INSTANTIATE_TEST_SUITE_P(Files, QuickTimeButtonTest, ::testing::ValuesIn(quickTimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The other shortcuts, clicked or pressed with Enter ----------------------

enum class Press { Click, EnterAfterTabs };

struct ShortcutCase {
    const char* name;
    int button;
    Press press;
    int tabs;          // Tab keys from the first ">>" to the button
    const char* tool;  // the one program it starts
};

void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

class ShortcutTest : public TroubleshootingPageTest, public ::testing::WithParamInterface<ShortcutCase> {
protected:
    void PressButton() {
        const ShortcutCase& c = GetParam();
        if (c.press == Press::Click) {
            Click(Button(c.button));
        } else {
            FocusByTabKey(c.tabs, c.button);
            if (HasFatalFailure()) return;
            const bool markedDefault = ButtonType(Button(c.button)) == BS_DEFPUSHBUTTON;
            PressKey(VK_RETURN);
            ASSERT_TRUE(IsWindowVisible(page))
                << "Enter ended the page instead of pressing the focused \">>\" (it was "
                << (markedDefault ? "" : "not ") << "marked as the default button)";
        }
    }
};

// Wine has no display control panel: rundll32 starts, shows nothing and ends.
void ExpectDisplaySettingsStarted(const StartedPrograms& started) {
    EXPECT_TRUE(started.WaitForStart("rundll32.exe", 10000)) << "started " << Joined(started.Names());
    EXPECT_TRUE(started.AllEndedWithin(20000));
}

// Wine's own "Add/Remove Programs" comes up in the started rundll32.
void ExpectInstalledProgramsShown(StartedPrograms& started) {
    const auto tool = started.WaitForStart("rundll32.exe", 10000);
    ASSERT_TRUE(tool) << "started " << Joined(started.Names());
    HWND window = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> windows = VisibleTopWindows(tool->id);
            window = windows.empty() ? nullptr : windows.front();
            return window != nullptr;
        },
        15000);
    ASSERT_NE(window, nullptr) << "no window of the tool; windows:\n" << DescribeTopWindows();
    EXPECT_NE(WindowText(window).find("Programs"), std::string::npos) << WindowText(window);
    SaveScreenshot("troubleshooting_installed_programs");
    started.EndAll();
}

// Wine's viewer has no Windows.hlp: it names the path it was given in its
// own "ERROR" box and asks whether to look for the file; the help call in
// Kestrix waits until that is answered.
void ExpectWindowsHelpAsked(StartedPrograms& started, const Program& kestrix) {
    HWND error = WaitForAnyWindow("ERROR", 20000);
    ASSERT_NE(error, nullptr) << "no help viewer; windows:\n" << DescribeTopWindows();
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string path = std::string(windows, length) + "\\Help\\Windows.hlp";
    const std::string text = MessageBoxText(error);
    EXPECT_NE(text.find("'" + path + "'"), std::string::npos) << text;
    DWORD owner = 0;
    GetWindowThreadProcessId(error, &owner);
    const auto viewer = started.WaitForStart("winhlp32.exe", 1000);
    ASSERT_TRUE(viewer) << "started " << Joined(started.Names());
    EXPECT_EQ(owner, viewer->id) << "the box is not of the viewer Kestrix started";
    SaveScreenshot("troubleshooting_windows_help");
    ASSERT_TRUE(Answer(error, IDNO));
    // The viewer answered: no "Windows help file could not be loaded!".
    HWND box = kestrix.WaitForMessageBox(1500);
    EXPECT_EQ(box, nullptr) << "unexpected message: \"" << (box ? MessageBoxText(box) : "") << "\"";
    // It stays for further calls until asked to quit.
    WinHelpA(nullptr, path.c_str(), HELP_QUIT, 0);
    if (!started.AllEndedWithin(10000)) started.EndAll();
}

TEST_P(ShortcutTest, StartsItsTool) {
    const ShortcutCase& c = GetParam();
    PressButton();
    if (HasFatalFailure()) return;
    switch (c.button) {
        case displaySettingsButton: ExpectDisplaySettingsStarted(started); break;
        case installedProgramsButton: ExpectInstalledProgramsShown(started); break;
        case windowsHelpButton: ExpectWindowsHelpAsked(started, kestrix.program()); break;
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(started.Names(), std::vector<std::string>{c.tool});
    // Starting a tool leaves no message, and the page as it was.
    ExpectNoMessage(500);
    EXPECT_TRUE(kestrix.program().Running());
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(kestrix.SelectedTab(), troubleshootingTab);
}

const ShortcutCase shortcutCases[] = {
    {"DisplaySettingsByClick", displaySettingsButton, Press::Click, 0, "rundll32.exe"},
    {"DisplaySettingsByEnterRightAfterTheTab", displaySettingsButton, Press::EnterAfterTabs, 0, "rundll32.exe"},
    {"InstalledProgramsByClick", installedProgramsButton, Press::Click, 0, "rundll32.exe"},
    {"InstalledProgramsByEnter", installedProgramsButton, Press::EnterAfterTabs, 1, "rundll32.exe"},
    {"WindowsHelpByClick", windowsHelpButton, Press::Click, 0, "winhlp32.exe"},
    {"WindowsHelpByEnter", windowsHelpButton, Press::EnterAfterTabs, 3, "winhlp32.exe"},
};

INSTANTIATE_TEST_SUITE_P(Buttons, ShortcutTest, ::testing::ValuesIn(shortcutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A button clicked, its message answered: the focus is back on it, and Enter
// presses it again.
TEST_F(TroubleshootingPageTest, EnterAfterAClickPressesTheClickedButtonAgain) {
    Click(Button(quickTimeButton));
    HWND box = kestrix.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(Answer(box, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return kestrix.Focus() == Button(quickTimeButton); }, 3000));
    const bool markedDefault = ButtonType(Button(quickTimeButton)) == BS_DEFPUSHBUTTON;
    PressKey(VK_RETURN);
    box = kestrix.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "Enter did not press the focused \">>\" (it was " << (markedDefault ? "" : "not ")
                            << "marked as the default button); page visible: " << IsWindowVisible(page);
    EXPECT_EQ(MessageBoxText(box), notInstalled);
    EXPECT_TRUE(Answer(box, IDOK));
    EXPECT_TRUE(IsWindowVisible(page));
}

// ---- Escape -------------------------------------------------------------------

// A person's way: the QuickTime message dismissed with Escape, which must end
// only the box; Escape again, now on the page, hides the page.
TEST_F(TroubleshootingPageTest, EscapeEndsTheMessageFirstThenHidesThePageAndTheInspectorRunsOn) {
    Click(Button(quickTimeButton));
    HWND box = kestrix.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(box));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(IsWindowVisible(page)) << "the Escape for the box reached the page";
    // The focus comes back to the button that was pressed.
    ASSERT_TRUE(WaitUntil([&] { return kestrix.Focus() == Button(quickTimeButton); }, 3000));

    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(page); }, 3000));
    EXPECT_TRUE(kestrix.program().Running()) << "the Escape reached the main dialog";
    EXPECT_TRUE(IsWindowVisible(kestrix.main()));
    EXPECT_EQ(kestrix.SelectedTab(), troubleshootingTab);
    EXPECT_EQ(kestrix.VisiblePageCount(), 0);

    // It runs on: another tab and then this one bring the page back, with its
    // buttons working.
    kestrix.ClickTab(systemInfoTab);
    kestrix.ClickTab(troubleshootingTab);
    ASSERT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(kestrix.VisiblePageCount(), 1);
    EXPECT_TRUE(kestrix.FocusInside(page));
    Click(Button(quickTimeButton));
    box = kestrix.program().WaitForMessageBox(5000);
    ASSERT_NE(box, nullptr) << "the page came back but its button did nothing";
    EXPECT_EQ(MessageBoxText(box), notInstalled);
    EXPECT_TRUE(Answer(box, IDOK));
}

// ---- Tools come from the system folder ----------------------------------------

// The folder Kestrix is started from, holding programs named like the tools
// (a stand-in that tells of each start), as someone could plant them in a
// download folder or on a shared drive.
class PlantedTools {
protected:
    PlantedTools() {
        for (const char* name : {"rundll32.exe", "control.exe"}) {
            const std::string planted = folder.Path() + "\\" + name;
            if (CopyFileA(InstallerStandIn().c_str(), planted.c_str(), TRUE)) plantedPrograms.push_back(planted);
        }
    }
    // The planted programs that told of a start.
    std::vector<std::string> PlantedThatRan() const {
        std::vector<std::string> ran;
        for (const StandInStart& start : log.Starts()) ran.push_back(start.FileName());
        return ran;
    }

    // Made before Kestrix starts, so whatever it starts inherits the log.
    StandInLog log;
    TempDir folder;
    std::vector<std::string> plantedPrograms;
};

struct PlantedCase {
    const char* name;
    int button;
    const char* panelFile;  // put in the system folder first, or none
    const char* tool;
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

class PlantedToolTest : protected PlantedTools,
                        public TroubleshootingPageTest,
                        public ::testing::WithParamInterface<PlantedCase> {
protected:
    PlantedToolTest() : TroubleshootingPageTest(folder.Path()) {}
};

TEST_P(PlantedToolTest, TheSystemFoldersToolStartsNeverThePlantedOne) {
    const PlantedCase& c = GetParam();
    ASSERT_EQ(plantedPrograms.size(), 2u) << "could not plant the stand-ins in " << folder.Path();
    std::unique_ptr<ScratchFile> panel;
    if (c.panelFile) {
        panel = std::make_unique<ScratchFile>(SystemFolder() + "\\" + c.panelFile);
        ASSERT_TRUE(panel->Made()) << c.panelFile;
    }

    Click(Button(c.button));

    const auto tool = started.WaitForStart(c.tool, 10000);
    ASSERT_TRUE(tool) << "started " << Joined(started.Names());
    EXPECT_EQ(lstrcmpiA(tool->path.c_str(), (SystemFolder() + "\\" + c.tool).c_str()), 0) << tool->path;
    Settle(500);
    started.EndAll();
    EXPECT_EQ(PlantedThatRan(), std::vector<std::string>{}) << "a program from the current folder ran";
    EXPECT_EQ(started.Names(), std::vector<std::string>{c.tool});
    ExpectNoMessage(300);
}

const PlantedCase plantedCases[] = {
    {"DisplaySettings", displaySettingsButton, nullptr, "rundll32.exe"},
    {"InstalledPrograms", installedProgramsButton, nullptr, "rundll32.exe"},
    {"QuickTimeCpl", quickTimeButton, "quicktime.cpl", "rundll32.exe"},
    {"Qtw16Cpl", quickTimeButton, "qtw16.cpl", "control.exe"},
};

INSTANTIATE_TEST_SUITE_P(Buttons, PlantedToolTest, ::testing::ValuesIn(plantedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
