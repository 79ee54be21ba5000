/*
 * Builds disc folders under /tmp, runs the tapcheck program on them and looks for expected texts
 * in its output and for its exit status. Most discs start from one good disc, which small helpers
 * change by one file or one parameter line, and tables pair each disc with what the report must
 * and must not hold. Status 0 stands for a disc that runs, 1 for one that would not, 2 for a call
 * the program cannot act on. A folder lives as long as its object, so the object must outlast the
 * tool runs that read it. Some tests also decode the preview picture, build a CD image with
 * xorriso, or take real installers from a folder named in the environment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/pe_builder.h"
#include "launcher/authoring/picture/png_file.h"
#include "launcher/authoring/picture/preview.h"
#include "launcher/authoring/picture/system_draw.h"
#include "tool_run.h"

namespace {

using Files = std::map<std::string, std::string>;

// An 8-bit picture whose pixel (x, y), counted from the top, has colour
// entry (x + y) % 256; entry i is red i, green 255 - i, blue 7.
std::string Picture(int32_t width, int32_t height, uint16_t bits = 8, uint32_t headerSize = 40) {
    BmpFile bmp;
    bmp.headerSize = headerSize;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = bits;
    // A stored row is padded to a multiple of four bytes. Three pixels of 8 bits give (24 + 31) /
    // 32 * 4 = 4 bytes, and 640 pixels of 24 bits give 1920. A width of 0 gives rows of no bytes,
    // which the test for empty windows relies on.
    const int32_t stride = (width * bits + 31) / 32 * 4;
    if (bits == 8) {
        // The arguments go in as blue, green, red. Entry 10 is therefore red 10, green 245, blue
        // 7, the colours the preview test works out again from a pixel's position.
        for (int i = 0; i < 256; ++i) bmp.colourTable += Bgr0(7, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i));
    } else if (bits < 8) {
        // A depth below 8 bits needs one entry for each value a pixel can take: 2 bits give four,
        // with reds from 255 down to 252. A 24-bit picture gets no table, because its pixels hold
        // their colours themselves.
        for (int i = 0; i < (1 << bits); ++i) bmp.colourTable += Bgr0(0, 0, static_cast<uint8_t>(255 - i));
    }
    // A BMP of positive height stores its bottom row first, so the rows are written from the last
    // to the first. Written the other way round, the picture would be upside down and the pixel
    // rule counted from the top would fail.
    for (int32_t row = height - 1; row >= 0; --row) {
        // The row starts as zeros, so its padding is zero, and at depths other than 8 and 24 bits
        // each pixel keeps colour entry 0.
        std::string line(stride, '\0');
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 8) line[x] = static_cast<char>((x + row) % 256);
            // A 24-bit pixel is stored as blue, green, red, so offset 2 is the red byte. Blue and
            // green stay 0, which means the preview test's pixel rule holds for 8-bit pictures
            // only.
            if (bits == 24) line[3 * x + 2] = static_cast<char>((x + row) % 256);
        }
        bmp.pixels += line;
    }
    return bmp.Build();
}

// In order: registry key, value name, installer, picture, then the launch, exit and install
// regions as left, top, right, bottom. The regions span x 40 to 200, 440 to 600 and 240 to 400, so
// none overlaps another and all lie inside the 638 x 478 pixels that a 640 x 480 picture shows. A
// change here shifts the base of nearly every case below.
const std::string goodLines =
    ".DEFAULT\\Software\\Acme\\Product\r\nProgramPath\r\nsetup.exe\r\nsplash.bmp\r\n"
    "40 380 200 430\r\n440 380 600 430\r\n240 380 400 430\r\n";

// A Windows program; asking for requireAdministrator unless told otherwise.
std::string Program(std::optional<std::string> manifest = ManifestText("requireAdministrator")) {
    // Passing std::nullopt builds a program with no manifest at all, which differs from a manifest
    // asking for asInvoker: the first is judged by its file name, the second by what it asks for.
    // The default keeps the good disc without a warning about rights.
    PeFile pe;
    pe.manifest = std::move(manifest);
    return pe.Build();
}

// Both open and icon name Tapstart.exe. The case whose autorun.inf opens setup.exe and has no icon
// line shows the two findings this text avoids, autorun-open and autorun-icon.
const std::string goodAutorun =
    "[autorun]\r\nopen=Tapstart.exe\r\nicon=Tapstart.exe\r\nlabel=Acme\r\naction=Start Acme\r\n";

Files Disc(const std::string& parameters) {
    return {{"tapstart.txt", parameters}, {"splash.bmp", Picture(640, 480)}, {"SETUP.EXE", Program()},
            {"Tapstart.exe", KitProgram("Tapstart")}, {"autorun.inf", goodAutorun}};
}

std::string LfOnly(std::string text) {
    // Erasing one character at the match removes the CR and leaves the LF. The loop ends once no
    // CR LF pair is left.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The map comes in by value, so the caller's files stay as they were and calls can be nested. An
// existing name is replaced and a new one added; names are compared with case, so "setup.exe"
// would stand beside "SETUP.EXE" and not replace it.
Files With(Files files, const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    return files;
}

// Erasing a name that is not in the map does nothing, so a name spelled in another case would
// leave the disc whole without any message.
Files Without(Files files, const std::string& name) {
    files.erase(name);
    return files;
}

// The seven lines with one replaced (1 to 7).
std::string Lines(int line, const std::string& text) {
    std::vector<std::string> lines = {".DEFAULT\\Software\\Acme\\Product", "ProgramPath", "setup.exe", "splash.bmp",
                                      "40 380 200 430", "440 380 600 430", "240 380 400 430"};
    // Lines are counted from 1 as in the reports, so Lines(5, ...) changes index 4, the launch
    // region. The text may hold NUL bytes, since a std::string keeps its length, and an empty text
    // still leaves its CR LF, so the later lines keep their numbers.
    lines[line - 1] = text;
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// A temporary disc folder that exists exactly as long as this object. The destructor deletes the
// directory, so keep the object in a local variable and do not copy it: a copy would delete the
// same directory when it goes.
class Folder {
public:
    explicit Folder(const Files& files) {
        // mkdtemp writes the unique name over the six X in place, so the pattern has to be a
        // writable array and not a pointer to a literal. The result is then copied into path,
        // which outlives the array.
        char pattern[] = "/tmp/tapcheck-XXXXXX";
        path = mkdtemp(pattern);
        for (const auto& [name, bytes] : files) {
            // Makes the parent folders one level at a time: for "a/b/setup.exe" it makes a, then
            // a/b. The result of mkdir is not looked at, because a folder that an earlier file
            // already needed is expected to exist. A name without a slash skips the loop.
            for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
                mkdir((path + "/" + name.substr(0, slash)).c_str(), 0755);
            }
            // Binary mode and the string's own length keep NUL bytes and line ends as given. The
            // stream is a temporary, so it is closed at the end of this statement and the file is
            // complete before any tool reads it.
            std::ofstream(path + "/" + name, std::ios::binary) << bytes;
        }
    }
    // Removes whatever the tests add later too, such as a preview written into the folder. rm
    // deletes a symbolic link itself and not what it names, so the tests that link to /etc/passwd
    // leave that file alone.
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// Runs the check and returns its exit status and output. The arguments travel as one string, so a
// caller with several joins them with spaces.
ToolRun Tapcheck(const std::string& arguments) { return RunTool("TAPCHECK", arguments); }

std::string Code(const std::string& code, int line) {
    return "\"code\":\"" + code + "\",\"line\":" + std::to_string(line);
}

// One disc and what its report must show. The texts are plain substrings looked for anywhere in
// the JSON, so a short one such as "\"error\"" in the absent list rules out that severity for the
// whole report.
struct DiscCase {
    const char* name;
    Files files;
    int status;
    std::vector<std::string> present;  // in the JSON report
    // An empty list checks nothing, so a row whose lists are both empty tests only the exit
    // status.
    std::vector<std::string> absent;
};

// The JSON report of the case's disc: its exit status and texts.
void ExpectJsonReport(const Folder& folder, const DiscCase& c) {
    const ToolRun run = Tapcheck("--json " + folder.path);
    EXPECT_EQ(run.status, c.status) << run.output;
    // These are EXPECT and not ASSERT checks, so one missing text does not hide the others. The
    // wanted text and the full report are both printed, since the substring alone would not show
    // what came instead.
    for (const std::string& text : c.present) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const std::string& text : c.absent) EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

TEST(Tapcheck, ReportsEachDiscAsTheLauncherReadsIt) {
    const std::string picture24 = Picture(640, 480, 24);
    // Built by hand, because Picture does not set the compression. This compression with 16 bits
    // calls for colour masks after the header, and nothing is put there. Rows of 640 * 2 = 1280
    // bytes are a multiple of four already, so the pixels need no padding.
    BmpFile masked;
    masked.bitCount = 16;
    masked.compression = 3;
    masked.width = 640;
    masked.height = 480;
    masked.pixels = std::string(640 * 480 * 2, '\x10');
    const std::string masksNoRoom = masked.Build();
    // The first bytes are enough for the check to take the file for an installer package, but what
    // follows is plain text. That gives the row in which the package is recognised and yet "could
    // not be read", a warning and not an error.
    const std::string package = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 the rest of a package";
    // Each row is name, files, status, texts present, texts absent. The path rows sit on the
    // limit: "D:\" is 3 characters, so 3 + 200 + 1 + 45 + 1 + 9 for setup.exe makes 259, which is
    // accepted, and one more makes the 260 that is refused. The picture row comes to 3 + 200 + 1 +
    // 105 + 1 + 10 = 320. The long region line has 8 + 100000 = 100008 bytes, the number its
    // message must give.
    const std::vector<DiscCase> cases = {
        {"good", Disc(goodLines), 0, {"\"runs\":true", "\"program\":\"D:\\\\setup.exe\""}, {"\"warning\"", "\"error\""}},
        {"LF line ends read alike", Disc(LfOnly(goodLines)), 0, {"\"text\":\"ProgramPath\""}, {"\"warning\""}},
        // The launcher and inspector must be the kit's own.
        {"a launcher of zeros", With(Disc(goodLines), "Tapstart.exe", std::string(1 << 20, '\0')), 1,
         {Code("launcher-not-ours", 0) + ",\"message\":\"Tapstart.exe is not the kit's launcher: it does not begin"}, {}},
        {"a launcher from elsewhere", With(Disc(goodLines), "Tapstart.exe", Program()), 1,
         {"Tapstart.exe is not the kit's launcher: its version resource does not name it Tapstart"}, {}},
        {"an inspector from elsewhere", With(Disc(goodLines), "Kestrix.exe", KitProgram("Tapstart")), 1,
         {Code("inspector-not-ours", 0)}, {}},
        {"the kit's inspector", With(Disc(goodLines), "Kestrix.exe", KitProgram("Kestrix")), 0, {}, {"not-ours"}},
        // Read only as far as the bound: lines that run on past it cannot be
        // used; text past seven lines that end before it is no matter.
        {"a line running past what the check reads", Disc(Lines(3, "setup.exe " + std::string(1100000, 'x'))), 1,
         {Code("parameter-file", 0) + ",\"message\":\"its seven lines run on past the first 1 MB"},
         {"empty-line", "no-region", "rect-"}},
        {"seven lines, then more than the check reads", Disc(goodLines + std::string(1100000, 'y')), 0, {},
         {Code("parameter-file", 0)}},
        {"no parameter file", Without(Disc(goodLines), "tapstart.txt"), 1, {Code("parameter-file", 0)}, {}},
        {"four lines are complete", Disc(".DEFAULT\\S\\A\nV\nsetup.exe\nsplash.bmp\n"), 0,
         {Code("no-region", 5), Code("no-region", 7)}, {"\"error\""}},
        {"three lines", Disc(".DEFAULT\\S\\A\nV\nsetup.exe\n"), 1, {Code("empty-line", 4), "\"startUpRead\":true",
                                                                     "\"dialogRead\":false"}, {}},
        {"line 1 empty", Disc(Lines(1, "")), 1, {Code("empty-line", 1), "\"startUpRead\":false"}, {}},
        {"Ctrl-Z in line 3", Disc(Lines(3, "set\x1Aup.exe")), 1,
         {Code("ctrl-z", 3), Code("empty-line", 4), "\"text\":\"set\""}, {}},
        {"UTF-8 byte-order mark", Disc("\xEF\xBB\xBF" + goodLines), 0,
         {Code("byte-order-mark", 1), Code("registry-key", 1), "\"hex\":\"efbbbf2e44"}, {}},
        {"UTF-16 file", Disc(std::string("\xFF\xFE.\0D\0", 6)), 1, {Code("byte-order-mark", 1)}, {}},
        {"NUL in a line", Disc(Lines(2, std::string("Program\0Path", 12))), 0,
         {Code("nul-byte", 2), "\"text\":\"Program\""}, {}},
        {"CR-only line ends", Disc(".DEFAULT\\S\\A\rV\rsetup.exe\rsplash.bmp\r"), 1,
         {Code("stray-cr", 1), Code("empty-line", 2)}, {}},
        {"text after line 7", Disc(goodLines + "; a comment\r\n"), 0, {Code("extra-lines", 0)}, {}},
        {"trailing space in the key", Disc(Lines(1, ".DEFAULT\\Software\\Acme ")), 0, {Code("trailing-space", 1)}, {}},
        {"line of spaces", Disc(Lines(2, "   ")), 0, {Code("blank-line", 2)}, {"\"error\""}},
        {"three numbers", Disc(Lines(5, "10 20 30")), 0,
         {Code("rect-format", 5), "\"rect\":{\"left\":10,\"top\":20,\"right\":0,\"bottom\":10}", Code("rect-empty", 5)}, {}},
        {"five numbers", Disc(Lines(6, "440 380 600 430 9")), 0,
         {Code("rect-format", 6), "\"rect\":{\"left\":440,\"top\":380,\"right\":600,\"bottom\":430}"}, {}},
        {"tabs", Disc(Lines(7, "240\t380\t400\t430")), 0,
         {Code("rect-format", 7), "\"rect\":{\"left\":0,\"top\":0,\"right\":0,\"bottom\":240}", "uses tabs"}, {}},
        {"two spaces", Disc(Lines(5, "40  380 200 430")), 0, {Code("rect-format", 5), "two spaces"}, {}},
        {"empty region", Disc(Lines(6, "600 380 440 430")), 0, {Code("rect-empty", 6)}, {"rect-format"}},
        {"region beyond the picture", Disc(Lines(6, "600 380 700 430")), 0,
         {Code("rect-outside", 6), "\"clickable\":{\"left\":600,\"top\":380,\"right\":638,\"bottom\":430}"}, {}},
        {"region outside the window", Disc(Lines(6, "638 0 640 480")), 0, {Code("rect-outside", 6)}, {}},
        {"region under the border", Disc(Lines(7, "600 470 640 480")), 0,
         {Code("rect-border", 7), "\"clickable\":{\"left\":600,\"top\":470,\"right\":638,\"bottom\":478}"}, {}},
        {"overlap", Disc(Lines(6, "100 400 300 420")), 0,
         {Code("rect-overlap", 6), "in 100 400 200 420: a click there acts as launch", Code("rect-overlap", 7)}, {}},
        {"installer missing", Without(Disc(goodLines), "SETUP.EXE"), 1,
         {Code("installer-missing", 3), "\"tried\":[\"D:\\\\setup.exe\"]", "\"program\":null"}, {}},
        {"installer in a folder, with arguments",
         With(Disc(Lines(3, "install\\setup /lang=en")), "Install/Setup.exe", Program()), 0,
         {"\"program\":\"D:\\\\install\\\\setup.exe\""}, {"\"error\""}},
        {"installer name with a space",
         With(Disc(Lines(3, "my setup.exe /q")), "My Setup.exe", Program()), 0,
         {"\"command\":\"\\\"D:\\\\my setup.exe\\\" /q\"", "\"program\":\"D:\\\\my setup.exe\""}, {"\"error\""}},
        {"a program named like the first word of the installer's folder takes its place",
         With(With(Disc(Lines(3, "my setup\\setup.exe /q")), "my setup/setup.exe", Program()), "my.exe", Program()), 0,
         {Code("installer-shadowed", 3), "\"program\":\"D:\\\\my.exe\"",
          "also names the program \\\"D:\\\\my setup\\\\setup.exe\\\""},
         {"\"error\""}},
        {"installer is a package", With(Disc(Lines(3, "setup.msi")), "setup.msi", "\xD0\xCF\x11\xE0"), 1,
         {Code("installer-kind", 3), "\"startable\":false"}, {}},
        {"installer package without the starter", With(Disc(Lines(3, "setup.msi")), "setup.msi", "\xD0\xCF\x11\xE0"), 1,
         {Code("installer-kind", 3), "put msistart.exe beside it and write line 3 as msistart.exe setup.msi"}, {}},
        {"installer package through the starter",
         With(With(Disc(Lines(3, "msistart.exe \"My Product.msi\" /qn")), "msistart.exe", Program()), "My Product.msi",
              package),
         0, {Code("installer-package", 3), "\"severity\":\"note\"", "opens the installer package \\\"D:\\\\My Product.msi\\\"",
             "passing it \\\"/qn\\\"", "\"startable\":true", "\"rule\":\"package-silent\""},
         {"\"error\"", "\"warning\""}},
        {"a package the check cannot read",
         With(With(Disc(Lines(3, "msistart.exe setup.msi /qb")), "msistart.exe", Program()), "setup.msi", package), 0,
         {"\"severity\":\"warning\",\"code\":\"installer-package\"", "could not be read"}, {"\"error\""}},
        {"starter naming a file that is no package",
         With(With(Disc(Lines(3, "msistart.exe setup.msi")), "msistart.exe", Program()), "setup.msi", "MZ a program"), 1,
         {Code("installer-package", 3), "is not an installer package"}, {"\"note\""}},
        {"starter naming a missing package",
         With(Disc(Lines(3, "msistart.exe gone.msi")), "msistart.exe", Program()), 1,
         {Code("installer-package", 3), "gone.msi\\\" that msistart.exe is to open is not there"}, {}},
        {"starter naming no package", With(Disc(Lines(3, "msistart.exe")), "msistart.exe", Program()), 1,
         {Code("installer-package", 3), "names no installer package"}, {}},
        {"installer is text named .exe", With(Disc(goodLines), "SETUP.EXE", "Run me"), 1,
         {Code("installer-kind", 3), "does not begin with the program signature"}, {}},
        {"installer is a program named .msi", With(Disc(Lines(3, "setup.msi")), "setup.msi", Program()), 0,
         {"\"startable\":true"}, {"\"error\"", "\"warning\""}},
        {"installer is a batch file", With(Disc(Lines(3, "setup.bat")), "setup.bat", "@echo off\r\n"), 0,
         {Code("installer-script", 3), "in a console window", Code("installer-not-elevated", 3),
          "with the user's own rights", "the check cannot know", "\"onVista\":\"user\""},
         {"\"error\""}},
        {"a script writing elsewhere than below .DEFAULT is told, not warned",
         With(Disc("S-1-5-21-1-2-3-1001\\Software\\Acme\r\nProgramPath\r\nsetup.bat\r\nsplash.bmp\r\n40 380 200 430\r\n"
                   "440 380 600 430\r\n240 380 400 430\r\n"),
              "setup.bat", "@echo off\r\n"),
         0, {Code("installer-elevation", 3), "\"onVista\":\"user\""}, {"installer-not-elevated"}},
        {"an asInvoker installer cannot record the product",
         With(Disc(goodLines), "SETUP.EXE", Program(ManifestText("asInvoker"))), 0,
         {"\"severity\":\"warning\",\"code\":\"installer-not-elevated\"", "asks for asInvoker",
          "the disc asks to install it every time it is inserted", "Windows XP is not affected",
          "Remedy: embed a manifest asking for requireAdministrator", "\"elevatedOnVistaTo11\":false"},
         {"\"error\""}},
        {"highestAvailable: not for a standard user",
         With(Disc(goodLines), "SETUP.EXE", Program(ManifestText("highestAvailable"))), 0,
         {Code("installer-not-elevated", 3), "for a standard user", "\"onVista\":\"administrators-only\""}, {}},
        {"no manifest and another name",
         With(Disc(Lines(3, "acme.exe")), "acme.exe", Program(std::nullopt)), 0,
         {Code("installer-not-elevated", 3), "\"rule\":\"no-level\""}, {}},
        {"a manifest file beside it that asks for administrators",
         With(With(Disc(Lines(3, "acme.exe")), "acme.exe", Program(std::nullopt)), "acme.exe.manifest",
              ManifestText("requireAdministrator")),
         0, {Code("installer-elevation", 3), "Windows takes the manifest file acme.exe.manifest beside it"},
         {"installer-not-elevated"}},
        {"a trailing dot is dropped", Disc(Lines(3, "setup.exe. /s")), 0, {"\"program\":\"D:\\\\setup.exe\""},
         {"\"error\"", "\"warning\""}},
        {"installer named as one, without a manifest", With(Disc(goodLines), "SETUP.EXE", Program(std::nullopt)), 0,
         {"\"severity\":\"note\",\"code\":\"installer-elevation\"", "the user sees Windows' consent prompt, then "
          "the installer", "on Windows XP it starts at once"},
         {"asInvoker", "\"warning\""}},
        {"installer asking for administrators", With(Disc(goodLines), "SETUP.EXE", Program(ManifestText("requireAdministrator"))), 0,
         {Code("installer-elevation", 3), "requireAdministrator"}, {"\"warning\""}},
        {"installer line leaving the launcher's folder", With(Disc(Lines(3, "..\\setup.exe")), "SETUP.EXE", Program()), 0,
         {Code("installer-path", 3), "leaves the launcher's folder"}, {}},
        {"installer line with a network path", Disc(Lines(3, "\\\\host\\share\\setup.exe")), 1,
         {Code("installer-path", 3), "network path"}, {}},
        {"installer path within the length limit",
         With(Disc(Lines(3, std::string(200, 'a') + "\\" + std::string(45, 'b') + "\\setup.exe")),
              std::string(200, 'a') + "/" + std::string(45, 'b') + "/setup.exe", Program()),
         0, {"\"startable\":true"}, {"\"error\""}},
        {"installer path one beyond the length limit",
         With(Disc(Lines(3, std::string(200, 'a') + "\\" + std::string(46, 'b') + "\\setup.exe")),
              std::string(200, 'a') + "/" + std::string(46, 'b') + "/setup.exe", Program()),
         1, {Code("path-too-long", 3), "has 260 characters"}, {"installer-missing"}},
        {"picture path beyond the length limit",
         With(Disc(Lines(4, std::string(200, 'a') + "\\" + std::string(105, 'b') + "\\splash.bmp")),
              std::string(200, 'a') + "/" + std::string(105, 'b') + "/splash.bmp", Picture(640, 480)),
         1, {Code("path-too-long", 4), "has 320 characters"}, {"picture-unloadable"}},
        {"picture on a network share", Disc(Lines(4, "\\\\host\\share\\splash.bmp")), 1,
         {Code("picture-path", 4), "connect to that host"}, {}},
        {"picture named as a device", Disc(Lines(4, "art\\nul.bmp")), 1, {Code("picture-path", 4), "a device (nul.bmp)"}, {}},
        {"picture on a drive", Disc(Lines(4, "D:\\splash.bmp")), 0, {Code("picture-path", 4), "a drive"}, {}},
        {"picture from the drive's root", Disc(Lines(4, "\\splash.bmp")), 0, {Code("picture-path", 4), "drive's root"}, {}},
        {"installer line with a drive", Disc(Lines(3, "C:\\setup.exe")), 1, {Code("installer-missing", 3)}, {}},
        {"picture missing", Without(Disc(goodLines), "splash.bmp"), 1, {Code("picture-unloadable", 4), "not found"}, {}},
        {"picture name in another case", Disc(Lines(4, "SPLASH.BMP")), 0, {"\"loaded\":true"}, {"\"error\""}},
        {"later BMP header", With(Disc(goodLines), "splash.bmp", Picture(640, 480, 8, 108)), 1,
         {Code("picture-unloadable", 4), "header is 108 bytes", "tapdisc picture IN OUT"}, {}},
        {"2-bit picture", With(Disc(goodLines), "splash.bmp", Picture(640, 480, 2)), 0,
         {Code("picture-not-drawn", 4), "no pictures of 2 bits", "\"drawn\":false"}, {}},
        {"24-bit picture", With(Disc(goodLines), "splash.bmp", picture24), 0,
         {Code("picture-no-palette", 4), "tapdisc picture IN OUT"}, {}},
        {"picture larger than a small screen", With(Disc(goodLines), "splash.bmp", Picture(800, 600)), 0,
         {Code("picture-size", 4)}, {"\"warning\""}},
        {"colour masks with no room before the pixels", With(Disc(goodLines), "splash.bmp", masksNoRoom), 0,
         {Code("picture-masks", 4)}, {}},
        {"a very long region line", Disc(Lines(5, "1 2 3 4 " + std::string(100000, '5'))), 0,
         {Code("rect-format", 5), "... (100008 bytes)"}, {}},
        {"root written in the key", Disc(Lines(1, "HKEY_CURRENT_USER\\Software\\Acme")), 0,
         {Code("registry-key", 1), "the root is always HKEY_USERS"}, {}},
        {"key not below a user", Disc(Lines(1, "Software\\Acme")), 0, {Code("registry-key", 1)}, {}},
        {"two backslashes in a row, which the registry takes as one", Disc(Lines(1, ".DEFAULT\\Software\\\\Acme")), 0,
         {}, {"registry-key"}},
        {"default value named", Disc(Lines(2, "(Default)")), 0, {Code("registry-value-name", 2)}, {}},
        {"no launcher in the folder", Without(Disc(goodLines), "Tapstart.exe"), 0,
         {"\"severity\":\"warning\",\"code\":\"launcher-missing\""}, {}},
        {"no autorun.inf", Without(Disc(goodLines), "autorun.inf"), 0,
         {Code("autorun-missing", 0), "does not start by itself", "\"autorunPresent\":false"}, {}},
        {"autorun.inf opening the installer", With(Disc(goodLines), "autorun.inf", "[autorun]\r\nopen=setup.exe\r\n"), 0,
         {Code("autorun-open", 0), Code("autorun-icon", 0)}, {}},
    };
    for (const DiscCase& c : cases) {
        // Names the row in every failure message inside the loop body, without which a failed text
        // could not be traced to its disc.
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, removed at the end of the round, so no file of one case can
        // be found by the next.
        const Folder folder(c.files);
        ExpectJsonReport(folder, c);
        // The text report agrees on the verdict.
        const ToolRun text = Tapcheck(folder.path);
        EXPECT_EQ(text.status, c.status);
        // The plain report has one of two closing verdicts, chosen by the same status the JSON run
        // had to give. A row therefore fails if the two forms of the report disagree.
        EXPECT_NE(text.output.find(c.status == 0 ? "runs this disc as written" : "would not run"), std::string::npos)
            << text.output;
    }
}

// A link in the disc folder is never followed out of it: what it names is
// missing to the check, and the link is named as the builder would refuse it.
// Past the bound the check knows only the lines' first megabyte: it says so
// rather than foretelling from what it did not read.
TEST(Tapcheck, ForetellsNothingFromLinesItReadOnlyInPart) {
    const Folder folder(Disc(Lines(3, "setup.exe " + std::string(1100000, 'x'))));
    const ToolRun run = Tapcheck(folder.path);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not foretold: the check reads no more of the parameter file than its first 1 MB"),
              std::string::npos)
        << run.output;
    for (const char* text : {"at start-up it shows", "not installed:", "installed:", "empty-line"}) {
        EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
}

TEST(Tapcheck, FollowsNoLinkInTheFolder) {
    // Holds usable files, so that a check that did follow the links would find a good installer,
    // picture or parameter file and report success. It is declared before the table, whose rows
    // copy its path, and must stay alive through the loop.
    const Folder outside({{"tapstart.txt", goodLines}, {"setup.exe", Program()}, {"splash.bmp", Picture(640, 480)}});
    struct Case {
        const char* name;
        Files files;             // the disc without the links
        const char* link;        // in the folder
        std::string target;      // what it names
        std::string code;        // the finding of what the link stands for, with its line
        // This is the text that shows a link was followed. For the linked folder it is a program
        // given as a string, where a report that found nothing has null.
        std::string unread;      // in the report had what the link names been read
    };
    const std::vector<Case> cases = {
        {"installer to a file not on the disc", Without(Disc(goodLines), "SETUP.EXE"), "setup.exe", "/etc/passwd",
         Code("installer-missing", 3), "not a Windows program"},
        {"folder on the installer's path", Without(Disc(Lines(3, "sub\\setup.exe")), "SETUP.EXE"), "sub",
         outside.path, Code("installer-missing", 3), "\"program\":\""},
        {"parameter file", Without(Disc(goodLines), "tapstart.txt"), "tapstart.txt",
         outside.path + "/tapstart.txt", Code("parameter-file", 0), "\"parameterFileOpened\":true"},
        {"picture", Without(Disc(goodLines), "splash.bmp"), "splash.bmp", outside.path + "/splash.bmp",
         Code("picture-unloadable", 4), "\"loaded\":true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder(c.files);
        // symlink fails if the name is already taken, which is why the rows for the parameter file
        // and the picture remove the real file first. SETUP.EXE differs in case from its link, but
        // has to go as well, or the check would find it under the name setup.exe.
        ASSERT_EQ(symlink(c.target.c_str(), (folder.path + "/" + c.link).c_str()), 0);
        const ToolRun run = Tapcheck("--json " + folder.path);
        EXPECT_EQ(run.status, 1) << run.output;
        // The message must open with the link's own name, so the linked folder is reported as
        // "sub" and not as the installer path that passes through it.
        EXPECT_NE(run.output.find(Code("link-in-folder", 0) + ",\"message\":\"" + c.link + " is a link"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.code), std::string::npos) << c.code << "\n" << run.output;
        // Nothing behind the link was read.
        EXPECT_EQ(run.output.find(c.unread), std::string::npos) << c.unread << "\n" << run.output;
    }
}

// Status 2 is kept apart from 1 so that a script calling the check can tell a wrong call from a
// disc that would not run. The calls cover a missing folder argument, an unknown option, a folder
// that does not exist, two folders at once, a code page that is not a number and an option without
// its value. Asking for help is no error and gives 0.
TEST(Tapcheck, TellsUsageErrorsApart) {
    const Folder folder(Disc(goodLines));
    EXPECT_EQ(Tapcheck("").status, 2);
    EXPECT_EQ(Tapcheck("--json").status, 2);
    EXPECT_EQ(Tapcheck("--frobnicate " + folder.path).status, 2);
    EXPECT_EQ(Tapcheck("/nonexistent/disc").status, 2);
    EXPECT_EQ(Tapcheck(folder.path + " " + folder.path).status, 2);
    EXPECT_EQ(Tapcheck("--code-page x " + folder.path).status, 2);
    EXPECT_EQ(Tapcheck("--preview").status, 2);
    const ToolRun help = Tapcheck("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: tapcheck"), std::string::npos);
    EXPECT_NE(help.output.find("Exit status"), std::string::npos);
}

TEST(Tapcheck, SearchesRegionLinesInTheGivenCodePage) {
    // 0x81 0x20 is one double-byte character in code page 932, so the space
    // inside it does not separate: the first number runs to the space after
    // 20, and the third search finds none.
    const Folder folder(Disc(Lines(5, "10\x81 20 30 40")));
    const ToolRun single = Tapcheck("--json " + folder.path);
    // Without the option the bytes are read in a single-byte page, so each space separates. The
    // first field is "10" and the byte 0x81, and its number ends where the digits do.
    EXPECT_NE(single.output.find("\"rect\":{\"left\":10,\"top\":20,\"right\":30,\"bottom\":40}"), std::string::npos)
        << single.output;
    const ToolRun japanese = Tapcheck("--json --code-page 932 " + folder.path);
    // The spaces that count are those after 20 and after 30. The first number starts at 10 and the
    // second is 30; the third search fails, which leaves right at 0, and bottom is then read from
    // the start of the line and becomes 10 again. The rows "three numbers" and "tabs" in the first
    // table show the same rule.
    EXPECT_NE(japanese.output.find("\"rect\":{\"left\":10,\"top\":30,\"right\":0,\"bottom\":10}"), std::string::npos)
        << japanese.output;
}

TEST(Tapcheck, ShowsDoubleByteCharactersWholeWithTheCodePagesReading) {
    // 0x95 0x5C is one character in code page 932 (U+8868); its second byte
    // is no backslash, and a real backslash follows.
    const Folder folder(Disc(Lines(1, ".DEFAULT\\Software\\\x95\x5C\\Acme")));
    const ToolRun japanese = Tapcheck("--code-page 932 " + folder.path);
    // The second byte of the character is printed as \x5C and not as a bare backslash, so a reader
    // can tell it from the separator that follows. The next text gives the same line decoded, with
    // the character in UTF-8.
    EXPECT_NE(japanese.output.find("\".DEFAULT\\Software\\\\x95\\x5C\\Acme\""), std::string::npos) << japanese.output;
    EXPECT_NE(japanese.output.find("read in code page 932: \".DEFAULT\\Software\\\xE8\xA1\xA8\\Acme\""),
              std::string::npos)
        << japanese.output;
    const ToolRun json = Tapcheck("--json --code-page 932 " + folder.path);
    // JSON writes each real backslash as two, and the character as its plain UTF-8 bytes. Only the
    // real separators are doubled here; the byte 5C inside the character leaves no trace.
    EXPECT_NE(json.output.find("\"reading\":\".DEFAULT\\\\Software\\\\\xE8\xA1\xA8\\\\Acme\""), std::string::npos)
        << json.output;
    // In a single-byte code page the same bytes are two characters.
    const ToolRun western = Tapcheck(folder.path);
    // With no option given the report uses code page 1252. There 0x95 is a bullet, U+2022, and
    // both 5C bytes are backslashes, so two of them stand before "Acme".
    EXPECT_NE(western.output.find("\".DEFAULT\\Software\\\\x95\\\\Acme\""), std::string::npos) << western.output;
    EXPECT_NE(western.output.find("read in code page 1252: \".DEFAULT\\Software\\\xE2\x80\xA2\\\\Acme\""),
              std::string::npos)
        << western.output;
}

// The build machine names the disc's files in UTF-8, as the image takes them;
// the parameter file names them in the code page's bytes.
TEST(Tapcheck, FindsFilesNamedOutsideAsciiThroughTheCodePagesReading) {
    struct Case {
        const char* codePage;
        std::string installer, picture;  // as the lines hold them
        std::string installerFile, pictureFile;  // as the folder holds them
    };
    // The literals are split because a hex escape takes in all hex digits after it: "\xE9cran"
    // would read the c as part of the number. In the 932 row the first character of each name has
    // 0x5C as its second byte, the value of a backslash. The check must split the installer's path
    // only at the real separator before setup.exe.
    const std::vector<Case> cases = {
        {"1252", "set\xFC" "p.exe", "\xE9" "cran.bmp", "set\xC3\xBC" "p.exe", "\xC3\xA9" "cran.bmp"},
        {"932", "\x83\x5C\x83\x74\x83\x67\\setup.exe", "\x95\x5C.bmp",
         "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/setup.exe", "\xE8\xA1\xA8.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The good installer and picture are removed, so the run can succeed only through the
        // files with the names outside ASCII.
        Files files = Without(Without(Disc(Lines(3, c.installer)), "SETUP.EXE"), "splash.bmp");
        files["tapstart.txt"] = Lines(3, c.installer);
        files["tapstart.txt"].replace(files["tapstart.txt"].find("splash.bmp"), 10, c.picture);
        // The name is the UTF-8 form. In the 932 row it contains a slash, and Folder then makes
        // the folder in front of it.
        files[c.installerFile] = Program();
        files[c.pictureFile] = Picture(640, 480);
        const Folder folder(files);
        const ToolRun run = Tapcheck(std::string("--json --code-page ") + c.codePage + " " + folder.path);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("\"runs\":true"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(Code("installer-missing", 3)), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(Code("picture-unloadable", 4)), std::string::npos) << run.output;
    }
}

TEST(Tapcheck, CountsInTheSingularForOne) {
    // The missing picture supplies the single error. Zero warnings and two notes stand beside it,
    // so one summary line shows both the singular and the plural form.
    const Folder folder(Without(Disc(Lines(5, "")), "splash.bmp"));
    const ToolRun run = Tapcheck(folder.path);
    EXPECT_NE(run.output.find("(1 error, 0 warnings, 2 notes)"), std::string::npos) << run.output;
}

TEST(Tapcheck, PreviewShowsWhatTheWindowShowsWithTheRegionsOutlined) {
    // Launch overlaps exit; install reaches under the border.
    const Folder folder(Disc(".DEFAULT\\S\\A\r\nV\r\nsetup.exe\r\nsplash.bmp\r\n"
                             "40 380 200 430\r\n150 400 300 440\r\n600 470 640 480\r\n"));
    // Written into the disc folder itself, so the folder's destructor removes it along with the
    // rest.
    const std::string png = folder.path + "/preview.png";
    const ToolRun run = Tapcheck("--preview " + png + " " + folder.path);
    ASSERT_EQ(run.status, 0) << run.output;
    Raster shown;
    std::string error;
    ASSERT_TRUE(ReadPng(png, shown, error)) << error;
    // The window is as large as the 640 x 480 picture and its border takes one pixel on each side,
    // which leaves 638 x 478.
    EXPECT_EQ(shown.width, 638);
    EXPECT_EQ(shown.height, 478);

    auto is = [&](int32_t x, int32_t y, Rgb c) {
        const uint8_t* p = shown.At(x, y);
        return p[0] == c.red && p[1] == c.green && p[2] == c.blue;
    };
    // Works out the colour that Picture gave this position. At (39, 380) the index is 419 % 256 =
    // 163, so red is 163, green 92 and blue 7. The same x and y serve for preview and picture, so
    // the border takes columns from the right and rows from the bottom and does not shift the
    // image.
    auto isPicture = [&](int32_t x, int32_t y) {
        const uint8_t* p = shown.At(x, y);
        const int index = (x + y) % 256;
        return p[0] == index && p[1] == 255 - index && p[2] == 7;
    };
    const Rgb launch = regionColours[0], exit = regionColours[1], install = regionColours[2];
    // Launch 40 380 200 430: its edges are inside, the pixels beside them are the picture's.
    for (int32_t y : {380, 405, 429}) {
        // The outline is at least two pixels wide and drawn inward from the edge, so 40 and 41 are
        // coloured while 39 still shows the picture.
        EXPECT_TRUE(is(40, y, launch) && is(41, y, launch)) << y;
        EXPECT_TRUE(isPicture(39, y)) << y;
        EXPECT_TRUE(is(199, y, launch)) << y;
    }
    // The bottom edge lies on row 429, and rows 430 and 379 on either side of the region belong to
    // the picture. Column 199 is the bottom right corner, which both edges share.
    for (int32_t x : {100, 199}) {
        EXPECT_TRUE(is(x, 429, launch)) << x;
        EXPECT_TRUE(isPicture(x, 430)) << x;
        EXPECT_TRUE(isPicture(x, 379)) << x;
    }
    EXPECT_TRUE(isPicture(120, 405)) << "inside, away from the label";
    EXPECT_TRUE(isPicture(200, 420)) << "the right edge is outside the region";
    // Exit 150 400 300 440, under launch where they overlap: launch's edge wins.
    EXPECT_TRUE(is(299, 420, exit));
    EXPECT_TRUE(isPicture(300, 420));
    EXPECT_TRUE(is(250, 439, exit));
    // The point (199, 410) is on launch's right edge and also inside exit, which covers x 150 to
    // 299 and y 400 to 439. The point checked next, (150, 435), is on exit's left edge below
    // launch's bottom at 430, where nothing covers it.
    EXPECT_TRUE(is(199, 410, launch)) << "launch is tried first, so it is drawn on top";
    EXPECT_TRUE(is(150, 435, exit));
    // Install 600 470 640 480 is cut by the border at 638 x 478.
    EXPECT_TRUE(is(600, 470, install));
    // The outline follows the part that can be seen: column 637 and row 477 are the last inside
    // the border, so the right and bottom edges are drawn there and not at 639 and 479.
    EXPECT_TRUE(is(637, 475, install));
    EXPECT_TRUE(is(620, 477, install));
    EXPECT_TRUE(isPicture(599, 475));
}

TEST(Tapcheck, SaysWhyNoPreviewWasMade) {
    const Folder folder(Without(Disc(goodLines), "splash.bmp"));
    // The status comes from the missing picture. The report still has its preview entry, marked as
    // not written, so a caller that asked for the file can see that none was made.
    const ToolRun run = Tapcheck("--json --preview " + folder.path + "/p.png " + folder.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\"preview\":{\"file\":"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"written\":false"), std::string::npos) << run.output;
    // access gives 0 for a file that exists, so any other result means that nothing was left at
    // the path, not even an empty file.
    EXPECT_NE(access((folder.path + "/p.png").c_str(), F_OK), 0);
}


// A picture that loads but whose window would have no client area: the
// launcher takes it as a picture that does not load, so the check refuses it;
// the smallest pictures that show something, and one wider than a window,
// pass.
TEST(Tapcheck, RefusesAPictureWhoseWindowWouldShowNothing) {
    // Picture cannot make this one: its row length would come out negative. The 64 bytes stand in
    // for the pixels, which matter less here than the width in the header.
    BmpFile negative;
    negative.width = -640;
    negative.height = 480;
    negative.pixels = std::string(64, '\0');
    // The short header takes 12 bytes after the 14 of the file header, so without pixels the file
    // would end at 26. The 64 bytes bring it to 90, past the size named below.
    BmpFile flatCore;
    flatCore.headerSize = 12;
    flatCore.width = 640;
    flatCore.height = 0;
    flatCore.pixels = std::string(64, '\0');  // the file must still hold 54 bytes
    struct Case {
        const char* name;
        std::string picture;
        int status;
        std::string visible;  // in the JSON report
        std::string why;      // in the error's message, when refused
    };
    // The border takes two pixels from each dimension and the result does not go below 0: 3 x 3
    // shows 1 x 1, while 2 x 2 and a height of 1 show nothing. A width of 70000 shows 32765, which
    // with the border is 32767, so the window's width has an upper bound. The 70000 x 3 row shows
    // that a width beyond this bound is no reason to refuse.
    const std::vector<Case> cases = {
        {"0 wide", Picture(0, 200), 1, "\"visibleWidth\":0,\"visibleHeight\":198", "its width is 0"},
        {"negative width", negative.Build(), 1, "\"visibleWidth\":0", "its width is -640"},
        {"0 high, core header", flatCore.Build(), 1, "\"visibleHeight\":0", "its height is 0"},
        {"70000 x 1", Picture(70000, 1), 1, "\"visibleWidth\":32765,\"visibleHeight\":0",
         "the window's border, 1 pixel on each side, covers all of its height of 1)"},
        {"2 x 2", Picture(2, 2), 1, "\"visibleWidth\":0,\"visibleHeight\":0",
         "the window's border, 1 pixel on each side, covers all of its width of 2 and its height of 2)"},
        {"3 x 3 shows one pixel", Picture(3, 3), 0, "\"visibleWidth\":1,\"visibleHeight\":1", ""},
        {"70000 x 3 shows its left part", Picture(70000, 3), 0, "\"visibleWidth\":32765,\"visibleHeight\":1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder(With(Disc(goodLines), "splash.bmp", c.picture));
        const ToolRun run = Tapcheck("--json " + folder.path);
        EXPECT_EQ(run.status, c.status) << run.output;
        // The picture counts as loaded in the refused rows too. The refusal rests on the size of
        // the window, not on the file's format, and must not be reported as an unreadable picture.
        EXPECT_NE(run.output.find("\"loaded\":true"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.visible), std::string::npos) << c.visible << "\n" << run.output;
        const bool refused = run.output.find(Code("picture-window-empty", 4)) != std::string::npos;
        // Ties the finding to the status in both directions: a refused row must have it and a
        // passing row must not.
        EXPECT_EQ(refused, c.status == 1) << run.output;
        if (c.status == 0) continue;
        // Only the one error: a window never shown is neither blank nor clicked.
        for (const char* code : {"picture-not-drawn", "rect-outside", "rect-border"}) {
            EXPECT_EQ(run.output.find(code), std::string::npos) << code << "\n" << run.output;
        }
        const ToolRun text = Tapcheck(folder.path);
        EXPECT_EQ(text.status, 1);
        // The reason stands in brackets straight after "none of it", so the rows give its opening
        // words. The texts after it cover the outcome: what the launcher shows once the product is
        // installed, and the smallest size that would help.
        EXPECT_NE(text.output.find("would show none of it (" + c.why), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("): once the product is installed the launcher shows \"File not found."),
                  std::string::npos)
            << text.output;
        EXPECT_NE(text.output.find("installed: it shows \"File not found."), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("needs at least 3 x 3 pixels"), std::string::npos) << text.output;
    }
}

}  // namespace

// A 10 x 6 run-length picture: stored row 2 (the fourth from the top) ten
// pixels of colour 1, row 3 two of them, then the end of the picture, so
// that the runs skip rows 0, 1, 4 and 5 and most of row 3. Colour 1 is red.
std::string RunLengthPicture(uint16_t bits, uint32_t compression, int32_t height = 6) {
    BmpFile bmp;
    bmp.width = 10;
    bmp.height = height;
    bmp.bitCount = bits;
    bmp.compression = compression;
    // Entry 1 is the only one that is not black, so a red pixel in the preview can come only from
    // the runs. The 8-bit table has 256 entries and the 4-bit one 16.
    for (int i = 0; i < (bits == 8 ? 256 : 16); ++i) bmp.colourTable += i == 1 ? Bgr0(0, 0, 255) : Bgr0(0, 0, 0);
    // At 4 bits the colour byte holds two colour numbers, one in each half, which the run uses in
    // turn. 0x11 makes both of them 1; 0x01 would mix colours 0 and 1.
    const char one = bits == 8 ? '\x01' : '\x11';
    // The data are pairs of a count and a colour; a count of 0 marks a command, 0 0 for the end of
    // a row and 0 1 for the end of the picture. Two row ends pass rows 0 and 1, then come 10
    // pixels, a row end, 2 pixels, a row end and the end mark. The pieces with NUL bytes need
    // their lengths given, or each would stop at its first NUL.
    bmp.pixels = std::string("\0\0\0\0", 4) + "\x0A" + one + std::string("\0\0", 2) + "\x02" + one +
                 std::string("\0\0\0\x01", 4);
    // Compressed data cannot be measured from width and height, so the header has to carry its
    // size. This must follow the line that fills the pixels.
    bmp.sizeImage = static_cast<uint32_t>(bmp.pixels.size());
    return bmp.Build();
}

// The classes of discs on which the check once foretold another outcome
// than the launcher's: Windows' path normalisation, its program search and
// program kinds, the registry's reading of a key path and what the system
// draws of a picture.
TEST(Tapcheck, ForetellsWhatWindowsMakesOfPathsProgramsAndPictures) {
    PeFile library, program64;
    library.dll = true;
    program64.is64 = true;
    std::string jpeg = Picture(640, 480);
    // The 14 bytes of the file header come first, so offset 16 of the picture header is byte 30 of
    // the file. The field is little-endian, so its lowest byte takes the value. The pixels stay
    // uncompressed, as the verdict depends on the header alone.
    jpeg[14 + 16] = 4;  // biCompression BI_JPEG
    std::string planes = Picture(640, 480);
    planes[14 + 12] = 2;  // biPlanes
    // In the rows that expect a missing file, the folder holds the name without its extra space or
    // dots. A check that trimmed more than Windows does would find that file and report a disc
    // that runs. The rows for a DLL and a 64-bit program differ in outcome: the first can never be
    // started and is an error, the second runs on some systems and is a warning.
    const std::vector<DiscCase> cases = {
        // A folder's name keeps its trailing space and loses one dot only.
        {"a space after the picture's folder", With(Disc(Lines(4, "pics \\splash.bmp")), "pics/splash.bmp", Picture(640, 480)),
         1, {Code("picture-unloadable", 4)}, {}},
        {"two dots after the installer's folder", With(Disc(Lines(3, "install..\\setup.exe")), "install/setup.exe", Program()),
         1, {Code("installer-missing", 3)}, {}},
        {"a space after the installer's folder", With(Disc(Lines(3, "install \\setup.exe")), "install/setup.exe", Program()),
         1, {Code("installer-missing", 3)}, {}},
        {"one dot after a folder is dropped", With(Disc(Lines(3, "install.\\setup.exe")), "install/setup.exe", Program()),
         0, {"\"startable\":true"}, {"\"error\""}},
        // Named as the file Windows opens, not as the line spells it.
        {"the program named by its full path", With(Disc(Lines(3, "a.b.\\setup.exe /s")), "a.b/setup.exe", Program()),
         0, {"\"tried\":[\"D:\\\\a.b\\\\setup.exe\"]", "\"program\":\"D:\\\\a.b\\\\setup.exe\""},
         {"\"error\"", "\"program\":\"D:\\\\a.b.\\\\"}},
        {"dots and spaces after the last name are dropped", Disc(Lines(4, "splash.bmp. .")), 0, {"\"loaded\":true"},
         {"\"error\""}},
        {"three dots name no parent folder", With(Disc(Lines(4, "...\\splash.bmp")), "x/splash.bmp", Picture(640, 480)), 1,
         {Code("picture-unloadable", 4)}, {}},
        // The extension search takes '/' as a separator.
        {"a forward slash after a dotted folder", With(Disc(Lines(3, "v1.0/setup /s")), "v1.0/setup.exe", Program()), 0,
         {"\"program\":\"D:\\\\v1.0\\\\setup.exe\"", "\"startable\":true"}, {"installer-missing"}},
        // Windows adds ".exe" to the quoted "D:\Disk1" and starts D:\Disk1.exe, a
        // folder D:\Disk1 beside it notwithstanding. (Wine's search takes the
        // folder first and fails: its launcher shows "File not found".)
        {"a folder named as the program without .exe", With(With(Disc(Lines(3, "Disk1 \\Disk1. \\SETUP.exe")),
                                                                   "Disk1.exe", Program()), "Disk1/Disk1/SETUP.exe", Program()),
         0, {"\"command\":\"\\\"D:\\\\Disk1\\\"", "\"program\":\"D:\\\\Disk1.exe\"", "\"startable\":true"},
         {"installer-missing"}},
        // What the start call starts.
        {"a DLL named setup.exe", With(Disc(goodLines), "SETUP.EXE", library.Build()), 1,
         {Code("installer-kind", 3), "it is a DLL", "\"startable\":false"}, {}},
        {"a 64-bit installer", With(Disc(goodLines), "SETUP.EXE", program64.Build()), 0,
         {"\"severity\":\"warning\",\"code\":\"installer-64-bit\"", "64-bit Windows and starts there only"},
         {"\"error\""}},
        // What the system draws of a header the loader accepts.
        {"run-length data stored top-down", With(Disc(goodLines), "splash.bmp", RunLengthPicture(8, 1, -6)), 0,
         {Code("picture-not-drawn", 4), "stored top-down", "\"drawn\":false"}, {"picture-top-down"}},
        {"RLE4 at 8 bits", With(Disc(goodLines), "splash.bmp", RunLengthPicture(8, 2)), 0,
         {Code("picture-not-drawn", 4), "RLE4", "\"drawn\":false"}, {}},
        {"RLE8 at 8 bits is drawn", With(Disc(goodLines), "splash.bmp", RunLengthPicture(8, 1)), 0,
         {"\"drawn\":true"}, {"picture-not-drawn"}},
        {"RLE4 at 4 bits is drawn", With(Disc(goodLines), "splash.bmp", RunLengthPicture(4, 2)), 0,
         {"\"drawn\":true"}, {"picture-not-drawn"}},
        {"JPEG data in a BMP", With(Disc(goodLines), "splash.bmp", jpeg), 0,
         {Code("picture-not-drawn", 4), "printers only", "\"drawn\":false"}, {}},
        {"two planes", With(Disc(goodLines), "splash.bmp", planes), 0,
         {Code("picture-not-drawn", 4), "biPlanes is 2", "\"drawn\":false"}, {}},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder(c.files);
        ExpectJsonReport(folder, c);
    }
}

// The preview the check writes of a disc that runs; empty when none.
Raster PreviewOf(const Folder& folder) {
    const std::string png = folder.path + "/preview.png";
    const ToolRun run = Tapcheck("--preview " + png + " " + folder.path);
    // gtest's ASSERT macros can be used only in functions that return nothing, so a failure here
    // does not stop the test. Callers assert the size of the result before they read pixels from
    // it.
    EXPECT_EQ(run.status, 0) << run.output;
    Raster shown;
    std::string error;
    EXPECT_TRUE(ReadPng(png, shown, error)) << error;
    return shown;
}

// The preview is the window: its background where run-length data skips
// pixels, and all background (the regions outlined) where the system draws
// nothing.
TEST(Tapcheck, PreviewShowsTheWindowsBackgroundWhereNothingIsDrawn) {
    // Brings the window's background colour into the type that the lambdas below compare.
    const Rgb background = {windowBackground.red, windowBackground.green, windowBackground.blue};
    auto pixel = [](const Raster& r, int32_t x, int32_t y) {
        const uint8_t* p = r.At(x, y);
        return Rgb{p[0], p[1], p[2]};
    };
    auto same = [](Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    // The launch region is empty and the other two lines are blank, so no outline is drawn over
    // the few pixels this test looks at.
    const std::string lines = ".DEFAULT\\S\\A\r\nV\r\nsetup.exe\r\nsplash.bmp\r\n0 0 0 0\r\n\r\n\r\n";
    {
        const Folder folder(With(Disc(lines), "splash.bmp", RunLengthPicture(8, 1)));
        const Raster shown = PreviewOf(folder);
        // The 10 x 6 picture loses one pixel to the border on each side and leaves 8 x 4.
        ASSERT_EQ(shown.width, 8);
        ASSERT_EQ(shown.height, 4);
        const Rgb red = {255, 0, 0};
        // Rows are stored from the bottom, so stored row 2 is row 5 - 2 = 3 from the top and
        // stored row 3 is row 2. Rows 1 and 0 come after the end mark and get no pixels. Stored
        // rows 0 and 1 would be rows 5 and 4, which the border cuts off, as it does the last two
        // pixels of the long run.
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_TRUE(same(pixel(shown, x, 3), red)) << x;  // stored row 2
            EXPECT_TRUE(same(pixel(shown, x, 2), x < 2 ? red : background)) << x;
            EXPECT_TRUE(same(pixel(shown, x, 1), background)) << x;
            EXPECT_TRUE(same(pixel(shown, x, 0), background)) << x;
        }
    }
    {
        std::string planes = Picture(64, 32);
        planes[14 + 12] = 2;
        const Folder folder(With(Disc(".DEFAULT\\S\\A\r\nV\r\nsetup.exe\r\nsplash.bmp\r\n10 10 40 20\r\n\r\n\r\n"),
                                 "splash.bmp", planes));
        const Raster shown = PreviewOf(folder);
        ASSERT_EQ(shown.width, 62);
        // A 64 x 32 picture shows 62 x 30. Both points lie outside the region 10 10 40 20, one
        // near each end of the window, so the picture's own colours would show there if it were
        // drawn.
        EXPECT_TRUE(same(pixel(shown, 5, 5), background));
        EXPECT_TRUE(same(pixel(shown, 60, 28), background));
        EXPECT_TRUE(same(pixel(shown, 10, 10), regionColours[0])) << "the regions still act, so they are outlined";
    }
}

// An image is checked as the CD it makes, through its Joliet names, straight
// from the file: the same report as its folder's, a link (Rock Ridge) never
// followed, nothing written beside it.
TEST(Tapcheck, ReadsAnImageThroughItsJolietNames) {
    Files files = With(Disc(Lines(3, "Install\\Setup.exe /s")), "install/setup.exe", Program());
    // With adds the installer under its new path and leaves the good disc's SETUP.EXE in place, so
    // that one is taken out here.
    files.erase("SETUP.EXE");
    const Folder folder(files);
    // The image lies beside the folder, not in it, or it would become part of its own contents.
    // The folder's destructor therefore does not remove it, and the test deletes it after each
    // run.
    const std::string image = folder.path + ".iso";
    // Builds the image from the folder as it is at the time of the call, so the second call picks
    // up the link made in between. The whole command is one quoted argument to the shell.
    auto made = [&](const std::string& options) {
        return RunTool("SHELL", "-c 'xorriso -as mkisofs -quiet " + options + " -input-charset UTF-8 -V ACME -o " +
                                    image + " " + folder.path + "'");
    };
    // RunTool is given the name SHELL here, so the variable has to be set before the first image
    // is made. It stays set for the rest of the process.
    ASSERT_EQ(setenv("SHELL", "/bin/sh", 1), 0);
    ASSERT_EQ(made("-R -J").status, 0);
    const ToolRun fromFolder = Tapcheck("--json " + folder.path);
    const ToolRun fromImage = Tapcheck("--json " + image);
    std::remove(image.c_str());
    EXPECT_EQ(fromImage.status, 0) << fromImage.output;
    EXPECT_EQ(fromImage.status, fromFolder.status);
    for (const char* text : {"\"program\":\"D:\\\\Install\\\\Setup.exe\"", "\"loaded\":true", "\"autorunPresent\":true"}) {
        EXPECT_NE(fromImage.output.find(text), std::string::npos) << text << "\n" << fromImage.output;
    }
    // The report differs in the folder's name only.
    const auto findings = [](const std::string& report) { return report.substr(report.find("\"runs\"")); };
    EXPECT_EQ(findings(fromImage.output), findings(fromFolder.output));

    // A link on the image is no file Windows opens; a plain ISO 9660 image
    // is read by its own names.
    const std::string picture = folder.path + "/splash.bmp";
    // The picture gives way to a link of the same name to a file outside the disc. The check must
    // report the picture as not loadable.
    ASSERT_EQ(std::remove(picture.c_str()), 0);
    ASSERT_EQ(symlink("/etc/passwd", picture.c_str()), 0);
    ASSERT_EQ(made("-R -J").status, 0);
    const ToolRun linked = Tapcheck("--json " + image);
    std::remove(image.c_str());
    EXPECT_EQ(linked.status, 1) << linked.output;
    EXPECT_NE(linked.output.find(Code("picture-unloadable", 4)), std::string::npos) << linked.output;
    // Text such as "root:" stands in the linked file, so finding it would mean that the file's
    // contents had reached the report.
    EXPECT_EQ(linked.output.find("root:"), std::string::npos);

    // An ordinary text file is neither a folder nor an image. That is a wrong call, status 2, and
    // not a verdict on a disc.
    const ToolRun notImage = Tapcheck(folder.path + "/tapstart.txt");
    EXPECT_EQ(notImage.status, 2) << notImage.output;
    EXPECT_NE(notImage.output.find("is no image the check can read"), std::string::npos) << notImage.output;
}
namespace {

// The files of one folder of real installers (tests/installers).
Files KindFiles(const std::string& folder) {
    Files files;
    // Takes the files directly in the folder, one level deep, and reads each as bytes. A folder
    // that does not exist throws, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

}  // namespace

// Real installers of every kind, built by makensis, wixl and MinGW: the
// check's verdict for Vista to 11 is the one Windows' documented rules give,
// and --strict refuses each that cannot record the product there.
TEST(Tapcheck, ForetellsHowWindowsStartsRealInstallersOfEachKind) {
    // The folder of real installers is built beforehand and named by this variable. Without it the
    // test fails and is not skipped, so a build that did not make them is noticed.
    const char* kinds = std::getenv("INSTALLER_KINDS");
    ASSERT_NE(kinds, nullptr);
    struct Kind {
        const char* folder;
        const char* arguments;  // added to line 3
        const char* rule;
        const char* vista;
        const char* windows7;
        bool refused;  // by --strict: it cannot record the product
    };
    // The refused column is true exactly where the Vista column is not "elevated"; an answer that
    // holds for administrators only is refused as well. The package rows show that arguments can
    // change the verdict: the same per-user package runs as the user with /qb and elevated with
    // /qn.
    const std::vector<Kind> table = {
        {"nsis-admin", "", "manifest-require-administrator", "elevated", "elevated", false},
        {"nsis-user", "", "manifest-as-invoker", "user", "user", true},
        {"c-require-administrator", "", "manifest-require-administrator", "elevated", "elevated", false},
        {"c-highest-available", "", "manifest-highest-available", "administrators-only", "administrators-only", true},
        {"c-as-invoker", "", "manifest-as-invoker", "user", "user", true},
        {"c-no-manifest-setup", "", "installer-detection", "elevated", "elevated", false},
        {"c-no-manifest-other", "", "no-level", "user", "user", true},
        {"cmd-ascii", "", "script", "user", "user", true},
        {"cmd-non-ascii", "", "script", "user", "user", true},
        {"msi-per-machine", " /qb", "package-per-machine", "elevated", "elevated", false},
        {"msi-per-machine", " /qn", "package-silent", "elevated", "elevated", false},
        {"msi-per-user", " /qb", "package-per-user", "user", "user", true},
        {"msi-per-user", " /qn", "package-silent", "elevated", "elevated", false},
        // wixl marks a per-user package as needing no elevation (word count
        // bit 8), which stays when the arguments make it per machine.
        {"msi-per-user", " /passive ALLUSERS=1", "package-no-elevation", "user", "user", true},
    };
    for (const Kind& k : table) {
        SCOPED_TRACE(std::string(k.folder) + k.arguments);
        Files files = KindFiles(std::string(kinds) + "/" + k.folder);
        // key.txt holds the first three lines of the parameter file: key, value name and
        // installer. It is then taken out of the map, so it does not appear on the disc. A folder
        // without it throws.
        std::string head = files.at("key.txt");
        files.erase("key.txt");
        head.insert(head.size() - 2, k.arguments);
        files["tapstart.txt"] = head + "splash.bmp\r\n40 380 200 430\r\n440 380 600 430\r\n240 380 400 430\r\n";
        files["splash.bmp"] = Picture(640, 480);
        files["Tapstart.exe"] = KitProgram("Tapstart");
        files["autorun.inf"] = goodAutorun;
        if (head.find("msistart.exe") != std::string::npos) files["msistart.exe"] = Program(ManifestText("asInvoker"));
        const Folder folder(files);
        const ToolRun run = Tapcheck("--strict --json " + folder.path);
        EXPECT_NE(run.output.find("\"rule\":\"" + std::string(k.rule) + "\""), std::string::npos) << run.output;
        // Both verdicts are matched in one text, so they must stand side by side in this order.
        EXPECT_NE(run.output.find("\"onVista\":\"" + std::string(k.vista) + "\",\"onWindows7To11\":\"" + k.windows7),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("installer-not-elevated") != std::string::npos, k.refused) << run.output;
        // With --strict the warning that an installer is not elevated is enough for status 1. The
        // first table has the same warning without the option and status 0.
        EXPECT_EQ(run.status, k.refused ? 1 : 0) << run.output;
        // One script has characters outside ASCII and must bring the code page warning; the other
        // script and all the programs must not. The folder is made a std::string so that the
        // comparison is of text and not of pointers.
        EXPECT_EQ(run.output.find("script-code-page") != std::string::npos,
                  std::string(k.folder) == "cmd-non-ascii") << run.output;
    }
}

// cmd.exe reads a script in the OEM code page that goes with the disc's:
// the first character outside ASCII is named as it reads it.
TEST(Tapcheck, NamesTheFirstCharacterOfAScriptAsTheCommandInterpreterReadsIt) {
    struct Case {
        const char* name;
        const char* codePage;
        std::string script;
        std::string expected;  // empty: no warning
    };
    // In the first three rows the disc's code page and the console's differ, so one byte stands
    // for two characters: 0xE9 is U+00E9 in 1252 and U+00DA in 850. The message gives the line,
    // the byte and both readings. On a Japanese disc, text written in 932 reads alike and brings
    // no warning, while UTF-8 bytes still do.
    const std::vector<Case> cases = {
        {"Western", "1252", "@echo off\r\nmkdir \"C:\\Caf\xE9\"\r\n",
         "on its line 2 the byte 0xE9, U+00E9 in code page 1252, which cmd.exe reads in the console's OEM code page "
         "850 (437 on a US English Windows) as U+00DA"},
        {"Central European", "1250", "rem \x9A\r\n", "U+0161 in code page 1250, which cmd.exe reads in the console's "
                                                         "OEM code page 852 as U+00DC"},
        {"Cyrillic", "1251", "rem \xC0\r\n", "U+0410 in code page 1251, which cmd.exe reads in the console's OEM code "
                                                 "page 866 as U+2514"},
        {"Japanese reads alike in both", "932", "rem \x83\x65\x83\x58\x83\x67\r\n", ""},
        {"a script saved as UTF-8 on a Japanese disc", "932", "rem \xE3\x83\x86\r\n", "which cmd.exe reads in the"},
        {"ASCII", "1252", "@echo off\r\nreg add HKU\\.DEFAULT\\X /f\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder(With(Disc(Lines(3, "setup.cmd")), "setup.cmd", c.script));
        const ToolRun run = Tapcheck(std::string("--code-page ") + c.codePage + " " + folder.path);
        // An empty expectation needs its own branch: a search for an empty string succeeds in any
        // report, so the row would pass without testing anything.
        if (c.expected.empty()) {
            EXPECT_EQ(run.output.find("script-code-page"), std::string::npos) << run.output;
        } else {
            EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        }
    }
}
