// The walk's folder between two walks: what a walk recorded is replaced,
// never what a link names, and the author's other files stay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/authoring/walk/walk_out.h"

namespace fs = std::filesystem;

namespace {

// Exercises ClaimWalkOut, RecordWalkOut and IsWalkOutputName on real files. A claim makes the
// folder ready and removes what the last record listed, RecordWalkOut then writes the names of the
// present outputs into walkOutList, and the next claim works from that list. The tests that touch
// the disk each hold a Scratch, a fresh folder that its destructor removes with its contents, so
// they share no state and can run in any order.
struct Scratch {
    fs::path path;
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/walk-out-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() { fs::remove_all(path); }
};

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(WalkOut, ReplacesOnlyWhatTheEarlierWalkWrote) {
    Scratch scratch;
    // Neither "a" nor "b.walk" exists yet, so the claim has to create the parent too.
    const fs::path out = scratch.path / "a" / "b.walk";
    ASSERT_TRUE(ClaimWalkOut(out.string()).claimed);
    ASSERT_TRUE(fs::is_directory(out));
    // What a walk writes, and the author's own file beside it.
    std::ofstream(out / "walk.txt") << "report";
    std::ofstream(out / "disc-2-installer.png") << "shot";
    std::ofstream(out / "notes.txt") << "the author's";
    std::string error;
    ASSERT_TRUE(RecordWalkOut(out.string(), error)) << error;
    // The list is sorted by name, not by time of writing, and leaves out notes.txt, which has no
    // output's name.
    EXPECT_EQ(Read(out / walkOutList), "disc-2-installer.png\nwalk.txt\n");

    const WalkOutClaim again = ClaimWalkOut(out.string());
    ASSERT_TRUE(again.claimed) << again.refusal;
    EXPECT_EQ(again.removed, (std::vector<std::string>{"disc-2-installer.png", "walk.txt"}));
    EXPECT_FALSE(fs::exists(out / "walk.txt"));
    EXPECT_FALSE(fs::exists(out / "disc-2-installer.png"));
    EXPECT_EQ(Read(out / "notes.txt"), "the author's");

    // A file by an output's name that came after the walk is not its own.
    std::ofstream(out / "disc-9-later.bmp") << "the author's";
    // The name fits an output's pattern but is missing from the list, so the claim is refused as a
    // whole and the refusal names the file.
    const WalkOutClaim refused = ClaimWalkOut(out.string());
    EXPECT_FALSE(refused.claimed);
    EXPECT_NE(refused.refusal.find("disc-9-later.bmp"), std::string::npos) << refused.refusal;
    EXPECT_EQ(Read(out / "disc-9-later.bmp"), "the author's");
}

TEST(WalkOut, LooksWithoutTouching) {
    Scratch scratch;
    const fs::path out = scratch.path / "new.walk";
    // Looking at a missing folder reports that it could be claimed, yet does not create it.
    EXPECT_TRUE(ClaimWalkOut(out.string(), WalkOutAct::Look).claimed);
    EXPECT_FALSE(fs::exists(out));
    fs::create_directory(out);
    std::ofstream(out / "walk.txt") << "report";
    std::string error;
    ASSERT_TRUE(RecordWalkOut(out.string(), error)) << error;
    EXPECT_TRUE(ClaimWalkOut(out.string(), WalkOutAct::Look).claimed);
    EXPECT_EQ(Read(out / "walk.txt"), "report");
}

TEST(WalkOut, NeverWritesItsListThroughALink) {
    Scratch scratch;
    const fs::path out = scratch.path / "out";
    fs::create_directory(out);
    std::ofstream(scratch.path / "target") << "the author's";
    fs::create_symlink(scratch.path / "target", out / walkOutList);
    EXPECT_FALSE(ClaimWalkOut(out.string()).claimed);
    std::string error;
    // Recording succeeds by putting a regular file where the link was; writing through the link
    // would have changed the target.
    ASSERT_TRUE(RecordWalkOut(out.string(), error)) << error;
    EXPECT_EQ(Read(scratch.path / "target"), "the author's");
    EXPECT_FALSE(fs::is_symlink(out / walkOutList));
}

TEST(WalkOut, KnowsItsOutputsByName) {
    const struct {
        const char* name;
        bool output;
    } cases[] = {{"walk.txt", true},       {"extract.log", false},  {"disc-2-installer.png", true},
                 {"disc-3-page-1.bmp", true}, {"disc-.png", false}, {"disc-1.jpg", false},
                 {"notes.txt", false},     {"../walk.txt", false}, {"x/disc-1-a.png", false}};
    // "disc-.png" fails for having nothing after the dash, and a name with a folder part fails
    // even where its last part would match.
    for (const auto& c : cases) EXPECT_EQ(IsWalkOutputName(c.name), c.output) << c.name;
}

}  // namespace
