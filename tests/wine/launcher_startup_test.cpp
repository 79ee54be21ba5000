// The real Tapstart.exe under Wine, started from the disc in D: as a shell
// starts it: what it decides before any splash is shown. A second launcher,
// the product already running, the product not installed, and the parameter
// file or picture it cannot use.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/launcher_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/own_window.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using namespace launcher_test;

namespace {

// ---- A second launcher -------------------------------------------------------

TEST_F(LauncherTest, ASecondLauncherBringsTheSplashForwardAndEnds) {
    // Without a recorded product the launcher would start the installer instead of showing a
    // splash, so this comes before the disc is used. An empty path means the product could not be
    // set up.
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc();
    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    // The rival window takes the foreground away from the splash. Otherwise the splash would
    // already be in front, and the check further down would pass even if the second launcher did
    // nothing.
    OwnWindow rival;
    ASSERT_TRUE(BringToFront(rival.Handle()));

    // Created suspended and then handed to WatchUntilExit, so that a window shown early in the
    // process's life is not missed.
    auto second = disc.Start(Program::Wait::Suspended);
    ASSERT_TRUE(second->Started());
    const Watched watched = WatchUntilExit(*second, 10000);
    EXPECT_TRUE(watched.ended) << "the second launcher still runs";
    EXPECT_EQ(watched.windows, "") << "the second launcher showed windows";
    // The change of foreground may become visible only after the second process has ended, so it
    // is polled for up to three seconds instead of read once.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == splash; }, 3000))
        << "the splash was not brought forward; windows:\n"
        << DescribeTopWindows();
    EXPECT_TRUE(launcher->Running());
    EXPECT_TRUE(IsWindowVisible(splash));
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();
}

TEST_F(LauncherTest, ASecondLauncherBringsTheFirstOnesMessageForwardAndEnds) {
    // One line alone is refused at start-up, so no product has to be installed and the first
    // launcher stands at its message box instead of a splash.
    ASSERT_TRUE(disc.Parameters(CrLfLines({keyPath})));
    launcher = disc.Start();
    HWND box = launcher->WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ASSERT_EQ(MessageBoxText(box), badParameterFile);
    OwnWindow rival;
    // The rival takes the foreground from the box.
    ASSERT_TRUE(BringToFront(rival.Handle()));

    auto second = disc.Start(Program::Wait::Suspended);
    const Watched watched = WatchUntilExit(*second, 10000);
    EXPECT_TRUE(watched.ended) << "the second launcher still runs";
    EXPECT_EQ(watched.windows, "") << "the second launcher showed windows";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }, 3000))
        << "the message was not brought forward; windows:\n"
        << DescribeTopWindows();

    // The second launcher must have left the box usable: pressing OK still ends the first one,
    // with code 0.
    EXPECT_TRUE(PressOk(box));
    ASSERT_TRUE(launcher->WaitForExit(5000));
    EXPECT_EQ(launcher->ExitCode(), 0u);
}

// The twenty processes race for the place of the first launcher. The test waits for the losers to
// end, then checks that the survivor owns a splash and that no second splash is on the screen.
TEST_F(LauncherTest, OfTwentyLaunchersStartedAtOnceExactlyOneShowsTheSplash) {
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc();
    std::vector<std::unique_ptr<Program>> launchers;
    // Nothing is waited for between the starts, so that the launchers overlap. Whether each one
    // started is checked in a loop of its own for the same reason.
    for (int i = 0; i < 20; ++i) launchers.push_back(disc.Start(Program::Wait::Nothing));
    for (const auto& l : launchers) ASSERT_TRUE(l->Started());

    // Collects the launchers still alive at the moment of the call. The pointers are borrowed from
    // the vector above, which owns the processes until the test ends.
    auto running = [&] {
        std::vector<Program*> still;
        for (const auto& l : launchers) {
            if (l->Running()) still.push_back(l.get());
        }
        return still;
    };
    // The condition is "at most one", not "exactly one": if all of them ended, the wait stops at
    // once and the size check below reports that none stayed, instead of using up the full minute.
    ASSERT_TRUE(WaitUntil([&] { return running().size() <= 1; }, 60000))
        << running().size() << " still run; windows:\n"
        << DescribeTopWindows();
    const std::vector<Program*> left = running();
    ASSERT_EQ(left.size(), 1u) << "none stayed";
    HWND splash = WaitForSplash(*left.front());
    ASSERT_NE(splash, nullptr) << "the one left shows no splash; windows:\n" << DescribeTopWindows();
    // Gives a late second splash time to appear before the windows are counted.
    Settle(500);
    int splashes = 0;
    for (HWND window : VisibleTopWindows(0)) {
        if (WindowText(window) == "TapStart") ++splashes;
    }
    EXPECT_EQ(splashes, 1);
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();

    // PressKey names no window, so the splash has to be in front to receive the Escape that closes
    // it.
    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(left.front()->WaitForExit(5000));
}

// ---- The product already runs --------------------------------------------------

struct RunningCase {
    const char* name;
    bool fullFile;             // otherwise only the first two lines
    // Only the registry text varies between the cases; the file on the disk and the process
    // started from it are Prod.exe throughout.
    const char* recordedName;  // the program's file name as the registry value has it
    bool running;              // whether the launcher must take it as running
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunningCase. Without it a failure would print the bytes of the struct instead of the case's
// name.
void PrintTo(const RunningCase& c, std::ostream* out) { *out << c.name; }

class ProductRunningTest : public LauncherTest, public ::testing::WithParamInterface<RunningCase> {};

// Starts the product itself first, then rewrites the recorded name and starts the launcher. The
// launcher's decision therefore depends on whether the recorded name matches the marker which the
// running product holds.
TEST_P(ProductRunningTest, TheLauncherEndsAtOnceShowingAndStartingNothing) {
    const RunningCase& c = GetParam();
    const std::string path = InstallProduct();
    ASSERT_FALSE(path.empty());
    // A marker left over from elsewhere would make the check after the product's start
    // meaningless.
    ASSERT_FALSE(MarkerHeld("Prod"));
    Program product(path);
    ASSERT_TRUE(product.Started());
    // The product's own start has to be in the log before the launcher runs: it is the one entry
    // that the count at the end allows for.
    ASSERT_EQ(log.WaitForStarts(1, 10000).size(), 1u);
    ASSERT_TRUE(MarkerHeld("Prod"));
    // Replaces the value that InstallProduct recorded, so it has to follow that call. With
    // "PROD.EXE" the launcher looks for a marker named after PROD while the one held is Prod, and
    // so goes on to the splash.
    ASSERT_TRUE(key.SetText(valueName, products.Path(std::string("Prod\\") + c.recordedName)));
    if (c.fullFile) {
        LayOutDisc();
    } else {
        // The key and the value name are enough to find the recorded program. With the product
        // installed but not running, the same two lines end in a message, as the TwoLinesOnly case
        // below shows.
        ASSERT_TRUE(disc.Parameters(CrLfLines({keyPath, valueName})));
    }

    launcher = disc.Start(c.running ? Program::Wait::Suspended : Program::Wait::Nothing);
    if (!c.running) {
        // Another product's marker: this one is installed, not running.
        HWND splash = WaitForSplash(*launcher);
        ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        ASSERT_TRUE(BringToFront(splash));
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(launcher->WaitForExit(5000));
    } else {
        const Watched watched = WatchUntilExit(*launcher, 10000);
        EXPECT_TRUE(watched.ended) << "the launcher still runs; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(watched.windows, "");
    }
    EXPECT_EQ(log.Starts().size(), 1u) << log.Describe();
    // Had the product ended early, its marker could have gone before the launcher looked, and the
    // result would say nothing.
    EXPECT_TRUE(product.Running());
}

const RunningCase runningCases[] = {
    {"EvenWithLinesThreeToSevenMissing", false, "Prod.exe", true},
    {"WithTheWholeParameterFile", true, "Prod.exe", true},
    // The marker's name is the recorded name's, compared with its case.
    {"RecordedInOtherCaseIsAnotherProduct", true, "PROD.EXE", false},
};

// The generator makes the case's name part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, ProductRunningTest, ::testing::ValuesIn(runningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a marker of the product's own kind counts: another kind of object
// under its name is not the product running.
TEST_F(LauncherTest, AMutexOfTheProductsNameIsNotTheProductRunning) {
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc();
    // Several kinds of Win32 objects share one set of names, so a mutex can occupy the name the
    // launcher looks up.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Prod");
    ASSERT_NE(mutex, nullptr);
    launcher = disc.Start();
    HWND splash = WaitForSplash(*launcher);
    // Held until the splash has been waited for, so that the name is taken while the launcher
    // decides. Closed ahead of the assertion, which would leave the test and skip the call.
    CloseHandle(mutex);
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(launcher->WaitForExit(5000));
}

// ---- The product is not installed ------------------------------------------------

enum class Registry { NoKey, NoValue, Value };

struct NotInstalledCase {
    const char* name;
    Registry registry;
    // Counts the whole text including its "C:\" but not a terminating null.
    size_t valueLength;         // for Registry::Value: that many characters
    const char* installerLine;  // line 3
    const char* commandLine;    // what the installer must be given; none: the splash instead
    const char* installer = "setup.exe";
};

void PrintTo(const NotInstalledCase& c, std::ostream* out) { *out << c.name; }

class NotInstalledTest : public LauncherTest, public ::testing::WithParamInterface<NotInstalledCase> {};

TEST_P(NotInstalledTest, StartsTheInstallerWithItsCommandLineAndShowsNothing) {
    const NotInstalledCase& c = GetParam();
    std::string parameters = ParameterText(c.installerLine);
    if (c.registry == Registry::NoKey) {
        // The file names a key below ours that nobody made.
        parameters = CrLfLines({std::string(keyPath) + "\\Absent", valueName, c.installerLine, "splash.bmp"});
    }
    if (c.registry == Registry::Value) {
        // The prefix takes three characters, so a length of 256 adds 253 letters. The length must
        // be at least 3, as the unsigned subtraction would wrap below that. The cases put the
        // limit between 255, still installed, and 256, not installed.
        ASSERT_TRUE(key.SetText(valueName, "C:\\" + std::string(c.valueLength - 3, 'p')));
    }
    ASSERT_TRUE(disc.Parameters(parameters));
    ASSERT_TRUE(disc.Picture({}));
    ASSERT_TRUE(disc.Installer(c.installer));

    launcher = disc.Start(c.commandLine ? Program::Wait::Suspended : Program::Wait::Nothing);
    if (!c.commandLine) {
        // Still installed: the value fits.
        EXPECT_NE(WaitForSplash(*launcher), nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        EXPECT_TRUE(log.Starts().empty()) << log.Describe();
        return;
    }
    // The result is tested before it is used, because there is no start to look at if the launcher
    // started nothing.
    const auto start = OnlyStartAfterSilentEnd(*launcher, log);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, disc.Files().Path(c.installer));
    EXPECT_EQ(start->commandLine, c.commandLine);
    // The root of the disc, even for the installer in disk1: the current directory does not follow
    // the installer into its subfolder.
    EXPECT_EQ(start->currentDir, "D:\\");
}

const NotInstalledCase notInstalledCases[] = {
    {"NoKey", Registry::NoKey, 0, "setup.exe", "D:\\setup.exe"},
    {"NoValue", Registry::NoValue, 0, "setup.exe", "D:\\setup.exe"},
    {"ValueOf256Characters", Registry::Value, 256, "setup.exe", "D:\\setup.exe"},
    {"ValueOf1000Characters", Registry::Value, 1000, "setup.exe", "D:\\setup.exe"},
    {"ValueOf255CharactersIsStillInstalled", Registry::Value, 255, "setup.exe", nullptr},
    {"InstallerLineWithArguments", Registry::NoValue, 0, "setup.exe /s -lang en", "\"D:\\setup.exe\" /s -lang en"},
    {"InstallerInASubfolder", Registry::NoValue, 0, "disk1\\setup.exe", "D:\\disk1\\setup.exe", "disk1\\setup.exe"},
};

INSTANTIATE_TEST_SUITE_P(Registry, NotInstalledTest, ::testing::ValuesIn(notInstalledCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Started from elsewhere (a shortcut with another working folder): the
// parameter file is read there, but the installer is the one beside the
// launcher, never one of the same name in the current directory.
TEST_F(LauncherTest, TheInstallerIsTakenFromBesideTheLauncherNotFromTheCurrentDirectory) {
    FileTree elsewhere("C:\\cdtools-test\\Working\\");
    ASSERT_TRUE(elsewhere.Put("tapstart.txt", ParameterText()));
    ASSERT_TRUE(elsewhere.Copy(InstallerStandIn(), "setup.exe"));
    ASSERT_TRUE(disc.Installer());

    // Built directly instead of through disc.Start, because the working folder has to differ from
    // the folder of the program.
    launcher = std::make_unique<Program>(disc.Files().Path("Tapstart.exe"), elsewhere.Path(""), "",
                                         Program::Wait::Suspended);
    const auto start = OnlyStartAfterSilentEnd(*launcher, log);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "D:\\setup.exe");
    EXPECT_EQ(start->currentDir, "C:\\cdtools-test\\Working");
}

// No value is recorded and no installer is put on the disc, so the launcher chooses to install and
// then finds nothing to start.
TEST_F(LauncherTest, AMissingInstallerIsReportedAsAMissingDisc) {
    ASSERT_TRUE(disc.Parameters(ParameterText()));
    ASSERT_TRUE(disc.Picture({}));
    launcher = disc.Start();
    HWND box = launcher->WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ExpectLauncherBox(box, fileNotFound, nullptr);
    EXPECT_EQ(launcher->TopWindows().size(), 1u) << DescribeTopWindows();
    EXPECT_TRUE(PressOk(box));
    ASSERT_TRUE(launcher->WaitForExit(5000));
    EXPECT_EQ(launcher->ExitCode(), 0u);
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();
}

// The whole round: the installer writes the value, and the next start shows
// the splash instead of installing again.
TEST_F(LauncherTest, AfterTheInstallerRanTheNextStartShowsTheSplash) {
    LayOutDisc();
    // The program file is there from the beginning but is not recorded in the registry, so the
    // first start must still choose the installer.
    ASSERT_TRUE(products.Copy(ProductStandIn(), "Prod\\Prod.exe"));
    ASSERT_TRUE(disc.Files().Put("setup.ini", CrLfLines({"[Product]", std::string("Key=") + keyPath,
                                                         std::string("Value=") + valueName,
                                                         "Path=" + products.Path("Prod\\Prod.exe")})));
    launcher = disc.Start();
    ASSERT_TRUE(launcher->WaitForExit(10000));
    // The installer is a process of its own and may still be working when the launcher has ended,
    // so both its log entry and its value are waited for.
    ASSERT_EQ(log.WaitForStarts(1, 10000).size(), 1u) << log.Describe();
    ASSERT_TRUE(WaitUntil([&] { return key.Has(valueName); }, 5000)) << "the installer wrote no value";

    launcher = disc.Start();
    HWND splash = WaitForSplash(*launcher);
    ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
    ASSERT_TRUE(BringToFront(splash));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(launcher->WaitForExit(5000));
    // Still the installer's single entry from the first round: the second start added none.
    EXPECT_EQ(log.Starts().size(), 1u) << log.Describe();
}

// ---- Parameter file and picture it cannot use -----------------------------------

enum class Parameters { Given, Missing, HeldOpen };
// HeldOpen is a good picture that another handle keeps open, so it is written to the disc just as
// Good is.
enum class Picture { Good, Missing, NotABitmap, CutShort, HeldOpen };

struct UnusableCase {
    const char* name;
    bool installed;
    Parameters parameterFile;
    // Because empty stands for the default, a row cannot ask for a file of no bytes. With
    // Parameters::Missing the text is ignored.
    std::string parameters;  // the file's text; empty: the default seven lines
    Picture picture;
    const char* message;
};

void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }

class UnusableFilesTest : public LauncherTest, public ::testing::WithParamInterface<UnusableCase> {};

// Lays out the disc with one thing wrong, then expects a single message box, no splash and nothing
// started. The installer is always present, so that a missing one cannot be the cause of the
// message.
TEST_P(UnusableFilesTest, ShowTheirMessageThenEndWithCodeZero) {
    const UnusableCase& c = GetParam();
    if (c.installed) {
        ASSERT_FALSE(InstallProduct().empty());
    }
    if (c.parameterFile != Parameters::Missing) {
        ASSERT_TRUE(disc.Parameters(c.parameters.empty() ? ParameterText() : c.parameters));
    }
    const std::string picture = SplashPicture{}.File();
    switch (c.picture) {
        case Picture::Missing: break;
        // Six bytes replace six, so the length and the rest stay as they were. Only the "BM"
        // signature and the size field after it, 2 + 4 bytes, are overwritten.
        case Picture::NotABitmap: ASSERT_TRUE(disc.Files().Put("splash.bmp", "GIF89a" + picture.substr(6))); break;
        // The header is kept and still describes the full picture, but half of the file is gone.
        case Picture::CutShort: ASSERT_TRUE(disc.Files().Put("splash.bmp", picture.substr(0, picture.size() / 2))); break;
        default: ASSERT_TRUE(disc.Files().Put("splash.bmp", picture));
    }
    ASSERT_TRUE(disc.Installer());
    // Declared outside the block so that the file stays held until the test ends, and not just
    // until the closing brace.
    std::unique_ptr<HeldFile> held;
    if (c.parameterFile == Parameters::HeldOpen || c.picture == Picture::HeldOpen) {
        // Opened by another program that shares it with readers.
        const char* name = c.picture == Picture::HeldOpen ? "splash.bmp" : "tapstart.txt";
        // Opened only after the file has been written. The holder permits others to read and
        // write, yet the cases still expect the launcher to give its message.
        held = std::make_unique<HeldFile>(disc.Files().Path(name), FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held->Holding());
    }

    launcher = disc.Start();
    HWND box = launcher->WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
    ExpectLauncherBox(box, c.message, nullptr);
    // Leaves time for a splash or a second message to come up before the windows are counted.
    Settle(300);
    EXPECT_EQ(launcher->TopWindows().size(), 1u) << "the message only; windows:\n" << DescribeTopWindows();
    EXPECT_TRUE(PressOk(box));
    ASSERT_TRUE(launcher->WaitForExit(5000));
    EXPECT_EQ(launcher->ExitCode(), 0u);
    EXPECT_TRUE(log.Starts().empty()) << log.Describe();
}

// Has to stand above the table: both are filled at run time in the order of their definition, and
// the rows below copy this text.
const std::string headLines = CrLfLines({keyPath, valueName});

// Rows with installed set to false and a parameter message show that the file is judged before an
// installer is started. In the Ctrl+Z row the hex escape ends at the "u", which is not a hex
// digit, so the character falls between "set" and "up.exe".
const UnusableCase unusableCases[] = {
    // At start-up, before anything else is looked at.
    {"NoParameterFile", false, Parameters::Missing, "", Picture::Good, badParameterFile},
    {"ParameterFileHeldOpenElsewhere", false, Parameters::HeldOpen, "", Picture::Good, badParameterFile},
    {"OneLine", false, Parameters::Given, CrLfLines({keyPath}), Picture::Good,
     badParameterFile},
    {"EmptyFirstLine", false, Parameters::Given, "\r\nInstallPath\r\nsetup.exe\r\nsplash.bmp\r\n", Picture::Good,
     badParameterFile},
    // In the dialog, which reads all lines again.
    {"TwoLinesOnly", true, Parameters::Given, headLines, Picture::Good, badParameterFile},
    {"EmptyInstallerLine", false, Parameters::Given, headLines + "\r\nsplash.bmp\r\n", Picture::Good, badParameterFile},
    {"CtrlZInTheInstallerLine", true, Parameters::Given, headLines + "set\x1aup.exe\r\nsplash.bmp\r\n", Picture::Good,
     badParameterFile},
    // The picture of an installed product.
    {"PictureMissing", true, Parameters::Given, "", Picture::Missing, fileNotFound},
    {"PictureNotABitmap", true, Parameters::Given, "", Picture::NotABitmap, fileNotFound},
    {"PictureCutShort", true, Parameters::Given, "", Picture::CutShort, fileNotFound},
    {"PictureHeldOpenElsewhere", true, Parameters::Given, "", Picture::HeldOpen, fileNotFound},
};

// The prefix Files is used twice in this file; the fixture's name after it keeps the two groups of
// tests apart.
INSTANTIATE_TEST_SUITE_P(Files, UnusableFilesTest, ::testing::ValuesIn(unusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
