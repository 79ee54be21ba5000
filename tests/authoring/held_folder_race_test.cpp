// The kit attacked while it runs: another process that shares the folders it
// writes plants a link, or swaps a folder for one, at the dangerous moment
// (through the file layer's hook for tests, or a thread that loops). Each
// time nothing outside the tool's folders changes and the tool says what
// happened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

#include "authoring/test_files.h"
#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/disc/disc_build.h"
#include "launcher/authoring/disc/image/iso_extract.h"
#include "launcher/authoring/files/held_folder.h"
#include "launcher/authoring/picture/picture_convert.h"

namespace fs = std::filesystem;
using namespace test_files;

namespace {

// How often each race runs: RACE_RUNS for the long count, else a count that
// keeps the test short.
int Runs(int usual) {
    const char* asked = std::getenv("RACE_RUNS");
    return asked != nullptr ? std::max(1, std::atoi(asked)) : usual;
}

struct Scratch {
    fs::path root;
    Scratch() {
        char pattern[] = "/tmp/tapdisc-race-XXXXXX";
        root = mkdtemp(pattern);
        // The other process's own files, which must stay as they are.
        Write(root / "victim/keep.txt", "the victim's");
        Write(root / "victim/acme-test-preview.png", "the victim's picture");
    }
    ~Scratch() {
        SetFileMomentHook(nullptr);
        fs::remove_all(root);
    }
    Tree Victim() const { return Snapshot(root / "victim"); }
};

// A 24-bit BMP of 16 x 12.
std::string Splash() {
    std::string bmp = "BM";
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(54 + 16 * 12 * 3, 4), put(0, 4), put(54, 4), put(40, 4), put(16, 4), put(12, 4), put(1, 2), put(24, 2);
    put(0, 4), put(16 * 12 * 3, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int i = 0; i < 16 * 12; ++i) bmp += std::string{static_cast<char>(i * 7), static_cast<char>(i * 3), '\x40'};
    return bmp;
}

// A build in this process, so that the hook sees its moments; the payload
// left out when none.
BuildOutcome Build(const fs::path& root, const std::optional<std::string>& payload = "the author's payload") {
    Write(root / "bin/Tapstart.exe", KitProgram("Tapstart"));
    Write(root / "install/setup.exe", ProgramBytes("installer"));
    if (payload) {
        Write(root / "install/data/payload.bin", *payload);
    } else {
        fs::remove(root / "install/data/payload.bin");
    }
    Write(root / "splash.bmp", Splash());
    Write(root / "disc.toml",
          "label = \"ACME_TEST\"\nproduct = \"Acme Test\"\nregistry_key = '.DEFAULT\\Software\\Acme\\Test'\n"
          "value_name = \"ProgramPath\"\ninstaller = \"install\"\nprogram = \"setup.exe\"\npicture = \"splash.bmp\"\n"
          "start = [1, 1, 8, 8]\ninspector = false\nprograms = \"bin\"\n");
    BuildRequest request;
    std::vector<std::string> problems;
    EXPECT_TRUE(ReadDescription((root / "disc.toml").string(), request.description, problems));
    request.out = (root / "out").string();
    request.program = "tapdisc build";
    request.sourceDateEpoch = "1700000000";
    const PictureSize& size = request.description.pictureSize;
    return BuildDisc(request, [&size](const auto& input, auto& bmp, std::string& why, PictureConversion& conversion) {
        return ConvertPicture(input, bmp, why, conversion, size);
    });
}

TEST(BuildUnderAttack, APreviewLinkPlantedAfterTheChecksIsNeverWrittenThrough) {
    for (int run = 0; run < Runs(10); ++run) {
        Scratch s;
        const Tree before = s.Victim();
        SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
            if (moment == FileMoment::Create && name == "acme-test-preview.png") {
                fs::create_symlink(s.root / "victim/acme-test-preview.png", s.root / "out" / name);
            }
        });
        const BuildOutcome outcome = Build(s.root);
        EXPECT_EQ(outcome.status, exitRefused);
        EXPECT_NE(outcome.errors.find("acme-test-preview.png was put there by another process"), std::string::npos)
            << outcome.errors;
        ASSERT_EQ(s.Victim(), before);
        EXPECT_TRUE(fs::is_symlink(s.root / "out/acme-test-preview.png"));
    }
}

TEST(BuildUnderAttack, TheDiscFolderSwappedForALinkDuringTheCopyIsRefused) {
    for (int run = 0; run < Runs(10); ++run) {
        Scratch s;
        const Tree before = s.Victim();
        bool swapped = false;
        SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
            if (!swapped && moment == FileMoment::Create && name == "setup.exe") {
                swapped = true;
                fs::rename(s.root / "out/disc", s.root / "out/disc.moved");
                fs::create_directory_symlink(s.root / "victim", s.root / "out/disc");
            }
        });
        const BuildOutcome outcome = Build(s.root);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(outcome.status, exitRefused);
        EXPECT_NE(outcome.errors.find("was moved or replaced by another process"), std::string::npos) << outcome.errors;
        ASSERT_EQ(s.Victim(), before);
        EXPECT_FALSE(fs::exists(s.root / "out/acme-test.iso"));
    }
}

TEST(BuildUnderAttack, AnInstallerSubFolderSwappedForALinkPutsNothingFromOutsideOnTheDisc) {
    for (int run = 0; run < Runs(10); ++run) {
        Scratch s;
        Write(s.root / "victim/payload.bin", "the victim's secret");
        const Tree before = s.Victim();
        bool swapped = false;
        SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
            if (!swapped && moment == FileMoment::Open && name == "data/payload.bin") {
                swapped = true;
                fs::rename(s.root / "install/data", s.root / "install/data.moved");
                fs::create_directory_symlink(s.root / "victim", s.root / "install/data");
            }
        });
        const BuildOutcome outcome = Build(s.root);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(outcome.status, exitRefused);
        EXPECT_NE(outcome.errors.find("changed while the disc was made"), std::string::npos) << outcome.errors;
        ASSERT_EQ(s.Victim(), before);
        EXPECT_FALSE(fs::exists(s.root / "out/acme-test.iso"));
        for (const auto& [path, bytes] : Snapshot(s.root / "out")) EXPECT_EQ(bytes.find("secret"), std::string::npos) << path;
    }
}

// A build again updates the disc folder in place: a link planted where it
// replaces a changed file or removes a gone one, or a kept folder swapped for
// a link before it writes into it, is never written or removed through.
TEST(BuildUnderAttack, ALinkPlantedInTheDiscFolderDuringARebuildIsNeverFollowed) {
    struct Case {
        const char* what;
        std::optional<std::string> payload;  // for the second build
        FileMoment moment;
        std::string name;
        std::function<void(const fs::path& root)> plant;
        std::string expected;
    };
    // Made beside the file and renamed over it, so that the link cannot
    // take the file's inode number as its own.
    const auto fileLink = [](const fs::path& root) {
        fs::create_symlink(root / "victim/keep.txt", root / "out/disc/install/data/link");
        fs::rename(root / "out/disc/install/data/link", root / "out/disc/install/data/payload.bin");
    };
    const std::vector<Case> cases = {
        {"a changed file, as it is replaced", "the author's payload, changed", FileMoment::Replace, "payload.bin",
         fileLink, "payload.bin was put there by another process"},
        {"a gone file, as it is removed", std::nullopt, FileMoment::Remove, "payload.bin", fileLink,
         "payload.bin was replaced by another process"},
        {"a kept folder, as the changed file in it is written", "the author's payload, changed", FileMoment::Open,
         "install/data",
         [](const fs::path& root) {
             fs::rename(root / "out/disc/install/data", root / "out/data.moved");
             fs::create_directory_symlink(root / "victim", root / "out/disc/install/data");
         },
         "out/disc/install/data is there and is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        ASSERT_EQ(Build(s.root).status, exitDone);
        const Tree before = s.Victim();
        bool planted = false;
        SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
            if (!planted && moment == c.moment && name == c.name) {
                planted = true;
                c.plant(s.root);
            }
        });
        const BuildOutcome outcome = Build(s.root, c.payload);
        SetFileMomentHook(nullptr);
        EXPECT_TRUE(planted);
        EXPECT_EQ(outcome.status, exitRefused);
        EXPECT_NE(outcome.errors.find(c.expected), std::string::npos) << outcome.errors;
        ASSERT_EQ(s.Victim(), before);
    }
}

TEST(BuildUnderAttack, ASecondBuildIntoTheFolderSaysAnotherRuns) {
    Scratch s;
    BuildOutcome second;
    SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
        if (moment == FileMoment::Create && name == "tapstart.txt") {
            SetFileMomentHook(nullptr);
            second = Build(s.root);
        }
    });
    const BuildOutcome first = Build(s.root);
    EXPECT_EQ(first.status, exitDone) << first.errors;
    EXPECT_EQ(second.status, exitRefused);
    EXPECT_NE(second.errors.find("another tapdisc run (a build, walk or extract) is writing into"), std::string::npos)
        << second.errors;
}

// An image of a few files, made once for the extract races.
class ExtractUnderAttack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tapdisc-race-image-XXXXXX";
        folder = mkdtemp(pattern);
        Write(folder / "src/readme.txt", "the image's readme");
        Write(folder / "src/sub/deep.txt", "the image's deep file");
        const ToolRun made = Shell("xorriso -as mkisofs -quiet -J -input-charset UTF-8 -V DISC -o " +
                                   Quoted(folder / "disc.iso") + " " + Quoted(folder / "src"));
        ASSERT_EQ(made.status, 0) << made.output;
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static fs::path folder;
};
fs::path ExtractUnderAttack::folder;

TEST_F(ExtractUnderAttack, AFolderSwappedForALinkAfterItWasFoundEmptyIsNeverWrittenThrough) {
    for (int run = 0; run < Runs(300); ++run) {
        Scratch s;
        const Tree before = s.Victim();
        fs::create_directory(s.root / "dir");
        bool swapped = false;
        // The folder was found empty; at its first file it is a link to the
        // full foreign folder.
        SetFileMomentHook([&](FileMoment moment, int, const std::string&) {
            if (swapped || moment != FileMoment::Create) return;
            swapped = true;
            fs::rename(s.root / "dir", s.root / "dir.moved");
            fs::create_directory_symlink(s.root / "victim", s.root / "dir");
        });
        const Extraction result = ExtractImage((folder / "disc.iso").string(), (s.root / "dir").string());
        SetFileMomentHook(nullptr);
        EXPECT_TRUE(swapped);
        ASSERT_EQ(s.Victim(), before) << result.error;
        EXPECT_NE(result.error.find("was moved or replaced by another process"), std::string::npos) << result.error;
        EXPECT_EQ(Read(s.root / "dir.moved/sub/deep.txt"), "the image's deep file");
    }
}

// A thread swaps the folder named with a link to a full foreign folder, as
// fast as it can, while extract runs: either the tool meets the link and
// refuses, or it holds the real folder and writes there; never into the
// foreign one.
TEST_F(ExtractUnderAttack, AFolderSwappedInALoopNeverSendsAWriteOutside) {
    int refused = 0, written = 0;
    for (int run = 0; run < Runs(300); ++run) {
        Scratch s;
        const Tree before = s.Victim();
        const fs::path dir = s.root / "dir", other = s.root / "other";
        fs::create_directory(dir);
        fs::create_directory_symlink(s.root / "victim", other);
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
            while (!stop) syscall(SYS_renameat2, AT_FDCWD, dir.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        });
        const Extraction result = ExtractImage((folder / "disc.iso").string(), dir.string());
        stop = true;
        swapper.join();
        (result.error.empty() ? written : refused) += 1;
        ASSERT_EQ(s.Victim(), before) << result.error;
    }
    std::cout << "extract with its folder swapped in a loop: " << written << " written into the real folder, " << refused
              << " refused\n";
}

TEST(NewUnderAttack, AFolderThatIsALinkIsRefusedUnlessNamedWithASlash) {
    Scratch s;
    fs::create_directory(s.root / "empty");
    fs::create_directory_symlink(s.root / "empty", s.root / "link");
    fs::create_directory_symlink(s.root / "victim", s.root / "full");
    std::string why;
    EXPECT_FALSE(HeldFolder::OpenNamed((s.root / "link").string(), true, why));
    EXPECT_NE(why.find("is a link"), std::string::npos) << why;
    EXPECT_NE(why.find("link/"), std::string::npos) << why;
    const std::optional<HeldFolder> named = HeldFolder::OpenNamed((s.root / "link").string() + "/", true, why);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Identity(), HeldFolder::OpenNamed((s.root / "empty").string(), false, why)->Identity());
}

// Out of memory or any other failure inside a command: one line and
// status 4, never an abort.
TEST(ToolFailure, EndsWithALineAndItsStatus) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCaught("tapdisc build", []() -> int { throw std::bad_alloc(); }), exitFailed);
    EXPECT_EQ(RunCaught("tapdisc check", []() -> int { throw std::runtime_error("a reason"); }), exitFailed);
    EXPECT_EQ(RunCaught("tapdisc new", [] { return exitDone; }), exitDone);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tapdisc build: out of memory; it stopped there\ntapdisc check: failed: a reason\n");
}

}  // namespace
