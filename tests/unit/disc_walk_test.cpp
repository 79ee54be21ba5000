// The walk's plan and judgement against a fake desktop: whole walks of a
// disc whose programs behave as told, the verdict and exit status each
// gives, and the disc's own steps read from its steps file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_walk_desktop.h"
#include "launcher/authoring/walk/disc_walk.h"
#include "launcher/authoring/walk/walk_registry.h"
#include "launcher/core/launcher_services.h"

namespace {

// A path below HKEY_USERS: the walk's report puts that root before it, while the registry calls
// here take it without.
constexpr const char* key = ".DEFAULT\\Software\\Acme\\Product";
constexpr const char* product = "C:\\Program Files\\Acme\\Acme.exe";

// A disc of the launcher, an installer and a product, acting as the real
// ones do: the launcher starts the installer until the registry value is
// there, then shows its splash; a click in the start region starts the
// product, which holds its marker until its window is closed.
struct Disc {
    // The fake holds the clock, processes, windows, registry and markers that the callbacks below
    // change, and gathers the report and the log of calls that the tests read afterwards.
    FakeWalkDesktop world;
    WalkOptions options;
    // What the installer does once started: by default it writes the value
    // after two seconds and ends.
    std::function<void(ProcessRef installer)> installer;
    bool installerAsksFirst = false;
    // Both are set when the launcher starts and read by the click callback; 0 means that there has
    // been none yet.
    ProcessRef launcher = 0;
    WindowRef splash = 0;
    // Where the launcher's splash window stands.
    ScreenRect splashRect{0, 0, 480, 320};

    // The callbacks stored in world capture this, so a Disc has to stay where it was built: a copy
    // or a moved one would still act on the first object. A test may replace a callback or the
    // installer afterwards, but before it calls Walk.
    Disc() {
        world.Disc(key, "ProgramPath");
        options.checker = "Z:\\build\\tapcheck.exe";
        InstallerInstallsAfter(2000, [this](ProcessRef setup) { world.End(setup); });
        // Decides what a start of the launcher does, in this order: without the registry value it
        // starts the installer, with the product's marker held it ends silently, and otherwise it
        // shows the splash. A walk relies on that order, since the same program is started several
        // times and has to act differently as the state changes.
        world.onStart = [this](const std::string& path, ProcessRef id) {
            if (path != "D:\\Tapstart.exe") return;
            launcher = id;
            if (world.registry.ReadValue(key, "ProgramPath").status != RegistryStatus::Found) {
                // The installer is looked up at this moment and not when the Disc is built, so a
                // test can still put its own in place. The launcher ends at once and does not wait
                // for it, which is why the report counts the installer's time from the launcher's
                // end.
                installer(world.SpawnBy(id, "setup.exe"));
                world.End(id);
            } else if (world.markers.count("Acme")) {
                world.End(id);
            } else {
                FakeWalkDesktop::Window window;
                window.title = splashWindowTitle;
                window.rect = splashRect;
                // The window takes splashRect as it stands at the start, so a test that moves the
                // splash has to set it before Walk.
                splash = world.Show(id, window);
            }
        };
        world.onClick = [this](ScreenPoint point) {
            // A click counts just while the launcher runs with its splash shown. The second test
            // is needed because splash keeps its last value after the launcher has ended.
            if (!splash || !world.processes[launcher].running) return;
            // The regions of the 480 by 320 picture, reduced to two edges: a click at 90,265 lies
            // left of 155 and below 240 and starts the product, one at 390,265 lies right of 325
            // and starts nothing, and one at 200,265 falls between them and starts the installer.
            const ProcessRef started = point.x < 155 && point.y > 240 ? world.SpawnBy(launcher, "Acme.exe")
                                       : point.x > 325             ? 0
                                                                   : world.SpawnBy(launcher, "setup.exe");
            if (started && world.processes[started].exe == "Acme.exe") {
                FakeWalkDesktop::Window window;
                window.title = "Acme";
                world.Show(started, window);
                // The marker is what a later start of the launcher looks for to learn that the
                // product is running.
                world.markers.insert("Acme");
            } else if (started) {
                installer(started);
            }
            // Reached by the exit region as well, where nothing was started: whichever region is
            // hit, the launcher closes.
            world.End(launcher);
        };
        // Closing a window ends the process that owns it. The product also drops its marker here,
        // which is what step 6 of the walk waits to see.
        world.onClose = [this](WindowRef window) {
            const ProcessRef owner = world.windows[window].owner;
            if (world.processes[owner].exe == "Acme.exe") world.markers.erase("Acme");
            world.End(owner);
        };
    }

    WalkStatus Walk() { return WalkDisc(world, options); }

    // What an installer leaves when it has installed: the registry value
    // and the product's file.
    void Installed() {
        // The two go together: the value tells the launcher that the product is there, and the
        // file is the program that the value names.
        world.registry.SetString(key, "ProgramPath", product);
        world.existing.insert(product);
    }
    // An installer that installs `ms` after its start, then does `then`.
    void InstallerInstallsAfter(unsigned ms, std::function<void(ProcessRef setup)> then) {
        // ms and then are captured by value because the callback runs long after this call has
        // returned. The delay is on the fake's clock, so a test does not really wait.
        installer = [this, ms, then](ProcessRef setup) {
            world.After(ms, [this, setup, then] {
                Installed();
                then(setup);
            });
        };
    }
    // An installer that ends `ms` after its start without installing.
    void InstallerEndsAfter(unsigned ms) {
        // The registry is left as it was, so the launcher's next start would run the installer
        // again.
        installer = [this, ms](ProcessRef setup) { world.After(ms, [this, setup] { world.End(setup); }); };
    }

    // Lets the walk press default buttons, on 20 pages at the most. Without this call the options
    // leave an installer's windows untouched, as the test of the waiting installer shows.
    void PressDefaults() {
        options.pageLimit = 20;
        options.installWaitMs = defaultPagesWaitMs;
    }
    // A wizard's page with its one default button.
    WindowRef ShowPage(ProcessRef setup, const std::string& title, const std::string& button) {
        FakeWalkDesktop::Window page;
        page.title = title;
        // The button has the id 1, which is the id that onPressButton is handed when the walk
        // presses it.
        page.page = WizardPage{title, 1, {PageControl{1, "Button", button, true, true, true, false}}};
        return world.Show(setup, page);
    }
    // The product, started by the installer from where it put it.
    ProcessRef StartProduct(ProcessRef setup) {
        const ProcessRef started = world.SpawnBy(setup, "Acme.exe");
        // SpawnBy gets the bare file name, so the full path is filled in here: by it the walk can
        // tell the installed product from a further page of the installer. The marker is not set,
        // and a test that needs it adds it itself.
        world.processes[started].image = product;
        FakeWalkDesktop::Window window;
        window.title = "Acme";
        world.Show(started, window);
        return started;
    }
};

// The walk's six steps in order: the check, a first start that runs the installer, a second that
// shows the splash, the click that starts the product, a start while the product runs, and the
// closing of the product.
TEST(DiscWalk, AWellBehavedDiscIsWalkedToTheEndEachStepAsForeseen) {
    Disc disc;
    EXPECT_EQ(disc.Walk(), walkComplete) << disc.world.report;
    const FakeWalkDesktop& world = disc.world;
    EXPECT_TRUE(world.Said("the authoring check foresees: starts-installer")) << world.report;
    EXPECT_TRUE(world.Said("it started the installer D:\\setup.exe"));
    EXPECT_TRUE(world.Said("the installer wrote the registry value within 2.0 s of the launcher's end: " +
                           std::string(product)));
    EXPECT_TRUE(world.Said("it showed the splash picture"));
    EXPECT_TRUE(world.Said("the product runs and holds its marker \"Acme\""));
    EXPECT_TRUE(world.Said("the launcher: it ended silently"));
    EXPECT_TRUE(world.Said("step 6: closing the product's window drops its marker ...\n  ok\n"));
    EXPECT_TRUE(world.Said("the walk through the disc in D:\\ is complete, each step as foreseen\n"));
    // The number in a screenshot's name is its step, so steps 1 and 6 take none.
    const std::vector<std::string> shots = {"disc-2-installer", "disc-3-splash", "disc-4-product", "disc-5-running"};
    EXPECT_EQ(world.screenshots, shots);
    // The click lands in the middle of the start region; the machine is
    // left with the product not installed.
    EXPECT_NE(std::find(world.log.begin(), world.log.end(), "click 90 265"), world.log.end());
    // Removing the value has to come last, as the steps before it need the product to count as
    // installed.
    EXPECT_EQ(world.log.back(), std::string("remove value ") + key + "|ProgramPath");
    EXPECT_NE(disc.world.registry.ReadValue(key, "ProgramPath").status, RegistryStatus::Found);
}

TEST(DiscWalk, AnInstallerThatWaitsForItsUserIsLeftWaitingAndTheWalkIsIncomplete) {
    Disc disc;
    disc.options.installWaitMs = 4000;
    // The box is shown and nothing ends the process or writes the value, so the wait of 4000 ms
    // runs out.
    disc.installer = [&](ProcessRef setup) { disc.world.ShowBox(setup, "Acme Setup", "Install Acme?"); };
    EXPECT_EQ(disc.Walk(), walkIncomplete) << disc.world.report;
    const FakeWalkDesktop& world = disc.world;
    EXPECT_TRUE(world.Said("the installer still runs after 4 s and has not written HKEY_USERS\\" + std::string(key) +
                           ", value ProgramPath: it waits for its user, and nothing in it is pressed"));
    EXPECT_TRUE(world.Said("the installer's window \"Acme Setup\", a message box: \"Install Acme?\""));
    EXPECT_TRUE(world.Said("step 3: the next start: not walked"));
    EXPECT_TRUE(world.Said("is INCOMPLETE: each step walked went as foreseen, but not every step could be walked: "
                           "the installer still runs"));
    EXPECT_TRUE(world.Said(std::string("what to do: ") + WalkStopAdvice(WalkStop::InstallerWaits)));
    // Without leave to press, the log may hold no call that begins with "press", even though a
    // window with a button was open.
    for (const std::string& call : world.log) EXPECT_EQ(call.rfind("press", 0), std::string::npos) << call;
}

TEST(DiscWalk, PressingThroughTheInstallersPagesTakesEachDefaultButton) {
    Disc disc;
    disc.PressDefaults();
    FakeWalkDesktop& world = disc.world;
    disc.installer = [&](ProcessRef setup) {
        const WindowRef window = disc.ShowPage(setup, "Acme Setup: License", "I &Agree");
        // Set from inside the installer because it needs the process and the window of this run.
        // Both are copied into the callback, as they are locals that are gone by the time a button
        // is pressed.
        world.onPressButton = [&, setup, window](WindowRef pressed, int id) {
            ASSERT_EQ(pressed, window);
            ASSERT_EQ(id, 1);
            FakeWalkDesktop::Window& shown = world.windows[window];
            // One window plays both pages: the first press turns the license page into the finish
            // page and installs, the second ends the process. The walk thus has to notice a new
            // page by its contents and not by a new window.
            if (shown.title == "Acme Setup: License") {
                shown.title = shown.page.title = "Acme Setup: Completed";
                // The ampersand marks the letter for the keyboard and is left out of the report,
                // which says "Close".
                shown.page.controls[0].text = "&Close";
                disc.Installed();
            } else {
                world.End(setup);
            }
        };
    };
    EXPECT_EQ(disc.Walk(), walkComplete) << world.report;
    EXPECT_TRUE(world.Said("page 1: \"Acme Setup: License\"; pressing its default button \"I Agree\""));
    EXPECT_TRUE(world.Said("page 2: \"Acme Setup: Completed\"; pressing its default button \"Close\""));
    EXPECT_TRUE(world.Said("the installer ended after 2 pages"));
    EXPECT_EQ(world.screenshots.front(), "disc-2-page-1");
}

TEST(DiscWalk, AStartNotAsTheCheckForesawFailsTheWalkThere) {
    Disc disc;
    // The check says the splash shows, but the launcher starts the installer.
    disc.world.check = [] {
        CheckOutcome report;
        report.installer.program.value = "D:\\setup.exe";
        // Left unstartable, the installer would have the walk refused before the first start, and
        // the mismatch would not be reached.
        report.installer.startable = true;
        // The registry value is absent in a new Disc, so the launcher starts the installer
        // whatever the check says. This makes the forecast wrong on purpose.
        report.target.emplace().outcome = "shows-splash";
        return WriteOutcomeByHand(report);
    };
    EXPECT_EQ(disc.Walk(), walkNotAsForeseen) << disc.world.report;
    EXPECT_TRUE(disc.world.Said("FAILED: not as the check foresaw (shows-splash): it started the installer D:\\setup.exe"));
    EXPECT_TRUE(disc.world.Said("step 3: the next start: not walked"));
    EXPECT_TRUE(disc.world.Said("the walk through the disc in D:\\ FAILED\n"));
}

TEST(DiscWalk, AnInstallerThatEndsWithoutWritingTheValueFails) {
    Disc disc;
    // It ends after half a second, well inside the wait, so the walk fails because the installer
    // is gone without its value and not because time ran out.
    disc.InstallerEndsAfter(500);
    EXPECT_EQ(disc.Walk(), walkNotAsForeseen);
    EXPECT_TRUE(disc.world.Said("FAILED: the installer ended without writing HKEY_USERS\\" + std::string(key) +
                                ", value ProgramPath: the launcher will start it again every time"));
}

TEST(DiscWalk, TheDiscsOwnStepsComeFromItsStepsFile) {
    Disc disc;
    std::string error;
    ASSERT_TRUE(ParseWalkSteps("exit-region exit\nopens inspector Kestrix.exe Kestrix\nremoves-installed-program\n",
                               disc.options.steps, error))
        << error;
    FakeWalkDesktop& world = disc.world;
    // The handler made by Disc is copied before it is replaced, since the new one passes it the
    // starts that it does not handle itself. Without that the launcher would do nothing when
    // started.
    auto plainStart = world.onStart;
    world.onStart = [&, plainStart](const std::string& path, ProcessRef id) {
        if (path == "D:\\Kestrix.exe") {
            FakeWalkDesktop::Window window;
            window.title = "Kestrix";
            world.Show(id, window);
            return;
        }
        plainStart(path, id);
    };
    EXPECT_EQ(disc.Walk(), walkComplete) << world.report;
    // The disc's own steps come after the six standard ones, so the first in the file is step 7
    // and the second step 8.
    EXPECT_TRUE(world.Said("step 7: the exit region closes the launcher ...\n"));
    EXPECT_TRUE(world.Said("step 8: Kestrix.exe opens from the disc ...\n"));
    // The name is put together from the step's number and the word "inspector" given in the steps
    // file.
    EXPECT_EQ(world.screenshots.back(), "disc-8-inspector");
    // The click in the middle of the exit region, and the installed
    // program's file removed at the end, as the file says.
    EXPECT_NE(std::find(world.log.begin(), world.log.end(), "click 390 265"), world.log.end());
    EXPECT_NE(std::find(world.log.begin(), world.log.end(), std::string("remove file ") + product), world.log.end());

    // Without the file's word, the installed program's file stays.
    Disc plain;
    EXPECT_EQ(plain.Walk(), walkComplete);
    for (const std::string& call : plain.world.log) EXPECT_EQ(call.rfind("remove file", 0), std::string::npos);
}

TEST(DiscWalk, AnExitRegionThatStartsAProgramFails) {
    Disc disc;
    std::string error;
    ASSERT_TRUE(ParseWalkSteps("exit-region exit\n", disc.options.steps, error));
    // The exit region starts the installer, as an install region does.
    auto plainClick = disc.world.onClick;
    disc.world.onClick = [&, plainClick](ScreenPoint point) {
        // The walk's click at 390,265 is moved to 200,265, between the start and exit regions,
        // where the usual handler starts setup.exe. Other clicks pass unchanged, so the earlier
        // steps still go well and the walk reaches step 7.
        plainClick(ScreenPoint{point.x > 325 ? 200 : point.x, point.y});
    };
    EXPECT_EQ(disc.Walk(), walkNotAsForeseen) << disc.world.report;
    EXPECT_TRUE(disc.world.Said("FAILED: the exit region started a program"));
}

// The walk looks for the splash window where the launcher puts it: at the
// screen's corner, as large as the system keeps a window of the picture's
// size, the picture read as the launcher reads it.
TEST(DiscWalk, LooksForTheSplashWhereTheLauncherPlacesItForItsPicture) {
    struct Case {
        const char* name;
        BmpFile picture;
        WindowLimits limits;
        ScreenRect window;  // where the launcher's window stands
        bool found;
    };
    // Worked through: a width of 70000 is cut to 32767 while the height stays 320, and with limits
    // of 400 by 300 the window for a 480 by 320 picture is 400 by 300. A negative height stands
    // for rows stored top-down, and its size without the sign is the row count.
    const Case cases[] = {
        {"an ordinary picture at the corner", SizedPicture(480, 320), typicalWindowLimits, {0, 0, 480, 320}, true},
        {"a picture stored top-down: its row count", SizedPicture(480, -320), typicalWindowLimits, {0, 0, 480, 320},
         true},
        {"a picture with the 12-byte header", SizedPicture(480, 320, 12), typicalWindowLimits, {0, 0, 480, 320}, true},
        {"wider than a window: cut by the system", SizedPicture(70000, 320), typicalWindowLimits, {0, 0, 32767, 320},
         true},
        {"a system of smaller windows", SizedPicture(480, 320), WindowLimits{400, 300, 1, 1}, {0, 0, 400, 300}, true},
        {"a window off the corner", SizedPicture(480, 320), typicalWindowLimits, {10, 0, 490, 320}, false},
        {"a window of the picture's size where the system keeps less", SizedPicture(480, 320),
         WindowLimits{400, 300, 1, 1}, {0, 0, 480, 320}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disc disc;
        // Sets the disc up a second time, now with the case's picture in place of the one the
        // constructor chose.
        disc.world.Disc(key, "ProgramPath", c.picture);
        disc.world.screen.limits = c.limits;
        disc.splashRect = c.window;
        const WalkStatus status = disc.Walk();
        // The complaint has to appear exactly when the window is not where the picture puts it;
        // the exit status is compared for the matching cases.
        EXPECT_EQ(disc.world.Said("not over the picture"), !c.found) << disc.world.report;
        if (c.found) {
            EXPECT_EQ(status, walkComplete) << disc.world.report;
        }
    }
}

// Compares a whole entry of the log, unlike the loops that look for an entry by how it begins.
bool Logged(const FakeWalkDesktop& world, const std::string& call) {
    return std::find(world.log.begin(), world.log.end(), call) != world.log.end();
}

TEST(DiscWalk, AnInstallerThatIsNoWindowsProgramIsRefusedBeforeAnythingStarts) {
    Disc disc;
    disc.world.installerStartable = false;
    // The finding's text is repeated in the refusal, so the report gives the check's own reason
    // next to the walk's.
    disc.world.findings = {{"installer-kind", "the installer \"D:\\setup.exe\" is not a Windows program (an ELF file)"}};
    EXPECT_EQ(disc.Walk(), walkNotMade) << disc.world.report;
    EXPECT_TRUE(disc.world.Said("REFUSED: the installer D:\\setup.exe is not a Windows program of a kind Windows "
                                "starts, so the launcher's start of it fails on Windows; under Wine it could run on "
                                "this machine as a program of its own, so it is not started (the check: the "
                                "installer \"D:\\setup.exe\" is not a Windows program (an ELF file))"))
        << disc.world.report;
    EXPECT_TRUE(disc.world.Said("step 2: the first start, the product not installed: not walked"));
    EXPECT_TRUE(disc.world.Said("the walk through the disc in D:\\ is REFUSED: the installer D:\\setup.exe"));
    // The refusal has to come before any process is started, so the log may hold no "start " call,
    // not even one for the launcher.
    for (const std::string& call : disc.world.log) EXPECT_EQ(call.rfind("start ", 0), std::string::npos) << call;
}

TEST(DiscWalk, AProductThatIsNoWindowsProgramIsNeverClickedInto) {
    Disc disc;
    // The installer still works here, so the walk gets past the first start and is refused at the
    // point where it would click the start region.
    disc.world.productStarts = false;
    EXPECT_EQ(disc.Walk(), walkNotMade) << disc.world.report;
    EXPECT_TRUE(disc.world.Said("REFUSED: the installed program C:\\Program Files\\Acme\\Acme.exe is not a Windows "
                                "program of a kind Windows starts, so on Windows the start region starts the "
                                "installer instead"))
        << disc.world.report;
    EXPECT_FALSE(Logged(disc.world, "click 90 265"));
    EXPECT_TRUE(disc.world.ProcessesNamed("Acme.exe").empty());
    // With the splash already on the screen, the walk sends Escape in place of the click, and no
    // Acme.exe is ever started.
    EXPECT_TRUE(Logged(disc.world, "key escape"));
}

TEST(DiscWalk, AnInstallerWindowsWillNotElevateMakesAWalkCompleteUnderWineOnly) {
    const std::string foretold = "the installer asks for no elevation (asInvoker): on Windows Vista to 11 it runs "
                                 "with the user's own rights; RequestExecutionLevel admin";
    Disc disc;
    // Nothing in the fake behaves differently because of this finding: the steps go as foreseen,
    // and the finding alone turns the status from walkComplete into walkOnlyUnderWine.
    disc.world.findings = {{"installer-not-elevated", foretold}};
    EXPECT_EQ(disc.Walk(), walkOnlyUnderWine) << disc.world.report;
    EXPECT_TRUE(disc.world.Said("the check foretells that on Windows Vista to 11 it will not run elevated: " +
                                foretold + "\n  under Wine it runs elevated all the same"));
    EXPECT_TRUE(disc.world.Said("the walk through the disc in D:\\ is complete UNDER WINE ONLY: each step went as "
                                "foreseen here, but on Windows Vista to 11 the installer will not run elevated, so it "
                                "cannot record the product there (Wine runs every program elevated; Windows does "
                                "not): " + foretold + "\n"));
    // The unqualified sentence must be absent, or a reader could take the result as holding for
    // Windows too.
    EXPECT_FALSE(disc.world.Said("is complete, each step as foreseen"));

    // A walk that ended early keeps its own status, and says it as well.
    Disc waiting;
    waiting.world.findings = {{"installer-not-elevated", foretold}};
    waiting.options.installWaitMs = 2000;
    // An installer that does nothing outlasts its 2000 ms. The status stays walkIncomplete, since
    // walkOnlyUnderWine is for a walk that reached its end, and the finding is added as a note.
    waiting.installer = [](ProcessRef) {};
    EXPECT_EQ(waiting.Walk(), walkIncomplete) << waiting.world.report;
    EXPECT_TRUE(waiting.world.Said("note: on Windows Vista to 11 the installer will not run elevated"));
}

TEST(DiscWalk, TheReportSaysWhatTheInstallerWroteAndNamesTheKeyItWroteInsteadOfTheDescribedOne) {
    constexpr const char* typo = ".DEFAULT\\Software\\Acme\\Prodcut";
    Disc disc;
    FakeWalkDesktop& world = disc.world;
    world.registry.SetString(".DEFAULT\\Control Panel", "Beep", "yes");  // there before: not the installer's
    // Three values are written, none below the key that the disc names. The one under the misspelt
    // key with the right value name is the nearest, ahead of "Version" in the same key and "Path"
    // in another.
    disc.installer = [&](ProcessRef setup) {
        world.After(1000, [&, setup] {
            world.registry.SetString(typo, "ProgramPath", product);
            world.registry.SetString(typo, "Version", "1.0");
            world.registry.SetString(".DEFAULT\\Software\\Other", "Path", "C:\\x");
            world.End(setup);
        });
    };
    EXPECT_EQ(disc.Walk(), walkNotAsForeseen) << world.report;
    EXPECT_TRUE(world.Said("the installer wrote 3 values below HKEY_USERS:\n"
                           "    HKEY_USERS\\.DEFAULT\\Software\\Acme\\Prodcut, value ProgramPath = " +
                           std::string(product) + "\n"))
        << world.report;
    // The value "Beep" was there before the installer ran, so a comparison of the registry before
    // and after has to leave it out.
    EXPECT_FALSE(world.Said("Control Panel"));
    EXPECT_TRUE(world.Said("FAILED: the installer ended without writing HKEY_USERS\\" + std::string(key) +
                           ", value ProgramPath: the launcher will start it again every time; the value it wrote "
                           "nearest to HKEY_USERS\\" + std::string(key) +
                           ", value ProgramPath (lines 1 and 2; the description's registry_key and value_name) is "
                           "HKEY_USERS\\" + typo + ", value ProgramPath = " + product + ": did you mean that one?"))
        << world.report;

    // An installer that writes nothing is told so.
    Disc silent;
    // With nothing written there is no nearest value to suggest, and the failure says so instead
    // of asking about one.
    silent.InstallerEndsAfter(500);
    EXPECT_EQ(silent.Walk(), walkNotAsForeseen);
    EXPECT_TRUE(silent.world.Said("the installer wrote nothing below HKEY_USERS\n"));
    EXPECT_TRUE(silent.world.Said("; it wrote no value below HKEY_USERS at all"));
}

// Keys and names are compared without regard to case, so "A\KEY" with "kept" is the old value and
// not a new one. What remains is the value whose data changed and the one that was not there, in
// the order of the second list.
TEST(WalkRegistry, WrittenValuesAreTheNewAndChangedOnesAndTheNearestIsByLettersChanged) {
    const std::vector<RegistryEntry> before = {{"A\\Key", "Kept", "1"}, {"A\\Key", "Changed", "old"}};
    const std::vector<RegistryEntry> after = {
        {"A\\KEY", "kept", "1"}, {"A\\Key", "Changed", "new"}, {"B\\New", "", "x"}};
    const std::vector<RegistryEntry> written = WrittenBetween(before, after);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].name, "Changed");
    EXPECT_EQ(written[1].key, "B\\New");

    // The second candidate wins with two letters exchanged in its key. The first has a wholly
    // different last part, and the third has the right key but the name "Uninstall", so the name
    // has to count as well as the key.
    const std::vector<RegistryEntry> candidates = {{".DEFAULT\\Software\\Walk Test\\Other", "ProgramPath", ""},
                                                   {".DEFAULT\\Software\\Walk Tset\\Typo", "ProgramPath", ""},
                                                   {".DEFAULT\\Software\\Walk Test\\Typo", "Uninstall", ""}};
    const RegistryEntry* nearest = NearestValue(candidates, ".default\\software\\walk test\\typo", "programpath");
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->key, ".DEFAULT\\Software\\Walk Tset\\Typo");
    EXPECT_EQ(NearestValue({}, "a", "b"), nullptr);
}

TEST(DiscWalk, AProgramTheInstallerStartsIsNoInstallerPage) {
    // A wizard whose finish page starts the product, installed below
    // Program Files, and writes another key than the disc names: its
    // window is not waited on as a page; the walk says what was written.
    constexpr const char* typo = ".DEFAULT\\Software\\Acme\\Prodcut";
    Disc disc;
    disc.PressDefaults();
    FakeWalkDesktop& world = disc.world;
    disc.installer = [&](ProcessRef setup) {
        disc.ShowPage(setup, "Acme Setup: Completed", "&Finish");
        // The one press does three things in turn: it writes the value under the wrong key, starts
        // the product and ends the installer. The product's window stays open after that, and a
        // walk that took it for a further page would go on waiting for it.
        world.onPressButton = [&, setup](WindowRef, int) {
            world.registry.SetString(typo, "ProgramPath", product);
            disc.StartProduct(setup);
            world.End(setup);
        };
    };
    EXPECT_EQ(disc.Walk(), walkNotAsForeseen) << world.report;
    EXPECT_TRUE(world.Said("the installer started C:\\Program Files\\Acme\\Acme.exe, a program of its own (not one "
                           "of its pages)"))
        << world.report;
    EXPECT_TRUE(world.Said("FAILED: the installer ended, after 1 page pressed, without writing"));
    EXPECT_TRUE(world.Said("is HKEY_USERS\\" + std::string(typo) + ", value ProgramPath"));
    EXPECT_FALSE(world.Said("time ran out"));
    // The fake's clock counts milliseconds, so this asks that the walk gives up within 30 seconds
    // of the fake's time once the installer has ended, and does not sit out the longer wait for
    // pages.
    EXPECT_LT(world.now, 30000u);
}

TEST(DiscWalk, AProductTheInstallerStartedIsClosedBeforeTheNextStart) {
    Disc disc;
    FakeWalkDesktop& world = disc.world;
    disc.InstallerInstallsAfter(1000, [&](ProcessRef setup) {
        disc.StartProduct(setup);
        // With this marker held, the launcher's next start would end silently and show no splash.
        // The walk has to close the product first, which drops the marker, or step 3 would fail.
        world.markers.insert("Acme");
        world.End(setup);
    });
    EXPECT_EQ(disc.Walk(), walkComplete) << world.report;
    EXPECT_TRUE(world.Said("the installer started the product Acme.exe itself: closed, as its user would, before the "
                           "next start"))
        << world.report;
    EXPECT_FALSE(world.Said("has not ended"));
}

TEST(DiscWalk, AnInstallerLeftRunningWithItsBoxOpenIsToldAsSuch) {
    Disc disc;
    FakeWalkDesktop& world = disc.world;
    // The value is written after one second and the process does not end, so the walk can go on to
    // the next start with the box still open. It is complete, but the report has to mention the
    // box.
    disc.InstallerInstallsAfter(1000,
                                [&](ProcessRef setup) { world.ShowBox(setup, "Acme Setup", "Acme is installed."); });
    EXPECT_EQ(disc.Walk(), walkComplete) << world.report;
    EXPECT_TRUE(world.Said("the installer has not ended as the walk goes on: its window \"Acme Setup\" (\"Acme is "
                           "installed.\") still open; nothing in it is pressed (--press-defaults presses its default "
                           "button)"))
        << world.report;
    EXPECT_TRUE(world.Said("is complete, each step as foreseen; but the installer had not ended when the walk went on "
                           "(its window \"Acme Setup\""));

    // Pressed through, its box is answered and it ends.
    Disc pressed;
    pressed.PressDefaults();
    FakeWalkDesktop& second = pressed.world;
    pressed.InstallerInstallsAfter(1000, [&](ProcessRef setup) {
        second.ShowBox(setup, "Acme Setup", "Acme is installed.");
        second.onPressButton = [&, setup](WindowRef, int id) {
            // The id 1 is that of the OK button, the box's default; pressing it is what lets this
            // installer end, so the remark about it still running has to vanish.
            if (id == 1) second.End(setup);
        };
    });
    EXPECT_EQ(pressed.Walk(), walkComplete) << second.report;
    EXPECT_TRUE(second.Said("page 1: \"Acme Setup\"; pressing its default button \"OK\""));
    EXPECT_TRUE(second.Said("the installer ended after 1 page"));
    EXPECT_FALSE(second.Said("has not ended"));
}

TEST(WalkSteps, ReadsEveryKindOfStepAndRefusesWhatItCannotFollow) {
    WalkSteps steps;
    std::string error;
    // The text mixes what a steps file may hold: a comment, an empty line, both kinds of line
    // ending, indented lines, quoted and bare fields, and a last line without a line break.
    ASSERT_TRUE(ParseWalkSteps("# the demo's own\r\n\r\ninstaller-box \"Demo Setup\" \"The demo installer ran\"\r\n"
                               "install-region reinstall \"Demo Setup\" ran\n  exit-region exit\n"
                               "opens inspector tools\\Kestrix.exe Kestrix\nremoves-installed-program",
                               steps, error))
        << error;
    ASSERT_TRUE(steps.installerBox.has_value());
    EXPECT_EQ(steps.installerBox->title, "Demo Setup");
    EXPECT_EQ(steps.installerBox->text, "The demo installer ran");
    // The count is three although six instructions are given, since the installer's box and the
    // removal at the end are kept outside the list of numbered steps.
    ASSERT_EQ(steps.steps.size(), 3u);
    EXPECT_EQ(steps.steps[0].kind, OwnStep::Kind::InstallRegion);
    EXPECT_EQ(steps.steps[0].shot, "reinstall");
    EXPECT_EQ(steps.steps[0].box.text, "ran");
    EXPECT_EQ(steps.steps[1].kind, OwnStep::Kind::ExitRegion);
    EXPECT_EQ(steps.steps[2].program, "tools\\Kestrix.exe");
    EXPECT_EQ(steps.steps[2].title, "Kestrix");
    EXPECT_TRUE(steps.removesInstalledProgram);

    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {"walk-on-water now", "line 1: \"walk-on-water\" is no step"},
        {"\nexit-region", "line 2: takes exit-region SHOT"},
        {"exit-region Exit", "line 1: the screenshot's name \"Exit\""},
        {"exit-region ../x", "the screenshot's name \"../x\""},
        {"installer-box \"Demo Setup", "line 1: a quote is not closed"},
        {"installer-box \"a\"b c", "runs on after its closing quote"},
        {"installer-box a\"b c", "a quote inside a field"},
        {"installer-box a b\ninstaller-box a b", "line 2: a second installer-box"},
        {"opens x C:\\Windows\\notepad.exe N", "is not a path below the disc's root"},
        {"opens x ..\\up.exe N", "is not a path below the disc's root"},
        {"opens x \\root.exe N", "is not a path below the disc's root"},
        {"opens x a/b.exe N", "is not a path below the disc's root"},
        {"exit-region x\n" + std::string(1, '\0'), "holds a NUL byte"},
        {"installer-box " + std::string(300, 't') + " b", "longer than 260 bytes"},
        {std::string(walkStepsFileLimit + 1, '#'), "larger than 64 KB"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ParseWalkSteps(c.text, steps, error)) << c.text;
        // The expected text is a part of the message, and the input is cut to 60 characters
        // because one case is longer than 64 KB.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 60) << ": " << error;
    }
    std::string many;
    // Counting up to and including the limit gives one step too many: with a limit of 32 the loop
    // writes 33 lines, each valid by itself, so their number is the sole ground for refusal.
    for (size_t i = 0; i <= walkStepsLimit; ++i) many += "exit-region e\n";
    EXPECT_FALSE(ParseWalkSteps(many, steps, error));
    EXPECT_NE(error.find("more than 32 steps"), std::string::npos) << error;
}

}  // namespace
