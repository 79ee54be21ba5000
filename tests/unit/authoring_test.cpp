/*
 * Holds the disc check, the launcher's decision on a target and the picture preview to tables of
 * worked cases, with in-memory fakes supplying files, registry, markers and windows. The first
 * tests take the rules singly: names and paths, elevation, autorun problems. Then Disc turns a
 * parameter file, a picture and a set of programs into a DiscReport, Target bundles the services
 * of one machine around a shared call log, and DecideOnTarget reads both. Order matters there: the
 * disc's files, programs and processor are set before its check, and the target is arranged before
 * the decision. The last tests split built bitmaps with Dib and compare decoded pixels as text
 * through Pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/fake_code_page.h"
#include "fakes/fake_files.h"
#include "fakes/fake_instance_markers.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_window_search.h"
#include "fakes/launcher_world.h"
#include "fakes/pe_builder.h"
#include "launcher/authoring/check/rooms/autorun_room.h"
#include "launcher/authoring/check/elevation.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/report/report_output.h"
#include "launcher/authoring/picture/dib_raster.h"
#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/picture/preview.h"
#include "launcher/authoring/check/rooms/registry_names.h"
#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/check/target/target_decision.h"
#include "launcher/core/startup.h"

namespace {

using Names = std::vector<std::string>;

// The result is the chain of names below the disc's root. For D:\art\..\splash.bmp the drive is
// dropped, art is entered and left again by the two dots, and only splash.bmp remains; steps up
// from the root itself go nowhere.
TEST(DiscPathNames, TakesNamesApartAsWindowsDoes) {
    const SingleByteCodePage codePage;
    struct Case {
        std::string name;
        // std::nullopt means the name leads to no file on this disc: it ends as a folder, lies on
        // another drive or a share, or holds a wildcard or a control character. That differs from
        // an empty list, which no case here expects.
        std::optional<Names> names;
    };
    // The row for three dots shows the order of two rules: the folder loses one dot and becomes
    // two dots, yet stays in the list as a name and is not taken as a step up. A change that trims
    // first and resolves afterwards would fail here.
    const std::vector<Case> cases = {
        {"splash.bmp", Names{"splash.bmp"}},
        {"art/pics\\splash.bmp", Names{"art", "pics", "splash.bmp"}},
        {"\\splash.bmp", Names{"splash.bmp"}},
        {"D:\\art\\..\\splash.bmp", Names{"splash.bmp"}},
        {"d:splash.bmp", Names{"splash.bmp"}},
        {"..\\..\\splash.bmp", Names{"splash.bmp"}},
        {"art\\\\.\\splash.bmp. . ", Names{"art", "splash.bmp"}},
        // A folder's name loses one trailing dot and no space; only the last
        // name loses them all.
        {"pics \\splash.bmp", Names{"pics ", "splash.bmp"}},
        {"install.\\setup.exe", Names{"install", "setup.exe"}},
        {"install..\\setup.exe", Names{"install.", "setup.exe"}},
        {"...\\setup.exe", Names{"..", "setup.exe"}},
        {"art\\", std::nullopt},  // a folder
        {"art\\. ", std::nullopt},
        {"E:\\splash.bmp", std::nullopt},
        {"\\\\server\\share\\splash.bmp", std::nullopt},
        {"spl*sh.bmp", std::nullopt},
        {"a\x01.bmp", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DiscPathNames(c.name, codePage), c.names) << c.name;
    // 0x5C as the second byte of a double-byte character does not separate.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    // Read byte by byte, this name would split at 0x5C into two names, so the function has to ask
    // the code page before it treats a byte as a separator.
    EXPECT_EQ(DiscPathNames("\x95\x5C.bmp", japanese), (Names{"\x95\x5C.bmp"}));
    // Letter case is ignored but length is not: a name that is only the beginning of the other
    // does not match.
    EXPECT_TRUE(SameFileName("Setup.EXE", "setup.exe"));
    EXPECT_FALSE(SameFileName("setup.exe", "setup.ex"));
}

// The names the registry opens, as its parse of a key path takes them: the
// Windows-side tests hold the same table against the real registry.
TEST(RegistryKeyNames, TakesARunOfBackslashesAsOne) {
    const SingleByteCodePage codePage;
    EXPECT_EQ(RegistryKeyNames(".DEFAULT\\Software\\\\Acme", codePage), (Names{".DEFAULT", "Software", "Acme"}));
    // A run of backslashes at the end adds no empty last name, so the path still has two names.
    EXPECT_EQ(RegistryKeyNames(".DEFAULT\\Software\\\\\\", codePage), (Names{".DEFAULT", "Software"}));
    // Unlike in DiscPathNames, a forward slash is an ordinary character of a key name and
    // separates nothing.
    EXPECT_EQ(RegistryKeyNames(".DEFAULT\\Soft/ware", codePage), (Names{".DEFAULT", "Soft/ware"}));
    // A leading backslash makes the whole path unusable. It is not skipped as a run further in
    // would be, so callers must handle std::nullopt.
    EXPECT_EQ(RegistryKeyNames("\\.DEFAULT\\Software", codePage), std::nullopt);
    // The second byte of a double-byte character is no backslash.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    // The backslash after .DEFAULT separates; the next two bytes are one character and stay
    // together as the second name.
    EXPECT_EQ(RegistryKeyNames(".DEFAULT\\\x95\x5C", japanese), (Names{".DEFAULT", "\x95\x5C"}));
}

// The limits are tried from both sides where they matter: 256 letters in one key name are too
// many, a value name may have 16383 characters but not 16384. Both a spelled-out root and a short
// form such as HKCU are refused, since the path starts below the root.
TEST(RegistryNames, FindsWhatCannotBeAKeyBelowTheUsersRoot) {
    const SingleByteCodePage codePage;
    struct Case {
        std::string key;
        std::string problem;  // a part of the one sentence expected, or empty for none
    };
    const std::vector<Case> cases = {
        {".DEFAULT\\Software\\Acme\\Product", ""},
        {".default\\Software", ""},
        {"S-1-5-18\\Software\\Acme", ""},
        {".DEFAULT\\Software\\", ""},
        {"HKEY_USERS\\.DEFAULT\\Software", "the root is always HKEY_USERS"},
        {"HKCU\\Software", "the root is always HKEY_USERS"},
        {"\\.DEFAULT\\Software", "cannot begin with a backslash"},
        {"Software\\Acme", "only users' keys"},
        {".DEFAULT\\Software\\\\Acme", ""},  // the registry takes the two as one
        {".DEFAULT\\" + std::string(256, 'k'), "longer than 255"},
        {".DEFAULT\\So\tftware", "printable"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = KeyPathProblems(c.key, codePage);
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << c.key << ": " << (problems.empty() ? "" : problems[0]);
        } else {
            // Exactly one sentence is expected, so a path that breaks one rule must not also set
            // off another. The check is an ASSERT because the next line reads the first element.
            ASSERT_EQ(problems.size(), 1u) << c.key;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
    EXPECT_TRUE(ValueNameProblems("ProgramPath").empty());
    // The text an editor shows for a key's unnamed value is refused as a name.
    EXPECT_EQ(ValueNameProblems("(default)").size(), 1u);
    EXPECT_EQ(ValueNameProblems(std::string(16384, 'v')).size(), 1u);
    EXPECT_TRUE(ValueNameProblems(std::string(16383, 'v')).empty());
}

// The bytes are stored under a fixed short name while the name to be judged is passed separately,
// so one test can pair any content with any file name, such as plain text called setup.exe. The
// opened file is declared after the files it came from and is therefore destroyed before them.
ProgramFile ReadProgram(const std::string& bytes, const std::string& name) {
    FakeFiles files;
    files.Add("p", bytes);
    OpenResult opened = files.OpenExclusive("p");
    return ReadProgramFile(*opened.file, name);
}

// Kind and elevation are judged in two steps: ReadProgramFile tells from content and name what the
// file is, then ProgramElevation weighs its manifest, the manifest beside it, its name and its
// version texts. The table covers the precedence between these, for example that asInvoker keeps a
// program named setup.exe from counting as an installer.
TEST(ProgramFile, TellsWhatTheStartCallStartsAndHowWindowsElevatesIt) {
    // Builds one program image per table row. No manifest at all (std::nullopt) and a manifest
    // without a level (ManifestText(std::nullopt)) are different inputs and give different
    // reasons, so the two must not be merged.
    auto pe = [](std::optional<std::string> manifest, std::vector<std::pair<std::string, std::string>> version = {},
                 bool is64 = false) {
        PeFile file;
        file.manifest = std::move(manifest);
        file.versionStrings = std::move(version);
        file.is64 = is64;
        return file.Build();
    };
    // A is the middle case of highestAvailable: elevated for an administrator, not for a standard
    // user. It therefore does not count as elevated where a plain yes or no is asked.
    const Rights E = Rights::Elevated, U = Rights::User, A = Rights::ElevatedForAdministrators;
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
        // For Batch and NotProgram the loop stops after the kind, so the rule, vista and why of
        // those rows are filled in but not compared.
        ProgramKind kind;
        std::string rule;  // for a Windows program
        Rights vista;
        std::string why;   // a part of the reason
        // The default lets rows without a manifest beside the program leave this field out.
        std::optional<std::string> external = std::nullopt;  // PROGRAM.manifest beside it
    };
    // Levels are matched with their letter case: requireAdministrator elevates, while
    // requireadministrator is an unknown level and leaves even D:\setup.exe with the user's
    // rights. Only some version texts count: FileDescription holding "setup" marks an installer,
    // Comments holding it does not. The file name decides for batch files but not for programs, so
    // an image named setup.msi is still a Windows program.
    const std::vector<Case> cases = {
        {"a program named as an installer, no manifest", pe(std::nullopt), "D:\\SETUP.EXE", ProgramKind::Windows,
         "installer-detection", E, "no manifest asking for an execution level and its file name SETUP.EXE holds \"setup\""},
        {"the same with asInvoker", pe(ManifestText("asInvoker")), "D:\\setup.exe", ProgramKind::Windows,
         "manifest-as-invoker", U, "asks for asInvoker"},
        {"a manifest without an execution level", pe(ManifestText(std::nullopt)), "D:\\Install\\go.exe",
         ProgramKind::Windows, "no-level", U, "neither its file name nor its version texts"},
        {"a manifest without a level, named as an updater", pe(ManifestText(std::nullopt)), "D:\\AppUpdate.exe",
         ProgramKind::Windows, "installer-detection", E,
         "asks for no execution level and its file name AppUpdate.exe holds \"update\""},
        {"requireAdministrator, whatever the name", pe(ManifestText("requireAdministrator")), "D:\\go.exe",
         ProgramKind::Windows, "manifest-require-administrator", E, "requireAdministrator"},
        {"highestAvailable: a standard user gets no elevation", pe(ManifestText("highestAvailable")), "D:\\go.exe",
         ProgramKind::Windows, "manifest-highest-available", A, "a standard user runs it with their own rights"},
        {"a level Windows does not know", pe(ManifestText("requireadministrator")), "D:\\setup.exe",
         ProgramKind::Windows, "manifest-unknown-level", U, "\"requireadministrator\", which Windows does not know"},
        {"version text naming a setup program", pe(std::nullopt, {{"CompanyName", "Acme"}, {"FileDescription",
                                                                   "Acme Product Setup"}}),
         "D:\\go.exe", ProgramKind::Windows, "installer-detection", E,
         "FileDescription \"Acme Product Setup\" holds \"setup\""},
        {"version texts that installer detection does not read", pe(std::nullopt, {{"Comments", "setup"}}),
         "D:\\go.exe", ProgramKind::Windows, "no-level", U, "Windows runs it with the user's own rights"},
        {"a plain program", pe(std::nullopt, {{"ProductName", "Acme Product"}}), "D:\\go.exe", ProgramKind::Windows,
         "no-level", U, "without a prompt"},
        {"64-bit programs are not detected", pe(std::nullopt, {}, true), "D:\\setup.exe", ProgramKind::Windows,
         "no-level-64-bit", U, "64-bit program"},
        {"a manifest file beside a program without one counts", pe(std::nullopt), "D:\\go.exe", ProgramKind::Windows,
         "manifest-require-administrator", E, "the manifest file beside it asks for requireAdministrator",
         ManifestText("requireAdministrator")},
        {"the embedded manifest comes before the file beside it", pe(ManifestText("asInvoker")), "D:\\setup.exe",
         ProgramKind::Windows, "manifest-as-invoker", U, "its manifest asks for asInvoker",
         ManifestText("requireAdministrator")},
        {"text named .exe", "This is not a program", "D:\\setup.exe", ProgramKind::NotProgram, "", U, ""},
        {"an MZ header alone", "MZ", "D:\\setup.exe", ProgramKind::NotProgram, "", U, ""},
        {"an installer package", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "D:\\setup.msi",
         ProgramKind::NotProgram, "", U, ""},
        {"a program named .msi starts all the same", pe(ManifestText("asInvoker")), "D:\\setup.msi",
         ProgramKind::Windows, "manifest-as-invoker", U, ""},
        {"a batch file", "@echo off\r\n", "D:\\INSTALL.BAT", ProgramKind::Batch, "", U, ""},
        {"a batch file with a trailing dot", "@echo off\r\n", "D:\\go.cmd.", ProgramKind::Batch, "", U, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramFile program = ReadProgram(c.bytes, c.file);
        EXPECT_EQ(static_cast<int>(program.kind), static_cast<int>(c.kind)) << program.why;
        // An elevation verdict is asked for only when the kind is a Windows program; the other
        // kinds have no manifest or version texts to weigh.
        if (program.kind != ProgramKind::Windows) continue;
        const ElevationVerdict verdict = ProgramElevation(program, c.file, c.external);
        EXPECT_EQ(verdict.rule, c.rule);
        // The names are compared in place of the enum values, and one side is made a std::string,
        // so the texts are compared and a failure prints words.
        EXPECT_EQ(RightsName(verdict.vista), std::string(RightsName(c.vista)));
        // For programs Vista and Windows 7 agree in each row. Packages can differ between the two,
        // which is why the verdict keeps separate fields.
        EXPECT_EQ(verdict.vista, verdict.windows7);
        // On XP the answer is the user's own rights whatever the manifest or name says.
        EXPECT_EQ(verdict.xp, Rights::User);
        // An empty expected text is found at position 0 of any string, so rows with an empty why
        // accept every reason.
        EXPECT_NE(verdict.why.find(c.why), std::string::npos) << verdict.why;
        // True for E alone: highestAvailable gives A, and because a standard user would not be
        // elevated the answer must be false.
        EXPECT_EQ(verdict.ElevatedOnVistaTo11(), c.vista == E);
        // The field is filled whenever a manifest file was passed in, even in the row where the
        // embedded asInvoker wins and the file beside it has no effect.
        EXPECT_EQ(verdict.externalManifest.empty(), !c.external);
        // Each verdict short of full elevation has to tell the disc's author what would give it,
        // and for programs that is a manifest with requireAdministrator. The A row is included.
        if (c.vista != E) {
            EXPECT_NE(verdict.remedy.find("requireAdministrator"), std::string::npos);
        }
    }
    // The image's kind: a library is never started, the machine type says
    // where a program is.
    PeFile library, itanium, arm64, x64;
    library.dll = true;
    // A value outside the machine types the reader accepts, to show that such an image is
    // NotProgram and that its type is reported as four hexadecimal digits.
    itanium.machine = 0x200;
    arm64.machine = machineArm64;
    x64.is64 = true;
    const ProgramFile dll = ReadProgram(library.Build(), "D:\\setup.exe");
    EXPECT_EQ(static_cast<int>(dll.kind), static_cast<int>(ProgramKind::NotProgram));
    // The image is valid but of the wrong sort, so the reason must name the DLL; otherwise it
    // would read like the message for a file that is no program at all.
    EXPECT_NE(dll.why.find("DLL"), std::string::npos) << dll.why;
    const ProgramFile other = ReadProgram(itanium.Build(), "D:\\setup.exe");
    EXPECT_EQ(static_cast<int>(other.kind), static_cast<int>(ProgramKind::NotProgram));
    EXPECT_NE(other.why.find("machine type 0x0200"), std::string::npos) << other.why;
    EXPECT_EQ(ReadProgram(arm64.Build(), "D:\\setup.exe").machine, machineArm64);
    // Setting is64 alone is enough: the builder then writes the x64 machine type, which the reader
    // returns.
    EXPECT_EQ(ReadProgram(x64.Build(), "D:\\setup.exe").machine, machineX64);
    // The first number is the program's processor type, the second that of the Windows it should
    // start on. The order matters, since the relation goes one way: x86 starts on x64, but x64
    // does not start on x86.
    struct Where {
        uint16_t machine, native;
        bool starts;
    };
    for (const Where& w : {Where{machineX86, machineX86, true}, Where{machineX86, machineX64, true},
                           Where{machineX64, machineX86, false}, Where{machineX64, machineX64, true},
                           Where{machineX64, machineArm64, true}, Where{machineArm64, machineX64, false},
                           Where{machineArm64, machineArm64, true}}) {
        EXPECT_EQ(StartsOn(w.machine, w.native), w.starts) << w.machine << " on " << w.native;
    }
    // An empty text means there is no restriction worth telling, so callers can test it for
    // emptiness; a 64-bit program names the Windows it needs.
    EXPECT_EQ(StartsOnlyOn(machineX86), "");
    EXPECT_EQ(StartsOnlyOn(machineX64), "64-bit Windows");

    // What is read of a version resource.
    const ProgramFile read = ReadProgram(pe(ManifestText("asInvoker"), {{"ProductName", "Acme"}, {"InternalName", "go"}}),
                                         "D:\\go.exe");
    EXPECT_TRUE(read.manifest);
    EXPECT_EQ(read.executionLevel, "asInvoker");
    // The count is asserted first because the next lines index the second entry. That entry being
    // InternalName shows that the texts keep the order in which they were given.
    ASSERT_EQ(read.versionStrings.size(), 2u);
    EXPECT_EQ(read.versionStrings[1].name, "InternalName");
    EXPECT_EQ(read.versionStrings[1].value, "go");
}

// For a package three things are weighed: whether it runs silently, what its own properties say,
// and what the arguments override. Silence is stronger than the rest of the package's facts, so
// even an unread package with -qn+ gets package-silent and full elevation.
TEST(Elevation, PackagesAndScriptsAsWindowsInstallerAndTheCommandInterpreterRunThem) {
    const Rights E = Rights::Elevated, U = Rights::User, A = Rights::ElevatedForAdministrators;
    // Makes the facts of a package that was read successfully. The default word count of 2 leaves
    // bit 8 clear; the row with 10, which is 8 + 2, sets it and turns a per-machine package into
    // package-no-elevation.
    auto facts = [](std::optional<std::string> allUsers, std::optional<std::string> perUser = std::nullopt,
                    std::optional<int32_t> words = 2) {
        PackageFacts f;
        f.read = true;
        // No ALLUSERS and an empty ALLUSERS both come out as per user, but they are kept apart so
        // that the reason can say that none is set.
        f.allUsers = std::move(allUsers);
        f.installPerUser = std::move(perUser);
        f.wordCount = words;
        return f;
    };
    struct Case {
        const char* name;
        PackageFacts package;
        std::string arguments;
        const char* rule;
        // Two fields are needed because of ALLUSERS=2. On Vista it elevates only administrators
        // (A); on Windows 7 it gives E, or U when MSIINSTALLPERUSER=1 stands with it.
        Rights vista, windows7;
        std::string why;
    };
    // The argument rows fix how options are read. In /qn /qb the last one wins, so the package is
    // not silent. In /qn LOG="a /qb the open quote swallows /qb, so /qn stands and the package is
    // silent. MARK="/qn" holds the letters inside a property value and sets no level. Case is
    // ignored and a dash serves as well as a slash.
    const std::vector<Case> cases = {
        {"per machine", facts("1"), "/qb", "package-per-machine", E, E, "asks for consent itself"},
        {"per machine, no user interface: the starter elevates", facts("1"), "/qn", "package-silent", E, E,
         "one consent prompt naming Windows Installer"},
        {"/quiet as /qn", facts(std::nullopt), "/norestart /QUIET", "package-silent", E, E, ""},
        {"the last level counts", facts(std::nullopt), "/qn /qb", "package-per-user", U, U, "per user"},
        {"a property value is no option", facts(std::nullopt), "MARK=\"/qn\"", "package-per-user", U, U, ""},
        {"per user", facts(std::nullopt), "", "package-per-user", U, U, "sets no ALLUSERS"},
        {"a quote left open holds the rest", facts(std::nullopt), "/qn LOG=\"a /qb", "package-silent", E, E, ""},
        {"per user, ALLUSERS empty", facts(""), "/passive", "package-per-user", U, U, "with the user's own rights"},
        {"ALLUSERS=1 in the arguments overrides the table", facts(std::nullopt), "/qb ALLUSERS=1",
         "package-per-machine", E, E, "ALLUSERS=1 in its arguments"},
        {"ALLUSERS=\"\" in the arguments", facts("1"), "ALLUSERS=\"\"", "package-per-user", U, U, ""},
        {"the elevation bit of the word count", facts("1", std::nullopt, 10), "/qb", "package-no-elevation", U, U,
         "bit 8"},
        {"ALLUSERS=2: per machine on 7 and later, administrators only on Vista", facts("2"), "", "package-per-machine",
         A, E, "on Vista ALLUSERS=2"},
        {"ALLUSERS=2 MSIINSTALLPERUSER=1: per user on 7 and later", facts("2", "1"), "", "package-per-user", A, U,
         "MSIINSTALLPERUSER=1"},
        {"an undocumented ALLUSERS", facts("yes"), "", "package-per-user", U, U, "ALLUSERS=yes"},
        {"a package not read", Unread("damaged"), "/qb", "package-unread", U, U, "damaged"},
        {"not read, but silent: the starter elevates it all the same", Unread("damaged"), "-qn+",
         "package-silent", E, E, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ElevationVerdict verdict = PackageElevation(c.package, c.arguments);
        EXPECT_EQ(verdict.rule, std::string(c.rule));
        EXPECT_EQ(RightsName(verdict.vista), std::string(RightsName(c.vista)));
        EXPECT_EQ(RightsName(verdict.windows7), std::string(RightsName(c.windows7)));
        EXPECT_EQ(verdict.xp, Rights::User);
        EXPECT_NE(verdict.why.find(c.why), std::string::npos) << verdict.why;
        // Where full elevation is not certain the verdict must offer a remedy; its wording is left
        // free here, unlike for programs.
        if (!verdict.ElevatedOnVistaTo11()) {
            EXPECT_FALSE(verdict.remedy.empty());
        }
    }
    // A script takes no facts: its verdict is the user's own rights on both systems, and the
    // reason admits that the check cannot tell what the script itself will start.
    const ElevationVerdict script = ScriptElevation();
    EXPECT_EQ(script.vista, U);
    EXPECT_EQ(script.windows7, U);
    EXPECT_NE(script.why.find("the check cannot know"), std::string::npos);

    // The first name decides, with letter case ignored. A leading backslash does not hide the
    // match here, although RegistryKeyNames refuses such a path.
    for (const char* key : {".DEFAULT\\Software\\Acme", ".default", "\\.Default\\X", "S-1-5-18\\Software"}) {
        EXPECT_TRUE(NeedsAdministrator(key)) << key;
    }
    // The name must match as a whole: .DEFAULTS only begins like .DEFAULT, and a single user's own
    // key needs no administrator.
    for (const char* key : {"S-1-5-21-1-2-3-1001\\Software", ".DEFAULTS\\X", "Software\\Acme"}) {
        EXPECT_FALSE(NeedsAdministrator(key)) << key;
    }
}

// The list of codes is compared whole and in order, so a fault must report itself and nothing
// else. That is why rows about one fault still carry icon, label and action lines with dummy
// values; leaving them out would add three more codes.
TEST(AutorunProblems, FindWhatKeepsTheDiscFromStartingOrShowingItself) {
    // A file without problems, ending in a line end. Rows that append to it thus start a new line
    // still inside [autorun], and the row with the byte-order mark puts three bytes in front.
    const std::string good = "[autorun]\r\nopen=Tapstart.exe\r\nicon=Tapstart.exe\r\nlabel=Acme\r\naction=Start Acme\r\n";
    struct Case {
        const char* name;
        // std::nullopt stands for a disc without the file. Then autorun-missing is the only code,
        // and likewise a file without the section gets autorun-section alone, without complaints
        // about keys that could not be read.
        std::optional<std::string> file;
        std::vector<std::string> codes;
    };
    // The open= rows compare the program, not the text: .\TAPSTART.EXE in quotes and tapstart /x
    // both lead to the launcher, while bin\Tapstart.exe has the right file name in the wrong
    // folder. Of two open= lines the first counts, so a correct second one does not help.
    const std::vector<Case> cases = {
        {"good", good, {}},
        {"keys and section in other cases, spaces, comments, quotes",
         "; Acme\r\n[AutoRun]\r\n OPEN = \".\\TAPSTART.EXE\" \r\nIcon=Tapstart.exe,0\r\nLabel=Acme\r\nAction=Go\r\n",
         {}},
        {"open= without the extension, with an argument", "[autorun]\r\nopen=tapstart /x\r\nicon=a\r\nlabel=b\r\naction=c\r\n", {}},
        {"shellexecute= in place of open=", "[autorun]\r\nshellexecute=Tapstart.exe\r\nicon=a\r\nlabel=b\r\naction=c\r\n",
         {}},
        {"missing", std::nullopt, {"autorun-missing"}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + good, {"autorun-bom"}},
        {"LF line ends", "[autorun]\nopen=Tapstart.exe\nicon=a\nlabel=b\naction=c\n", {"autorun-line-ends"}},
        {"UseAutoPlay", good + "UseAutoPlay=1\r\n", {"autorun-useautoplay"}},
        {"UseAutoPlay=0 does nothing", good + "UseAutoPlay=0\r\n", {}},
        {"no [autorun] section", "[other]\r\nopen=Tapstart.exe\r\n", {"autorun-section"}},
        {"open= naming another program", "[autorun]\r\nopen=setup.exe\r\nicon=a\r\nlabel=b\r\naction=c\r\n",
         {"autorun-open"}},
        {"open= naming the launcher in a folder",
         "[autorun]\r\nopen=bin\\Tapstart.exe\r\nicon=a\r\nlabel=b\r\naction=c\r\n", {"autorun-open"}},
        {"open= in another section only", "[autorun]\r\nicon=a\r\nlabel=b\r\naction=c\r\n[x]\r\nopen=Tapstart.exe\r\n",
         {"autorun-open"}},
        {"the first of two open= counts",
         "[autorun]\r\nopen=setup.exe\r\nopen=Tapstart.exe\r\nicon=a\r\nlabel=b\r\naction=c\r\n", {"autorun-open"}},
        {"icon, label and action missing", "[autorun]\r\nopen=Tapstart.exe\r\n",
         {"autorun-icon", "autorun-label", "autorun-action"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> codes;
        // Only the code of each problem is kept, so its message can be reworded without touching
        // this table.
        for (const AutorunProblem& p : AutorunProblems(c.file, "Tapstart.exe")) codes.push_back(p.code.Text());
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(FullPath, IsThePathTheSystemMakesFromTheCurrentFolder) {
    const SingleByteCodePage codePage;
    struct Case {
        std::string current, name, full;
    };
    // Trimming can leave a name empty without losing its separator. In art\... the last name
    // consists of dots and vanishes, which leaves D:\art\, while the single dot in art\. goes
    // together with its separator and leaves D:\art.
    const std::vector<Case> cases = {
        {"D:\\", "splash.bmp", "D:\\splash.bmp"},
        {"D:\\", "art//pics\\.\\x.bmp", "D:\\art\\pics\\x.bmp"},
        {"D:\\disc\\", "..\\..\\..\\setup.exe", "D:\\setup.exe"},
        {"D:\\disc\\", "\\setup.exe", "D:\\setup.exe"},
        {"D:\\disc\\", "C:\\x\\y.bmp", "C:\\x\\y.bmp"},
        {"D:\\", "\\\\host\\share\\x.bmp", "\\\\host\\share\\x.bmp"},
        {"D:\\", "\\\\host\\share\\..\\..\\x.bmp", "\\\\host\\share\\x.bmp"},
        // Microsoft's trimming: one trailing dot off a folder, trailing dots
        // and spaces off the last name, unless a separator follows it.
        {"D:\\", "pics \\splash.bmp", "D:\\pics \\splash.bmp"},
        {"D:\\", "install..\\setup.exe. .", "D:\\install.\\setup.exe"},
        {"D:\\", "a.\\..\\b", "D:\\b"},
        {"D:\\", "art\\", "D:\\art\\"},
        {"D:\\", "art. \\", "D:\\art. \\"},
        {"D:\\", "art\\.", "D:\\art"},
        {"D:\\", "art\\...", "D:\\art\\"},
        {"D:\\", "..", "D:\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(FullPath(c.current, c.name, codePage), c.full) << c.name;
    // The second byte of a double-byte character separates nothing.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    // The first backslash byte belongs to the character begun by 0x95 and the second is the
    // separator. Taken byte by byte they would look like a double separator, and one would be
    // dropped, damaging the name.
    EXPECT_EQ(FullPath("D:\\", "\x95\\\\a.bmp", japanese), "D:\\\x95\\\\a.bmp");
}

// A backslash is written plainly unless the letter after it would make it look like an escape. In
// D:\setup.exe it stays; before xtra, tools and run it becomes \x5C, because \x, \t and \r already
// have a meaning in this notation.
TEST(Visible, WritesEveryByteSoThatItReadsOneWay) {
    const SingleByteCodePage single;
    const FakeCodePage japanese = FakeCodePage::Japanese();
    struct Case {
        std::string bytes;
        // A reference, so the two code pages are declared before the table and outlive it. The
        // same bytes 0x95 0x5C appear under both: with single bytes the second is a real backslash
        // and stays, with Japanese it is half a character and is escaped.
        const CodePage& codePage;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"D:\\setup.exe", single, "D:\\setup.exe"},
        {"a\tb\rc\x01", single, "a\\tb\\rc\\x01"},
        // A real backslash before what would read as an escape.
        {"D:\\xtra\\tools\\run", single, "D:\\x5Cxtra\\x5Ctools\\x5Crun"},
        {"\x95\\", single, "\\x95\\"},
        // 0x95 0x5C is one character: both bytes escaped, then the real backslash.
        {"\x95\\\\Acme", japanese, "\\x95\\x5C\\Acme"},
        {"\x82\xA0x", japanese, "\\x82\\xA0x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Visible(c.bytes, c.codePage), c.shown) << c.shown;
}

// A disc in memory: the parameter file, a picture, the programs that exist.
struct Disc {
    // The parameter file and the picture are stored under bare names, as they are found in the
    // current folder; programs are listed by full path.
    FakeFiles files;
    // Existence is a separate matter from content: a path listed here exists for the check even
    // when files holds no bytes for it. A test that wants a program's kind judged must also add
    // its bytes to files.
    std::set<std::string> programs = {"D:\\setup.exe", "D:\\Tapstart.exe"};
    SingleByteCodePage codePage;
    // Kept with its trailing backslash, so that a file name can be appended directly.
    std::string folder = "D:\\";  // the launcher's
    std::optional<uint16_t> machine;  // the target's processor, when known

    // With picture set to false no splash.bmp is stored, which serves both for a missing picture
    // and for a test that adds its own. The built one has rows of 8 pixels at 3 bytes, 24 bytes
    // and so already a multiple of 4; four rows make 96 bytes with no padding.
    Disc(const std::string& parameters, bool picture = true) {
        files.Add("tapstart.txt", parameters);
        if (picture) {
            BmpFile bmp;
            bmp.width = 8;
            bmp.height = 4;
            bmp.pixels = std::string(4 * 24, '\x40');
            files.Add("splash.bmp", bmp.Build());
        }
    }
    DiscSetting Setting() {
        // The lambda looks programs up through this Disc at the time of the call. Changes to the
        // set after Setting returns are therefore still seen, and the Disc must outlive the
        // setting.
        DiscSetting setting{files, codePage, folder, [&](const std::string& n) { return programs.count(n) > 0; }};
        // Taken over when Setting runs, so a test has to set machine before it asks for the
        // setting or the check.
        setting.targetMachine = machine;
        return setting;
    }
    DiscReport Check() {
        DiscReport report = CheckDisc(Setting());
        // Every finding at the severity the table (and so the docs) give it.
        for (const Finding& f : report.findings) {
            // EXPECT and not ASSERT: the latter returns without a value and so cannot stand in a
            // function that returns a report. A finding missing from the table thus fails each
            // test that checks such a disc.
            EXPECT_TRUE(FindingListed(f.severity, f.code)) << f.code << ": " << f.message;
        }
        return report;
    }
};

// A complete parameter file: registry key, value name, installer, picture, then three region lines
// of which the last is left empty. Tests that need a faulty file write their own text.
const std::string sevenLines = ".DEFAULT\\Software\\Acme\nProgramPath\nsetup.exe\nsplash.bmp\n0 0 4 2\n4 0 6 2\n\n";

// The order of the members matters, since they are initialised as declared: the log comes first
// because the fakes write to it, and services comes last because it is built from the others. Its
// lambda holds this object's address, so a Target must not be copied or moved once built.
struct Target {
    CallLog log;
    FakeRegistry registry{log};
    FakeInstanceMarkers markers{log};
    FakeWindowSearch windows{log};
    SingleByteCodePage codePage;
    // Full paths of the programs that exist on the target, looked up exactly as written. It starts
    // empty, so a recorded product counts as gone until a test adds its path.
    std::set<std::string> files;
    TargetServices services{registry, markers, windows, codePage,
                            [this](const std::string& path) { return files.count(path) > 0; }};
};

// Runs through the ends the launcher can come to, in roughly the order it reaches them: another
// copy running, a bad parameter head, the product not installed, the product running, then the
// dialog and its picture. DecideOnTarget must foretell each from reads alone.
TEST(DecideOnTarget, FollowsTheLauncherWithoutCreatingAnything) {
    const std::string key = ".DEFAULT\\Software\\Acme", value = "ProgramPath";
    // The two dots are deliberate: the product's marker for this file is Product, so the marker
    // name ends at the first dot and not at the last.
    const std::string installed = "C:\\Program Files\\Acme\\Product.v2.exe";
    struct Case {
        const char* name;
        std::string parameters;
        bool picture;
        bool installer;
        // Prepares the target for one row. The lambdas refer to key, value and installed above,
        // which live until the test ends.
        std::function<void(Target&)> arrange;
        TargetOutcome outcome;
        std::string reason;  // a part of one of the sentences
    };
    // Two rows sit on either side of the 256-byte buffer. SetString with 256 letters adds a NUL
    // and makes 257 bytes, too long, so the product counts as not installed. Set with 3 + 253
    // characters stores exactly 256 bytes and no NUL, which fills the buffer and still counts as a
    // recorded path.
    const std::vector<Case> cases = {
        {"another launcher with its window", sevenLines, true, true,
         [](Target& t) {
             // The marker alone decides the outcome; the window on the next line only changes the
             // sentence, as the row without a window shows. Any number but 0 would do for the
             // window, since 0 means that none is in front.
             t.markers.HeldElsewhere("TapStartMap");
             t.windows.windows[7] = "TapStart";
         },
         TargetOutcome::BringsOtherForward, "brings its window titled Tapstart to the front"},
        {"another launcher, no window yet", sevenLines, true, true,
         [](Target& t) { t.markers.HeldElsewhere("TapStartMap"); }, TargetOutcome::BringsOtherForward,
         "no window titled Tapstart"},
        {"launcher's name held by another kind", sevenLines, true, true,
         [](Target& t) { t.markers.otherKind.insert("TapStartMap"); }, TargetOutcome::StartsInstaller,
         "runs as the first copy"},
        {"bad head", "only one line\n", true, true, [](Target&) {}, TargetOutcome::RefusesParameters,
         "cannot be read at start-up"},
        {"no key", sevenLines, true, true, [](Target&) {}, TargetOutcome::StartsInstaller, "the key is not found"},
        {"no value", sevenLines, true, true, [&](Target& t) { t.registry.keys.insert(key); },
         TargetOutcome::StartsInstaller, "has no such value"},
        {"value too long", sevenLines, true, true,
         [&](Target& t) { t.registry.SetString(key, value, std::string(256, 'p')); }, TargetOutcome::StartsInstaller,
         "more than 256 bytes"},
        {"value filling the buffer", sevenLines, true, true,
         [&](Target& t) { t.registry.Set(key, value, "C:\\" + std::string(253, 'p')); },
         TargetOutcome::ShowsSplash, "fills the whole 256-byte buffer"},
        {"not installed, no installer", sevenLines, true, false, [](Target&) {}, TargetOutcome::InstallerNotFound,
         "installer is not found"},
        {"installed", sevenLines, true, true,
         [&](Target& t) {
             t.registry.SetString(key, value, installed);
             // Without this line the outcome would still be ShowsSplash, but the launch region
             // would start the installer, as the row with the program gone expects.
             t.files.insert(installed);
         },
         TargetOutcome::ShowsSplash, "start \"" + installed + "\""},
        {"installed, picture larger than the screen", sevenLines, true, true,
         [&](Target& t) {
             t.registry.SetString(key, value, installed);
             // Six pixels across are fewer than the picture's eight. The splash is shown all the
             // same; only a sentence about the screen is added.
             t.services.screen = WindowScreen{{0, 0, 6, 600}, {0, 0, 6, 570}, typicalWindowLimits};
         },
         TargetOutcome::ShowsSplash, "larger than this screen (6 x 600)"},
        {"installed, program gone", sevenLines, true, true,
         [&](Target& t) { t.registry.SetString(key, value, installed); }, TargetOutcome::ShowsSplash,
         "start the installer instead"},
        {"installed, picture missing", sevenLines, false, true,
         [&](Target& t) { t.registry.SetString(key, value, installed); }, TargetOutcome::PictureNotFound,
         "File not found"},
        {"product running, lines 3 to 7 missing", key + "\n" + value + "\n", true, true,
         [&](Target& t) {
             t.registry.SetString(key, value, installed);
             t.markers.HeldElsewhere("Product");
         },
         TargetOutcome::EndsSilently, "marker \"Product\" is held"},
        {"installed, bad dialog read", key + "\n" + value + "\n", true, true,
         [&](Target& t) { t.registry.SetString(key, value, installed); }, TargetOutcome::RefusesParameters,
         "lines 1 to 4"},
        {"product's name held by another kind", sevenLines, true, true,
         [&](Target& t) {
             t.registry.SetString(key, value, installed);
             // The name is taken by an object that is no marker. That must not be read as a
             // running product, so the splash still appears.
             t.markers.otherKind.insert("Product");
         },
         TargetOutcome::ShowsSplash, "counts as not running"},
        {"path ending in a backslash", sevenLines, true, true,
         [&](Target& t) {
             t.registry.SetString(key, value, "C:\\Acme\\");
             // A path that ends in a backslash has no file name and so yields an empty marker
             // name. Even with that name held, the product must not count as running.
             t.markers.HeldElsewhere("");
         },
         TargetOutcome::ShowsSplash, "empty marker name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disc disc(c.parameters, c.picture);
        // Only the list of existing programs changes; the parameter file still names setup.exe. It
        // must happen before the check, because the decision builds on its report.
        if (!c.installer) disc.programs.erase("D:\\setup.exe");
        const DiscReport report = disc.Check();
        Target target;
        c.arrange(target);
        const TargetDecision d = DecideOnTarget(disc.Setting(), report, target.services);
        EXPECT_EQ(OutcomeName(d.outcome), std::string(OutcomeName(c.outcome)));
        std::string all;
        for (const std::string& why : d.why) all += why + "\n";
        EXPECT_NE(all.find(c.reason), std::string::npos) << all;
        // Finding the text at position 0 with rfind is a test for a prefix. A probe may appear in
        // the log, but creating a marker would change the machine the check is only looking at.
        for (const std::string& call : target.log) EXPECT_EQ(call.rfind("CreateMarker", 0), std::string::npos) << call;
        // Holds for the BringsOtherForward rows as well: the decision describes the step and does
        // not carry it out.
        EXPECT_EQ(target.windows.foreground, 0u) << "nothing is brought forward";
    }
}

// A launcher whose own path does not fit its buffer (261 bytes with the NUL)
// builds no installer command: it starts nothing and says nothing.
TEST(DecideOnTarget, ALauncherFolderTooLongToNameItselfEndsWithoutAMessage) {
    // Tapstart.exe has 12 characters, so a folder of 248 makes a path of 260, which with its NUL
    // just fits 261 bytes. A folder of 249 makes 261 and leaves no room for the NUL.
    for (const size_t length : {size_t{248}, size_t{249}}) {
        SCOPED_TRACE(length);
        Disc disc(sevenLines);
        // The drive part takes 3 characters and the closing backslash 1, hence length - 4 letters
        // between them.
        disc.folder = "D:\\" + std::string(length - 4, 'f') + "\\";
        // The programs move along with the folder. Otherwise the installer would be missing, and
        // the shorter case would fail for that reason and not show the limit.
        disc.programs = {disc.folder + "setup.exe", disc.folder + "Tapstart.exe"};
        const DiscReport report = disc.Check();
        Target target;
        const TargetDecision d = DecideOnTarget(disc.Setting(), report, target.services);
        const bool fits = (disc.folder + "Tapstart.exe").size() < 261;
        EXPECT_EQ(OutcomeName(d.outcome),
                  std::string(OutcomeName(fits ? TargetOutcome::StartsInstaller : TargetOutcome::EndsSilently)));
        std::string all;
        for (const std::string& why : d.why) all += why + "\n";
        EXPECT_EQ(all.find("File not found"), std::string::npos) << all;
        // The sentence must appear exactly when the path does not fit, so both its absence in the
        // long case and its presence in the short one are failures.
        EXPECT_EQ(all.find("too long for the launcher to name its own program") != std::string::npos, !fits) << all;
    }
}

// The check and the launcher take each picture's window alike: the
// launcher's own initialisation places the window exactly when the check
// says it shows, asking for the size the check reports, and the check notes
// a window partly off a 640 x 480 screen exactly when that size is larger.
TEST(CheckAndLauncher, TakeEachPicturesWindowAlike) {
    const auto picture = [](int32_t width, int32_t height, uint32_t headerSize = 40) {
        return SizedPicture(width, height, headerSize).Build();
    };
    // The sizes lie around two limits: 2 x 2 and 3 x 3 at the lower end, where a window shows
    // nothing, and one pixel past 640 or 480 in each direction. Negative and zero sizes and the
    // 12-byte header are there because both readers must take them alike, whatever the answer is.
    const std::pair<const char*, std::string> pictures[] = {
        {"2 x 2", picture(2, 2)},           {"3 x 3", picture(3, 3)},
        {"640 x 480", picture(640, 480)},   {"641 x 480", picture(641, 480)},
        {"640 x 481", picture(640, 481)},   {"top-down", picture(8, -4)},
        {"12-byte header", picture(300, 200, 12)}, {"wider than a window", picture(70000, 3)},
        {"zero wide", picture(0, 5)},       {"negative width", picture(-8, 4)},
    };
    for (const auto& [name, bytes] : pictures) {
        SCOPED_TRACE(name);
        Disc disc(sevenLines, false);
        disc.files.Add("splash.bmp", bytes);
        const DiscReport report = disc.Check();
        // Loading and showing are separate results: even the picture of width zero has to load,
        // and Shown then tells whether a window would come of it.
        ASSERT_TRUE(report.picture.loaded);

        LauncherWorld world;
        world.StandardParameters();
        world.files.Add("splash.bmp", bytes);
        // The product has to be installed here, because without it the launcher starts the
        // installer and never gets to place a window.
        world.Installed("C:\\Acme\\Product.exe");
        LaunchParameters params;
        SplashImage image;
        InitializeSplash(world.services, world.window, params, image);
        // The launcher's real start-up code has written its calls to the log. The first one that
        // begins with "Place " carries the position and size it asked for.
        const auto place = std::find_if(world.log.begin(), world.log.end(),
                                        [](const std::string& line) { return line.rfind("Place ", 0) == 0; });
        const bool placed = place != world.log.end();
        EXPECT_EQ(placed, report.picture.Shown());
        // With no window there is no size to compare; that both sides agree on this was checked
        // just above.
        if (!placed) continue;
        int32_t x = -1, y = -1, width = -1, height = -1;
        // All four numbers must be read before they are compared. The iterator is dereferenced
        // only here, after placed has shown that it does not point past the log's end.
        ASSERT_EQ(std::sscanf(place->c_str(), "Place %d %d %d %d", &x, &y, &width, &height), 4) << *place;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(width, report.picture.width);
        EXPECT_EQ(height, report.picture.height);
        const bool noted = std::any_of(report.findings.begin(), report.findings.end(),
                                       [](const Finding& f) { return f.code == "picture-size"; });
        // Either side being too large is enough, and a window of exactly 640 x 480 gets no note.
        EXPECT_EQ(noted, width > 640 || height > 480);
    }
}

// The launcher takes a picture whose window would show nothing as one that
// does not load; without the product installed the picture plays no part.
TEST(DecideOnTarget, APictureWhoseWindowShowsNothingIsNotFoundOnceInstalled) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        Disc disc(sevenLines);
        BmpFile bmp;
        bmp.width = 2;
        bmp.height = 2;
        // Two pixels at 3 bytes are 6, padded to 8 for each row, so two rows take 16 bytes. The
        // file is whole, and its small size is the only thing wrong with it.
        bmp.pixels = std::string(16, '\0');
        disc.files.Add("splash.bmp", bmp.Build());
        const DiscReport report = disc.Check();
        ASSERT_TRUE(report.picture.loaded);
        EXPECT_FALSE(report.picture.Shown());
        // The check refuses this disc in both rounds, yet the decision below still answers for the
        // target: a refused report does not by itself stop DecideOnTarget.
        EXPECT_TRUE(report.Refused());
        Target target;
        if (installed) target.registry.SetString(".DEFAULT\\Software\\Acme", "ProgramPath", "C:\\Acme\\Product.exe");
        const TargetDecision d = DecideOnTarget(disc.Setting(), report, target.services);
        // The picture is needed only once the splash is due. Without the product the launcher goes
        // straight to the installer, and the same bad picture changes nothing.
        EXPECT_EQ(OutcomeName(d.outcome),
                  std::string(OutcomeName(installed ? TargetOutcome::PictureNotFound : TargetOutcome::StartsInstaller)));
    }
}

// The recorded path judged as the launcher's start takes it, and the
// installer judged by what the start call can start.
TEST(DecideOnTarget, JudgesPathsAndProgramsAsTheSystemsStartDoes) {
    const std::string key = ".DEFAULT\\Software\\Acme", value = "ProgramPath";
    struct Case {
        const char* name;
        std::string recorded;  // empty: not installed
        // The content of D:\setup.exe. It decides whether the installer can be started at all,
        // since the file itself exists in each row.
        std::string setupBytes;
        TargetOutcome outcome;
        std::string reason;
        // Tells whether the sentence about starting in the launcher's current folder must be
        // absent. Rows in which no product is recorded have true, because the sentence does not
        // come up there.
        bool startsInOwnFolder;
        // Rows that name no processor run on 32-bit Windows, where the 64-bit product and the
        // 64-bit installer cannot be started. The matching rows with machineX64 show that the same
        // files start there.
        std::optional<uint16_t> machine = machineX86;  // the target's processor
    };
    PeFile program, library, program64;
    library.dll = true;
    program64.is64 = true;
    // A recorded program that cannot be started does not change the outcome: the splash still
    // shows, and its launch region falls back to the installer. An installer that cannot be
    // started leaves nothing to do, so that ends in InstallerNotFound. The path without an
    // extension is read as prod.exe, and the sentence gives both readings.
    const std::vector<Case> cases = {
        {"a path without extension", "C:\\Prod\\prod", program.Build(), TargetOutcome::ShowsSplash,
         "start \"C:\\Prod\\prod.exe\" (the system's reading of \"C:\\Prod\\prod\")", true},
        {"a path in quotes", "\"C:\\Prod\\prod.exe\"", program.Build(), TargetOutcome::ShowsSplash,
         "start \"C:\\Prod\\prod.exe\"", false},
        {"the marker it must hold", "C:\\Prod\\prod.exe", program.Build(), TargetOutcome::ShowsSplash,
         "must hold the marker \"prod\"", true},
        {"the recorded program is text", "C:\\Prod\\text.exe", program.Build(), TargetOutcome::ShowsSplash,
         "cannot be started (it does not begin with the program signature \"MZ\"): the launch region and "
         "Enter start the installer instead", true},
        {"the recorded program is a DLL", "C:\\Prod\\lib.exe", program.Build(), TargetOutcome::ShowsSplash,
         "cannot be started (it is a DLL", true},
        {"a 64-bit product on 32-bit Windows", "C:\\Prod\\prod64.exe", program.Build(), TargetOutcome::ShowsSplash,
         "cannot be started (it is a program for 64-bit Windows, which this Windows does not start)", true},
        {"a 64-bit product on 64-bit Windows", "C:\\Prod\\prod64.exe", program.Build(), TargetOutcome::ShowsSplash,
         "the launch region and Enter start \"C:\\Prod\\prod64.exe\"", true, machineX64},
        {"a path written with forward slashes", "C:/Prod/prod.exe", program.Build(), TargetOutcome::ShowsSplash,
         "must hold the marker \"prod\"", true},
        // Named as the file the system opens: a folder loses one trailing dot.
        {"a folder with a trailing dot", "C:\\Prod.\\prod.exe", program.Build(), TargetOutcome::ShowsSplash,
         "start \"C:\\Prod\\prod.exe\" (the system's reading of \"C:\\Prod.\\prod.exe\")", true},
        {"not installed, the installer a DLL", "", library.Build(), TargetOutcome::InstallerNotFound,
         "the installer cannot be started", true},
        {"not installed, a 64-bit installer on 32-bit Windows", "", program64.Build(),
         TargetOutcome::InstallerNotFound, "the installer cannot be started", true},
        {"not installed, a 64-bit installer on 64-bit Windows", "", program64.Build(), TargetOutcome::StartsInstaller,
         "the installer is started", true, machineX64},
        {"not installed, the installer is text", "", "text", TargetOutcome::InstallerNotFound,
         "the installer cannot be started", true},
        {"not installed, the installer a program", "", program.Build(), TargetOutcome::StartsInstaller,
         "must hold, while it runs, a marker named as the product's program file name", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disc disc(sevenLines);
        // The Disc already lists this path as existing; adding bytes lets the check look inside
        // and judge the kind.
        disc.files.Add("D:\\setup.exe", c.setupBytes);
        Target target;
        // The fake finds files by their names as given; the system would
        // find C:\Prod.\prod.exe as C:\Prod\prod.exe.
        for (const char* name : {"C:\\Prod\\prod.exe", "C:\\Prod.\\prod.exe"}) {
            // Each recorded program is entered twice: in target.files, so that it exists, and in
            // disc.files, so that its content can be read and its kind told.
            target.files.insert(name);
            disc.files.Add(name, program.Build());
        }
        target.files.insert("C:\\Prod\\text.exe");
        disc.files.Add("C:\\Prod\\text.exe", "text");
        for (const char* name : {"lib.exe", "prod64.exe"}) target.files.insert(std::string("C:\\Prod\\") + name);
        disc.files.Add("C:\\Prod\\lib.exe", library.Build());
        disc.files.Add("C:\\Prod\\prod64.exe", program64.Build());
        disc.machine = c.machine;
        // Gives the decision a way to open the recorded program. The other tests leave it unset
        // and thus judge by existence alone.
        target.services.files = &disc.files;
        std::vector<std::string> folders;
        target.services.isFolder = [&](const std::string& folder) {
            folders.push_back(folder);
            // The three spellings are the folders as they stand in the recorded paths. For the
            // path in quotes the folder cut from it would still begin with the quote mark, so it
            // matches none of them and the product starts in the launcher's folder.
            return folder == "C:\\Prod" || folder == "C:/Prod" || folder == "C:\\Prod.";
        };
        // With nothing recorded the registry stays empty, and the decision takes the way of a
        // product that is not installed.
        if (!c.recorded.empty()) target.registry.SetString(key, value, c.recorded);
        const TargetDecision d = DecideOnTarget(disc.Setting(), disc.Check(), target.services);
        EXPECT_EQ(OutcomeName(d.outcome), std::string(OutcomeName(c.outcome)));
        std::string all;
        for (const std::string& why : d.why) all += why + "\n";
        EXPECT_NE(all.find(c.reason), std::string::npos) << all;
        // Both sides are truth values: the sentence must be missing when the product's own folder
        // is usable and present when it is not.
        EXPECT_EQ(all.find("starts in the launcher's current folder") == std::string::npos, c.startsInOwnFolder)
            << all;
    }
}

TEST(DecideOnTarget, ReportsTheValueAndTheMarkerItLooksFor) {
    Disc disc(sevenLines);
    Target target;
    target.registry.SetString(".DEFAULT\\Software\\Acme", "ProgramPath", "C:\\Acme\\Product.exe");
    const TargetDecision d = DecideOnTarget(disc.Setting(), disc.Check(), target.services);
    EXPECT_EQ(d.registry, RegistryStatus::Found);
    EXPECT_EQ(d.installedPath, "C:\\Acme\\Product.exe");
    // The path has 19 characters, 3 for the drive, 5 for the folder with its backslash and 11 for
    // the file name, and the NUL makes 20.
    EXPECT_EQ(d.valueBytes, 20u) << "with its NUL";
    EXPECT_EQ(d.productMarker, "Product");
    // In the launcher's own order: its marker, the value at start-up, the
    // product's marker, the value again when the window opens and on Enter;
    // markers only probed, the value only read.
    const std::string read = "ReadValue .DEFAULT\\Software\\Acme|ProgramPath";
    // The whole log is compared, so one read too many, a changed order or any write fails the
    // test.
    EXPECT_EQ(target.log, (CallLog{"ProbeMarker TapStartMap", read, "ProbeMarker Product", read, read}));
}

// The Windows build hands the package's name to the system's Windows
// Installer, which cannot open a file held exclusively: by then the check
// holds none of the disc's files open.
TEST(CheckDisc, ReadsAnInstallerPackageHoldingNoFileOpen) {
    Disc disc(".DEFAULT\\Software\\Acme\nProgramPath\nmsistart.exe product.msi /qb\nsplash.bmp\n0 0 4 2\n4 0 6 2\n\n");
    disc.files.Add("D:\\msistart.exe", PeFile().Build());
    // The first 8 bytes are those the ProgramFile table uses for an installer package; 504 zeros
    // fill the file up to 512 bytes.
    disc.files.Add("D:\\product.msi", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    disc.programs = {"D:\\msistart.exe", "D:\\product.msi", "D:\\Tapstart.exe"};
    DiscSetting setting = disc.Setting();
    // Gets one entry for each call of the reader, so the test can tell afterwards both how often
    // the package was read and how many files were open at that moment.
    std::vector<int> openWhileRead;
    setting.readPackage = [&](const std::string& name) {
        EXPECT_EQ(name, "D:\\product.msi");
        // Has to be taken inside the callback: after CheckDisc returns, the count would say
        // nothing about the time of the read.
        openWhileRead.push_back(disc.files.openCount);
        PackageFacts facts;
        facts.read = true;
        facts.allUsers = "1";
        return facts;
    };
    const DiscReport report = CheckDisc(setting);
    // The package must be read exactly once. Zero calls would otherwise pass unnoticed, because
    // the check for open files would have nothing to look at.
    ASSERT_EQ(openWhileRead.size(), 1u);
    EXPECT_EQ(openWhileRead[0], 0);
    // The facts returned by the callback reach the verdict: ALLUSERS is 1 and /qb is not silent,
    // which makes the package per machine.
    ASSERT_TRUE(report.installer.elevation.has_value());
    EXPECT_EQ(std::string(report.installer.elevation->rule), "package-per-machine");
}

// The info block and pixel rows of a BMP file, as Draw hands them over.
struct Dib {
    std::string info, bits;
    // Cuts the file where its parts meet: 14 bytes of file header are skipped, then info runs up
    // to the pixels and so includes masks or a colour table. With a 40-byte header and neither of
    // them, the pixels start at 54 and info has 40 bytes. An offset given in the BmpFile must be
    // at least 14, or the length computed for info would wrap around.
    explicit Dib(const BmpFile& bmp) {
        const std::string file = bmp.Build();
        const uint32_t offBits = bmp.bfOffBits.value_or(static_cast<uint32_t>(file.size() - bmp.pixels.size()));
        info = file.substr(14, offBits - 14);
        bits = file.substr(offBits);
    }
    // The tests call this on a temporary Dib and use the raster afterwards, so the result must
    // hold its own pixels and not point into info or bits.
    DibDecode Decode() const {
        return DecodeDib(reinterpret_cast<const uint8_t*>(info.data()), info.size(),
                         reinterpret_cast<const uint8_t*>(bits.data()), bits.size());
    }
};

// Turns one pixel into text in the order red, green, blue, with y counted from the top, so a
// failed comparison prints readable colours. The position has to lie inside the raster.
std::string Pixel(const Raster& r, int32_t x, int32_t y) {
    const uint8_t* p = r.At(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// The pixel bytes are chosen so that a swapped channel, a wrong row order or a wrong bit order
// changes the expected text. Each row of pixels is padded to 4 bytes, which is where the trailing
// zeros come from.
TEST(DecodeDib, ReadsEachUncompressedLayout) {
    struct Case {
        const char* name;
        BmpFile bmp;
        std::vector<std::pair<std::pair<int, int>, std::string>> pixels;  // (x, y from the top) -> r,g,b
    };
    auto make = [](uint16_t bits, int32_t w, int32_t h, std::string table, std::string pixels) {
        BmpFile b;
        b.bitCount = bits;
        b.width = w;
        b.height = h;
        b.colourTable = std::move(table);
        b.pixels = std::move(pixels);
        return b;
    };
    // Table entries are given as blue, green, red, so Bgr0(10, 20, 30) is read back as "30,20,10".
    const std::string twoColours = Bgr0(0, 0, 0) + Bgr0(10, 20, 30);
    std::string sixteen;
    // Blue holds the index and red sixteen times the index, so a colour tells which entry was
    // used: index 15 gives "240,0,15".
    for (int i = 0; i < 16; ++i) sixteen += Bgr0(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(16 * i));
    std::string full;
    for (int i = 0; i < 256; ++i) full += Bgr0(0, static_cast<uint8_t>(i), 0);
    BmpFile topDown = make(24, 1, 2, "", std::string("\x01\x02\x03\0\x04\x05\x06\0", 8));
    // A negative height means the first stored row is the top one. The same bytes with height 2
    // would show "6,5,4" at the top.
    topDown.height = -2;
    BmpFile fewColours = make(8, 2, 1, Bgr0(1, 2, 3) + Bgr0(4, 5, 6), std::string("\x01\x05\0\0", 4));
    // Only two entries exist, and the second pixel has index 5. It must come out black and must
    // not be looked up beyond the table.
    fewColours.clrUsed = 2;
    // The two bytes form the word 0xF81F: all five red bits and all five blue bits are set and no
    // green, so the pixel is "255,0,255".
    BmpFile masks565 = make(16, 1, 1, "", std::string("\x1F\xF8\0\0", 4));  // red in 5-6-5
    masks565.compression = 3;
    // With compression 3 three 4-byte masks follow the header, red 0xF800, green 0x07E0 and blue
    // 0x001F; they take the place where a colour table would stand.
    masks565.colourTable = std::string("\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12);
    // In the 1-bit row 9 pixels need 2 bytes, padded to 4. The first stored row, 0x80 0x80, is the
    // bottom one and sets pixels 0 and 8; the second, 0x00 0x80, is the top one and sets only
    // pixel 8. In the 4-bit row the bytes 0x1F 0x20 give the indices 1, 15 and 2, high half first.
    const std::vector<Case> cases = {
        {"1 bit, rows bottom-up", make(1, 9, 2, twoColours, std::string("\x80\x80\0\0\x00\x80\0\0", 8)),
         {{{0, 0}, "0,0,0"}, {{8, 0}, "30,20,10"}, {{0, 1}, "30,20,10"}, {{1, 1}, "0,0,0"}, {{8, 1}, "30,20,10"}}},
        {"4 bits", make(4, 3, 1, sixteen, std::string("\x1F\x20\0\0", 4)),
         {{{0, 0}, "16,0,1"}, {{1, 0}, "240,0,15"}, {{2, 0}, "32,0,2"}}},
        {"8 bits", make(8, 2, 1, full, std::string("\x07\xFF\0\0", 4)), {{{0, 0}, "0,7,0"}, {{1, 0}, "0,255,0"}}},
        {"8 bits, fewer colours used: the rest black", fewColours, {{{0, 0}, "6,5,4"}, {{1, 0}, "0,0,0"}}},
        {"16 bits, 5-5-5", make(16, 2, 1, "", std::string("\x00\x7C\x1F\x00", 4)),
         {{{0, 0}, "255,0,0"}, {{1, 0}, "0,0,255"}}},
        {"16 bits, masks", masks565, {{{0, 0}, "255,0,255"}}},
        {"24 bits", make(24, 1, 1, "", std::string("\x01\x02\x03\0", 4)), {{{0, 0}, "3,2,1"}}},
        {"32 bits", make(32, 1, 1, "", std::string("\x01\x02\x03\x04", 4)), {{{0, 0}, "3,2,1"}}},
        {"top-down", topDown, {{{0, 0}, "3,2,1"}, {{0, 1}, "6,5,4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DibDecode decoded = Dib(c.bmp).Decode();
        ASSERT_TRUE(decoded.decoded) << decoded.why;
        EXPECT_EQ(decoded.raster.width, c.bmp.width);
        for (const auto& [at, rgb] : c.pixels) EXPECT_EQ(Pixel(decoded.raster, at.first, at.second), rgb);
    }
}

TEST(DecodeDib, FollowsRunsJumpsAndLiteralsOfRunLengthPictures) {
    std::string table;
    // Red equals the index, so the first number of each expected text is the index that was
    // written.
    for (int i = 0; i < 256; ++i) table += Bgr0(0, 0, static_cast<uint8_t>(i));
    BmpFile rle8;
    rle8.bitCount = 8;
    rle8.compression = 1;
    rle8.width = 5;
    rle8.height = 3;
    rle8.colourTable = table;
    // Bottom row: 2 x 9, then 3 literals 1 2 3 (padded); end of row. Middle
    // row: jump 4 right and 1 up, so the top row gets index 7 at x 4; end.
    rle8.pixels = std::string("\x02\x09\x00\x03\x01\x02\x03\x00\x00\x00\x00\x02\x04\x01\x01\x07\x00\x01", 18);
    const DibDecode decoded = Dib(rle8).Decode();
    ASSERT_TRUE(decoded.decoded) << decoded.why;
    // Row 2 from the top is the bottom row, which comes first in the data. The run fills x 0 and
    // 1, and the literals 1 2 3 fill x 2 to 4.
    EXPECT_EQ(Pixel(decoded.raster, 0, 2), "9,0,0");
    EXPECT_EQ(Pixel(decoded.raster, 1, 2), "9,0,0");
    EXPECT_EQ(Pixel(decoded.raster, 4, 2), "3,0,0");
    EXPECT_EQ(Pixel(decoded.raster, 0, 1), "0,0,0") << "skipped by the jump";
    EXPECT_EQ(Pixel(decoded.raster, 4, 0), "7,0,0");

    BmpFile rle4 = rle8;
    rle4.bitCount = 4;
    rle4.compression = 2;
    // Sixteen entries of 4 bytes, as many as a 4-bit index can name.
    rle4.colourTable = table.substr(0, 64);
    // A 4-bit run alternates between its two halves, so a count of 3 with 0x12 gives 1 2 1. The
    // literals then start at x 3; the row is 5 wide, so the third one has no place and must be
    // dropped without writing past the row.
    rle4.pixels = std::string("\x03\x12\x00\x03\x34\x50\x00\x01", 8);  // 1 2 1, then literals 3 4 (5 cut)
    const DibDecode four = Dib(rle4).Decode();
    ASSERT_TRUE(four.decoded) << four.why;
    EXPECT_EQ(Pixel(four.raster, 0, 2), "1,0,0");
    EXPECT_EQ(Pixel(four.raster, 1, 2), "2,0,0");
    EXPECT_EQ(Pixel(four.raster, 2, 2), "1,0,0");
    EXPECT_EQ(Pixel(four.raster, 3, 2), "3,0,0");
    EXPECT_EQ(Pixel(four.raster, 4, 2), "4,0,0");

    // Running out of data before the end mark counts as a failure, even though the run itself is
    // complete and could be drawn.
    rle8.pixels = "\x02\x09";  // no end mark
    EXPECT_FALSE(Dib(rle8).Decode().decoded);
}

TEST(DecodeDib, SaysWhatItCannotShow) {
    BmpFile shortRows;
    shortRows.width = 4;
    shortRows.height = 2;
    // Four pixels at 3 bytes make 12 per row, so two rows need 24 bytes and only the first is
    // there. The picture is refused as a whole and not shown in part.
    shortRows.pixels = std::string(12, '\0');
    EXPECT_FALSE(Dib(shortRows).Decode().decoded);
    BmpFile noWidth;
    noWidth.width = 0;
    EXPECT_FALSE(Dib(noWidth).Decode().decoded);
}

TEST(DecodeSplash, ShowsWhatTheLauncherDraws) {
    // A 5-6-5 picture shows in its own colours where the launcher keeps its
    // masks, and as 5-5-5 where the file leaves them no room before the
    // pixels: the preview must show the same.
    BmpFile bmp;
    bmp.bitCount = 16;
    bmp.compression = 3;
    bmp.colourTable = std::string("\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12);
    bmp.pixels = std::string("\x00\xF8\0\0", 4);  // full red in 5-6-5
    // Copied before the masks are removed, so both files have the same header and the same pixel
    // and differ only in the room between them. The header still announces masks that are not
    // there.
    BmpFile noRoom = bmp;
    noRoom.colourTable.clear();
    struct Case {
        const BmpFile& file;
        // Seen as 5-5-5 the top bit of 0xF800 is ignored and the next five are 11110, which is 30.
        // Then 30 * 255 / 31 is 246.8, cut to 246. A value of 255 in this row would mean that the
        // preview used masks the launcher does not have.
        const char* red;
    } cases[] = {{bmp, "255,0,0"}, {noRoom, "246,0,0"}};  // 0xF800 as 5-5-5: red 30 of 31
    for (const Case& c : cases) {
        FakeFiles files;
        files.Add("p.bmp", c.file.Build());
        SplashImage image;
        // Both files must load, the one without room for masks included, because the difference
        // lies only in how the picture is drawn.
        ASSERT_TRUE(image.Load(files, "p.bmp"));
        const DibDecode decoded = DecodeSplash(image);
        ASSERT_TRUE(decoded.decoded) << decoded.why;
        EXPECT_EQ(Pixel(decoded.raster, 0, 0), c.red);
    }
}

TEST(ComposePreview, PutsTheLabelOutsideARegionTooSmallForIt) {
    Raster picture(100, 60);
    // The first region is 6 x 6 pixels, too small to hold a label. The other two are empty and
    // must leave no trace.
    const std::array<HotRect, regionCount> regions = {HotRect{10, 30, 16, 36}, HotRect{}, HotRect{}};
    // The preview is cut to the size asked for, 98 x 58, and not to the picture's own 100 x 60.
    const Raster shown = ComposePreview(picture, 98, 58, regions);
    EXPECT_EQ(shown.width, 98);
    EXPECT_EQ(Pixel(shown, 10, 30), "0,200,0");
    // The right and bottom edges are exclusive: 15,35 is the last pixel of the region, while x 16
    // already shows the picture again.
    EXPECT_EQ(Pixel(shown, 15, 35), "0,200,0");
    EXPECT_EQ(Pixel(shown, 16, 33), "0,0,0");
    // The label's box stands above the region, on the rows before it.
    EXPECT_EQ(Pixel(shown, 10, 29), "0,200,0");
    // The row just below the region stays black, so the label was not put under it as well.
    EXPECT_EQ(Pixel(shown, 10, 36), "0,0,0");
}

}  // namespace
