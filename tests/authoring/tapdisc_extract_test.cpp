// tapdisc extract on images that xorriso makes, and on the same images with
// names patched as an attacker would patch them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/test_files.h"

namespace fs = std::filesystem;
using namespace test_files;

namespace {

class Extract : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tapdisc-extract-XXXXXX";
        root = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(root); }

    // An image of `folder` below the root, made with these xorriso options.
    fs::path Image(const std::string& folder, const std::string& options, const std::string& name = "disc.iso") {
        const fs::path image = root / name;
        const ToolRun made = Shell("xorriso -as mkisofs -quiet " + options + " -input-charset UTF-8 -V DISC -o " +
                                   Quoted(image) + " " + Quoted(root / folder));
        EXPECT_EQ(made.status, 0) << made.output;
        return image;
    }

    ToolRun Run(const fs::path& image, const fs::path& into) {
        return RunTool("TAPDISC", "extract " + Quoted(image) + " " + Quoted(into));
    }

    fs::path root;
};

TEST_F(Extract, GivesBackTheFilesAsWindowsNamesThem) {
    Write(root / "src/A Long Name of Forty Characters, More.txt", "long");
    Write(root / "src/sub/deeper/empty.txt", "");
    // Three chunks and a bit: the copy goes a piece at a time.
    std::string big(3 * 1048576 + 77, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 13);
    Write(root / "src/sub/big.bin", big);
    fs::create_directories(root / "src/empty folder");
    // Joliet leaves links out, as Windows never sees them; the plain tree
    // holds them as empty files. Either way no link is made.
    fs::create_symlink("/etc/passwd", root / "src/passwd");
    fs::create_symlink("sub", root / "src/sublink");

    const ToolRun joliet = Run(Image("src", "-R -J -iso-level 1"), root / "out/joliet");
    ASSERT_EQ(joliet.status, 0) << joliet.output;
    EXPECT_NE(joliet.output.find("3 files in 3 folders"), std::string::npos) << joliet.output;
    EXPECT_EQ(Snapshot(root / "out/joliet"),
              (Tree{{"A Long Name of Forty Characters, More.txt", "file long"},
                    {"empty folder", "folder"},
                    {"sub", "folder"},
                    {"sub/big.bin", "file " + big},
                    {"sub/deeper", "folder"},
                    {"sub/deeper/empty.txt", "file "}}));

    // Without Joliet names: the plain tree's 8.3 names, Rock Ridge ignored.
    fs::remove(root / "src/A Long Name of Forty Characters, More.txt");
    fs::remove_all(root / "src/empty folder");
    const ToolRun plain = Run(Image("src", "-R -iso-level 1", "plain.iso"), root / "out/plain");
    ASSERT_EQ(plain.status, 0) << plain.output;
    const Tree back = Snapshot(root / "out/plain");
    EXPECT_EQ(back.at("SUB/BIG.BIN"), "file " + big);
    EXPECT_EQ(back.at("SUB/DEEPER/EMPTY.TXT"), "file ");
    EXPECT_EQ(back.at("PASSWD"), "file ");
    for (const auto& [name, what] : back) EXPECT_EQ(what.rfind("link", 0), std::string::npos) << name;
}

TEST_F(Extract, RefusesAFolderThatHoldsFilesOrAnImageThatIsNoRegularFile) {
    Write(root / "src/a.txt", "a");
    const fs::path image = Image("src", "-J");
    Write(root / "busy/mine.txt", "mine");
    const ToolRun busy = Run(image, root / "busy");
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.output.find("holds files"), std::string::npos) << busy.output;
    EXPECT_EQ(Snapshot(root / "busy"), (Tree{{"mine.txt", "file mine"}}));

    const ToolRun fifo = Shell("mkfifo " + Quoted(root / "fifo") + " && timeout 10 " + std::getenv("TAPDISC") +
                               " extract " + Quoted(root / "fifo") + " " + Quoted(root / "o"));
    EXPECT_EQ(fifo.status, 1) << fifo.output;
    EXPECT_NE(fifo.output.find("is not a regular file"), std::string::npos) << fifo.output;
    EXPECT_EQ(Run(root / "missing.iso", root / "o").status, 1);
    EXPECT_EQ(RunTool("TAPDISC", "extract " + Quoted(image)).status, 2);
}

// The Joliet directory records of a name in an image's bytes: the name's
// length 32 bytes into its record, whose own length (first byte) fits it.
std::vector<size_t> JolietRecords(const std::string& image, const std::u16string& name) {
    const size_t length = name.size() * 2;
    std::string wanted(1, static_cast<char>(length));
    for (char16_t unit : name) wanted += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    std::vector<size_t> records;
    for (size_t at = 0; (at = image.find(wanted, at)) != std::string::npos; ++at) {
        if (at >= 32 && static_cast<uint8_t>(image[at - 32]) == 33 + length + (length % 2 == 0)) records.push_back(at - 32);
    }
    return records;
}

struct Hostile {
    const char* what;
    std::u16string name;  // in place of "qq" (same length) in every Joliet record
    std::string shown;    // as the refusal names it
};

// The attack: a Joliet folder named ".." five levels deep. Windows
// reads the Joliet tree, so the plain one is left clean and only the names a
// Joliet reader sees are patched.
TEST_F(Extract, RefusesAnyNameThatCouldLeaveTheFolderAndWritesNothing) {
    Write(root / "victim/keep.txt", "the author's own");
    Write(root / "src/qq/qq/qq/qq/qq/keep.txt", "overwritten?");
    Write(root / "src/qq/qq/qq/qq/qq/new.txt", "created?");
    Write(root / "src/fine.txt", "fine");
    const std::string clean = Read(Image("src", "-J -iso-level 1"));
    const std::vector<Hostile> cases = {
        {"parent", u"..", "\"..\""},
        {"itself", u".", "\".\""},
        {"slash", u"q/", "\"q/\""},
        {"backslash", u"q\\", "\"q\\\""},
        {"drive", u"C:", "\"C:\""},
        {"control character", u"q\n", "\"q\\x0A\""},
        {"empty", u"", "\"\""},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = clean;
        const std::vector<size_t> records = JolietRecords(image, u"qq");
        ASSERT_EQ(records.size(), 5u);
        for (size_t at : records) {
            image[at + 32] = static_cast<char>(c.name.size() * 2);
            for (size_t i = 0; i < c.name.size(); ++i) {
                image[at + 33 + 2 * i] = static_cast<char>(c.name[i] >> 8);
                image[at + 34 + 2 * i] = static_cast<char>(c.name[i] & 0xFF);
            }
        }
        Write(root / "hostile.iso", image);
        const Tree before = Snapshot(root);
        const fs::path into = root / "victim/a/b/c/d/e/walk";
        const ToolRun run = Run(root / "hostile.iso", into);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("the Joliet tree cannot be read: a folder named " + c.shown), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
        EXPECT_EQ(Snapshot(root), before);
    }
}

// Names that cannot leave the folder but that Windows cannot open as
// written, or would take for another name there: refused as the build
// refuses them, before anything is written.
TEST_F(Extract, RefusesNamesWindowsCannotOpenOrWouldMerge) {
    Write(root / "src/nm1/a.txt", "one");
    Write(root / "src/nm2/b.txt", "two");
    const std::string clean = Read(Image("src", "-J -iso-level 1"));
    const std::vector<Hostile> cases = {
        {"device", u"CON", "CON: it is a device name"},
        {"device with an extension", u"aux", "aux: it is a device name"},
        {"trailing dot", u"a.", "a.: it ends with a dot or a space"},
        {"trailing space", u"b ", "b : it ends with a dot or a space"},
        {"unpaired surrogate", std::u16string(1, char16_t(0xD800)) + u"q", ": it holds half of a UTF-16 pair alone"},
        {"reserved character", u"a*b", "a*b: it holds a character Windows refuses"},
        {"case twin", u"NM2", "the same name to Windows as"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = clean;
        const std::vector<size_t> records = JolietRecords(image, u"nm1");
        ASSERT_EQ(records.size(), 1u);
        image[records[0] + 32] = static_cast<char>(c.name.size() * 2);
        for (size_t i = 0; i < c.name.size(); ++i) {
            image[records[0] + 33 + 2 * i] = static_cast<char>(c.name[i] >> 8);
            image[records[0] + 34 + 2 * i] = static_cast<char>(c.name[i] & 0xFF);
        }
        Write(root / "hostile.iso", image);
        const ToolRun run = Run(root / "hostile.iso", root / "out");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("names Windows cannot open or would take for one another: "), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(root / "out"));
    }
}

}  // namespace

namespace {

void Put32(std::string& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));      // little-endian
        image[at + 7 - i] = static_cast<char>(value >> (8 * i));  // then big-endian
    }
}

// Records pointing past the image, or many names sharing one large file's
// data (a small image that would unpack into far more than it holds), are
// refused before anything is written.
TEST_F(Extract, RefusesFilesBeyondTheImageOrHoldingMoreThanIt) {
    std::string big(600000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    Write(root / "src/big.bin", big);
    for (const char* name : {"s1", "s2", "s3"}) Write(root / "src" / name, name);
    const std::string clean = Read(Image("src", "-J -iso-level 1"));
    const std::vector<size_t> bigRecord = JolietRecords(clean, u"big.bin");
    ASSERT_EQ(bigRecord.size(), 1u);
    const std::string extentAndSize = clean.substr(bigRecord[0] + 2, 16);

    std::string beyond = clean;
    const std::vector<size_t> s1 = JolietRecords(beyond, u"s1");
    ASSERT_EQ(s1.size(), 1u);
    Put32(beyond, s1[0] + 10, 0x7FFFFFFF);
    Write(root / "beyond.iso", beyond);

    std::string shared = clean;
    for (const char16_t* name : {u"s1", u"s2", u"s3"}) {
        const std::vector<size_t> record = JolietRecords(shared, name);
        ASSERT_EQ(record.size(), 1u);
        shared.replace(record[0] + 2, 16, extentAndSize);
    }
    Write(root / "shared.iso", shared);

    for (const auto& [image, expected] : std::vector<std::pair<std::string, std::string>>{
             {"beyond.iso", "s1 lies beyond the image's end; nothing written"},
             {"shared.iso", "(files that share their data); nothing written"}}) {
        const ToolRun run = Run(root / image, root / "out");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(root / "out"));
    }
}

}  // namespace
