// How the launcher starts a program: the plain start call, and where it is
// refused for want of elevation, the shell's start with the same program,
// arguments and folder; and the system's rule by which a command line is
// split into that program and its arguments.

#include "launcher/core/program_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_code_page.h"
#include "fakes/launcher_world.h"
#include "launcher/core/program_search.h"
#include "launcher/core/splash_actions.h"
#include "launcher/core/startup.h"

using ::testing::ElementsAreArray;

namespace {

using Names = std::vector<std::string>;

// Each command line is split against a made-up set of files, and the names asked for are compared
// in order, as well as the program found and the arguments left over.
TEST(ProgramStartedBy, TriesEachSpaceInTurnWithExeAddedWhereTheNameHasNoExtension) {
    struct Case {
        std::string command;
        std::set<std::string> files;
        // The names in the order they are tried, ending with the one found; later spaces are then
        // not looked at.
        Names tried;
        std::string found;
        std::string arguments;
    };
    // For D:\my setup.exe /q the first space gives D:\my, which has no extension and is tried as
    // D:\my.exe. That is not there, so the name grows to the next space, D:\my setup.exe is found,
    // and /q remains. A tab ends a name as a space does. Quotes fix the name: D:\my.exe is passed
    // over although it exists, and nothing after a closing quote is joined to a name that fails.
    // Where nothing is found, the arguments stay empty too.
    const std::vector<Case> cases = {
        {"D:\\setup.exe", {"D:\\setup.exe"}, {"D:\\setup.exe"}, "D:\\setup.exe", ""},
        {"D:\\setup /q", {"D:\\setup.exe"}, {"D:\\setup.exe"}, "D:\\setup.exe", "/q"},
        {"D:\\my setup.exe /q", {"D:\\my setup.exe"}, {"D:\\my.exe", "D:\\my setup.exe"}, "D:\\my setup.exe", "/q"},
        {"D:\\my setup.exe", {"D:\\my.exe", "D:\\my setup.exe"}, {"D:\\my.exe"}, "D:\\my.exe", "setup.exe"},
        {"D:\\v1.0\\setup", {"D:\\v1.0\\setup.exe"}, {"D:\\v1.0\\setup.exe"}, "D:\\v1.0\\setup.exe", ""},
        // A forward slash separates too: the dot is in a folder's name.
        {"D:\\v1.0/setup /s", {"D:\\v1.0/setup.exe"}, {"D:\\v1.0/setup.exe"}, "D:\\v1.0/setup.exe", "/s"},
        {"D:\\a\tb", {}, {"D:\\a.exe", "D:\\a\tb.exe"}, "", ""},
        {"D:\\ setup.exe", {"D:\\setup.exe"}, {"D:\\.exe", "D:\\ setup.exe"}, "", ""},
        {"\"D:\\my setup.exe\" /q", {"D:\\my.exe", "D:\\my setup.exe"}, {"D:\\my setup.exe"}, "D:\\my setup.exe", "/q"},
        {"\"D:\\my\" setup.exe", {"D:\\my setup.exe"}, {"D:\\my.exe"}, "", ""},
    };
    const SingleByteCodePage codePage;
    for (const Case& c : cases) {
        // The set compares names exactly, so `files` must spell each one as it is tried, with its
        // forward slash or leading space.
        const ProgramSearch search =
            ProgramStartedBy(c.command, codePage, [&](const std::string& name) { return c.files.count(name) > 0; });
        EXPECT_EQ(search.tried, c.tried) << c.command;
        EXPECT_EQ(search.found, c.found) << c.command;
        EXPECT_EQ(search.arguments, c.arguments) << c.command;
    }
    // The second byte of a double-byte character is no space.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    // 0x81 is a lead byte in the Japanese code page, so the space after it belongs to the
    // character and the whole line is one name. If that space counted, a name ending at 0x81 would
    // be tried first.
    const ProgramSearch search = ProgramStartedBy("D:\\a\x81 b", japanese, [](const std::string&) { return false; });
    EXPECT_EQ(search.tried, (Names{"D:\\a\x81 b.exe"}));
}

const std::string productPath = "C:\\Program Files\\Maker\\Prod.exe";
const std::string productFolder = "C:\\Program Files\\Maker";
// The start call is given the product's path in quotes, and the log shows them. These constants
// build on each other, so their order here matters: they are initialised from top to bottom.
const std::string productStart = "StartProgram \"" + productPath + "\" in " + productFolder;
const std::string fileNotFound = std::string("Message ") + fileNotFoundText;
const std::string installerFailed = std::string("Message ") + installerFailedText;

// Where the launcher starts a program.
enum class Site {
    StartUp,        // not installed: the installer, before any window shows
    InstallRegion,  // the installer, from the splash
    Enter,          // the product, falling back to the installer
};

// A disc in D: with its installer, and a product that is both registered and present. Cases change
// this world before Run(), so whatever they leave alone can be found.
struct ElevationWorld : LauncherWorld {
    LaunchParameters params;
    SplashImage image;

    ElevationWorld() {
        StandardParameters();
        // The two splash sites get these parameters directly, without InitializeSplash running
        // before them, so they must be complete here.
        params.registryKey = key;
        params.valueName = value;
        params.installerPath = "setup.exe";
        params.splashFile = "splash.bmp";
        process.files = {"D:\\setup.exe", productPath};
        process.folders.insert(productFolder);
        Installed(productPath);
    }
    // For Enter, whether the dialog stays open (declined); false elsewhere.
    bool Run(Site site) {
        switch (site) {
        case Site::StartUp:
            // Takes back the constructor's registration, because this site is the start with no
            // product installed.
            registry.keys.clear();
            InitializeSplash(services, window, params, image);
            return false;
        case Site::InstallRegion: RunInstaller(services, window, params); return false;
        case Site::Enter: return RunInstalledProgram(services, window, params);
        }
        // Each Site returns above. A value outside the enum would otherwise run off the end of the
        // function, which is undefined.
        return false;
    }
};

// `setUp` changes a fresh world before the run, and `actions` is the whole log expected, in order.
// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ElevationCase {
    const char* name;
    Site site;
    std::function<void(ElevationWorld&)> setUp;
    Names actions;
};

class ElevationRules : public ::testing::TestWithParam<ElevationCase> {};

TEST_P(ElevationRules, RefusedForWantOfElevationTheShellStartsTheSameProgram) {
    const ElevationCase& c = GetParam();
    ElevationWorld world;
    c.setUp(world);
    const bool stays = world.Run(c.site);
    // Matches the complete log, so an extra message, a second start or a missing folder change
    // fails the case as surely as a wrong order.
    EXPECT_THAT(world.Actions(), ElementsAreArray(c.actions));
    // Declined from the splash, Enter must not end the dialog either.
    EXPECT_EQ(stays, c.site == Site::Enter && c.actions.back() == "Show");
}

// Refusals are keyed by the exact command line of the start call: the installer's has no quotes
// here, while the product's has them.
void InstallerNeedsElevation(ElevationWorld& w) { w.process.needElevation.insert("D:\\setup.exe"); }
// Sets only the shell's answer. The case must also have the plain start refused for elevation, or
// the shell is never asked.
void Declined(ElevationWorld& w) { w.shell.answer = {ShellStartStatus::Declined, 1223}; }
// The product stays registered and its file stays in the world; it is the start call that reports
// it as not found, which sends Enter on to the installer.
void ProductMissing(ElevationWorld& w) { w.process.startResults["\"" + productPath + "\""] = FakeProcessControl::fileNotFound; }

const std::string installerStart = "StartProgram D:\\setup.exe in D:\\";
// The program stands before the bar and its arguments after it. With no arguments, two spaces are
// left before "in".
const std::string installerShellStart = "ShellStart D:\\setup.exe |  in D:\\";

// The cases go site by site. A shell start that succeeds ends like a plain one, a declined one
// shows no message, and a failed one does. From the splash, declining ends in "Show" instead of
// "Close".
INSTANTIATE_TEST_SUITE_P(
    Launcher, ElevationRules,
    ::testing::Values(
        ElevationCase{"StartedAsAlwaysAtStartUp", Site::StartUp, [](ElevationWorld&) {},
                      {installerStart, "ExitProcess 0"}},
        ElevationCase{"NeedsElevationAtStartUp", Site::StartUp, InstallerNeedsElevation,
                      {installerStart, installerShellStart, "ExitProcess 0"}},
        // The quoted program in a folder with a space, ".exe" added as the
        // system adds it, the arguments apart.
        ElevationCase{"SplitAsTheSystemSplitsTheLine", Site::StartUp,
                      [](ElevationWorld& w) {
                          w.process.SetModulePath("D:\\My Disc\\Tapstart.exe");
                          w.StandardParameters("disk 1\\setup /S /D=C:\\Acme");
                          // Replaces the whole set, leaving only the name with its extension. The
                          // command line says setup, so the shell's start can name setup.exe only
                          // if the system's rule was applied.
                          w.process.files = {"D:\\My Disc\\disk 1\\setup.exe"};
                          // The key is the line as the start call receives it, quotes and
                          // arguments included. Any difference would let the plain start succeed
                          // and the shell would not be called.
                          w.process.needElevation.insert("\"D:\\My Disc\\disk 1\\setup\" /S /D=C:\\Acme");
                      },
                      {"StartProgram \"D:\\My Disc\\disk 1\\setup\" /S /D=C:\\Acme in D:\\",
                       "ShellStart D:\\My Disc\\disk 1\\setup.exe | /S /D=C:\\Acme in D:\\", "ExitProcess 0"}},
        ElevationCase{"DeclinedAtStartUpEndsWithoutAMessage", Site::StartUp,
                      [](ElevationWorld& w) {
                          InstallerNeedsElevation(w);
                          Declined(w);
                      },
                      {installerStart, installerShellStart, "ExitProcess 0"}},
        ElevationCase{"ShellStartFailsAtStartUp", Site::StartUp,
                      [](ElevationWorld& w) {
                          InstallerNeedsElevation(w);
                          // Unlike a declined start, a failed one is told to the user: at start-up
                          // with the file-not-found message, before the process ends.
                          w.shell.answer = {ShellStartStatus::Failed, 2};
                      },
                      {installerStart, installerShellStart, fileNotFound, "ExitProcess 0"}},
        ElevationCase{"OtherFailuresAsBeforeAtStartUp", Site::StartUp,
                      [](ElevationWorld& w) { w.process.startResults["D:\\setup.exe"] = FakeProcessControl::badFormat; },
                      {installerStart, fileNotFound, "ExitProcess 0"}},
        // Without the shell's start (a reader of the disc, not the
        // launcher), a refused program is one that did not start.
        ElevationCase{"NoShellStartCountsAsNotStarted", Site::StartUp,
                      [](ElevationWorld& w) {
                          InstallerNeedsElevation(w);
                          // With no shell to turn to, the refusal ends in the same actions as the
                          // bad-format failure above.
                          w.services.shellStart = nullptr;
                      },
                      {installerStart, fileNotFound, "ExitProcess 0"}},
        ElevationCase{"NeedsElevationFromTheInstallRegion", Site::InstallRegion, InstallerNeedsElevation,
                      {installerStart, installerShellStart, "Close"}},
        ElevationCase{"DeclinedFromTheInstallRegionTheSplashStays", Site::InstallRegion,
                      [](ElevationWorld& w) {
                          InstallerNeedsElevation(w);
                          Declined(w);
                      },
                      {installerStart, installerShellStart, "Show"}},
        ElevationCase{"ShellStartFailsFromTheInstallRegion", Site::InstallRegion,
                      [](ElevationWorld& w) {
                          InstallerNeedsElevation(w);
                          // The same failure from the splash gives the installer-failed message
                          // and then closes the dialog, where start-up showed the file-not-found
                          // text and ended the process.
                          w.shell.answer = {ShellStartStatus::Failed, 5};
                      },
                      {installerStart, installerShellStart, installerFailed, "Close"}},
        ElevationCase{"ProductNeedsElevationStartsInItsFolder", Site::Enter,
                      [](ElevationWorld& w) { w.process.needElevation.insert("\"" + productPath + "\""); },
                      {"Hide", "ChangeDirectory " + productFolder, productStart,
                       "ShellStart " + productPath + " |  in " + productFolder, "Close"}},
        ElevationCase{"ProductDeclinedTheSplashComesBackWithoutTheInstaller", Site::Enter,
                      [](ElevationWorld& w) {
                          w.process.needElevation.insert("\"" + productPath + "\"");
                          Declined(w);
                      },
                      {"Hide", "ChangeDirectory " + productFolder, productStart,
                       "ShellStart " + productPath + " |  in " + productFolder, "ChangeDirectory D:\\", "Show"}},
        ElevationCase{"FallbackInstallerNeedsElevation", Site::Enter,
                      [](ElevationWorld& w) {
                          ProductMissing(w);
                          InstallerNeedsElevation(w);
                      },
                      {"Hide", "ChangeDirectory " + productFolder, productStart, "ChangeDirectory D:\\",
                       installerStart, installerShellStart, "Close"}},
        ElevationCase{"FallbackInstallerDeclinedTheSplashComesBack", Site::Enter,
                      [](ElevationWorld& w) {
                          ProductMissing(w);
                          InstallerNeedsElevation(w);
                          // The shell is asked once, for the installer, since the product failed
                          // for another reason than elevation. Declining it leaves the splash
                          // open, so Enter returns true.
                          Declined(w);
                      },
                      {"Hide", "ChangeDirectory " + productFolder, productStart, "ChangeDirectory D:\\",
                       installerStart, installerShellStart, "Show"}}),
    [](const ::testing::TestParamInfo<ElevationCase>& info) { return std::string(info.param.name); });

}  // namespace
