// The differential test's own judgement: the three records read into one
// outcome, a disagreement found and named, Wine's known leniency allowed
// only where Windows is stricter, and a path compared as the file it names.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "diff/disc_grammar.h"
#include "diff/outcome.h"

using namespace diffdiscs;

namespace {

class Folder {
public:
    Folder() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/diffdiscs-test-XXXXXX";
        path = mkdtemp(name);
        mkdir((path + "/disc").c_str(), 0755);
        mkdir((path + "/c").c_str(), 0755);
    }
    ~Folder() { [[maybe_unused]] int ignored = std::system(("rm -rf '" + path + "'").c_str()); }
    // Takes a path below the scratch directory with forward slashes, makes its parent folders one
    // by one and writes a one-byte file. For "disc/install /setup.exe" the loop makes disc and
    // "install " with its space kept, then setup.exe is written there.
    void File(const std::string& below) {
        std::string at = path;
        size_t begin = 0;
        for (size_t slash = below.find('/'); slash != std::string::npos; slash = below.find('/', begin)) {
            at += "/" + below.substr(begin, slash - begin);
            // The result is ignored because a parent often exists already: the constructor made
            // disc and c, and two files may share a folder.
            mkdir(at.c_str(), 0755);
            begin = slash + 1;
        }
        std::ofstream(at + "/" + below.substr(begin)) << "x";
    }
    Places At() const { return {path + "/disc", path + "/c", 7}; }

    std::string path;
};

// A check's JSON as both builds write it, with the target part when given.
std::string CheckJson(bool startable, const std::string& target = "") {
    // The three regions lie side by side, each 10 wide, so a click's x alone picks one: launch
    // from 0, exit from 10, install from 20. The installer is spelled SETUP.exe, unlike the
    // setup.exe the tests put on disc, so agreement depends on the names being resolved.
    return std::string("{\"startUpRead\":true,\"dialogRead\":true,\"lines\":{\"launchRect\":{\"clickable\":"
                       "{\"left\":0,\"top\":0,\"right\":10,\"bottom\":10}},\"exitRect\":{\"clickable\":"
                       "{\"left\":10,\"top\":0,\"right\":20,\"bottom\":10}},\"installRect\":{\"clickable\":"
                       "{\"left\":20,\"top\":0,\"right\":30,\"bottom\":10}}},"
                       "\"picture\":{\"loaded\":true,\"visibleWidth\":38,\"visibleHeight\":18,\"drawn\":true},"
                       "\"installer\":{\"program\":\"D:\\\\SETUP.exe\",\"startable\":") +
           (startable ? "true" : "false") + "}" + (target.empty() ? "" : ",\"target\":" + target) + "}";
}

// A case with one click at height 5, inside all three regions of CheckJson, so x decides: 5 hits
// launch, 25 hits install.
DiscCase Clicked(int x) {
    DiscCase c;
    c.number = 7;
    c.action = Action::Click;
    c.x = x;
    c.y = 5;
    return c;
}

TEST(DiffOutcome, AgreesWhenAllThreeDoTheSameAndNamesTheFileWhateverItsSpelling) {
    Folder f;
    f.File("disc/setup.exe");
    const DiscCase c = Clicked(25);  // the install region
    // Only the target's text carries the extra part with the outcome and registry answer; the
    // Linux check below reads the same JSON without it.
    const std::string target = CheckJson(true, "{\"outcome\":\"shows-splash\",\"registry\":\"found\"}");
    const Outcome linux = FromLinuxCheck(CheckJson(true), c, true, f.At());
    const Outcome onTarget = FromTargetCheck(target, c, f.At());
    const Outcome launcher =
        FromLauncher("start\tsplash\nwindow\t38 x 18 drawn\nafter\tinstaller\nafter-program\tD:\\Setup.EXE\n", f.At());
    // Both D:\SETUP.exe here and the launcher's D:\Setup.EXE come out in the spelling found on
    // disc, which is why they compare equal.
    EXPECT_EQ(onTarget.after, "installer D:\\setup.exe");
    const Verdict v = Compare(c, linux, onTarget, launcher, f.At());
    EXPECT_TRUE(v.agree) << Describe(linux, onTarget, launcher);
}

TEST(DiffOutcome, NamesEachFieldWhereTheyPart) {
    Folder f;
    f.File("disc/setup.exe");
    const DiscCase c = Clicked(5);  // the launch region: Enter's action
    const std::string target = CheckJson(true,
                                         "{\"outcome\":\"shows-splash\",\"registry\":\"found\","
                                         "\"installedProgramStarts\":true,\"installedProgram\":"
                                         "\"C:\\\\cdtools-diff\\\\7\\\\Prod\\\\Prod.exe\",\"why\":[]}");
    const Outcome linux = FromLinuxCheck(CheckJson(true), c, true, f.At());
    const Outcome onTarget = FromTargetCheck(target, c, f.At());
    EXPECT_EQ(linux.after, unforetold);  // the Linux check cannot know the product
    // The folder is the program's path without its last part. No such file exists under the
    // scratch folder c, so the path stays as written.
    EXPECT_EQ(onTarget.productFolder, "C:\\cdtools-diff\\7\\Prod");

    // The launcher started the product, but in the disc's folder.
    Outcome launcher = FromLauncher(
        "start\tsplash\nwindow\t38 x 18 drawn\nafter\tproduct\nafter-program\tC:\\cdtools-diff\\7\\Prod\\Prod.exe\n"
        "after-dir\tD:\\\n",
        f.At());
    Verdict v = Compare(c, linux, onTarget, launcher, f.At());
    ASSERT_FALSE(v.agree);
    ASSERT_EQ(v.differences.size(), 1u);
    EXPECT_NE(v.differences[0].find("product folder"), std::string::npos) << v.differences[0];

    // A blank window and a message where the check foresaw a picture and a start.
    launcher = FromLauncher("start\tsplash\nwindow\t38 x 18 blank\nafter\tmessage\nafter-message\t"
                            "The error can be one of two things: \n",
                            f.At());
    v = Compare(c, linux, onTarget, launcher, f.At());
    // The window and the action's result differ. The product folder adds no third entry, although
    // this launcher record names none.
    ASSERT_EQ(v.differences.size(), 2u);
    EXPECT_EQ(v.differences[0], "window: linux 38 x 18 drawn | target 38 x 18 drawn | launcher 38 x 18 blank");
    EXPECT_NE(v.differences[1].find("launcher message two-things"), std::string::npos) << v.differences[1];
}

TEST(DiffOutcome, AllowsWineStartingAFileWithoutExtensionOnlyWhereWindowsStartsNone) {
    Folder f;
    f.File("disc/setup");
    DiscCase c;
    c.number = 7;
    const std::string target = CheckJson(false, "{\"outcome\":\"installer-not-found\",\"registry\":\"key-absent\"}");
    const Outcome linux = FromLinuxCheck(CheckJson(false), c, false, f.At());
    const Outcome onTarget = FromTargetCheck(target, c, f.At());
    Verdict v = Compare(c, linux, onTarget,
                        FromLauncher("start\tinstaller\nstart-program\tD:\\setup\n", f.At()), f.At());
    EXPECT_TRUE(v.agree);
    // An allowance keeps the verdict at agreement but is still recorded, so the leniency shows in
    // a report.
    ASSERT_EQ(v.allowances.size(), 1u);
    EXPECT_NE(v.allowances[0].find("Wine started D:\\setup"), std::string::npos) << v.allowances[0];

    // Any other start where the checks foresee the message is a disagreement.
    f.File("disc/setup.exe");
    // The two checks' outcomes are kept from before; only the launcher's record changes, now
    // naming a file with an extension.
    v = Compare(c, linux, onTarget, FromLauncher("start\tinstaller\nstart-program\tD:\\setup.exe\n", f.At()),
                f.At());
    EXPECT_FALSE(v.agree);
    EXPECT_TRUE(v.allowances.empty());
}

TEST(DiffOutcome, TakesTheLinuxChecksSixtyFourBitInstallerAsStartingOn64BitWindowsOnly) {
    Folder f;
    f.File("disc/setup.exe");
    DiscCase c;
    c.number = 7;
    std::string linuxJson = CheckJson(true);
    // The last character is the closing brace of the whole object, so inserting before it adds
    // findings as one more top-level member.
    linuxJson.insert(linuxJson.size() - 1, ",\"findings\":[{\"code\":\"installer-64-bit\"}]");
    const Outcome linux = FromLinuxCheck(linuxJson, c, false, f.At());
    const std::string target = CheckJson(false, "{\"outcome\":\"installer-not-found\",\"registry\":\"key-absent\"}");
    const Outcome onTarget = FromTargetCheck(target, c, f.At());
    const Outcome launcher = FromLauncher("start\tmessage\nstart-message\tFile not found. Please\n", f.At());
    EXPECT_TRUE(Compare(c, linux, onTarget, launcher, f.At()).agree) << Describe(linux, onTarget, launcher);
    // Without the warning the Linux check foretells a start that fails.
    const Outcome plain = FromLinuxCheck(CheckJson(true), c, false, f.At());
    EXPECT_FALSE(Compare(c, plain, onTarget, launcher, f.At()).agree);
}

TEST(DiffOutcome, KeepsNamesThatDifferOnlyInTrailingDotsOrSpacesApart) {
    Folder f;
    f.File("disc/install /setup.exe");
    f.File("disc/install/setup.exe");
    // Case is ignored in matching, but the space is kept: dropping it would lead to the other
    // folder, which also holds a setup.exe.
    EXPECT_EQ(FileNamed("D:\\INSTALL \\setup.EXE", f.At()), "D:\\install \\setup.exe");
    // Forward slashes are accepted and come out as backslashes.
    EXPECT_EQ(FileNamed("D:/install/Setup.exe", f.At()), "D:\\install\\setup.exe");
    EXPECT_EQ(FileNamed("D:\\install.\\setup.exe", f.At()), "D:\\install.\\setup.exe");  // no such folder
}

// A check that names the program as its line spells it, D:\a.b.\setup.exe,
// where Windows opened D:\a.b\setup.exe, parts from the launcher: the
// comparison adds no normalisation of its own that would hide it.
TEST(DiffOutcome, AProgramNamedAsWrittenIsNotTheFileWindowsOpened) {
    Folder f;
    f.File("disc/a.b/setup.exe");
    DiscCase c;
    c.number = 7;
    // The path must already be escaped for JSON, hence four backslashes in the source for one in
    // the path. Both checks read this same text, and with the installer starting at once it needs
    // no regions or picture.
    auto named = [](const std::string& program) {
        return "{\"startUpRead\":true,\"dialogRead\":true,\"installer\":{\"program\":\"" + program +
               "\",\"startable\":true},\"target\":{\"outcome\":\"starts-installer\",\"registry\":\"key-absent\"}}";
    };
    const Outcome launcher = FromLauncher("start\tinstaller\nstart-program\tD:\\A.B\\setup.exe\n", f.At());
    const std::string written = named("D:\\\\a.b.\\\\setup.exe"), opened = named("D:\\\\a.b\\\\setup.exe");
    // No folder is called "a.b.", so the checks' path stays as written, while the launcher's
    // D:\A.B\setup.exe resolves to D:\a.b\setup.exe.
    const Verdict parted = Compare(c, FromLinuxCheck(written, c, false, f.At()), FromTargetCheck(written, c, f.At()),
                                   launcher, f.At());
    EXPECT_FALSE(parted.agree);
    const Verdict same = Compare(c, FromLinuxCheck(opened, c, false, f.At()), FromTargetCheck(opened, c, f.At()),
                                 launcher, f.At());
    EXPECT_TRUE(same.agree) << (same.differences.empty() ? "" : same.differences[0]);
}

TEST(DiffOutcome, AMissingRecordIsADisagreement) {
    Folder f;
    DiscCase c;
    const Outcome linux = FromLinuxCheck(CheckJson(true), c, false, f.At());
    const Outcome onTarget = FromTargetCheck("not finished: ", c, f.At());
    const Verdict v = Compare(c, linux, onTarget, FromLauncher("", f.At()), f.At());
    EXPECT_FALSE(v.agree);
    // One entry for the unreadable target text and one for the empty launcher record; a side with
    // nothing to say must not pass as agreeing.
    EXPECT_EQ(v.differences.size(), 2u);
}

TEST(DiffGrammar, TheSameSeedAndNumberMakeTheSameDiscAndOthersDiffer) {
    const ProgramFiles programs{"launcher", "installer", "product", "library"};
    // Flattens a whole case, its text and each placed file's path and contents, into one string,
    // so a change in any of these shows.
    auto bytes = [&](uint64_t seed, unsigned number) {
        const DiscCase c = MakeCase(seed, number, programs);
        std::string all = CaseText(c);
        for (const PlacedFile& file : c.disc) all += file.path + "=" + file.bytes + ";";
        for (const PlacedFile& file : c.drive) all += file.path + "=" + file.bytes + ";";
        return all;
    };
    // Two separate calls must match, so MakeCase may not carry random state from one call to the
    // next.
    EXPECT_EQ(bytes(5, 3), bytes(5, 3));
    EXPECT_NE(bytes(5, 3), bytes(6, 3));
    EXPECT_NE(bytes(5, 3), bytes(5, 4));
}

}  // namespace
