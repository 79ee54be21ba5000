// The walk's judgement: the check's report read back as the walk reads it,
// what was seen against what was foreseen, and the button an installer's
// page would have pressed by Enter.
#include <gtest/gtest.h>

#include <string>

#include "launcher/authoring/check/report/check_outcome.h"
#include "launcher/authoring/check/report/check_outcome_writer.h"
#include "launcher/authoring/walk/foresight.h"
#include "launcher/authoring/walk/walk_verdict.h"
#include "launcher/authoring/walk/wizard_page.h"
#include "launcher/core/launcher_services.h"

namespace {

// Goes the whole way round: the decision is turned into an outcome, written as JSON and read back,
// so writer and reader must agree on each outcome's name.
TEST(WalkForesight, ReadsBackWhatTheChecksReportSaysForEveryOutcome) {
    DiscReport disc;
    // The quotes need escaping in JSON, and the lone byte 0xE9 is not valid UTF-8; both must come
    // back unchanged.
    disc.installer.program = std::string("D:\\in \"quotes\"\\set\xE9up.exe");
    for (const TargetOutcome outcome : allTargetOutcomes) {
        TargetDecision target;
        target.outcome = outcome;
        target.registry = RegistryStatus::Found;
        target.installedPath = "C:\\Program Files\\Acme\\Acme.exe";
        // True for one outcome only, so a reader that always gave the same answer would fail in
        // this loop.
        target.installedProgramExists = outcome == TargetOutcome::ShowsSplash;
        // As tapcheck.exe writes it on the walk's machine.
        const std::string json = WriteOutcomeByHand(OutcomeOf(ReportInput{"D:\\", "", disc, &target, {}, nullptr, {}}));
        const Foresight read = ReadForesight(json);
        // Must stop the test here, since the next line reads the optional's value.
        ASSERT_TRUE(read.outcome.has_value()) << json;
        EXPECT_EQ(*read.outcome, outcome) << OutcomeName(outcome);
        EXPECT_EQ(read.outcomeName, OutcomeName(outcome));
        EXPECT_EQ(read.installer, *disc.installer.program);
        EXPECT_EQ(read.programExists, outcome == TargetOutcome::ShowsSplash);
    }
}

TEST(WalkForesight, ReadsWhatTheWalkActsOnBeforeItStartsAnything) {
    DiscReport disc;
    disc.installer.program = std::string("D:\\setup.exe");
    disc.installer.startable = false;
    // The reader is to pick each message by its finding's code and hand it on whole, quotes
    // included: this one as installerKind, the next as notElevated.
    disc.findings.push_back(Finding{Severity::Error, installerKindCode, 3, "the installer \"D:\\setup.exe\" is no program"});
    disc.findings.push_back(Finding{Severity::Warning, installerNotElevatedCode, 3, "not elevated: \"asInvoker\""});
    TargetDecision target;
    target.outcome = TargetOutcome::ShowsSplash;
    target.registry = RegistryStatus::Found;
    target.installedPath = target.installedProgram = "C:\\Program Files\\Acme\\acme";
    // Being there and being able to start are separate answers; here the program exists but does
    // not start, and both must survive the trip.
    target.installedProgramExists = true;
    target.installedProgramStarts = false;
    const Foresight read = ReadForesight(WriteOutcomeByHand(OutcomeOf(ReportInput{"D:\\", "", disc, &target, {}, nullptr, {}})));
    EXPECT_FALSE(read.installerStartable);
    EXPECT_EQ(read.installerKind, disc.findings[0].message);
    EXPECT_EQ(read.notElevated, disc.findings[1].message);
    EXPECT_EQ(read.installedProgram, target.installedProgram);
    EXPECT_TRUE(read.programExists);
    EXPECT_FALSE(read.programStarts);

    // A check that finds nothing of the kind says so too.
    disc.installer.startable = true;
    // With the findings gone, both messages must read as empty and not as unread.
    disc.findings.clear();
    target.installedProgramStarts = true;
    const Foresight plain = ReadForesight(WriteOutcomeByHand(OutcomeOf(ReportInput{"D:\\", "", disc, &target, {}, nullptr, {}})));
    EXPECT_TRUE(plain.installerStartable);
    EXPECT_TRUE(plain.programStarts);
    EXPECT_EQ(plain.notElevated, "");
    EXPECT_EQ(plain.installerKind, "");
}

// Keeps three things apart: a report that reads well but names an unknown outcome, one without the
// target's part, and a text that is no report. Only the last sets unread.
TEST(WalkForesight, TellsAnOutcomeItDoesNotKnowAMissingInstallerAndAReportItCannotRead) {
    DiscReport disc;
    TargetDecision target;
    CheckOutcome report = OutcomeOf(ReportInput{"D:\\", "", disc, &target, {}, nullptr, {}});
    // Changed after OutcomeOf, because the TargetOutcome enum has no value that would give such a
    // name.
    report.target->outcome = "asks-the-moon";
    const Foresight unknown = ReadForesight(WriteOutcomeByHand(report));
    EXPECT_EQ(unknown.unread, "");
    EXPECT_FALSE(unknown.outcome.has_value());
    EXPECT_EQ(unknown.outcomeName, "asks-the-moon");
    EXPECT_EQ(unknown.installer, "");
    // Without the target's part, as the check off the target writes it.
    report.target.reset();
    // No target is no error: the outcome's name is empty and unread stays empty too.
    const Foresight offTarget = ReadForesight(WriteOutcomeByHand(report));
    EXPECT_EQ(offTarget.unread, "");
    EXPECT_EQ(offTarget.outcomeName, "");
    // Valid JSON is not enough: an empty object and one holding only a target's outcome count as
    // unread, just like text that does not parse.
    for (const char* text : {"{}", "", "not json", R"({"target":{"outcome":"starts-installer"}})"}) {
        const Foresight unread = ReadForesight(text);
        EXPECT_NE(unread.unread, "") << text;
        EXPECT_FALSE(unread.outcome.has_value()) << text;
    }
}

// Tries all 7 outcomes against all 5 sights, and exactly one sight may match each outcome. Hung
// matches none of them.
TEST(WalkVerdict, WhatWasSeenIsWhatTheOutcomeStandsFor) {
    // Three outcomes share the sight of a message, so the text has to decide as well. A missing
    // installer and a missing picture show the same text and cannot be told apart by it.
    const struct {
        TargetOutcome outcome;
        Seen seen;  // the one sight that matches
        const char* message;
    } cases[] = {
        {TargetOutcome::StartsInstaller, Seen::Installer, ""},
        {TargetOutcome::ShowsSplash, Seen::Splash, ""},
        {TargetOutcome::EndsSilently, Seen::Silent, ""},
        {TargetOutcome::BringsOtherForward, Seen::Silent, ""},
        {TargetOutcome::RefusesParameters, Seen::Message, badParameterFileText},
        {TargetOutcome::InstallerNotFound, Seen::Message, fileNotFoundText},
        {TargetOutcome::PictureNotFound, Seen::Message, fileNotFoundText},
    };
    const Seen all[] = {Seen::Installer, Seen::Message, Seen::Silent, Seen::Splash, Seen::Hung};
    for (const auto& c : cases) {
        for (const Seen seen : all) {
            EXPECT_EQ(AsForeseen(c.outcome, seen, c.message), seen == c.seen)
                << OutcomeName(c.outcome) << " seen " << ShotName(seen);
        }
    }
    // A message, but another one than foreseen.
    EXPECT_FALSE(AsForeseen(TargetOutcome::RefusesParameters, Seen::Message, fileNotFoundText));
    EXPECT_FALSE(AsForeseen(TargetOutcome::InstallerNotFound, Seen::Message, badParameterFileText));
}

// Makes one of the window's own push buttons, enabled and not drawn as the default unless told
// otherwise. By Windows custom id 1 is OK and id 2 is Cancel, and the cases below depend on these
// two numbers.
PageControl Button(int id, const char* text, bool enabled = true, bool defaultStyle = false) {
    PageControl control;
    control.id = id;
    control.className = "Button";
    control.text = text;
    control.enabled = enabled;
    control.pushButton = true;
    control.defaultStyle = defaultStyle;
    return control;
}

// All texts get the same id, so tests that use them can only tell them apart by what they say.
PageControl Text(const char* text) {
    PageControl control;
    control.id = 1006;
    control.className = "Static";
    control.text = text;
    return control;
}

// Enter is worked out in steps. A button drawn as the default comes first, then the page's default
// id. If that id names a button that is disabled, hidden or not there, nothing is pressed and no
// other button is tried. OK is the fallback only when the page gives no default id at all.
TEST(WizardPage, EnterPressesWhatTheDialogManagerWouldPress) {
    PageControl innerBrowse = Button(1, "B&rowse...");
    innerBrowse.pushButton = false;  // a button of the page inside the window, not the window's own
    PageControl hiddenNext = Button(1, "&Next >");
    hiddenNext.visible = false;
    // Enabled, drawn as the default and numbered like OK, so only pushButton being false keeps it
    // from being pressed.
    PageControl checkBox = Button(1, "I accept", true, true);
    checkBox.pushButton = false;
    // Cancel, id 2, is ruled out both by focus and as the default id, since pressing it would end
    // the installer. The answer is then nothing, not the next best button: with Cancel as the
    // default id, the enabled Next stays unpressed.
    const struct {
        const char* name;
        WizardPage page;
        int pressed;  // 0: nothing
    } cases[] = {
        {"a wizard's default id", {"Setup", 1, {Button(3, "< &Back"), Button(1, "&Next >"), Button(2, "Cancel")}}, 1},
        {"the focused button drawn as the default wins over the default id",
         {"Setup", 1, {Button(1, "&Next >"), Button(3, "< &Back", true, true)}}, 3},
        {"a focused Cancel is never pressed",
         {"Setup", 1, {Button(1, "&Next >", false), Button(2, "Cancel", true, true)}}, 0},
        {"nor a Cancel that is the default id", {"Setup", 2, {Button(1, "&Next >"), Button(2, "Cancel")}}, 0},
        {"a disabled default presses nothing (installing)",
         {"Setup", 1, {Button(1, "&Next >", false), Button(2, "Cancel")}}, 0},
        {"a default id naming no button presses nothing", {"Setup", 9, {Button(2, "Cancel")}}, 0},
        {"no default id: the button drawn as the default",
         {"Question", std::nullopt, {Button(6, "&Yes", true, true), Button(7, "&No")}}, 6},
        {"no default id and none drawn: OK", {"Note", std::nullopt, {Button(2, "Cancel"), Button(1, "OK")}}, 1},
        {"no default id, no OK", {"Note", std::nullopt, {Button(2, "Cancel")}}, 0},
        {"a page's own button is not the window's", {"Setup", 1, {innerBrowse, Button(2, "Cancel")}}, 0},
        {"a hidden default presses nothing", {"Setup", 1, {hiddenNext, Button(2, "Cancel")}}, 0},
        {"a check box drawn oddly is no push button", {"Setup", std::nullopt, {checkBox}}, 0},
    };
    for (const auto& c : cases) {
        const std::optional<PageControl> pressed = DefaultButton(c.page);
        // No button in the table has id 0, so 0 can stand for nothing pressed.
        EXPECT_EQ(pressed ? pressed->id : 0, c.pressed) << c.name;
    }
}

// A signature that changed with the default id or with a button being enabled would take one page
// for two, for instance when its Next button comes alive after a wait.
TEST(WizardPage, TellsOnePageFromTheNextByTitleAndVisibleTexts) {
    const WizardPage license{"Product Setup: License Agreement", 1, {Text("Please review"), Button(1, "I &Agree")}};
    WizardPage same = license;
    same.defaultId = 2;
    same.controls[1].enabled = false;
    EXPECT_EQ(PageSignature(license), PageSignature(same));

    // One changed text or title is enough to make another page, even with the same buttons.
    WizardPage folder = license;
    folder.controls[0].text = "Choose the folder";
    EXPECT_NE(PageSignature(license), PageSignature(folder));
    WizardPage retitled = license;
    retitled.title = "Product Setup: Installation Folder";
    EXPECT_NE(PageSignature(license), PageSignature(retitled));

    // A hidden control must not count, or a page would seem new because of something the user
    // cannot see.
    WizardPage hidden = license;
    hidden.controls.push_back(Text("only while installing"));
    hidden.controls.back().visible = false;
    EXPECT_EQ(PageSignature(license), PageSignature(hidden));
}

// A single & marks the access key and is dropped, even at the end of the text, while && stands for
// one real &: "Save && Close" gives "Save & Close".
TEST(WizardPage, ButtonCaptionDropsTheAccessKeyMark) {
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {{"&Next >", "Next >"}, {"I &Agree", "I Agree"}, {"Save && Close", "Save & Close"},
                 {"Close", "Close"}, {"trailing&", "trailing"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ButtonCaption(c.text), c.caption) << c.text;
}

}  // namespace
