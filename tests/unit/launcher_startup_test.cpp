/*
 * Runs the launcher's start-up decisions against fakes and checks both the results and the ordered
 * log of system calls. StartLauncher drives StartUp and, when told to, InitializeSplash on one
 * LauncherWorld, and the StartupCase table changes that world row by row and lists the calls
 * expected from it. The remaining tests take the helpers one at a time: reading the installed
 * path, cutting names and folders out of paths, and building command lines. World, registry and
 * process fakes share a call log, so a change in call order shows up as a failure. Paths are also
 * tested with double-byte text, where bytes may only look like separators.
 */
#include "launcher/core/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_code_page.h"
#include "fakes/launcher_world.h"

using ::testing::ElementsAreArray;

namespace {

using Lines = std::vector<std::string>;

// Its base name, from the last backslash to the first dot after it, is Prod. That is why the
// product marker in the expected logs is called Prod.
const std::string productPath = "C:\\Program Files\\Maker\\Prod.exe";

// The start routine up to the splash: what InitInstance and the dialog's
// initialisation do, the dialog's run left out.
struct LauncherRun {
    StartupStep step = StartupStep::End;
    // Keeps this value when the splash is not initialised, so a run that stops in StartUp compares
    // as not shown.
    SplashInit init = SplashInit::Ended;
    Lines actions;
};

// Owns the launcher's marker for the length of the run, as the calling routine would, and hands
// back a snapshot of the log. The world must be fully set up before the call.
LauncherRun StartLauncher(LauncherWorld& world) {
    LauncherRun run;
    std::unique_ptr<InstanceMarker> ownMarker;
    // StartUp fills these two with the first two lines of the parameter file. They are not looked
    // at here; OwnMarkerIsHeldUntilTheCallerLetsItGo checks their values.
    std::string registryKey, valueName;
    run.step = StartUp(world.services, ownMarker, registryKey, valueName);
    // The fake's ExitProcess returns to its caller, unlike the real one, so the recorded exit code
    // has to be tested as well as the step. Without that test the splash could still be
    // initialised after the process has ended.
    if (run.step == StartupStep::RunSplash && !world.process.exitCode) {
        LaunchParameters params;
        SplashImage image;
        run.init = InitializeSplash(world.services, world.window, params, image);
    }
    // After ExitProcess nothing more runs; the system releases the marker.
    if (!world.process.exitCode) {
        // Released before the closing line is logged, so that CloseMarker TapStartMap comes ahead
        // of "-- InitInstance returns" in the expected lists.
        ownMarker.reset();
        world.log.push_back("-- InitInstance returns");
    }
    // Taken while ownMarker is still in scope. On the ExitProcess path the marker is destroyed
    // only after this copy, so those rows end with "ExitProcess 0" and show no CloseMarker
    // TapStartMap.
    run.actions = world.Actions();
    return run;
}

// One row: a change to the standard world, the calls that must follow from it, and whether the
// splash ends up shown.
struct StartupCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Runs after the standard world is complete, so a row can remove or replace what is there and
    // needs to state only its difference.
    std::function<void(LauncherWorld&)> setUp;
    Lines actions;
    bool splashShown;
};

// The expected log line for a parameter file that is missing, locked or short of a needed line.
// The text must match the launcher's message character by character.
const char* const badParameters = "Message Bad or missing parameter file";
// Shared by two failures: a picture that cannot be shown and an installer that cannot be found.
const char* const fileNotFound = "Message File not found. Please make sure the CD is inserted in the CD-ROM drive.";

class StartupDecisions : public ::testing::TestWithParam<StartupCase> {};

// Starts from an installed product that is not running, a complete parameter file and a 300 by 200
// picture, then applies the row's change. Left unchanged, this world leads to "Place 0 0 300 200"
// and a shown splash.
TEST_P(StartupDecisions, EndOrShowTheSplash) {
    const StartupCase& c = GetParam();
    LauncherWorld world;
    world.StandardParameters();
    world.Picture("splash.bmp", 300, 200);
    world.Installed(productPath);
    c.setUp(world);
    // Counted before the run because HeldElsewhere opens a handle of its own. The check afterwards
    // compares with this number, not with 0.
    const int productHandles = world.markers.OpenHandles("Prod");

    const LauncherRun run = StartLauncher(world);

    // Order and length both count: an extra, missing or moved call fails the row.
    EXPECT_THAT(run.actions, ElementsAreArray(c.actions));
    EXPECT_EQ(run.init == SplashInit::Show, c.splashShown);
    // Nothing of the product's marker stays with the launcher.
    EXPECT_EQ(world.markers.OpenHandles("Prod"), productHandles);
    // Holds for the failing rows too: a parameter file or picture that was opened must be closed
    // again on every path the table takes.
    EXPECT_EQ(world.files.openCount, 0);
}

// Reads as a decision tree: own marker first, then product marker, then picture or installer. A
// marker name taken by another kind of object yields no handle, so those rows have a CreateMarker
// without a CloseMarker and carry on as if nobody held it. With no installed path the product's
// marker name is empty, yet it is still created and closed before the installer starts.
INSTANTIATE_TEST_SUITE_P(
    Launcher, StartupDecisions,
    ::testing::Values(
        StartupCase{"InstalledWithPicture", [](LauncherWorld&) {},
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", "Place 0 0 300 200",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    true},
        StartupCase{"OwnMarkerExistsBringsTheOtherForward",
                    [](LauncherWorld& w) {
                        w.markers.HeldElsewhere("TapStartMap");
                        // The stored text differs in case from the "Tapstart" that is looked up,
                        // and the row still expects window 77 to be found.
                        w.windows.windows[77] = "TapStart";
                    },
                    {"CreateMarker TapStartMap", "FindTopLevel Tapstart", "BringToForeground 77",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    false},
        StartupCase{"OwnMarkerExistsWithoutItsWindow",
                    [](LauncherWorld& w) { w.markers.HeldElsewhere("TapStartMap"); },
                    {"CreateMarker TapStartMap", "FindTopLevel Tapstart", "BringToForeground 0",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    false},
        StartupCase{"OwnMarkerCannotBeMadeRunsAsTheFirst",
                    [](LauncherWorld& w) { w.markers.otherKind.insert("TapStartMap"); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", "Place 0 0 300 200",
                     "-- InitInstance returns"},
                    true},
        StartupCase{"ProductRunningEndsSilentlyEvenWithoutLines3To7",
                    [](LauncherWorld& w) {
                        w.markers.HeldElsewhere("Prod");
                        // Key and value are enough to find out whether the product runs. Since
                        // that check comes before the picture is needed, the short file raises no
                        // message here.
                        w.ParameterFile({LauncherWorld::key, LauncherWorld::value});
                    },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    false},
        StartupCase{"ProductMarkerOfAnotherKindCountsAsNotRunning",
                    [](LauncherWorld& w) { w.markers.otherKind.insert("Prod"); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "Place 0 0 300 200",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    true},
        StartupCase{"NoParameterFile", [](LauncherWorld& w) { w.files.files.erase("tapstart.txt"); },
                    {"CreateMarker TapStartMap", badParameters, "ExitProcess 0"},
                    false},
        StartupCase{"HeadOfOneLine", [](LauncherWorld& w) { w.ParameterFile({LauncherWorld::key}); },
                    {"CreateMarker TapStartMap", badParameters, "ExitProcess 0"},
                    false},
        StartupCase{"ParameterFileHeldOpenByAnother",
                    [](LauncherWorld& w) { w.files.files["tapstart.txt"].locked = true; },
                    {"CreateMarker TapStartMap", badParameters, "ExitProcess 0"},
                    false},
        StartupCase{"DialogReadLacksThePicture",
                    [](LauncherWorld& w) {
                        // The fourth line names the picture and is empty. StartUp gets by with the
                        // lines before it, so the product marker is made and closed first, and the
                        // message comes only when the dialog reads the file.
                        w.ParameterFile({LauncherWorld::key, LauncherWorld::value, "setup.exe", ""});
                    },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", badParameters,
                     "ExitProcess 0"},
                    false},
        StartupCase{"InstalledPictureMissing", [](LauncherWorld& w) { w.files.files.erase("splash.bmp"); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        StartupCase{"InstalledPictureUnreadable",
                    [](LauncherWorld& w) { w.files.Add("splash.bmp", "BM not a picture"); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        // A picture that loads but whose window would show none of it.
        StartupCase{"InstalledPictureZeroWide", [](LauncherWorld& w) { w.Picture("splash.bmp", 0, 200); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        StartupCase{"InstalledPictureWiderThanAWindowAndOneHigh",
                    [](LauncherWorld& w) { w.Picture("splash.bmp", 70000, 1); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        StartupCase{"InstalledPictureTwoByTwoAllUnderTheBorder",
                    [](LauncherWorld& w) { w.Picture("splash.bmp", 2, 2); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        StartupCase{"TheSystemsBorderDecides",
                    [](LauncherWorld& w) {
                        // A border of 2 on both sides uses up 2 + 2 = 4 pixels, which leaves
                        // nothing of a 4 by 4 picture. With a border of 1, as the 3 by 3 row
                        // implies, 4 - 2 = 2 pixels each way would show, so the width must come
                        // from the system and not be fixed.
                        w.Picture("splash.bmp", 4, 4);
                        w.window.screen.limits.borderWidth = 2;
                    },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", fileNotFound,
                     "ExitProcess 0"},
                    false},
        // The smallest that shows, and one wider than a window: the system
        // cuts the window, its left part shows.
        StartupCase{"InstalledPictureThreeByThreeShowsOnePixel",
                    [](LauncherWorld& w) { w.Picture("splash.bmp", 3, 3); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", "Place 0 0 3 3",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    true},
        StartupCase{"InstalledPictureWiderThanAWindowShows",
                    [](LauncherWorld& w) { w.Picture("splash.bmp", 70000, 3); },
                    {"CreateMarker TapStartMap", "CreateMarker Prod", "CloseMarker Prod", "Place 0 0 70000 3",
                     "CloseMarker TapStartMap", "-- InitInstance returns"},
                    true},
        StartupCase{"NoKeyStartsTheInstaller", [](LauncherWorld& w) { w.registry.keys.clear(); },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ",
                     "StartProgram D:\\setup.exe in D:\\", "ExitProcess 0"},
                    false},
        StartupCase{"NoValueStartsTheInstaller",
                    [](LauncherWorld& w) { w.registry.Remove(LauncherWorld::key, LauncherWorld::value); },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ",
                     "StartProgram D:\\setup.exe in D:\\", "ExitProcess 0"},
                    false},
        StartupCase{"ValueTooLongIsNotInstalled",
                    [](LauncherWorld& w) {
                        // 3 + 253 gives 256 characters, or 257 bytes once a closing NUL is
                        // counted. The QueryInstalledPath table still accepts 256 bytes, so this
                        // value is the first that is too long, and it is treated like no value at
                        // all.
                        w.registry.SetString(LauncherWorld::key, LauncherWorld::value, "C:\\" + std::string(253, 'a'));
                        w.process.startResults["D:\\setup.exe"] = FakeProcessControl::started;
                    },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ",
                     "StartProgram D:\\setup.exe in D:\\", "ExitProcess 0"},
                    false},
        StartupCase{"InstallerMissingAtStartUp",
                    [](LauncherWorld& w) {
                        w.registry.keys.clear();
                        // The start is tried and logged first, and the message follows from its
                        // result. The exit code stays 0 even so.
                        w.process.otherStartResult = FakeProcessControl::fileNotFound;
                    },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ",
                     "StartProgram D:\\setup.exe in D:\\", fileNotFound, "ExitProcess 0"},
                    false},
        StartupCase{"InstallerWithArgumentsFromASubfolder",
                    [](LauncherWorld& w) {
                        w.registry.keys.clear();
                        w.StandardParameters("disk1\\setup.exe /s", "splash.bmp");
                        // The program's folder comes from this path, giving D:\CD\disk1\setup.exe.
                        // The line has an argument, so the program is quoted and "/s" follows it
                        // outside the quotes. The working directory stays D:\, not D:\CD.
                        w.process.SetModulePath("D:\\CD\\Tapstart.exe");
                        w.process.files.insert("D:\\CD\\disk1\\setup.exe");
                        w.process.otherStartResult = FakeProcessControl::started;
                    },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ",
                     "StartProgram \"D:\\CD\\disk1\\setup.exe\" /s in D:\\", "ExitProcess 0"},
                    false},
        StartupCase{"OwnPathMissingEndsWithoutAMessage",
                    [](LauncherWorld& w) {
                        w.registry.keys.clear();
                        // A length of 0 is how the system reports failure. Without its own folder
                        // the launcher cannot build the installer's path, so it exits with no
                        // StartProgram and no message.
                        w.process.modulePath = {0, ""};
                    },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ", "ExitProcess 0"},
                    false},
        StartupCase{"OwnPathCutEndsWithoutAMessage",
                    [](LauncherWorld& w) {
                        w.registry.keys.clear();
                        // A returned length equal to the buffer's size means that the path was
                        // cut. It ends like a missing path: nothing is started from a shortened
                        // name.
                        w.process.modulePath = {modulePathBufferSize, "D:\\" + std::string(258, 'x')};
                    },
                    {"CreateMarker TapStartMap", "CreateMarker ", "CloseMarker ", "ExitProcess 0"},
                    false}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// StartUp hands ownership of the marker to its caller through the first output argument. The
// marker has to outlive StartUp, or a second launcher would not notice the first.
TEST(StartupDecisions, OwnMarkerIsHeldUntilTheCallerLetsItGo) {
    LauncherWorld world;
    world.StandardParameters();
    world.Installed(productPath);
    std::unique_ptr<InstanceMarker> ownMarker;
    std::string registryKey, valueName;
    ASSERT_EQ(StartUp(world.services, ownMarker, registryKey, valueName), StartupStep::RunSplash);
    EXPECT_EQ(world.markers.OpenHandles("TapStartMap"), 1);
    EXPECT_EQ(registryKey, LauncherWorld::key);
    EXPECT_EQ(valueName, LauncherWorld::value);
    // A second launcher now finds it.
    EXPECT_EQ(world.markers.Create("TapStartMap").status, MarkerStatus::Existed);
    // The result of the second Create was a temporary that ended with its statement, so this reset
    // must bring the count from one to none.
    ownMarker.reset();
    EXPECT_EQ(world.markers.OpenHandles("TapStartMap"), 0);
}

// The answer comes from creating the product's marker and seeing whether it existed already. The
// new handle must be closed at once, because a launcher that kept it would make the product look
// as if it were running.
TEST(IsInstalledProgramRunning, TestsTheProductMarkerAndKeepsNoneOfIt) {
    struct Case {
        const char* name;
        std::string installedPath;  // empty: no value
        bool heldElsewhere;
        bool running;
        // The base name expected from installedPath, up to its first dot: "Prod.v2.exe" gives
        // "Prod". It is empty both for no value and for a path that ends in a backslash.
        const char* markerName;
    };
    const std::vector<Case> cases = {
        {"Running", productPath, true, true, "Prod"},
        {"NotRunning", productPath, false, false, "Prod"},
        {"NotInstalled", "", false, false, ""},
        {"NoBackslashWholeValueUpToTheDot", "Prod.v2.exe", false, false, "Prod"},
        {"TrailingBackslashNeverRunning", "C:\\Prod\\", false, false, ""},
    };
    for (const Case& c : cases) {
        LauncherWorld world;
        world.ParameterFile({LauncherWorld::key, LauncherWorld::value});
        if (!c.installedPath.empty()) world.Installed(c.installedPath);
        if (c.heldElsewhere) world.markers.HeldElsewhere(c.markerName);
        std::string registryKey, valueName;
        EXPECT_EQ(IsInstalledProgramRunning(world.services, registryKey, valueName), c.running) << c.name;
        // One creation and one closing, also for an empty name and also when the product is
        // running.
        EXPECT_THAT(world.Actions(), ElementsAreArray(Lines{std::string("CreateMarker ") + c.markerName,
                                                            std::string("CloseMarker ") + c.markerName}))
            << c.name;
        // The one handle left in the held case belongs to HeldElsewhere, not to the function under
        // test.
        EXPECT_EQ(world.markers.OpenHandles(c.markerName), c.heldElsewhere ? 1 : 0) << c.name;
    }
}

// Tells an empty path from no path: data of a single NUL gives an empty string, while a failed
// read gives nullopt.
TEST(QueryInstalledPath, DataUpToTheFirstNulOrAllOfIt) {
    CallLog log;
    FakeRegistry registry(log);
    const std::string key = "K", name = "V";
    struct Case {
        std::string bytes;
        std::string path;
    };
    // The lengths are passed explicitly because a std::string made from a plain literal stops at
    // the first NUL. "C:\a.exe" is 8 bytes, and with NUL, "junk" and NUL it comes to 14, of which
    // the first 8 are returned. Data without a NUL is used whole, up to the 256 bytes tried here.
    const std::vector<Case> cases = {
        {std::string("C:\\P\\a.exe\0", 11), "C:\\P\\a.exe"},
        {std::string("C:\\a.exe\0junk\0", 14), "C:\\a.exe"},
        {"C:\\no-nul.exe", "C:\\no-nul.exe"},
        {std::string(256, 'x'), std::string(256, 'x')},
        {std::string("\0", 1), ""},
    };
    for (const Case& c : cases) {
        registry.Set(key, name, c.bytes);
        EXPECT_EQ(QueryInstalledPath(registry, key, name), c.path);
    }
    // A value is still stored from the loop above, so nullopt here must come from the status and
    // not from missing data.
    for (RegistryStatus status : {RegistryStatus::TooLong, RegistryStatus::Failed, RegistryStatus::ValueAbsent}) {
        registry.Force(key, name, status);
        EXPECT_EQ(QueryInstalledPath(registry, key, name), std::nullopt);
    }
    EXPECT_EQ(QueryInstalledPath(registry, "other key", name), std::nullopt);
}

// The name starts after the last separator, a backslash or a slash, and ends before the first dot
// that follows. In "C:\Run/v1.0\prod.exe" the last separator comes after the dot of "v1.0", so
// that dot plays no part.
TEST(InstalledBaseName, FileNameWithoutFolderAndExtension) {
    const SingleByteCodePage singleByte;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Program Files\\Maker\\Prod.exe", "Prod"},
        {"Prod.exe", "Prod"},           // no backslash: the whole value up to its first dot
        {"C:\\Prod\\", ""},             // trailing backslash
        {"C:\\Prod\\a.b.exe", "a"},     // two dots: up to the first
        {"C:\\Prod\\.hidden", ""},      // leading dot
        {"C:\\My.Folder\\Prod", "Prod"},  // a dot in a folder does not count
        {"C:/Run/prod.exe", "prod"},        // the system's other separator
        {"C:\\Run/v1.0\\prod.exe", "prod"},
        {"", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(InstalledBaseName(path, singleByte), name) << path;
}

// Paths have to be walked character by character with the code page, since a trail byte can have
// the value of a separator or a dot.
TEST(InstalledBaseName, TrailBytesThatLookLikeBackslashOrDotAreNoSeparators) {
    const FakeCodePage shiftJis = FakeCodePage::Japanese();
    // 0x95 0x5C and 0x81 0x2E are single characters whose second byte is a
    // backslash and a dot.
    EXPECT_EQ(InstalledBaseName("C:\\\x95\x5C" "ab.exe", shiftJis), "\x95\x5C" "ab");
    // The literal is split because a hex escape takes in all hex digits that follow: "\x2E"
    // directly before "b" would be read as one longer number.
    EXPECT_EQ(InstalledBaseName("C:\\a\x81\x2E" "b.exe", shiftJis), "a\x81\x2E" "b");
    // The folder comes back without its closing backslash. The only real one follows "C:", so the
    // 0x5C further on does not lengthen the folder.
    EXPECT_EQ(ProgramFolder("C:\\\x95\x5C" "ab.exe", shiftJis), "C:");
    // The path ends in the byte 0x5C, but that byte is half of a character, so the cut is made at
    // the backslash after "x".
    EXPECT_EQ(ProgramFolder("C:\\x\\\x95\x5C", shiftJis), "C:\\x");
    // Read byte by byte, the same paths come apart.
    const SingleByteCodePage singleByte;
    // Here 0x5C is taken for the last backslash and the name loses its first character: "ab" is
    // left.
    EXPECT_EQ(InstalledBaseName("C:\\\x95\x5C" "ab.exe", singleByte), "ab");
}

struct CommandCase {
    const char* ownPath;
    // The parameter file's installer line: a program relative to the launcher's folder, with
    // arguments after it if there are any.
    const char* installerLine;
    std::vector<std::string> files;  // existing, as full paths
    // The full command expected, including quotes and the spacing between arguments.
    const char* command;
};

// Where a space occurs, the line is tried up to one space after another, and the first part that
// names a file is the program. For "My Setup /s" with both My.exe and My Setup.exe present, "My"
// already matches, so " Setup /s" becomes arguments. An added ".exe" serves the search only and
// does not appear in the command.
TEST(BuildInstallerCommand, FolderAndLineExactlyWithoutSpacesOtherwiseTheProgramQuoted) {
    const std::vector<CommandCase> cases = {
        // No space anywhere: the folder and the line, nothing added.
        {"D:\\Tapstart.exe", "setup.exe", {}, "D:\\setup.exe"},
        {"D:\\CD\\Tapstart.exe", "disk1\\setup.exe", {}, "D:\\CD\\disk1\\setup.exe"},
        // A space in the disc's folder: the program quoted.
        {"C:\\My Disc\\Tapstart.exe", "setup.exe", {}, "\"C:\\My Disc\\setup.exe\""},
        // Arguments stay as they are behind the quoted program.
        {"C:\\My Disc\\Tapstart.exe", "setup.exe /s  -x", {"C:\\My Disc\\setup.exe"},
         "\"C:\\My Disc\\setup.exe\" /s  -x"},
        {"D:\\Tapstart.exe", "setup.exe /s", {"D:\\setup.exe"}, "\"D:\\setup.exe\" /s"},
        // A program name with spaces: the first prefix that names a file.
        {"D:\\Tapstart.exe", "My Setup.exe /s", {"D:\\My Setup.exe"}, "\"D:\\My Setup.exe\" /s"},
        {"D:\\Tapstart.exe", "My Setup /s", {"D:\\My Setup.exe"}, "\"D:\\My Setup\" /s"},
        {"D:\\Tapstart.exe", "My Setup /s", {"D:\\My.exe", "D:\\My Setup.exe"}, "\"D:\\My\" Setup /s"},
        // ".exe" only for a name without an extension.
        {"D:\\Tapstart.exe", "My Setup.bat go", {"D:\\My Setup.bat.exe"}, "\"D:\\My\" Setup.bat go"},
        {"D:\\Tapstart.exe", "install me", {"D:\\install me"}, "\"D:\\install\" me"},
        // Nothing found: the line up to its first space is the program.
        {"D:\\Tapstart.exe", "My Setup.exe /s", {}, "\"D:\\My\" Setup.exe /s"},
        // Only files in the launcher's folder count.
        {"C:\\My Disc\\Tapstart.exe", "setup.exe /s", {"C:\\setup.exe", "D:\\setup.exe"},
         "\"C:\\My Disc\\setup.exe\" /s"},
        // No backslash in the own path: nothing is cut.
        {"Tapstart.exe", "setup.exe", {}, "Tapstart.exesetup.exe"},
    };
    for (const CommandCase& c : cases) {
        CallLog log;
        FakeProcessControl process(log);
        process.SetModulePath(c.ownPath);
        // The files the search may find. Rows that leave this empty exercise the fallback to the
        // first space.
        process.files.insert(c.files.begin(), c.files.end());
        EXPECT_EQ(BuildInstallerCommand(process, c.installerLine, SingleByteCodePage()), c.command)
            << c.ownPath << " + " << c.installerLine;
    }
}

TEST(BuildInstallerCommand, SpacesAndBackslashesAreSoughtAsCharacters) {
    const FakeCodePage shiftJis = FakeCodePage::Japanese();
    CallLog log;
    FakeProcessControl process(log);
    // 0x95 0x5C in the folder is one character: the folder ends at the real
    // backslash after it. 0x81 0x20 is one character, not a space.
    process.SetModulePath("D:\\\x95\x5C\\Tapstart.exe");
    // No quotes are expected, as neither part holds a real space. Taking the 0x20 for one would
    // cut the program's name in the middle of a character and quote the first half.
    EXPECT_EQ(BuildInstallerCommand(process, "set\x81\x20up.exe", shiftJis), "D:\\\x95\x5C\\set\x81\x20up.exe");
}

TEST(OwnProgramPath, EmptyOrCutCountsAsFailure) {
    CallLog log;
    FakeProcessControl process(log);
    // 3 characters for the drive and modulePathBufferSize - 4 more make one less than the buffer,
    // the longest path that leaves room for the closing NUL.
    const std::string longest = "D:\\" + std::string(modulePathBufferSize - 4, 'x');
    process.modulePath = {static_cast<uint32_t>(longest.size()), longest};
    EXPECT_EQ(OwnProgramPath(process), longest);
    // One character more makes the length equal to the buffer's size, which can no longer be told
    // from a cut path and so counts as failure.
    process.modulePath = {modulePathBufferSize, longest + "y"};
    EXPECT_EQ(OwnProgramPath(process), std::nullopt);
    process.modulePath = {0, ""};
    EXPECT_EQ(OwnProgramPath(process), std::nullopt);
}

// A value that already starts with a quote may carry arguments, as "-x" does here, and is passed
// on unchanged; a second pair of quotes would make them part of the program's name.
TEST(ProductCommandLine, QuotedUnlessEmptyOrQuotedAlready) {
    EXPECT_EQ(ProductCommandLine("C:\\Program Files\\P\\P.exe"), "\"C:\\Program Files\\P\\P.exe\"");
    // Quoted even though it has no space, unlike BuildInstallerCommand, which leaves such a path
    // bare.
    EXPECT_EQ(ProductCommandLine("C:\\P\\P.exe"), "\"C:\\P\\P.exe\"");
    EXPECT_EQ(ProductCommandLine("\"C:\\Program Files\\P\\P.exe\" -x"), "\"C:\\Program Files\\P\\P.exe\" -x");
    // Stays empty and does not turn into a pair of quotes with nothing between them.
    EXPECT_EQ(ProductCommandLine(""), "");
}

}  // namespace
