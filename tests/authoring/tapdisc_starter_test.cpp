// tapdisc new and tapdisc walk's host side, as authors run them: the starter
// written where nothing is replaced, its files agreeing with one another and
// with the disc kit's description format; the walk's refusals before any
// Wine is started.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/starter/starter_picture.h"
#include "launcher/core/splash_image.h"
#include "platform/files/files_posix.h"

namespace fs = std::filesystem;

namespace {

struct CommandRun {
    int status = -1;
    std::string output;  // standard output and error together
};

CommandRun Tapdisc(const std::string& arguments) {
    CommandRun run;
    const std::string command = std::string(std::getenv("TAPDISC")) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A #define's text in a C file, its escapes undone.
std::string Define(const std::string& source, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(source, match, std::regex("#define " + name + " \"((?:[^\"\\\\]|\\\\.)*)\""))) return {};
    std::string value;
    const std::string quoted = match[1];
    for (size_t i = 0; i < quoted.size(); ++i) value += quoted[i] == '\\' ? quoted[++i] : quoted[i];
    return value;
}

class Scratch {
public:
    Scratch() {
        char name[] = "/tmp/tapdisc-starter-XXXXXX";
        path = mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

TEST(TapdiscNew, WritesAStarterWhoseFilesAgreeWithEachOtherAndTheDescriptionFormat) {
    Scratch scratch;
    const fs::path dir = scratch.path / "My Disc";
    const CommandRun run = Tapdisc("new '" + dir.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    // Each file as it stands in the source tree, byte for byte.
    const fs::path sources = std::getenv("STARTER_FILES");
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(sources)) {
        ++count;
        EXPECT_EQ(Read(dir / entry.path().filename()), Read(entry.path())) << entry.path().filename();
    }
    EXPECT_GE(count, 7u);
    EXPECT_TRUE(fs::is_directory(dir / "install"));

    // The description reads without a fault in the kit's own reader, and
    // names what the C files write and hold.
    DiscDescription description;
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadDescription((dir / "disc.toml").string(), description, errors))
        << (errors.empty() ? "" : errors.front());
    const std::string setup = Read(dir / "setup.c");
    const std::string product = Read(dir / "product.c");
    EXPECT_EQ(description.registryKey, Define(setup, "REGISTRY_KEY"));
    EXPECT_EQ(description.valueName, Define(setup, "VALUE_NAME"));
    EXPECT_EQ(fs::path(description.installer), dir / "install");
    EXPECT_EQ(description.program, "setup.exe");
    // The product's marker is its program file's name without extension.
    EXPECT_EQ(Define(setup, "PRODUCT_FILE"), Define(product, "MARKER") + ".exe");
    // The build lines write the programs where the description takes them.
    EXPECT_NE(setup.find("-o install/setup.exe setup.c setup.res"), std::string::npos);
    EXPECT_NE(product.find("-o install/" + Define(setup, "PRODUCT_FILE") + " product.c product.res"),
              std::string::npos);

    // The picture loads in the launcher's own loader, and its regions are
    // the description's.
    PosixFileOpener files;
    SplashImage image;
    ASSERT_TRUE(image.Load(files, (dir / "splash.bmp").string()));
    EXPECT_EQ(image.Width(), starterPictureWidth);
    EXPECT_EQ(image.Height(), starterPictureHeight);
    EXPECT_EQ(fs::path(description.picture), dir / "splash.bmp");
    for (size_t i = 0; i < regionCount; ++i) {
        ASSERT_TRUE(description.regions[i].has_value()) << RegionLine(i).descriptionKey;
        const HotRect& r = *description.regions[i];
        const HotRect& drawn = starterRegions[i];
        EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::tie(drawn.left, drawn.top, drawn.right, drawn.bottom))
            << RegionLine(i).descriptionKey;
        // Clear of the window's border, which hides the last two columns and rows.
        EXPECT_GT(r.left, 0);
        EXPECT_LT(r.right, starterPictureWidth - 2);
        EXPECT_LT(r.bottom, starterPictureHeight - 2);
    }
}

TEST(TapdiscNew, WritesOnlyWhereItReplacesNothing) {
    Scratch scratch;
    // An empty folder is taken.
    fs::create_directory(scratch.path / "empty");
    EXPECT_EQ(Tapdisc("new " + (scratch.path / "empty").string()).status, 0);

    const fs::path used = scratch.path / "used";
    fs::create_directory(used);
    std::ofstream(used / "setup.c") << "mine";
    const CommandRun refused = Tapdisc("new " + used.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("replaces nothing"), std::string::npos) << refused.output;
    EXPECT_EQ(Read(used / "setup.c"), "mine");
    EXPECT_FALSE(fs::exists(used / "disc.toml"));

    std::ofstream(scratch.path / "file") << "mine";
    EXPECT_EQ(Tapdisc("new " + (scratch.path / "file").string()).status, 1);
    EXPECT_EQ(Read(scratch.path / "file"), "mine");
}

TEST(TapdiscCommands, RefuseWhatTheyCannotDoWithUsageStatus) {
    Scratch scratch;
    fs::create_directory(scratch.path / "disc");
    const std::string disc = (scratch.path / "disc").string();
    const std::string nowhere = (scratch.path / "nowhere").string();
    const std::string badSteps = (scratch.path / "steps.txt").string();
    std::ofstream(badSteps) << "# the disc's own\nexit-region exit\nopens x C:\\Windows\\notepad.exe N\n";
    const struct {
        std::string arguments;
        std::string said;
    } cases[] = {
        {"new", "no folder given"},
        // A steps file the walk cannot follow, said before anything is looked for.
        {"walk --steps " + badSteps + " " + disc,
         "the steps file " + badSteps + ": line 3: the program \"C:\\Windows\\notepad.exe\" is not a path below"},
        {"walk --steps " + nowhere + " " + disc, "cannot read the steps file " + nowhere},
        {"new a b", "one folder at a time"},
        {"new --force " + nowhere, "unknown option --force"},
        {"walk", "no disc folder or image given"},
        {"walk " + nowhere, "neither a disc folder nor an image"},
        {"walk " + disc + " " + disc, "one disc"},
        {"walk --install-wait 0 " + disc, "--install-wait needs a number"},
        {"walk --install-wait soon " + disc, "--install-wait needs a number"},
        {"walk --out", "--out needs a value"},
        {"walk --pages 5 " + disc, "--pages goes with --press-defaults"},
        {"walk --press-defaults --pages 0 " + disc, "--pages needs a number from 1 to 1000"},
        {"walk --code-page 65001 " + disc, "--code-page needs one of Windows' ANSI code pages, 874, 932"},
        {"walk --code-page ja " + disc, "--code-page needs one of"},
        // Said before any Wine is started.
        {"walk --windows-build " + nowhere + " " + disc, "the Windows build is missing: no " + nowhere},
    };
    for (const auto& c : cases) {
        const CommandRun run = Tapdisc(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.arguments << "\n" << run.output;
    }
    EXPECT_FALSE(fs::exists(nowhere));
}

// The walk's folder: what it did not write stops it before it starts, and
// stays as it was; the Windows build is not even looked for.
TEST(TapdiscWalk, RefusesAnOutFolderItDoesNotOwnAndTouchesNothingThere) {
    Scratch scratch;
    const fs::path disc = scratch.path / "disc";
    fs::create_directory(disc);
    const fs::path elsewhere = scratch.path / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "walk.txt") << "the author's";
    std::ofstream(elsewhere / "disc-1-mine.png") << "the author's";
    fs::create_directory_symlink(elsewhere, scratch.path / "link");
    const fs::path foreign = scratch.path / "foreign";
    fs::create_directory(foreign);
    std::ofstream(foreign / "disc-2-installer.png") << "the author's";
    std::ofstream(foreign / "notes.txt") << "the author's";
    const fs::path console = scratch.path / "console";
    fs::create_directory(console);
    std::ofstream(console / "installer-console.txt") << "the author's";
    const fs::path planted = scratch.path / "planted";
    fs::create_directory(planted);
    fs::create_symlink(elsewhere / "walk.txt", planted / "walk.txt");
    std::ofstream(planted / ".tapdisc-walk") << "walk.txt\n";
    const struct {
        fs::path out;
        std::string said;
    } cases[] = {
        {scratch.path / "link", "is a link: the kit writes only into a folder itself"},
        {foreign, "that the walk did not write (disc-2-installer.png)"},
        {console, "that the walk did not write (installer-console.txt)"},
        // Listed as its own, but a link: not a file the walk wrote.
        {planted, "that the walk did not write (walk.txt)"},
        {elsewhere / "walk.txt", "is not a folder"},
    };
    for (const auto& c : cases) {
        const CommandRun run = Tapdisc("walk --out " + c.out.string() + " --windows-build " +
                                       (scratch.path / "nowhere").string() + " " + disc.string());
        EXPECT_EQ(run.status, 2) << c.out << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.out << "\n" << run.output;
        EXPECT_EQ(run.output.find("the Windows build is missing"), std::string::npos) << run.output;
    }
    EXPECT_EQ(Read(elsewhere / "walk.txt"), "the author's");
    EXPECT_EQ(Read(elsewhere / "disc-1-mine.png"), "the author's");
    EXPECT_EQ(Read(foreign / "disc-2-installer.png"), "the author's");
    EXPECT_EQ(Read(console / "installer-console.txt"), "the author's");
    EXPECT_TRUE(fs::is_symlink(planted / "walk.txt"));
}

}  // namespace
