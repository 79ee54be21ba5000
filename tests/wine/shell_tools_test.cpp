// The real ShellTools under Wine, with the probe and start cases run against
// the fake as well so the two answer alike; then the QuickTime and help
// shortcuts for real.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fakes/fake_shell_tools.h"
#include "inspector/core/troubleshooting.h"
#include "platform/processes/shell_tools.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wine_support::Exists;
using wine_support::HeldFile;
using wine_support::ScratchFile;

namespace {

const char notInstalled[] =
    "File not found. Quicktime must be installed to make these modifications.";

struct Messages {
    std::vector<std::string> shown;
    ShowMessageFn Fn() {
        return [this](const std::string& text) { shown.push_back(text); };
    }
};

// One scratch folder for the whole run, removed with its files at exit.
const std::string& ScratchFolder() {
    static const wine_support::TempDir folder;
    return folder.Path();
}

// The tools these tests start end by themselves; wait for them so that no
// test leaves a program behind.
bool EndsWithin(const char* exeName, DWORD limitMs) {
    return wine_support::WaitUntil([&] { return wine_support::ProcessIdsNamed(exeName).empty(); }, limitMs);
}

// ---- Cases run against both adapters ---------------------------------------

enum class Adapter { Real, Fake };

std::string AdapterName(Adapter adapter) { return adapter == Adapter::Real ? "Real" : "Fake"; }

enum class FileState { Present, Missing, HeldWithoutSharing, HeldSharingReads };

struct ProbeCase {
    const char* name;
    FileState state;
    bool opens;
};

class ExclusiveProbe
    : public ::testing::TestWithParam<std::tuple<Adapter, ProbeCase>> {};

TEST_P(ExclusiveProbe, AnswersAsTheFileStands) {
    const auto [adapter, c] = GetParam();
    const std::string path = ScratchFolder() + "\\probe.cpl";
    Win32ShellTools real;
    FakeShellTools fake;

    std::unique_ptr<ScratchFile> file;
    std::unique_ptr<HeldFile> holder;
    if (c.state != FileState::Missing) {
        file = std::make_unique<ScratchFile>(path, "not a control panel");
        ASSERT_TRUE(file->Made()) << path;
        fake.AddFile(path);
    }
    if (c.state == FileState::HeldWithoutSharing || c.state == FileState::HeldSharingReads) {
        holder = std::make_unique<HeldFile>(
            path, c.state == FileState::HeldSharingReads ? FILE_SHARE_READ : 0);
        ASSERT_TRUE(holder->Holding()) << path;
        fake.HoldOpen(path);
    }
    ShellTools& tools = adapter == Adapter::Real ? static_cast<ShellTools&>(real) : fake;

    EXPECT_EQ(tools.CanOpenExclusively(path), c.opens);
    // The probe closes what it opened: the file can be opened again.
    if (c.opens) {
        EXPECT_TRUE(tools.CanOpenExclusively(path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExclusiveProbe,
    ::testing::Combine(::testing::Values(Adapter::Real, Adapter::Fake),
                       ::testing::Values(ProbeCase{"Present", FileState::Present, true},
                                         ProbeCase{"Missing", FileState::Missing, false},
                                         ProbeCase{"HeldWithoutSharing",
                                                   FileState::HeldWithoutSharing, false},
                                         ProbeCase{"HeldSharingReads",
                                                   FileState::HeldSharingReads, false})),
    [](const auto& info) {
        return AdapterName(std::get<0>(info.param)) + std::get<1>(info.param).name;
    });

enum class Program { Missing, NotAProgram, EndsAtOnce };

struct RunCase {
    const char* name;
    Program program;
    unsigned fakeResult;  // how the fake is told to answer
};

class StartProgram : public ::testing::TestWithParam<std::tuple<Adapter, RunCase>> {};

TEST_P(StartProgram, AnswersLikeWinExec) {
    const auto [adapter, c] = GetParam();
    const std::string folder = ScratchFolder();
    std::unique_ptr<ScratchFile> textFile;
    std::string program;
    std::string commandLine;
    switch (c.program) {
        case Program::Missing:
            program = folder + "\\nosuchprogram.exe";
            commandLine = "nosuchprogram.exe";
            break;
        case Program::NotAProgram:
            textFile = std::make_unique<ScratchFile>(folder + "\\text.exe", "plain text\r\n");
            ASSERT_TRUE(textFile->Made());
            program = textFile->path;
            commandLine = "text.exe";
            break;
        case Program::EndsAtOnce:
            char system[MAX_PATH];
            GetSystemDirectoryA(system, MAX_PATH);
            program = std::string(system) + "\\cmd.exe";
            commandLine = "cmd.exe /c exit";
            break;
    }
    Win32ShellTools real;
    FakeShellTools fake;
    fake.runResults[commandLine] = c.fakeResult;
    ShellTools& tools = adapter == Adapter::Real ? static_cast<ShellTools&>(real) : fake;

    const unsigned result = tools.StartProgram(program, commandLine);

    switch (c.program) {
        case Program::Missing: EXPECT_EQ(result, 2u); break;
        case Program::NotAProgram: EXPECT_EQ(result, 11u); break;
        case Program::EndsAtOnce: EXPECT_GT(result, 31u); break;
    }
    EXPECT_TRUE(EndsWithin("cmd.exe", 10000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartProgram,
    ::testing::Combine(
        ::testing::Values(Adapter::Real, Adapter::Fake),
        ::testing::Values(RunCase{"MissingProgram", Program::Missing, FakeShellTools::fileNotFound},
                          RunCase{"NotAProgram", Program::NotAProgram, FakeShellTools::badFormat},
                          RunCase{"Started", Program::EndsAtOnce, FakeShellTools::started})),
    [](const auto& info) {
        return AdapterName(std::get<0>(info.param)) + std::get<1>(info.param).name;
    });

// The program file named is the one that runs, whatever the command line's
// first word names and whatever lies in the current folder under that name;
// the program sees the line exactly as given.
TEST(StartProgramForReal, RunsTheNamedFileWithTheLineAsItStands) {
    // Set before the start, so both stand-ins would tell of theirs.
    wine_support::StandInLog log;
    ASSERT_TRUE(log.Ready());
    wine_support::TempDir current;
    wine_support::TempDir elsewhere;
    ASSERT_FALSE(current.Path().empty());
    ASSERT_FALSE(elsewhere.Path().empty());
    const std::string standIn = wine_support::InstallerStandIn();
    const std::string planted = current.Path() + "\\rundll32.exe";
    const std::string tool = elsewhere.Path() + "\\tool.exe";
    ASSERT_TRUE(CopyFileA(standIn.c_str(), planted.c_str(), TRUE));
    ASSERT_TRUE(CopyFileA(standIn.c_str(), tool.c_str(), TRUE));
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));

    const std::string line = "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,3";
    Win32ShellTools tools;
    const unsigned result = tools.StartProgram(tool, line);
    SetCurrentDirectoryA(before);

    EXPECT_GT(result, 31u);
    log.WaitForStarts(1, 10000);
    EXPECT_TRUE(EndsWithin("tool.exe", 10000));
    const std::vector<wine_support::StandInStart> starts = log.Starts();
    ASSERT_EQ(starts.size(), 1u) << log.Describe();
    EXPECT_EQ(lstrcmpiA(starts[0].program.c_str(), tool.c_str()), 0) << "ran " << starts[0].program;
    EXPECT_EQ(starts[0].commandLine, line);
}

class Folders : public ::testing::TestWithParam<Adapter> {};

TEST_P(Folders, HaveNoTrailingBackslash) {
    Win32ShellTools real;
    FakeShellTools fake;
    ShellTools& tools = GetParam() == Adapter::Real ? static_cast<ShellTools&>(real) : fake;

    for (const std::optional<std::string>& folder : {tools.SystemFolder(), tools.WindowsFolder()}) {
        ASSERT_TRUE(folder.has_value());
        ASSERT_GT(folder->size(), 3u);
        EXPECT_NE(folder->back(), '\\') << *folder;
        EXPECT_EQ(folder->substr(1, 2), ":\\") << *folder;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Folders, ::testing::Values(Adapter::Real, Adapter::Fake),
                         [](const auto& info) { return AdapterName(info.param); });

TEST(RealFolders, ExistAsFolders) {
    Win32ShellTools tools;
    for (const std::optional<std::string>& folder : {tools.SystemFolder(), tools.WindowsFolder()}) {
        ASSERT_TRUE(folder.has_value());
        const DWORD attributes = GetFileAttributesA(folder->c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << *folder;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << *folder;
    }
}

// ---- The QuickTime shortcut in the prefix's system folder --------------------

class QuickTimeForReal : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::string> folder = tools.SystemFolder();
        ASSERT_TRUE(folder.has_value());
        quickTime = *folder + "\\quicktime.cpl";
        qtw16 = *folder + "\\qtw16.cpl";
        // The prefix has neither; a test that found one would prove nothing.
        ASSERT_FALSE(Exists(quickTime));
        ASSERT_FALSE(Exists(qtw16));
    }
    void TearDown() override {
        EXPECT_TRUE(EndsWithin("rundll32.exe", 15000));
        EXPECT_TRUE(EndsWithin("control.exe", 15000));
    }

    Win32ShellTools tools;
    Messages messages;
    std::string quickTime;
    std::string qtw16;
};

TEST_F(QuickTimeForReal, NeitherFileGivesTheNotInstalledMessage) {
    RunQuickTimeSettings(tools, messages.Fn());
    EXPECT_THAT(messages.shown, ElementsAre(notInstalled));
}

TEST_F(QuickTimeForReal, QuickTimeCplStartsSilently) {
    // Not a real control panel: rundll32 starts, finds nothing to show and ends.
    ScratchFile panel(quickTime);
    ASSERT_TRUE(panel.Made());
    RunQuickTimeSettings(tools, messages.Fn());
    EXPECT_THAT(messages.shown, IsEmpty());
}

TEST_F(QuickTimeForReal, Qtw16CplStartsSilently) {
    ScratchFile panel(qtw16);
    ASSERT_TRUE(panel.Made());
    RunQuickTimeSettings(tools, messages.Fn());
    EXPECT_THAT(messages.shown, IsEmpty());
}

TEST_F(QuickTimeForReal, PanelHeldOpenElsewhereCountsAsAbsent) {
    ScratchFile panel(quickTime);
    HeldFile holder(quickTime, FILE_SHARE_READ);
    ASSERT_TRUE(panel.Made() && holder.Holding());
    RunQuickTimeSettings(tools, messages.Fn());
    EXPECT_THAT(messages.shown, ElementsAre(notInstalled));
}

// ---- The Windows help shortcut ----------------------------------------------

BOOL CALLBACK CollectText(HWND child, LPARAM param) {
    char text[512];
    GetWindowTextA(child, text, sizeof text);
    reinterpret_cast<std::vector<std::string>*>(param)->push_back(text);
    return TRUE;
}

// The texts of a window's children, in order.
std::vector<std::string> ChildTexts(HWND window) {
    std::vector<std::string> texts;
    EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

DWORD HelpViewerProcess() {
    HWND viewer = FindWindowA("MS_WINHELP", nullptr);
    DWORD id = 0;
    if (viewer) GetWindowThreadProcessId(viewer, &id);
    return id;
}

// Wine's viewer, given a missing file, shows a modal "ERROR" box naming the
// path and the help call waits for it. The call runs on a thread of its own
// while this one reads the box and answers it; past the limit the viewer is
// ended so the call comes back and the test fails instead of hanging.
TEST(WindowsHelpForReal, HandsTheWindowsHelpPathToTheViewer) {
    Win32ShellTools tools;
    const std::string expectedPath = *tools.WindowsFolder() + "\\Help\\Windows.hlp";
    ASSERT_FALSE(Exists(expectedPath));

    Messages messages;
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        HWND owner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        RunWindowsHelp(tools, reinterpret_cast<std::uintptr_t>(owner), messages.Fn());
        DestroyWindow(owner);
        returned = true;
    });

    std::vector<std::string> boxTexts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wine_support::Patience(30000));
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        if (HWND box = FindWindowA(nullptr, "ERROR")) {
            Sleep(200);  // let it finish building its controls
            boxTexts = ChildTexts(box);
            PostMessageA(box, WM_COMMAND, IDNO, 0);  // "find it yourself?" - no
            break;
        }
        Sleep(100);
    }
    wine_support::WaitUntil([&] { return returned.load(); }, 15000);
    const DWORD viewer = HelpViewerProcess();
    if (!returned && viewer != 0) {
        ADD_FAILURE() << "the help call did not return; ending the viewer";
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, viewer)) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }
    caller.join();

    std::string boxText;
    for (const std::string& text : boxTexts) boxText += text + "\n";
    EXPECT_THAT(boxText, HasSubstr("'" + expectedPath + "'"));
    // The viewer started and answered: no message of ours.
    EXPECT_THAT(messages.shown, IsEmpty());

    // The viewer stays for further calls; ask it to leave and wait for it.
    if (const DWORD id = HelpViewerProcess()) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        tools.WinHelp(0, expectedPath, HELP_QUIT, 0);
        if (process) {
            EXPECT_EQ(WaitForSingleObject(process, wine_support::Patience(10000)), WAIT_OBJECT_0);
            CloseHandle(process);
        }
    }
}

}  // namespace
