/*
 * Checks which region of the splash picture a point falls in and what a press there makes the
 * launcher do. Each action test builds a SplashWorld, lets the case change what its fakes will
 * answer, runs RunInstalledProgram or PressAt on it and compares the world's recorded actions with
 * the expected list. The comparison covers the whole list in order, so an extra, missing or moved
 * step fails the case. The changes must come before the call, and every test starts from a fresh
 * world, so nothing carries over between cases.
 */
#include "launcher/core/splash_actions.h"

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

// Takes the regions as launch, exit, install, each as left, top, right, bottom; the other
// parameters keep their defaults.
LaunchParameters Regions(HotRect launch, HotRect exit, HotRect install) {
    LaunchParameters params;
    params.launchRect = launch;
    params.exitRect = exit;
    params.installRect = install;
    return params;
}

// A region holds x when left <= x < right, and y likewise: with launch at 10 to 60, x 59 is inside
// and x 60 is not.
TEST(HitTest, LeftAndTopEdgesInsideRightAndBottomOutsideFirstRegionWins) {
    // Launch and exit overlap from x 50 to 59; install is empty (right < left).
    const LaunchParameters params = Regions({10, 10, 60, 30}, {50, 10, 100, 30}, {0, 40, 100, 60});
    struct Case {
        int32_t x, y;
        HotRegion region;
    };
    // The install region covers x 0 to 99 and y 40 to 59, so (0, 40) and (99, 59) are its first
    // and last points and (50, 60) lies just below it.
    const std::vector<Case> cases = {
        {10, 10, HotRegion::Launch},   // top-left corner
        {59, 29, HotRegion::Launch},   // last pixel inside
        {55, 20, HotRegion::Launch},   // in both launch and exit
        {60, 20, HotRegion::Exit},     // launch's right edge, inside exit
        {99, 29, HotRegion::Exit},
        {100, 20, HotRegion::None},    // exit's right edge
        {20, 30, HotRegion::None},     // bottom edges
        {9, 20, HotRegion::None},
        {20, 9, HotRegion::None},
        {0, 40, HotRegion::Install},
        {99, 59, HotRegion::Install},
        {50, 60, HotRegion::None},
        {-1, 45, HotRegion::None},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(params, c.x, c.y), c.region) << c.x << ", " << c.y;
}

TEST(HitTest, EmptyAndInvertedRegionsHoldNoPoint) {
    const LaunchParameters zero;
    // Launch has both pairs of edges swapped, exit is five high but has no width, and install is a
    // single corner. The point (20, 20) lies between launch's swapped edges, so a HitTest that
    // sorted the edges first would fail here.
    const LaunchParameters inverted = Regions({30, 30, 10, 10}, {0, 0, 0, 5}, {5, 5, 5, 5});
    for (int32_t x : {-1, 0, 1, 5, 10, 20, 30}) {
        for (int32_t y : {-1, 0, 1, 5, 10, 20, 30}) {
            EXPECT_EQ(HitTest(zero, x, y), HotRegion::None);
            EXPECT_EQ(HitTest(inverted, x, y), HotRegion::None);
        }
    }
}

const std::string productPath = "C:\\Program Files\\Maker\\Prod.exe";
const std::string productFolder = "C:\\Program Files\\Maker";
// The line expected for a start is the whole command line, quotes included, and then the directory
// it is started in. It is built from the two strings above, which must stay defined before it.
const std::string product = "StartProgram \"" + productPath + "\" in " + productFolder;
// Compared byte for byte, so the spaces around the line breaks count.
const char* const installerFailed =
    "Message The error can be one of two things: \n 1.) Bad or missing install program \n 2.) Bad or missing "
    "parameter file";

struct SplashWorld : LauncherWorld {
    LaunchParameters params;

    SplashWorld() {
        params.registryKey = key;
        params.valueName = value;
        params.installerPath = "setup.exe";
        params.splashFile = "splash.bmp";
        params.launchRect = {0, 0, 100, 50};
        params.exitRect = {100, 0, 200, 50};
        params.installRect = {0, 50, 100, 100};
        Installed(productPath);
        process.folders.insert(productFolder);
        process.folders.insert("C:\\Prod");
    }
};

// The name becomes part of the test's name, so it must be unique in its table and made of letters
// and digits only.
struct ProgramCase {
    const char* name;
    std::function<void(SplashWorld&)> setUp;
    Lines actions;
};

// Only the parameterized cases use this fixture. The plain TEST of the same name further down does
// not; these cases run under the Launcher prefix, which keeps the two apart.
class RunInstalledProgramRules : public ::testing::TestWithParam<ProgramCase> {};

// A product that starts ends the list with Close. If it fails, the launcher goes back to the
// directory it remembered before entering the product's folder, and starts the installer there.
TEST_P(RunInstalledProgramRules, ProductInItsFolderElseInstallerFromTheStartDirectory) {
    const ProgramCase& c = GetParam();
    SplashWorld world;
    c.setUp(world);
    RunInstalledProgram(world.services, world.window, world.params);
    EXPECT_THAT(world.Actions(), ElementsAreArray(c.actions));
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, RunInstalledProgramRules,
    ::testing::Values(
        ProgramCase{"ProductStartsInItsOwnFolder", [](SplashWorld&) {},
                    {"Hide", "ChangeDirectory " + productFolder, product, "Close"}},
        ProgramCase{"ProductFailsInstallerFromTheRememberedDirectory",
                    [](SplashWorld& w) {
                        // Start results are looked up by the whole command line, quotes included,
                        // so only the product fails and the installer still starts.
                        w.process.startResults["\"" + productPath + "\""] = FakeProcessControl::badFormat;
                    },
                    {"Hide", "ChangeDirectory " + productFolder, product, "ChangeDirectory D:\\",
                     "StartProgram D:\\setup.exe in D:\\", "Close"}},
        ProgramCase{"ValueRemovedInstallerFromTheStartDirectory",
                    [](SplashWorld& w) {
                        w.registry.Remove(LauncherWorld::key, LauncherWorld::value);
                        w.process.startResults[""] = FakeProcessControl::fileNotFound;
                    },
                    {"Hide", "StartProgram  in D:\\", "ChangeDirectory D:\\", "StartProgram D:\\setup.exe in D:\\",
                     "Close"}},
        // The system takes '/' as a separator: the folder ends at the last one.
        ProgramCase{"PathWithForwardSlashesStartsInItsOwnFolder",
                    [](SplashWorld& w) {
                        // The constructor adds C:\Prod with a backslash; this adds the spelling
                        // that cutting the path at its last slash gives.
                        w.Installed("C:/Prod/Prod.exe");
                        w.process.folders.insert("C:/Prod");
                    },
                    {"Hide", "ChangeDirectory C:/Prod", "StartProgram \"C:/Prod/Prod.exe\" in C:/Prod", "Close"}},
        ProgramCase{"PathWithoutBackslashKeepsTheDirectory",
                    [](SplashWorld& w) { w.Installed("Prod.exe"); },
                    {"Hide", "StartProgram \"Prod.exe\" in D:\\", "Close"}},
        ProgramCase{"FolderThatCannotBeEnteredIsIgnored",
                    [](SplashWorld& w) { w.Installed("C:\\Gone\\Prod.exe"); },
                    {"Hide", "ChangeDirectory C:\\Gone", "StartProgram \"C:\\Gone\\Prod.exe\" in D:\\", "Close"}},
        ProgramCase{"PathAlreadyQuotedGoesAsItIs",
                    [](SplashWorld& w) { w.Installed("\"C:\\Prod\\Prod.exe\""); },
                    // The folder is still cut at the last backslash, quote and all.
                    {"Hide", "ChangeDirectory \"C:\\Prod", "StartProgram \"C:\\Prod\\Prod.exe\" in D:\\", "Close"}},
        ProgramCase{"DirectoryTooLongIsNotRemembered",
                    [](SplashWorld& w) {
                        w.process.currentDirectoryLength = 300;
                        // Each start without a result of its own now fails; the next line lets the
                        // installer through, so no message is expected.
                        w.process.otherStartResult = FakeProcessControl::fileNotFound;
                        w.process.startResults["D:\\setup.exe"] = FakeProcessControl::started;
                    },
                    {"Hide", "ChangeDirectory " + productFolder, product,
                     "StartProgram D:\\setup.exe in " + productFolder, "Close"}},
        ProgramCase{"DirectoryQueryFailsNothingRemembered",
                    [](SplashWorld& w) {
                        // A length of 0 is how Windows reports that the query failed. It ends like
                        // the directory that is too long: nothing to go back to.
                        w.process.currentDirectoryLength = 0;
                        w.process.otherStartResult = FakeProcessControl::fileNotFound;
                    },
                    {"Hide", "ChangeDirectory " + productFolder, product,
                     "StartProgram D:\\setup.exe in " + productFolder, installerFailed, "Close"}},
        ProgramCase{"NeitherStartsTheTwoThingsBox",
                    [](SplashWorld& w) { w.process.otherStartResult = FakeProcessControl::fileNotFound; },
                    {"Hide", "ChangeDirectory " + productFolder, product, "ChangeDirectory D:\\",
                     "StartProgram D:\\setup.exe in D:\\", installerFailed, "Close"}},
        // Hidden, nothing started, no installer to fall back on: shown again.
        ProgramCase{"NoOwnPathShowsTheWindowAgain",
                    [](SplashWorld& w) {
                        // Without its own path the launcher cannot tell where setup.exe lies, so
                        // no installer start is listed. The window is shown and not closed, or the
                        // user would be left with nothing on the screen.
                        w.process.otherStartResult = FakeProcessControl::fileNotFound;
                        w.process.modulePath = {0, ""};
                    },
                    {"Hide", "ChangeDirectory " + productFolder, product, "ChangeDirectory D:\\", "Show"}}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST(RunInstalledProgramRules, ProductFolderIsCutAtACharacterNotATrailByte) {
    SplashWorld world;
    const FakeCodePage shiftJis = FakeCodePage::Japanese();
    LauncherServices services = world.services;
    // Only the code page differs from the world's own services, so the actions still end up in the
    // world's list.
    LauncherServices japanese{services.files,  services.registry, services.markers, services.process,
                              services.windows, shiftJis,          services.showMessage};
    // 0x95 0x5C is one character; the folder ends at the backslash before it.
    world.Installed("C:\\Prod\\\x95\x5C.exe");
    RunInstalledProgram(japanese, world.window, world.params);
    EXPECT_THAT(world.Actions(), ElementsAreArray(Lines{"Hide", "ChangeDirectory C:\\Prod",
                                                        "StartProgram \"C:\\Prod\\\x95\x5C.exe\" in C:\\Prod",
                                                        "Close"}));
}

// The point is tried against the regions of SplashWorld: launch x 0 to 99 and exit x 100 to 199,
// both y 0 to 49, and install x 0 to 99, y 50 to 99.
struct PressCase {
    const char* name;
    int32_t x, y;
    std::function<void(SplashWorld&)> setUp;
    Lines actions;
};

class PressRules : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressRules, RegionDecides) {
    const PressCase& c = GetParam();
    SplashWorld world;
    c.setUp(world);
    PressAt(world.services, world.window, world.params, c.x, c.y);
    EXPECT_THAT(world.Actions(), ElementsAreArray(c.actions));
}

// The points sit on edges: x 100 is the first column of exit and no longer launch, (99, 99) is
// install's last point, and (200, 50) is past them all. An install press never hides the window,
// so without the launcher's own path there is nothing to undo and the list stays empty, without
// even a Close.
INSTANTIATE_TEST_SUITE_P(
    Launcher, PressRules,
    ::testing::Values(
        PressCase{"Launch", 0, 0, [](SplashWorld&) {}, {"Hide", "ChangeDirectory " + productFolder, product, "Close"}},
        PressCase{"Exit", 100, 0, [](SplashWorld&) {}, {"Close"}},
        // The window stays where it is and the directory is left alone.
        PressCase{"Install", 99, 99, [](SplashWorld&) {}, {"StartProgram D:\\setup.exe in D:\\", "Close"}},
        PressCase{"InstallerMissing", 0, 50,
                  [](SplashWorld& w) { w.process.otherStartResult = FakeProcessControl::fileNotFound; },
                  {"StartProgram D:\\setup.exe in D:\\", installerFailed, "Close"}},
        PressCase{"InstallWithoutOwnPathDoesNothing", 0, 50,
                  [](SplashWorld& w) { w.process.modulePath = {0, ""}; }, {}},
        PressCase{"Outside", 200, 50, [](SplashWorld&) {}, {}},
        PressCase{"AllRegionsEmpty", 0, 0,
                  [](SplashWorld& w) { w.params.launchRect = w.params.exitRect = w.params.installRect = {}; }, {}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

}  // namespace
