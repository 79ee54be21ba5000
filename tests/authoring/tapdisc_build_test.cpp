/*
 * Runs the disc-building and checking commands as an author would, in temporary folders, and
 * judges them by exit status, printed output and the files left behind. A test typically makes a
 * Work, adds inputs below its root, writes a description derived from `basic`, and then looks at
 * the disc folder and image under out/. Refusals are tested by status 1 with a telling piece of
 * output, usage errors by status 2, and often by comparing the whole work folder before and after.
 * Three smaller groups call the code below the commands directly: the code page writer, the input
 * listing with its limits, and the comparison of an image with its folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "authoring/test_files.h"
#include "fakes/pe_builder.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/disc/folder/input_listing.h"
#include "launcher/authoring/disc/image/iso_image.h"

namespace fs = std::filesystem;

using namespace test_files;

namespace {

using Outcome = ToolRun;

// The author's side: a work folder with the description and its files.
class Work {
public:
    // Lays out the inputs that `basic` names by relative path: the launcher programs in bin,
    // setup.exe and splash.bmp. A test needing more writes it below `root` before calling Build.
    Work() {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal. The folder gets a name of its own, which keeps tests that run at
        // the same time apart.
        char pattern[] = "/tmp/tapdisc-XXXXXX";
        root = mkdtemp(pattern);
        Write(root / "bin/Tapstart.exe", KitProgram("Tapstart"));
        Write(root / "bin/Kestrix.exe", KitProgram("Kestrix"));
        Write(root / "bin/cpuinf32.dll", ProgramBytes("library"));
        Write(root / "setup.exe", ProgramBytes("installer"));
        // A 24-bit BMP of 64 x 48: the kit converts it to the launcher's 8-bit one.
        std::string bmp = "BM";
        // Appends the low `bytes` bytes of a number, lowest first, the order BMP headers use. The
        // file size below, 54 + 9216 = 9270 = 0x2436, becomes 36 24 00 00.
        auto put = [&](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(value >> (8 * i) & 0xFF);
        };
        // File header, then the start of the info header: size, a reserved zero, the pixels'
        // offset 54, header length 40, width, height, one plane, 24 bits. A row is 64 * 3 = 192
        // bytes, already a multiple of four, so the pixels need no padding between rows.
        put(54 + 64 * 48 * 3, 4), put(0, 4), put(54, 4), put(40, 4), put(64, 4), put(48, 4), put(1, 2), put(24, 2);
        put(0, 4), put(64 * 48 * 3, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
        // A pixel is blue, green, red: blue follows the column (0 to 252), green the row (0 to
        // 235), red stays 0x40. That makes 64 * 48 = 3072 different colours, the number a later
        // test expects in the report, and far more than the 256 an 8-bit picture can hold.
        for (int i = 0; i < 64 * 48; ++i) bmp += std::string{static_cast<char>(i % 64 * 4), static_cast<char>(i / 64 * 5), '\x40'};
        Write(root / "splash.bmp", bmp);
    }
    ~Work() { fs::remove_all(root); }

    // Writes the description afresh before each run, so disc.toml gets a new modification time
    // even when its text is the same; tests that depend on input times or on an unchanged folder
    // start the tool themselves. `more` reaches the command line unquoted and may hold several
    // options, so a path in it needs its own quotes.
    Outcome Build(const std::string& description, const std::string& more = "") {
        Write(root / "disc.toml", description);
        return RunTool("TAPDISC", "build '" + (root / "disc.toml").string() + "' " + more);
    }

    // Owned by this object and removed with it, outputs included. The tests therefore hand a Work
    // on by reference or pointer: a copy would delete the folder under the original.
    fs::path root;
};

// The description with one text replaced; with `from` empty, a line added.
std::string With(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text + to + "\n";
    // Replaces the first occurrence alone. `from` must be in the text: otherwise find gives npos
    // and replace throws std::out_of_range, which ends the test instead of building an unchanged
    // description.
    return text.replace(text.find(from), from.size(), to);
}

const std::string basic =
    "label = \"ACME_TEST\"\n"
    "product = \"Acme Test\"\n"
    "registry_key = '.DEFAULT\\Software\\Acme\\Test'\n"
    "value_name = \"ProgramPath\"\n"
    "installer = \"setup.exe\"\n"
    "picture = \"splash.bmp\"\n"
    "start = [4, 4, 30, 20]\n"
    "exit = [34, 4, 60, 20]\n"
    "programs = \"bin\"\n";

// Uses the fuller form of a description: an installer folder with a program and arguments in it,
// extras, the inspector and an --out folder. The disc folder is checked first and then serves as
// the measure for the image.
TEST(TapdiscBuild, WritesTheDiscFilesByteForByteAndAnImageThatReadsBackTheSame) {
    Work work;
    Write(work.root / "install/Setup Program.exe", ProgramBytes("installer in a folder"));
    Write(work.root / "install/data/payload.bin", std::string(5000, '\x5A'));
    Write(work.root / "Product Manual.txt", "manual\r\n");
    const Outcome run = work.Build(
        "label = \"ACME_TEST\"\n"
        "product = \"Acme Test\"\n"
        "action = \"Install Acme Test\"\n"
        "registry_key = '.DEFAULT\\Software\\Acme\\Test'\n"
        "value_name = \"ProgramPath\"\n"
        "installer = \"install\"\n"
        "program = \"Setup Program.exe\"\n"
        "arguments = \"/lang=en\"\n"
        "picture = \"splash.bmp\"\n"
        "start = [4, 4, 30, 20]\n"
        "install = [34, 24, 60, 40]\n"
        "inspector = true\n"
        "extras = [\"Product Manual.txt\"]\n"
        "programs = \"bin\"\n",
        "--out '" + (work.root / "made").string() + "'");
    // Stops the test here with the tool's output, as the lookups below would otherwise throw on
    // files that were not made.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the launcher runs this disc as written"), std::string::npos) << run.output;

    const Tree disc = TreeOf(work.root / "made/disc");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disc) names.push_back(name);
    // The whole list is compared, so a file too many fails as well as one missing. Names stand in
    // byte order, capitals before small letters. Kestrix.exe and cpuinf32.dll are there because of
    // `inspector = true`; a build of `basic` leaves them out.
    EXPECT_EQ(names, (std::vector<std::string>{"Kestrix.exe", "Product Manual.txt", "Tapstart.exe", "autorun.inf",
                                               "cpuinf32.dll", "install/Setup Program.exe", "install/data/payload.bin",
                                               "readme.txt", "splash.bmp", "tapstart.txt"}));
    // The exit region left out is an empty line, so the install region stays line 7.
    EXPECT_EQ(disc.at("tapstart.txt"),
              ".DEFAULT\\Software\\Acme\\Test\r\nProgramPath\r\ninstall\\Setup Program.exe /lang=en\r\nsplash.bmp\r\n"
              "4 4 30 20\r\n\r\n34 24 60 40\r\n");
    EXPECT_EQ(disc.at("autorun.inf"),
              "[autorun]\r\nopen=Tapstart.exe\r\nicon=Tapstart.exe\r\nlabel=Acme Test\r\naction=Install Acme Test\r\n");
    const std::string& readme = disc.at("readme.txt");
    // rfind with position 0 can match at the very start and nowhere else, which makes this a
    // "begins with" test.
    EXPECT_EQ(readme.rfind("Acme Test\r\n", 0), 0u);
    EXPECT_NE(readme.find("double-click Tapstart.exe"), std::string::npos);
    EXPECT_NE(readme.find("Kestrix.exe"), std::string::npos);
    for (const char* text : {"tapstart.txt", "autorun.inf", "readme.txt"}) {
        std::string bare = disc.at(text);
        // Takes out the CR LF pairs one by one; a CR or LF still there afterwards stood alone.
        // "a\r\nb\n" becomes "ab\n", and the search below finds the LF.
        for (size_t at; (at = bare.find("\r\n")) != std::string::npos;) bare.erase(at, 2);
        EXPECT_EQ(bare.find_first_of("\r\n"), std::string::npos) << text << ": a line end other than CR LF";
        // 0xEF is the first byte of a UTF-8 byte-order mark. The cast matters where char is
        // signed: the byte would then be negative and could not equal 0xEF.
        EXPECT_NE(static_cast<unsigned char>(disc.at(text)[0]), 0xEF) << text << ": a byte-order mark";
    }
    EXPECT_EQ(disc.at("Tapstart.exe"), Read(work.root / "bin/Tapstart.exe"));
    EXPECT_EQ(disc.at("cpuinf32.dll"), Read(work.root / "bin/cpuinf32.dll"));
    EXPECT_EQ(disc.at("install/data/payload.bin"), std::string(5000, '\x5A'));
    EXPECT_EQ(disc.at("Product Manual.txt"), "manual\r\n");
    // The launcher's BMP: 40-byte header, 8 bits, 64 x 48 bottom-up.
    const std::string& splash = disc.at("splash.bmp");
    // 54 is the 14-byte file header plus the 40-byte info header. The fixed offsets read below lie
    // within it, so a shorter file must stop the test first.
    ASSERT_GT(splash.size(), 54u);
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first byte.
    EXPECT_EQ(splash.substr(14, 4), std::string("\x28\0\0\0", 4));
    // Width and height, four bytes each, low byte first: 0x40 is 64 and 0x30 is 48. The height
    // being positive is what says the rows run from the bottom up.
    EXPECT_EQ(splash.substr(18, 8), std::string("\x40\0\0\0\x30\0\0\0", 8));
    EXPECT_EQ(splash[28], 8);
    EXPECT_TRUE(fs::is_regular_file(work.root / "made/acme-test-preview.png"));

    // Read back by another reader, as Windows sees it: its Joliet names.
    const fs::path image = work.root / "made/acme-test.iso";
    ASSERT_TRUE(fs::is_regular_file(image));
    const fs::path extracted = work.root / "extracted";
    const Outcome extract = Shell("xorriso -osirrox on -indev '" + image.string() + "' -extract / '" + extracted.string() + "'");
    ASSERT_EQ(extract.status, 0) << extract.output;
    Tree back = TreeOf(extracted);
    // Compares names and bytes in one go, so a file lost, added or altered on its way into the
    // image fails here.
    EXPECT_EQ(back, disc);
    // xorriso tells its findings on the standard error, hence the redirection before the pipe.
    // grep keeps just the volume id line, so the label cannot be found by chance elsewhere in the
    // output.
    const Outcome label = Shell("xorriso -indev '" + image.string() + "' -pvd_info 2>&1 | grep '^Volume Id'");
    EXPECT_NE(label.output.find("ACME_TEST"), std::string::npos) << label.output;
}

// The check's findings during a build, where the author wrote what made
// them; --strict makes a warning refuse the disc, as it does for the check.
TEST(TapdiscBuild, TellsTheChecksFindingsByTheDescriptionsKeysAndStrictRefusesWarnings) {
    Work work;
    // The start region lies beyond the 62 x 46 the window shows; the exit
    // region reaches under the border.
    const std::string warned = With(With(basic, "[4, 4, 30, 20]", "[70, 4, 90, 20]"), "[34, 4, 60, 20]", "[34, 4, 64, 20]");
    // Built without --strict: both regions give warnings and the disc is still made, with status
    // 0. The same description is built again with --strict further down.
    const Outcome built = work.Build(warned);
    ASSERT_EQ(built.status, 0) << built.output;
    for (const std::string& expected : {
             std::string("disc.toml:7:9: start: warning: the launch region 70 4 90 20 lies outside what the window "
                         "shows (62 x 46 of the picture): no click hits it (tapstart.txt line 5)\n"),
             std::string("disc.toml:8:8: exit: warning: the exit region 34 4 64 20 reaches under"),
             std::string("\npicture:     " + (work.root / "splash.bmp").string() + ": 64 x 48 pixels, 3072 colours\n"
                         "             quantised to 256 colours with error diffusion, PSNR "),
             std::string("\nregions:     start 70 4 90 20 (no click reaches it), exit 34 4 64 20 (only 34 4 62 20 can "
                         "be clicked); the window shows 62 x 46 of the picture; 1 region reaches no click\n"),
         }) {
        EXPECT_NE(built.output.find(expected), std::string::npos) << expected << "\n" << built.output;
    }
    EXPECT_EQ(built.output.find("line 5: warning"), std::string::npos) << "the file's numbering first";
    const fs::path folder = work.root / "out/disc";
    // One folder, two verdicts: the plain check passes with its warnings, and --strict turns the
    // same warnings into status 1.
    EXPECT_EQ(RunTool("TAPDISC", "check '" + folder.string() + "'").status, 0);
    const Outcome strictCheck = RunTool("TAPDISC", "check --strict '" + folder.string() + "'");
    EXPECT_EQ(strictCheck.status, 1);
    EXPECT_NE(strictCheck.output.find("line 5: warning: the launch region"), std::string::npos) << strictCheck.output;
    EXPECT_NE(strictCheck.output.find("but --strict refuses it for its warnings"), std::string::npos) << strictCheck.output;
    // The report keeps two answers apart: the launcher would run the disc, and --strict refuses it
    // all the same.
    const Outcome json = RunTool("TAPCHECK", "--strict --json '" + folder.string() + "'");
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.output.find("\"runs\":true,\"strict\":true,\"strictRefused\":true"), std::string::npos) << json.output;

    const Outcome strict = work.Build(warned, "--strict");
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.output.find("--strict refuses warnings; no image made"), std::string::npos) << strict.output;
    // The build without --strict ended well in this same folder, so the refused one has to take
    // the earlier image away, not merely fail to write a new one.
    EXPECT_FALSE(fs::exists(work.root / "out/acme-test.iso"));
    // Without a warning --strict builds; an installer that Windows does not
    // elevate cannot record the product on Vista to 11, so it is refused.
    Write(work.root / "acme.exe", ProgramBytes("installer"));
    // acme.exe is made like setup.exe and differs from it by name. Windows recognises installers
    // partly by words such as "setup" in the name, so under the new name nothing asks for
    // elevation and the warning appears.
    const Outcome unelevated = work.Build(With(basic, "setup.exe", "acme.exe"), "--strict");
    EXPECT_EQ(unelevated.status, 1);
    EXPECT_NE(unelevated.output.find("installer: warning: the installer \"D:\\acme.exe\" will not run elevated"),
              std::string::npos) << unelevated.output;
    // A manifest that asks for administrator rights replaces what the name did before. The same
    // file name and description now build under --strict, in the folder the refused builds left
    // behind.
    PeFile elevated;
    elevated.manifest = ManifestText("requireAdministrator");
    Write(work.root / "acme.exe", elevated.Build());
    const Outcome clean = work.Build(With(basic, "setup.exe", "acme.exe"), "--strict");
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_TRUE(fs::exists(work.root / "out/acme-test.iso"));
    // `folder` is the path checked at the start; by now it holds the last build's files, and
    // --strict has nothing left to refuse.
    EXPECT_EQ(RunTool("TAPDISC", "check --strict '" + folder.string() + "'").status, 0);
}

TEST(TapdiscBuild, ABuildAgainReplacesWhatItWroteAndNothingElse) {
    Work work;
    Write(work.root / "docs/guide/intro.txt", "intro");
    // Built with the extras first, so that the next build has files and nested folders to take
    // away.
    ASSERT_EQ(work.Build(With(basic, "", "extras = [\"docs\"]")).status, 0);
    ASSERT_TRUE(fs::exists(work.root / "out/disc/docs/guide/intro.txt"));
    // Without the extras: their files and folders go, as the record says.
    ASSERT_EQ(work.Build(basic).status, 0);
    EXPECT_FALSE(fs::exists(work.root / "out/disc/docs"));
    EXPECT_EQ(Snapshot(work.root / "out/disc").size(), 6u);  // the four it makes, the launcher and the installer
    // Refused by the check once the folder is made: the earlier image, no
    // longer the folder's, goes too.
    ASSERT_TRUE(fs::exists(work.root / "out/acme-test.iso"));
    Write(work.root / "setup", ProgramBytes("no extension"));
    // setup has no extension, which the check reports as an error, not a warning; the build fails
    // without --strict.
    ASSERT_EQ(work.Build(With(basic, "installer = \"setup.exe\"", "installer = \"setup\"")).status, 1);
    EXPECT_FALSE(fs::exists(work.root / "out/acme-test.iso"));
}

// Each file below `root` as the file system tells it: which file (a file
// written afresh is a new one) and when it last changed (a write, or a
// change of its times, moves that).
std::map<std::string, std::pair<ino_t, int64_t>> FileStamps(const fs::path& root) {
    // A pair of inode and change time. Programs can set a modification time but not a change time,
    // so a rewrite that restores the dates still shows. Two equal stamps mean the build did not
    // touch the file between the two readings.
    std::map<std::string, std::pair<ino_t, int64_t>> stamps;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat does not follow links: a link is no regular file by its own mode and is left out,
        // as folders are.
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            // Keyed by the path below `root` with forward slashes, the form the expected lists are
            // written in. The seconds are made 64-bit before the multiplication, which would
            // overflow 32 bits.
            stamps[fs::relative(entry.path(), root).generic_string()] = {
                info.st_ino, int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec};
        }
    }
    return stamps;
}

// `bytes` written over `path` keeping its modification time.
void Rewrite(const fs::path& path, const std::string& bytes) {
    // The times have to be read before the write, which changes them. A failed ASSERT leaves this
    // function and not the test that called it.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    Write(path, bytes);
    // utimensat takes the access time first and the modification time second. With `bytes` as long
    // as the old content, as "other b" is for "first b", size and modification time look unchanged
    // and the build has to notice by other means.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A build again updates the disc folder in place: each step below changes
// something, and the next build rewrites exactly the files named, removes
// those named, leaves every other file untouched (the same file, its change
// time as it was) and makes the disc folder hold the sources' bytes.
TEST(TapdiscBuild, ABuildAgainWritesOnlyWhatChanged) {
    Work work;
    const fs::path disc = work.root / "out/disc";
    Write(work.root / "docs/a.txt", "first a");
    Write(work.root / "docs/b.txt", "first b");
    Write(work.root / "docs/sub/c.txt", "first c");
    const std::string description = With(basic, "", "extras = [\"docs\"]");
    // Alters the second line of tapstart.txt and no other file the build makes. ProgramFile is as
    // long as ProgramPath, so tapstart.txt keeps its size and a comparison by size would miss the
    // change.
    const std::string changed = With(description, "ProgramPath", "ProgramFile");
    // One date, so that an unchanged file is not even dated again.
    struct Dated {
        Dated() { setenv("SOURCE_DATE_EPOCH", "1700000000", 1); }
        ~Dated() { unsetenv("SOURCE_DATE_EPOCH"); }
    } dated;
    // Runs one build and checks one copied source. docs/b.txt is the file looked up because no
    // step removes it. After a failed run the lookup is left out: it could throw and hide the
    // tool's own message.
    const auto build = [&](const std::string& text) {
        const Outcome run = work.Build(text);
        EXPECT_EQ(run.status, 0) << run.output;
        if (run.status == 0) EXPECT_EQ(TreeOf(disc).at("docs/b.txt"), Read(work.root / "docs/b.txt"));
    };
    // Files left alone for a while before a build are taken by their stamps
    // thereafter; those changed just before, by their content.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    build(description);
    // The first wait lets the sources age, this one the copies that the first build has just
    // written. The second build can then record both by their stamps, which the manifest is
    // checked for below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    build(description);
    const std::string manifest = Read(work.root / "out/disc-manifest.txt");
    // An F line lists a file by its path alone; an H line also carries its hash, size and stamps.
    // After two builds no file may be left without a record.
    EXPECT_EQ(manifest.find("\nF "), std::string::npos) << manifest;
    // Every copy's stamp settled by now (H, hash, size, then the copy's).
    std::istringstream lines(manifest);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind, hash, size, copy;
        // Reads by white space, so `copy` is the fourth word. A "-" there stands for a stamp not
        // settled yet. The path comes later in the line and is not needed here.
        fields >> kind >> hash >> size >> copy;
        if (kind == "H") EXPECT_NE(copy, "-") << line;
    }

    // One change followed by one build. `rewritten` and `removed` are paths below the disc folder
    // in sorted order and must match exactly; `rewritten` also takes in files that are new. `what`
    // names the step when it fails.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> rewritten, removed;
        std::string description;
    };
    // The steps share one work folder and run in this order, each starting from what the one
    // before left. docs/sub goes in one step and comes back with d.txt in the next, so the last
    // step's list has d.txt and no c.txt. Moving or inserting a step changes what the later ones
    // must expect.
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, {}, {}, description},
        {"a source of another size", [&] { Write(work.root / "docs/a.txt", "second a, longer"); }, {"docs/a.txt"}, {},
         description},
        {"nothing changed since, the changed source taken by its content", [] {}, {}, {}, description},
        {"a source of the same size and time, with other bytes", [&] { Rewrite(work.root / "docs/b.txt", "other b"); },
         {"docs/b.txt"}, {}, description},
        {"a copy in the disc folder of the same size and time, with other bytes",
         [&] { Rewrite(disc / "docs/sub/c.txt", "stale c"); }, {"docs/sub/c.txt"}, {}, description},
        {"a file the build makes, changed in the disc folder to another size",
         [&] { Write(disc / "readme.txt", "not the readme"); }, {"readme.txt"}, {}, description},
        {"a source folder removed", [&] { fs::remove_all(work.root / "docs/sub"); }, {}, {"docs/sub/c.txt"},
         description},
        {"a source added", [&] { Write(work.root / "docs/sub/d.txt", "new d"); }, {"docs/sub/d.txt"}, {}, description},
        {"the description changed: one file it makes differs", [] {}, {"tapstart.txt"}, {}, changed},
        {"a manifest of an older kit, without records: everything written again",
         [&] {
             // Turns the current manifest into the older form: an H line becomes F and the path,
             // and other lines are copied as they are.
             std::string older;
             std::istringstream lines(Read(work.root / "out/disc-manifest.txt"));
             for (std::string line; std::getline(lines, line);) {
                 // H, hash, size and two stamps before the path.
                 size_t path = 0;
                 // Each of the five rounds moves `path` behind the next space. In "H ab 7 5 6
                 // docs/a.txt" they pass H, ab, 7, 5 and 6 and stop at docs/a.txt. What follows is
                 // taken whole, so spaces in a path survive. On other lines the loop does not run
                 // and `path` stays 0.
                 for (int field = 0; field < 5 && line.rfind("H ", 0) == 0; ++field) path = line.find(' ', path) + 1;
                 older += (path ? "F " + line.substr(path) : line) + "\n";
             }
             Write(work.root / "out/disc-manifest.txt", older);
         },
         {"Tapstart.exe", "autorun.inf", "docs/a.txt", "docs/b.txt", "docs/sub/d.txt", "readme.txt", "setup.exe",
          "splash.bmp", "tapstart.txt"},
         {}, changed},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the change, so a step that writes into the disc folder moves a stamp by
        // itself. For the stale docs/sub/c.txt it is the comparison of bytes below that shows the
        // build put the right content back.
        const auto before = FileStamps(disc);
        step.change();
        build(step.description);
        const auto after = FileStamps(disc);
        std::vector<std::string> rewritten, removed;
        for (const auto& [path, stamp] : before) {
            const auto now = after.find(path);
            if (now == after.end()) {
                removed.push_back(path);
            } else if (now->second != stamp) {
                rewritten.push_back(path);
            }
        }
        for (const auto& [path, stamp] : after) {
            // A path that was not there before counts as written, as docs/sub/d.txt does when its
            // source is added.
            if (!before.count(path)) rewritten.push_back(path);
        }
        // New files were appended after the changed ones, so the list is no longer in order.
        // `removed` needs no sorting: it was filled in one pass over a std::map, whose keys are
        // sorted.
        std::sort(rewritten.begin(), rewritten.end());
        EXPECT_EQ(rewritten, step.rewritten);
        EXPECT_EQ(removed, step.removed);
        // What the disc folder holds is what the sources hold now.
        Tree sources = TreeOf(work.root / "docs");
        // Looks from the sources to the disc folder only. A copy whose source is gone does not
        // show here; the list of removed files covers that.
        for (const auto& [path, bytes] : sources) EXPECT_EQ(Read(disc / "docs" / path), bytes) << path;
        EXPECT_EQ(Read(disc / "setup.exe"), Read(work.root / "setup.exe"));
    }
    EXPECT_FALSE(fs::exists(disc / "docs/sub/c.txt"));
}

// An OUT/disc that holds anything the build did not write, or that is a
// link, or an image or preview by the build's names that it did not write, is
// refused and left as it is, with what lies elsewhere.
TEST(TapdiscBuild, LeavesADiscFolderItDoesNotOwnAsItIs) {
    struct Case {
        const char* what;
        // Works on the root after one good build, and turns the output folder into one the next
        // build must not touch.
        std::function<void(const fs::path& work)> arrange;  // after a first build into out/
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a file the author put there",
         [](const fs::path& w) { Write(w / "out/disc/stale.txt", "mine"); },
         "out/disc holds what this command did not write: stale.txt"},
        {"a file of the build replaced by a link to another",
         [](const fs::path& w) {
             // The link carries the name of a file the build did write, so going by names would
             // accept it. Writing through it would change victim/keep.txt, which the comparison of
             // the whole folder would show.
             fs::remove(w / "out/disc/readme.txt");
             fs::create_symlink(w / "victim/keep.txt", w / "out/disc/readme.txt");
         },
         "did not write: readme.txt"},
        {"the disc folder a link to another folder",
         [](const fs::path& w) {
             fs::remove_all(w / "out/disc");
             fs::create_symlink(w / "victim", w / "out/disc");
         },
         "out/disc is a link"},
        {"a disc folder made by hand, with no record",
         [](const fs::path& w) {
             // The build's files are all still there; just the record is missing, and without it
             // nothing tells them from the author's.
             fs::remove(w / "out/disc-manifest.txt");
             Write(w / "out/disc/notes.txt", "mine");
         },
         "there is no record"},
        {"the author's own image and preview where the build puts its own",
         [](const fs::path& w) {
             // With the whole output folder gone, no record and no disc folder stand in the way.
             // The two files alone have to be enough for a refusal, and the message names both.
             fs::remove_all(w / "out");
             Write(w / "out/acme-test.iso", "mine");
             Write(w / "out/acme-test-preview.png", "mine too");
         },
         "out holds acme-test.iso and acme-test-preview.png, which this build would replace"},
        {"the author's own image beside an earlier build's folder of another label",
         [](const fs::path& w) {
             // An O line names an output the build wrote. Exchanging the image's line makes the
             // record one of a build with another image name, so acme-test.iso is no longer the
             // build's own. The preview's entry stays, and the message names the image alone. If
             // the line were not found, erase would throw.
             std::string manifest = Read(w / "out/disc-manifest.txt");
             const std::string image = "O acme-test.iso\n";
             manifest.erase(manifest.find(image), image.size());
             Write(w / "out/disc-manifest.txt", manifest + "O other.iso\n");
             Write(w / "out/acme-test.iso", "mine");
         },
         "out holds acme-test.iso, which this build would replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Work work;
        Write(work.root / "victim/keep.txt", "the author's own");
        ASSERT_EQ(work.Build(basic).status, 0);
        c.arrange(work.root);
        // Taken after the arrangement and before the second build, and covers the whole work
        // folder, victim included. Build writes the same description again, so disc.toml does not
        // differ.
        const Tree before = Snapshot(work.root);
        const Outcome refused = work.Build(basic);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.output.find(c.expected), std::string::npos) << refused.output;
        EXPECT_NE(refused.output.find("or name another --out folder"), std::string::npos) << refused.output;
        EXPECT_EQ(Snapshot(work.root), before);
    }
}

// UTF-8 and code page 932 (Shift JIS) spellings of the Japanese product's
// texts; "so" (0x83 0x5C) ends in the byte of a backslash.
const std::string sampleProduct = "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB\xE8\xA3\xBD\xE5\x93\x81";
// Six characters of two bytes each: 12 bytes here against 18 in UTF-8. The readme's underline of
// 12 signs is counted from this form.
const std::string sampleProduct932 = "\x83\x54\x83\x93\x83\x76\x83\x8B\x90\xBB\x95\x69";
const std::string softwareHouse = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE5\xB7\xA5\xE6\x88\xBF";
const std::string softwareHouse932 = "\x83\x5C\x83\x74\x83\x67\x8D\x48\x96\x5B";
const std::string installFolder = "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB";
const std::string installFolder932 = "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B";

TEST(TapdiscBuild, WritesAndChecksTheTextsInTheDescriptionsCodePage) {
    Work work;
    Write(work.root / installFolder / "setup.exe", ProgramBytes("installer"));
    // The description itself stays UTF-8; `code_page` governs the texts written to the disc. The
    // registry key includes the name with 0x5C inside a character, so code that splits it byte by
    // byte at backslashes would cut that character in two.
    const Outcome run = work.Build(
        "code_page = 932\n"
        "label = \"SAMPLE_JP\"\n"
        "product = \"" + sampleProduct + "\"\n"
        "registry_key = '.DEFAULT\\Software\\" + softwareHouse + "\\" + sampleProduct + "'\n"
        "value_name = \"ProgramPath\"\n"
        "installer = \"" + installFolder + "\"\n"
        "program = \"setup.exe\"\n"
        "picture = \"splash.bmp\"\n"
        "start = [4, 4, 30, 20]\n"
        "programs = \"bin\"\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // The launcher's reading, told in UTF-8, found the installer by its
    // Japanese folder name.
    EXPECT_NE(run.output.find("the launcher runs this disc as written"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(softwareHouse + "\\" + sampleProduct), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("not installed: it starts D:\\\\x83\\x43\\x83\\x93\\x83\\x58\\x83\\x67\\x81\\x5B\\x83\\x8B\\setup.exe "
                              "(read in code page 932: \"D:\\" + installFolder + "\\setup.exe\")"),
              std::string::npos)
        << run.output;
    const Tree disc = TreeOf(work.root / "out/disc");
    EXPECT_EQ(disc.at("tapstart.txt"), ".DEFAULT\\Software\\" + softwareHouse932 + "\\" + sampleProduct932 +
                                           "\r\nProgramPath\r\n" + installFolder932 + "\\setup.exe\r\nsplash.bmp\r\n4 4 30 20\r\n");
    // The description gives no `action`, so the text "Install or start" with the product's name is
    // expected in its place.
    EXPECT_NE(disc.at("autorun.inf").find("\r\nlabel=" + sampleProduct932 + "\r\naction=Install or start " + sampleProduct932 + "\r\n"),
              std::string::npos);
    // The readme's underline as wide as the name in bytes, two to a wide character.
    EXPECT_EQ(disc.at("readme.txt").rfind(sampleProduct932 + "\r\n" + std::string(12, '=') + "\r\n", 0), 0u);
    // On the author's own disk the folder keeps its UTF-8 name; the code page applies to what is
    // written inside the text files.
    EXPECT_TRUE(disc.count(installFolder + "/setup.exe"));
}

TEST(TapdiscBuild, AnInstallerPackageMakesADiscThatOpensItThroughTheStarter) {
    Work work;
    // The package starter is not among the programs Work provides, which lets the second half of
    // the test take it away again.
    Write(work.root / "bin/msistart.exe", ProgramBytes("package starter"));
    Write(work.root / "Acme Test.msi", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a package", 18));
    const Outcome run = work.Build(With(With(basic, "installer = \"setup.exe\"", "installer = \"Acme Test.msi\""), "",
                                        "arguments = \"/qb\""));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("opens the installer package"), std::string::npos) << run.output;
    const Tree disc = TreeOf(work.root / "out/disc");
    EXPECT_EQ(disc.at("msistart.exe"), Read(work.root / "bin/msistart.exe"));
    EXPECT_EQ(disc.at("Acme Test.msi"), Read(work.root / "Acme Test.msi"));
    // The package's name holds a space and is quoted; the description's arguments follow behind
    // it, outside the quotes.
    EXPECT_NE(disc.at("tapstart.txt").find("\r\nmsistart.exe \"Acme Test.msi\" /qb\r\n"), std::string::npos);

    // Without the starter built, nothing is made.
    fs::remove(work.root / "bin/msistart.exe");
    // Clears the first build's output so that the last check can tell whether the refused build
    // created the folder at all.
    fs::remove_all(work.root / "out");
    const Outcome refused = work.Build(With(basic, "installer = \"setup.exe\"", "installer = \"Acme Test.msi\""));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("msistart.exe is not built"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(work.root / "out"));
}

// Gives "a.a.a" for 3, that is 2 * parts - 1 bytes. 40,000 parts are 79,999 bytes and exceed the
// 64 KB limit on the description; 30,000 are 59,999 and pass it, so they meet the limit on dotted
// parts. That one is reported at column 16, where the eighth dot stands.
std::string DottedKey(int parts) {
    std::string key = "a";
    for (int i = 1; i < parts; ++i) key += ".a";
    return key;
}

// Every file and folder below `root` dated `when`.
void Touch(const fs::path& root, fs::file_time_type when) {
    // Dates what lies below `root`, not `root` itself. Outputs of an earlier build are dated too.
    for (const auto& entry : fs::recursive_directory_iterator(root)) fs::last_write_time(entry.path(), when);
}

// SOURCE_DATE_EPOCH for the tools this test starts, as long as it lives.
class SourceDateEpoch {
public:
    // The tools inherit this process's environment. A null value takes the variable out, for tests
    // that must not depend on one set where they are run.
    explicit SourceDateEpoch(const char* value) {
        if (value) setenv("SOURCE_DATE_EPOCH", value, 1);
        else unsetenv("SOURCE_DATE_EPOCH");
    }
    // Unsets the variable and does not bring back an earlier value. An object inside the scope of
    // a null one therefore leaves things as the outer one wants them.
    ~SourceDateEpoch() { unsetenv("SOURCE_DATE_EPOCH"); }
};

// Two builds of one description in two folders, a second apart and with the
// inputs' times changed between, where the rule says they do not count.
TEST(TapdiscBuild, TheSameDescriptionAndInputsMakeTheSameImage) {
    const std::string dated = With(basic, "", "date = 2026-12-01T09:30:00Z");
    const auto image = [](const Work& work) { return Read(work.root / "out/acme-test.iso"); };
    // Hours ahead of the clock, so an input with this time is newer than whatever the builds write
    // meanwhile.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(5);

    SourceDateEpoch none(nullptr);
    Work first, second;
    const Outcome made = first.Build(dated);
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("dated:       2026-12-01 09:30:00 UTC, from the description's date"), std::string::npos)
        << made.output;
    // More than a second, because the times in an image's file records count whole seconds. Builds
    // within the same second could agree even if the clock went into the image.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Touch(second.root, later);
    ASSERT_EQ(second.Build(dated).status, 0);
    // Two empty strings would be equal as well, so the comparisons mean something only when the
    // first image has content.
    ASSERT_FALSE(image(first).empty());
    // Compared inside EXPECT_TRUE so that a difference does not print two whole images.
    EXPECT_TRUE(image(first) == image(second)) << "the description's date";
    // Another date is another image: the dates are in it.
    ASSERT_EQ(second.Build(With(basic, "", "date = 2026-12-02")).status, 0);
    EXPECT_FALSE(image(first) == image(second));

    {
        SourceDateEpoch epoch("1796117400");  // 2026-12-01 09:30 UTC, before the description's other date
        ASSERT_EQ(second.Build(With(basic, "", "date = 2030-01-01")).status, 0);
        // The image matches the first one although this description says 2030: the variable goes
        // before the description's date, and it names the very time the first build used.
        EXPECT_TRUE(image(first) == image(second)) << "SOURCE_DATE_EPOCH";
    }

    // Without either, the newest input's time: alike when the inputs' times
    // are alike, another when one input is newer.
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    // Starts the tool without Work::Build, which would write disc.toml anew; its fresh time would
    // then be the newest input's and differ between the two folders.
    const auto rebuild = [](const Work& work) { return RunTool("TAPDISC", "build '" + (work.root / "disc.toml").string() + "'"); };
    for (Work* work : {&first, &second}) {
        Write(work->root / "disc.toml", basic);
        Touch(work->root, then);
    }
    const Outcome fromInputs = rebuild(first);
    ASSERT_EQ(fromInputs.status, 0) << fromInputs.output;
    EXPECT_NE(fromInputs.output.find("from the newest input"), std::string::npos) << fromInputs.output;
    ASSERT_EQ(rebuild(second).status, 0);
    EXPECT_TRUE(image(first) == image(second)) << "the inputs' times";
    // One input made newer is enough: the newest time decides, so the second image is dated
    // otherwise while its files hold the same bytes.
    fs::last_write_time(second.root / "splash.bmp", later);
    ASSERT_EQ(rebuild(second).status, 0);
    EXPECT_FALSE(image(first) == image(second));

    // Text that is no number must stop the build with a message, not be passed over in favour of
    // the inputs' times.
    SourceDateEpoch broken("yesterday");
    const Outcome refused = second.Build(basic);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("SOURCE_DATE_EPOCH is \"yesterday\""), std::string::npos) << refused.output;
}

struct Refusal {
    const char* name;
    std::string description;
    std::map<std::string, std::string> files;  // added to the work folder
    std::string expected;                      // in the output
};


TEST(TapdiscBuild, ScalesThePictureToTheSizeTheDescriptionGives) {
    // The 64 x 48 picture: filled to 32 x 32 its middle is cut, fitted into
    // 32 x 32 it keeps its proportions.
    const std::pair<std::string, std::pair<int, int>> cases[] = {
        {"picture_size = [32, 32]", {32, 32}},
        {"picture_size = [32, 32]\npicture_fit = \"fit\"", {32, 24}},
    };
    for (const auto& [keys, size] : cases) {
        SCOPED_TRACE(keys);
        Work work;
        // The exit region of `basic` starts at 34, outside a picture 32 wide. It is moved to [4,
        // 22, 30, 24], which lies below the start region and still inside the smaller 32 x 24
        // result.
        const Outcome run = work.Build(With(With(basic, "[34, 4, 60, 20]", "[4, 22, 30, 24]"), "", keys));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("64 x 48 pixels, scaled to " + std::to_string(size.first) + " x " +
                                  std::to_string(size.second)), std::string::npos) << run.output;
        const std::string bmp = Read(work.root / "out/disc/splash.bmp");
        ASSERT_GE(bmp.size(), 26u);
        // Reads two bytes, low one first. The fields are four bytes long, but sizes this small
        // leave the upper two zero. Without the casts a byte from 0x80 up could come out negative.
        auto get = [&](size_t at) { return int(uint8_t(bmp[at]) | uint8_t(bmp[at + 1]) << 8); };
        EXPECT_EQ(get(18), size.first);
        EXPECT_EQ(get(22), size.second);
    }
}

TEST(TapdiscBuild, RefusesWithItsReasonsAndMakesNoImage) {
    const std::vector<Refusal> cases = {
        {"missing installer", With(basic, "installer = \"setup.exe\"", "installer = \"setup2.exe\""), {},
         "disc.toml:5:13: installer: "},
        {"installer folder without its program", With(basic, "installer = \"setup.exe\"", "installer = \"inst\""),
         {{"inst/a.exe", "MZ"}}, "program: the installer is a folder"},
        {"program outside the installer folder",
         With(With(basic, "installer = \"setup.exe\"", "installer = \"inst\""), "", "program = '..\\setup.exe'"),
         {{"inst/a.exe", "MZ"}}, "must name a file inside the installer folder"},
        {"picture that does not load", With(basic, "splash.bmp", "broken.png"), {{"broken.png", "not a picture"}},
         "picture: "},
        {"picture missing", With(basic, "splash.bmp", "none.png"), {}, "none.png is not there"},
        {"a device as the picture", With(basic, "splash.bmp", "/dev/zero"), {}, "/dev/zero cannot be read: it is not a regular file"},
        {"picture size not two numbers", With(basic, "", "picture_size = [640]"), {},
         "disc.toml:10:16: picture_size: [width, height] in pixels"},
        {"picture size too small", With(basic, "", "picture_size = [640, 2]"), {}, "each 3 to 8192"},
        {"picture fit of no kind", With(basic, "", "picture_fit = \"stretch\""), {}, "disc.toml:10:15: picture_fit: \"fill\""},
        {"label in small letters", With(basic, "ACME_TEST", "acme_test"), {}, "disc.toml:1:9: label: the volume label"},
        {"label too long", With(basic, "ACME_TEST", "ACME_TEST_LABEL_TOO_LONG"), {}, "a Joliet label holds 16"},
        {"label with a space", With(basic, "ACME_TEST", "ACME TEST"), {}, "A-Z, 0-9 and _"},
        {"name Joliet cannot hold", With(basic, "", "extras = [\"semi;colon.txt\"]"), {{"semi;colon.txt", "x"}},
         "semi;colon.txt: the name holds a character"},
        {"name longer than Joliet's", With(basic, "", "extras = [\"" + std::string(65, 'n') + ".txt\"]"),
         {{std::string(65, 'n') + ".txt", "x"}}, "a Joliet name holds at most 64"},
        {"two names alike but for case", With(basic, "", "extras = [\"README.TXT\"]"), {{"README.TXT", "x"}},
         "the same name, to Windows, as readme.txt"},
        {"device name", With(basic, "", "extras = [\"docs\"]"), {{"docs/aux.txt", "x"}}, "docs/aux.txt: the name is a device name"},
        {"folders too deep", With(basic, "", "extras = [\"a\"]"), {{"a/b/c/d/e/f/g/h/deep.txt", "x"}},
         "a/b/c/d/e/f/g/h: more than 7 folders deep"},
        {"text outside the code page", With(basic, "Acme Test", "Acme \xE2\x98\x83"), {},
         "disc.toml:2:11: product: the product's name holds \"\xE2\x98\x83\" (U+2603), which the disc's code page "
         "(1252, Western) does not have"},
        {"Japanese in the Western code page", With(basic, "Acme Test", "\xE8\xA3\xBD\xE5\x93\x81"), {},
         "(U+88FD), which the disc's code page (1252, Western)"},
        {"Korean in the Japanese code page",
         With(With(basic, "Acme Test", "\xED\x95\x9C"), "", "code_page = 932"), {}, "(932, Japanese) does not have"},
        {"a yen sign, which code page 932 would make a backslash",
         With(With(basic, "\\Acme\\Test", "\\Acme\\\xC2\xA5" "100"), "", "code_page = 932"), {},
         "registry_key: the registry key holds \"\xC2\xA5\" (U+00A5)"},
        {"code page that is not an ANSI one", With(basic, "", "code_page = 65001"), {},
         "disc.toml:10:13: code_page: one of Windows' ANSI code pages, 874, 932, 936, 949, 950 and 1250 to 1258"},
        {"not TOML", With(basic, "value_name = \"ProgramPath\"", "value_name = ProgramPath"), {}, "disc.toml:4:"},
        {"unknown key", With(basic, "", "regions = 3"), {},
         "disc.toml:10:1: no disc has the key \"regions\" (tapdisc build --help lists them)"},
        {"a key with two letters swapped", With(basic, "start =", "strat ="), {},
         "disc.toml:7:1: no disc has the key \"strat\": did you mean \"start\"?"},
        {"a key in capitals", With(basic, "label =", "Label ="), {}, "did you mean \"label\"?"},
        // A file record's year is one byte from 1900: 2156 would be written
        // as 2155.
        {"a date past what an image's records hold", With(basic, "", "date = 2156-01-01"), {},
         "disc.toml:10:8: date: the image's date, such as 2026-12-01 or 2026-12-01T09:00:00Z, without quotes, from 1970 "
         "to 2155 (an image's file and folder records hold the year as one byte counted from 1900)"},
        {"a key with a dash", With(basic, "value_name =", "value-name ="), {}, "did you mean \"value_name\"?"},
        {"a key with a letter left out", With(basic, "", "inspectr = true"), {}, "did you mean \"inspector\"?"},
        // Once a stack overflow in the parser; refused on the text before it.
        {"a key of 40,000 parts", With(basic, "", DottedKey(40000) + " = 1"), {}, "disc.toml: more than 64 KB"},
        {"a key of 30,000 parts", With(basic, "", DottedKey(30000) + " = 1"), {}, "disc.toml:10:16: a key of more than 8 dotted parts"},
        {"lists in lists", With(basic, "[4, 4, 30, 20]", "[[[[[[[[[4]]]]]]]]]"), {}, "disc.toml:7:17: lists or tables nested"},
        {"date in quotes", With(basic, "", "date = \"2026-12-01\""), {}, "disc.toml:10:8: date: the image's date"},
        {"date before 1970", With(basic, "", "date = 1969-12-31"), {}, "disc.toml:10:8: date: the image's date"},
        {"region not four numbers", With(basic, "[4, 4, 30, 20]", "[4, 4, 30]"), {}, "disc.toml:7:9: start: [left, top, right, bottom]"},
        {"launcher not built", With(basic, "programs = \"bin\"", "programs = \"nothing\""), {},
         "Tapstart.exe is not built: looked in "},
        {"the check refuses the folder", With(basic, "installer = \"setup.exe\"", "installer = \"setup\""),
         {{"setup", ProgramBytes("no extension")}}, "the authoring check finds errors in the disc folder"},
    };
    // Each case gets a new work folder, so no earlier output can satisfy or spoil the checks. Its
    // files are written before the build and may replace those that Work made.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Work work;
        for (const auto& [name, bytes] : c.files) Write(work.root / name, bytes);
        const Outcome run = work.Build(c.description);
        // Status 1 says the input was understood and refused; mistakes on the command line give 2,
        // tested further down.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(work.root / "out/acme-test.iso"));
    }
}

TEST(DiscText, IsWrittenInTheCodePageExactlyOrNotAtAll) {
    const struct {
        unsigned long codePage;
        std::string utf8;
        // std::nullopt where the text has no exact spelling in the code page or is not valid
        // UTF-8. One such character refuses the whole text; no shortened or approximate bytes are
        // accepted.
        std::optional<std::string> bytes;
    } cases[] = {
        {1252, "Acme", "Acme"},
        {1252, "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},  // e acute is Latin-1, the euro sign 0x80
        {1252, "\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},    // curly quotes from 0x80 to 0x9F
        {1252, "\xC2\x81", std::nullopt},                    // a C1 control the code page leaves out
        {1252, "\xE2\x98\x83", std::nullopt},                // a snowman
        {1252, "\xC3", std::nullopt},                        // cut short
        {1252, "\xC0\xAF", std::nullopt},                    // overlong slash
        {1252, "\xED\xA0\x80", std::nullopt},                // a surrogate
        {932, sampleProduct, sampleProduct932},
        {932, softwareHouse, softwareHouse932},
        {932, "\xEF\xBD\xB1", "\xB1"},                      // a half-width katakana, one byte
        {932, "\xC2\xA5", std::nullopt},                      // the yen sign, which would become 0x5C
        {932, "\xED\x95\x9C", std::nullopt},                 // Korean
        {936, "\xE7\xAE\x80\xE4\xBD\x93", "\xBC\xF2\xCC\xE5"},
        {949, "\xED\x95\x9C\xEA\xB5\xAD", "\xC7\xD1\xB1\xB9"},
        {950, "\xE7\xB9\x81\xE9\xAB\x94", "\xC1\x63\xC5\xE9"},
        {1251, "\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},
        {1253, "\xCE\xA9", "\xD9"},
        {1253, "\xC3\xA9", std::nullopt},                      // no e acute in Greek
    };
    for (const auto& c : cases) EXPECT_EQ(WriteFromUtf8(c.codePage, c.utf8), c.bytes) << c.codePage << " " << c.utf8;
}

// What an author may be handed, or point at by mistake: refused in bounded
// time before anything is written, and nothing outside the kit's folders
// changed.
TEST(TapdiscBuild, RefusesHostileInputsBeforeWritingAnything) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& work)> arrange;
        std::string description;
        std::string expected;
    };
    const std::string folderInstaller =
        With(With(basic, "installer = \"setup.exe\"", "installer = \"inst\""), "", "program = \"setup.exe\"");
    // Shared by the two link cases, so that apart from the links their installer folder is
    // complete and the refusal can only come from the links.
    const auto installerFolder = [](const fs::path& w) { Write(w / "inst/setup.exe", ProgramBytes("installer")); };
    const std::vector<Case> cases = {
        {"links to its own folder, six of them",
         [&](const fs::path& w) {
             installerFolder(w);
             // Each link leads back to inst, where all six are found again. A walk that followed
             // them would have 6 ways at the first level, 36 at the second, 216 at the third.
             for (int i = 0; i < 6; ++i) fs::create_directory_symlink(".", w / ("inst/loop" + std::to_string(i)));
         },
         folderInstaller, "inst/loop0: " },
        {"a link inside that names a file elsewhere",
         [&](const fs::path& w) {
             installerFolder(w);
             Write(w / "victim/secret.txt", "not for the disc");
             fs::create_symlink(w / "victim/secret.txt", w / "inst/readme.txt");
         },
         folderInstaller, "is a link to " },
        {"a FIFO as the installer", [](const fs::path& w) { mkfifo((w / "fifo.exe").c_str(), 0644); },
         With(basic, "installer = \"setup.exe\"", "installer = \"fifo.exe\""), "fifo.exe is a FIFO"},
        {"a FIFO in an extra folder",
         [](const fs::path& w) {
             Write(w / "docs/a.txt", "a");
             // Opening a FIFO for reading waits until something opens it for writing. A build that
             // tried would hang here, so the kind of file has to be known before it is opened.
             mkfifo((w / "docs/pipe").c_str(), 0644);
         },
         With(basic, "", "extras = [\"docs\"]"), "docs/pipe is a FIFO"},
        {"a device as an extra", [](const fs::path&) {}, With(basic, "", "extras = [\"/dev/zero\"]"),
         "/dev/zero is a device"},
        {"more bytes than a disc holds",
         [](const fs::path& w) {
             Write(w / "huge.bin", "");
             // 9,000,000,000 bytes are over 8500 MB whether a megabyte is counted as 10^6 or 2^20
             // bytes (8,912,896,000).
             fs::resize_file(w / "huge.bin", 9000000000);  // sparse: nothing on the disk
         },
         With(basic, "", "extras = [\"huge.bin\"]"), "more than 8500 MB, more than a disc holds"},
        {"a backslash in a name",
         [](const fs::path& w) { Write(w / "docs/a\\b.txt", "x"); },
         With(basic, "", "extras = [\"docs\"]"), "docs/a\\b.txt: the name holds a character"},
        {"a name ending in a dot", [](const fs::path& w) { Write(w / "docs/notes.", "x"); },
         With(basic, "", "extras = [\"docs\"]"), "docs/notes.: the name ends with a dot"},
        {"names alike but for case beyond ASCII",
         [](const fs::path& w) {
             Write(w / "docs/\xC5\xA0.txt", "S caron");
             Write(w / "docs/\xC5\xA1.txt", "s caron");
         },
         With(basic, "", "extras = [\"docs\"]"), "the same name, to Windows, as docs/\xC5\xA0.txt"},
        {"Greek twins", [](const fs::path& w) {
             Write(w / "docs/\xCE\xA9.txt", "Omega");
             Write(w / "docs/\xCF\x89.txt", "omega");
         },
         With(basic, "", "extras = [\"docs\"]"), "the same name, to Windows, as docs/\xCE\xA9.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Work work;
        c.arrange(work.root);
        // The description is written before the snapshot and the tool started directly. With
        // Work::Build, disc.toml would appear after the snapshot and count as a change.
        Write(work.root / "disc.toml", c.description);
        const Tree before = Snapshot(work.root);
        const Outcome run = RunTool("TAPDISC", "build '" + (work.root / "disc.toml").string() + "'");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_EQ(Snapshot(work.root), before);
    }
}

// The listing's own limits, small here: each stops the listing where it is
// reached.
TEST(InputListing, StopsAtEachLimit) {
    Work work;
    // f100 to f129, names of equal length and 100 bytes each, 3,000 bytes in all: enough to pass
    // both the count and the byte limit used below.
    for (int i = 0; i < 30; ++i) Write(work.root / ("many/f" + std::to_string(100 + i)), std::string(100, 'x'));
    Write(work.root / "deep/a/b/c/d.txt", "d");
    struct Case {
        const char* what;
        ListingLimits limits;
        std::string source;
        std::string expected;
        size_t names;
    };
    // The source folder counts as a name too. With 1,000 bytes allowed, `many` and ten files of
    // 100 bytes make 11 names, and the next file goes over. "more than 0 MB" is that small limit
    // told in whole megabytes. A limit not named in a case keeps its default.
    const std::vector<Case> cases = {
        {"files and folders", {.files = 10}, "many", "more than 10 files and folders", 10},
        {"bytes", {.bytes = 1000}, "many", "more than 0 MB", 11},
        {"depth", {.depth = 2}, "deep", "", 3},  // deep, a and b, b not read through
        {"problems", {.problems = 3}, "/dev", "... and the listing stops there", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputListing listing;
        // A source beginning with a slash is used as it stands, for /dev; the others lie below the
        // work folder.
        ListInput(c.source[0] == '/' ? c.source : (work.root / c.source).string(), "x", c.limits, listing);
        // An empty expectation means the listing must end without a problem: reaching the depth
        // limit stops it going further down but is not reported here.
        if (c.expected.empty()) {
            EXPECT_TRUE(listing.problems.empty());
        } else {
            ASSERT_FALSE(listing.problems.empty());
            // The last problem is the one looked at, since the message about a limit comes after
            // those of the entries before it.
            EXPECT_NE(listing.problems.back().find(c.expected), std::string::npos) << listing.problems.back();
        }
        // 0 leaves the number unchecked, as what /dev holds differs from machine to machine.
        if (c.names) {
            EXPECT_EQ(listing.names.size(), c.names);
        }
    }
}

TEST(TapdiscBuild, UsageErrorsAreStatusTwo) {
    Work work;
    const std::string description = (work.root / "disc.toml").string();
    // Paths the file system cannot take: a name beyond its 255 bytes, a path
    // beyond its 4,096 (they once ended the build with an abort).
    const std::string longName(300, 'n');
    // Grows by 201 bytes a round to at least 4,200. Each part is 200 bytes, under the 255 a single
    // name may have, so it is the length of the whole path that is refused.
    std::string deep = work.root.string();
    while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
    const struct {
        std::string arguments;
        std::string said;  // on the standard error, when not empty
    } cases[] = {
        {"", ""},
        {"--bogus disc.toml", ""},
        {"/nonexistent/disc.toml", "is not a file"},
        {"a.toml b.toml", ""},
        {description + " --out", ""},
        {work.root.string() + "/" + longName + "/disc.toml", "File name too long"},
        {description + " --out " + work.root.string() + "/" + longName, "is longer than a file system takes"},
        {description + " --out " + deep, "the folder's path is too long"},
    };
    for (const auto& c : cases) {
        Write(work.root / "disc.toml", basic);
        // The arguments go in unquoted on purpose: "a.toml b.toml" has to arrive as two files, and
        // the empty text as none.
        const Outcome run = RunTool("TAPDISC", "build " + c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // Where `said` is empty this holds for any output, because find of an empty string gives
        // 0; such cases test the status alone.
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(work.root / "out"));
}

// The check through tapdisc is tapcheck: same output and status, for the
// text and the JSON report, refused or not.
TEST(TapdiscCheck, IsTapcheck) {
    Work work;
    ASSERT_EQ(work.Build(basic).status, 0);
    const fs::path good = work.root / "out/disc";
    const fs::path broken = work.root / "broken";
    // Without options fs::copy takes the files directly in the folder and not its subfolders. That
    // is enough here, as a disc made from `basic` has none.
    fs::copy(good, broken);
    // Leaves the launcher's file with its first line only, so the second folder is one the check
    // refuses.
    Write(broken / "tapstart.txt", "only one line\r\n");
    for (const fs::path& folder : {good, broken}) {
        for (const std::string& options : {std::string(""), std::string("--json"), std::string("--code-page 932"),
                                           std::string("--preview /nonexistent/x.png"), std::string("--bogus")}) {
            // One text for both commands, so any difference in output or status comes from the
            // command and not from how it was called.
            const std::string tail = " " + options + " '" + folder.string() + "'";
            const Outcome check = RunTool("TAPDISC", "check" + tail);
            const Outcome tapcheck = RunTool("TAPCHECK", tail);
            EXPECT_EQ(check.status, tapcheck.status) << options;
            std::string expected = tapcheck.output;
            // Usage errors name the command as it was typed.
            for (size_t at = 0; options == "--bogus" && (at = expected.find("tapcheck", at)) != std::string::npos;) {
                expected.replace(at, 8, "tapdisc check");
                // Goes on behind the 13 characters just put in for the 8 of "tapcheck", so the
                // search does not go over them again.
                at += 13;
            }
            EXPECT_EQ(check.output, expected) << options;
        }
    }
}

// The read-back comparison against images that xorriso makes.
class ImageCompare : public ::testing::Test {
protected:
    // The files differ in what they ask of an image: a name that fits the short 8.3 form, two that
    // do not, an empty file, a subfolder, and 3,000 bytes, which take more than one 2,048-byte
    // sector.
    void SetUp() override {
        Write(work.root / "folder/TAPSTART.TXT", "lines\r\n");
        Write(work.root / "folder/A Long Name.txt", "long");
        Write(work.root / "folder/sub/empty.txt", "");
        Write(work.root / "folder/sub/Another Long Name.dat", std::string(3000, 'x'));
    }

    std::vector<std::string> Compare(const std::string& label, const std::string& extra = "") {
        // Stays in the work folder after the call. Tests use it again, to compare it with a
        // changed folder or to cut it short.
        const fs::path image = work.root / "image.iso";
        // Level 1 confines the plain ISO names to the 8.3 form, so the long names can be found
        // only in the Joliet names that -J adds.
        const Outcome made = Shell("xorriso -as mkisofs -quiet -iso-level 1 -J -input-charset UTF-8 " + extra + " -V " + label +
                               " -o '" + image.string() + "' '" + (work.root / "folder").string() + "'");
        // An EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns one.
        EXPECT_EQ(made.status, 0) << made.output;
        // The label expected is CompareWith's default, DISC, and not `label`; an image meant to
        // match has to be made with that one.
        return CompareWith(image);
    }

    std::vector<std::string> CompareWith(const fs::path& image, const std::string& label = "DISC") {
        // The image is held in memory, and `read` refers to this string. Both must live until
        // CompareImage returns.
        const std::string bytes = Read(image);
        const ImageReader read = [&](uint64_t offset, uint32_t length, std::string& out) {
            // A range past the end is a failed read and not a shorter one. This is how an image
            // that was cut short comes to be reported.
            if (offset + length > bytes.size()) return false;
            out = bytes.substr(offset, length);
            return true;
        };
        std::vector<FolderFile> files;
        for (const auto& [path, content] : TreeOf(work.root / "folder")) files.push_back({path, content.size()});
        const FolderReader readFolder = [&](const std::string& path, uint64_t offset, uint32_t length, std::string& out) {
            // Reads the file again for each piece asked for. substr shortens a range that runs
            // past the end but throws if `offset` itself lies beyond it, so offsets must stay
            // within the size listed in `files`.
            out = Read(work.root / "folder" / path).substr(offset, length);
            return true;
        };
        // `read` serves twice: ReadIsoImage finds the descriptors and folders through it, then
        // CompareImage fetches the files' contents to set against the folder's.
        return CompareImage(ReadIsoImage(read), label, files, readFolder, read);
    }

    // One text with a line for each problem: "" means there were none, and a failed test prints
    // them all.
    std::string Joined(const std::vector<std::string>& problems) {
        std::string out;
        for (const std::string& p : problems) out += p + "\n";
        return out;
    }

    // googletest makes a new fixture object for each test, so each one has its own folder and
    // image.
    Work work;
};

TEST_F(ImageCompare, AnImageOfTheFolderMatchesIt) { EXPECT_EQ(Joined(Compare("DISC")), ""); }

TEST_F(ImageCompare, FindsEachDifference) {
    // Makes image.iso from the unchanged folder and shows that it matches; the differences found
    // below then come from the edits alone.
    ASSERT_EQ(Joined(Compare("DISC")), "");
    // "gnol" has the length of "long", so comparing sizes would not tell them apart; the bytes
    // have to be read.
    Write(work.root / "folder/A Long Name.txt", "gnol");
    Write(work.root / "folder/sub/new.txt", "new");
    fs::remove(work.root / "folder/TAPSTART.TXT");
    // CompareWith, not Compare: making the image again would take in the changes. The image still
    // carries the label DISC, so asking for OTHER adds a fourth difference.
    const std::string problems = Joined(CompareWith(work.root / "image.iso", "OTHER"));
    EXPECT_NE(problems.find("Joliet: A Long Name.txt differs from the folder's"), std::string::npos) << problems;
    EXPECT_NE(problems.find("Joliet: sub/new.txt is missing from the image"), std::string::npos) << problems;
    EXPECT_NE(problems.find("Joliet: TAPSTART.TXT is in the image but not in the folder"), std::string::npos) << problems;
    EXPECT_NE(problems.find("ISO 9660: the label is \"DISC\", not \"OTHER\""), std::string::npos) << problems;
}

TEST_F(ImageCompare, RefusesImagesWithoutJolietNamesOrThatAreCutShort) {
    const fs::path image = work.root / "plain.iso";
    // The same folder without -J: a valid image, but with short names only, which is not enough
    // for the comparison.
    ASSERT_EQ(Shell("xorriso -as mkisofs -quiet -iso-level 1 -V DISC -o '" + image.string() + "' '" +
                    (work.root / "folder").string() + "'").status, 0);
    EXPECT_NE(Joined(CompareWith(image)).find("no Joliet tree"), std::string::npos);

    // Called for the image it leaves behind; its result is tested elsewhere.
    Compare("DISC");
    const std::string whole = Read(work.root / "image.iso");
    // Keeps sectors 0 to 16. ISO 9660 puts the first volume descriptor in sector 16, so the image
    // is recognised, and the next read, from sector 17 on, fails.
    Write(work.root / "cut.iso", whole.substr(0, 17 * isoSector));
    EXPECT_NE(Joined(CompareWith(work.root / "cut.iso")).find("cannot be read"), std::string::npos);
    // Long enough to contain sector 16, so the refusal comes from what stands there and not from a
    // read past the end.
    Write(work.root / "junk.iso", std::string(40 * isoSector, 'j'));
    EXPECT_NE(Joined(CompareWith(work.root / "junk.iso")).find("not an ISO 9660 image"), std::string::npos);
}

}  // namespace
