/*
 * Tests the shortcuts that open control panels and the Windows help. FakeShellTools records the
 * calls made to it as lines of text, in order, and most tests compare the whole list, so an extra,
 * missing or misplaced call fails as well. Messages to the user go through a callback and are
 * collected separately. A folder that is reset stands for a system that cannot name it.
 */
#include "inspector/core/troubleshooting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_shell_tools.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string quickTimeFile = "C:\\WINDOWS\\system32\\quicktime.cpl";
const std::string qtw16File = "C:\\WINDOWS\\system32\\qtw16.cpl";
const std::string quickTimeCommand = "rundll32.exe shell32.dll,Control_RunDLL quicktime.cpl,,3";
const std::string qtw16Command = "control.exe qtw16.cpl";
const std::string startError = "Error executing Quicktime control panel.";
const std::string notInstalled =
    "File not found. Quicktime must be installed to make these modifications.";

// The function returned by Fn refers to this object, so the object must stay in place for as long
// as the function may be called.
struct Messages {
    std::vector<std::string> shown;
    ShowMessageFn Fn() {
        return [this](const std::string& text) { shown.push_back(text); };
    }
};

// A file held open exists but cannot be opened exclusively, and the code under test treats it like
// a missing one. The path points to one of the strings above, which live as long as the program.
struct FileSetup {
    const std::string* path;
    bool heldOpen;
};

struct QuickTimeCase {
    const char* name;
    std::vector<FileSetup> files;
    unsigned runResult;  // for both command lines
    std::vector<std::string> expectedCalls;
    std::vector<std::string> expectedMessages;
};

class QuickTimeSettings : public ::testing::TestWithParam<QuickTimeCase> {};

TEST_P(QuickTimeSettings, ProbesInOrderAndStartsTheFirstFound) {
    const QuickTimeCase& c = GetParam();
    FakeShellTools tools;
    for (const FileSetup& file : c.files) {
        if (file.heldOpen) tools.HoldOpen(*file.path);
        else tools.AddFile(*file.path);
    }
    // The table tries both sides of the limit: 31 and below is a failed start, 32 and above a
    // successful one.
    tools.otherRunResult = c.runResult;
    Messages messages;

    RunQuickTimeSettings(tools, messages.Fn());

    EXPECT_EQ(tools.calls, c.expectedCalls);
    EXPECT_EQ(messages.shown, c.expectedMessages);
}

// These are the lines the fake records, put together from the constants above. Those must stay
// defined earlier in the file, because such strings are initialized in the order they are written.
const std::string probeFirst = "CanOpenExclusively " + quickTimeFile;
const std::string probeSecond = "CanOpenExclusively " + qtw16File;
// Each tool is the system folder's own program, handed the fixed line.
const std::string runFirst = "StartProgram C:\\WINDOWS\\system32\\rundll32.exe | " + quickTimeCommand;
const std::string runSecond = "StartProgram C:\\WINDOWS\\system32\\control.exe | " + qtw16Command;

// The second panel is a substitute only for a first one that cannot be opened. Once the first is
// found, a failed start ends in the error message and qtw16.cpl is not even probed. The names
// become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickTimeSettings,
    ::testing::Values(
        QuickTimeCase{"BothPresentUsesOnlyTheFirst",
                      {{&quickTimeFile, false}, {&qtw16File, false}}, 33,
                      {"SystemFolder", probeFirst, runFirst}, {}},
        QuickTimeCase{"OnlyTheSecond", {{&qtw16File, false}}, 33,
                      {"SystemFolder", probeFirst, probeSecond, runSecond}, {}},
        QuickTimeCase{"NeitherStartsNothing", {}, 33,
                      {"SystemFolder", probeFirst, probeSecond}, {notInstalled}},
        QuickTimeCase{"FirstHeldOpenFallsToSecond",
                      {{&quickTimeFile, true}, {&qtw16File, false}}, 33,
                      {"SystemFolder", probeFirst, probeSecond, runSecond}, {}},
        QuickTimeCase{"BothHeldOpenCountAsAbsent",
                      {{&quickTimeFile, true}, {&qtw16File, true}}, 33,
                      {"SystemFolder", probeFirst, probeSecond}, {notInstalled}},
        QuickTimeCase{"FirstFailsToStart", {{&quickTimeFile, false}, {&qtw16File, false}}, 31,
                      {"SystemFolder", probeFirst, runFirst}, {startError}},
        QuickTimeCase{"SecondFailsToStart", {{&qtw16File, false}}, 2,
                      {"SystemFolder", probeFirst, probeSecond, runSecond}, {startError}},
        QuickTimeCase{"FirstAnswerZeroIsFailure", {{&quickTimeFile, false}}, 0,
                      {"SystemFolder", probeFirst, runFirst}, {startError}},
        QuickTimeCase{"ThirtyTwoCountsAsStarted", {{&quickTimeFile, false}}, 32,
                      {"SystemFolder", probeFirst, runFirst}, {}},
        QuickTimeCase{"SecondThirtyTwoCountsAsStarted", {{&qtw16File, false}}, 32,
                      {"SystemFolder", probeFirst, probeSecond, runSecond}, {}}),
    [](const ::testing::TestParamInfo<QuickTimeCase>& info) { return info.param.name; });

TEST(QuickTimeSettingsFolder, FolderJoinedAsItStands) {
    FakeShellTools tools;
    // The folder's bytes must come through unchanged, with a single backslash between them and the
    // file name.
    tools.systemFolder = std::string("D:\\Sys\\\x82\xA0");  // ends in a double-byte character
    Messages messages;

    RunQuickTimeSettings(tools, messages.Fn());

    EXPECT_THAT(tools.calls, ElementsAre("SystemFolder",
                                         "CanOpenExclusively D:\\Sys\\\x82\xA0\\quicktime.cpl",
                                         "CanOpenExclusively D:\\Sys\\\x82\xA0\\qtw16.cpl"));
}

TEST(QuickTimeSettingsFolder, NoSystemFolderMeansNotInstalled) {
    FakeShellTools tools;
    tools.systemFolder.reset();
    // This is the path an empty folder name would give. The file exists, so treating the missing
    // folder as an empty one would show up as a probe.
    tools.AddFile("\\quicktime.cpl");
    Messages messages;

    RunQuickTimeSettings(tools, messages.Fn());

    EXPECT_THAT(tools.calls, ElementsAre("SystemFolder"));
    EXPECT_THAT(messages.shown, ElementsAre(notInstalled));
}

struct PlainAction {
    const char* name;
    void (*run)(ShellTools&);
    const char* commandLine;
};

class PlainActions : public ::testing::TestWithParam<PlainAction> {};

// The display and programs shortcuts have nothing to say: a start that fails
// leaves no trace but the one attempt.
TEST_P(PlainActions, StartTheSystemFoldersRundll32OnceWhateverTheAnswer) {
    // Values on both sides of the limit of 32 used for QuickTime. The list of calls must be the
    // same for each, with no second attempt after a failure.
    for (unsigned answer : {33u, 32u, 31u, 2u, 0u}) {
        FakeShellTools tools;
        tools.systemFolder = std::string("D:\\OS\\sys");
        tools.otherRunResult = answer;
        GetParam().run(tools);
        EXPECT_THAT(tools.calls, ElementsAre("SystemFolder", std::string("StartProgram D:\\OS\\sys\\rundll32.exe | ") +
                                                                  GetParam().commandLine))
            << "answer " << answer;
    }
}

TEST_P(PlainActions, NoSystemFolderStartsNothing) {
    FakeShellTools tools;
    tools.systemFolder.reset();
    GetParam().run(tools);
    // Without the folder there is no full path to rundll32.exe, and the bare name is not started
    // in its place.
    EXPECT_THAT(tools.calls, ElementsAre("SystemFolder"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainActions,
    ::testing::Values(
        PlainAction{"DisplaySettings", RunDisplaySettings,
                    "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,3"},
        PlainAction{"InstalledPrograms", RunInstalledPrograms,
                    "rundll32.exe shell32.dll,Control_RunDLL AppWiz.cpl,,0"}),
    [](const ::testing::TestParamInfo<PlainAction>& info) { return info.param.name; });

// 4660 is 0x1234 in decimal, the owner window passed in the tests below.
const std::string helpCall = "WinHelp 4660 C:\\WINDOWS\\Help\\Windows.hlp 11 0";

TEST(WindowsHelp, OpensTheContentsOfWindowsHlpOwnedByThePage) {
    // The calls must be the same whether or not the help file exists.
    for (bool fileExists : {false, true}) {
        FakeShellTools tools;
        if (fileExists) tools.AddFile("C:\\WINDOWS\\Help\\Windows.hlp");
        Messages messages;

        RunWindowsHelp(tools, 0x1234, messages.Fn());

        // Handed over without looking for the file first.
        EXPECT_THAT(tools.calls, ElementsAre("WindowsFolder", helpCall)) << fileExists;
        EXPECT_THAT(messages.shown, IsEmpty());
    }
}

TEST(WindowsHelp, FailingViewerGivesTheMessage) {
    FakeShellTools tools;
    tools.helpSucceeds = false;
    Messages messages;

    RunWindowsHelp(tools, 0x1234, messages.Fn());

    EXPECT_THAT(tools.calls, ElementsAre("WindowsFolder", helpCall));
    // A viewer that fails and a Windows folder that cannot be found give the user the same
    // message; only the recorded calls tell them apart.
    EXPECT_THAT(messages.shown, ElementsAre("Windows help file could not be loaded!"));
}

TEST(WindowsHelp, NoWindowsFolderGivesTheMessageWithoutAskingTheViewer) {
    FakeShellTools tools;
    tools.windowsFolder.reset();
    Messages messages;

    RunWindowsHelp(tools, 0x1234, messages.Fn());

    EXPECT_THAT(tools.calls, ElementsAre("WindowsFolder"));
    EXPECT_THAT(messages.shown, ElementsAre("Windows help file could not be loaded!"));
}

}  // namespace
