// The walk's folder between two walks: what a walk recorded is replaced,
// never what a link names, and the author's other files stay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// What a walk writes, staged in a private folder, with a file of another
// name beside it that is not the walk's.
void Stage(const fs::path& staged, const std::vector<std::string>& names) {
    fs::create_directories(staged);
    for (const std::string& name : names) std::ofstream(staged / name) << "walk's " << name;
    std::ofstream(staged / "stray.log") << "not an output";
}

TEST(WalkOut, ReplacesOnlyWhatTheEarlierWalkWrote) {
    Scratch scratch;
    const fs::path out = scratch.path / "a" / "b.walk", staged = scratch.path / "staged";
    WalkOutClaim claim = ClaimWalkOut(out.string());
    ASSERT_TRUE(claim.claimed) << claim.refusal;
    ASSERT_TRUE(fs::is_directory(out));
    std::ofstream(out / "notes.txt") << "the author's";
    Stage(staged, {"walk.txt", "disc-2-installer.png"});
    std::string error;
    ASSERT_TRUE(PublishWalkOut(claim, staged.string(), error)) << error;
    EXPECT_EQ(Read(out / walkOutList), "disc-2-installer.png\nwalk.txt\n");
    EXPECT_EQ(Read(out / "walk.txt"), "walk's walk.txt");
    EXPECT_FALSE(fs::exists(out / "stray.log"));
    claim = {};

    {
        const WalkOutClaim again = ClaimWalkOut(out.string());
        ASSERT_TRUE(again.claimed) << again.refusal;
        EXPECT_EQ(again.removed, (std::vector<std::string>{"disc-2-installer.png", "walk.txt"}));
    }
    EXPECT_FALSE(fs::exists(out / "walk.txt"));
    EXPECT_FALSE(fs::exists(out / "disc-2-installer.png"));
    EXPECT_EQ(Read(out / "notes.txt"), "the author's");

    // A file by an output's name that came after the walk is not its own.
    std::ofstream(out / "disc-9-later.bmp") << "the author's";
    const WalkOutClaim refused = ClaimWalkOut(out.string());
    EXPECT_FALSE(refused.claimed);
    EXPECT_NE(refused.refusal.find("disc-9-later.bmp"), std::string::npos) << refused.refusal;
    EXPECT_EQ(Read(out / "disc-9-later.bmp"), "the author's");
}

TEST(WalkOut, LooksWithoutTouching) {
    Scratch scratch;
    const fs::path out = scratch.path / "new.walk";
    EXPECT_TRUE(ClaimWalkOut(out.string(), WalkOutAct::Look).claimed);
    EXPECT_FALSE(fs::exists(out));
    {
        WalkOutClaim claim = ClaimWalkOut(out.string());
        Stage(scratch.path / "staged", {"walk.txt"});
        std::string error;
        ASSERT_TRUE(PublishWalkOut(claim, (scratch.path / "staged").string(), error)) << error;
    }
    EXPECT_TRUE(ClaimWalkOut(out.string(), WalkOutAct::Look).claimed);
    EXPECT_EQ(Read(out / "walk.txt"), "walk's walk.txt");
}

TEST(WalkOut, RefusesAListThatIsALinkAndAFolderThatIsOne) {
    Scratch scratch;
    const fs::path out = scratch.path / "out";
    fs::create_directory(out);
    std::ofstream(scratch.path / "target") << "the author's";
    fs::create_symlink(scratch.path / "target", out / walkOutList);
    EXPECT_FALSE(ClaimWalkOut(out.string()).claimed);
    fs::create_symlink(out, scratch.path / "link");
    const WalkOutClaim link = ClaimWalkOut((scratch.path / "link").string());
    EXPECT_FALSE(link.claimed);
    EXPECT_NE(link.refusal.find("is a link"), std::string::npos) << link.refusal;
    EXPECT_EQ(Read(scratch.path / "target"), "the author's");
    // Named with a slash at its end, the link names the folder it points to.
    fs::remove(out / walkOutList);
    EXPECT_TRUE(ClaimWalkOut((scratch.path / "link").string() + "/").claimed);
}

// A second walk into the folder while the first holds it is refused, saying so.
TEST(WalkOut, OneWalkAtATime) {
    Scratch scratch;
    const fs::path out = scratch.path / "out";
    const WalkOutClaim first = ClaimWalkOut(out.string());
    ASSERT_TRUE(first.claimed) << first.refusal;
    const WalkOutClaim second = ClaimWalkOut(out.string());
    EXPECT_FALSE(second.claimed);
    EXPECT_NE(second.refusal.find("another tapdisc run"), std::string::npos) << second.refusal;
}

// Links planted at the outputs' names after the claim, as another process
// sharing the folder would: each is left as it is and named, nothing is
// written through it, and the rest still arrive.
TEST(WalkOut, NeverWritesThroughALinkPlantedAfterTheClaim) {
    const char* asked = std::getenv("RACE_RUNS");  // the long count, by hand
    for (int run = 0, runs = asked ? std::max(1, std::atoi(asked)) : 200; run < runs; ++run) {
        Scratch scratch;
        const fs::path out = scratch.path / "out", staged = scratch.path / "staged";
        std::ofstream(scratch.path / "victim") << "the author's";
        WalkOutClaim claim = ClaimWalkOut(out.string());
        ASSERT_TRUE(claim.claimed) << claim.refusal;
        Stage(staged, {"walk.txt", "disc-1-start.png"});
        SetFileMomentHook([&](FileMoment moment, int, const std::string& name) {
            if (moment == FileMoment::Replace && name == "walk.txt") fs::create_symlink(scratch.path / "victim", out / name);
        });
        std::string error;
        EXPECT_FALSE(PublishWalkOut(claim, staged.string(), error));
        SetFileMomentHook(nullptr);
        EXPECT_NE(error.find("walk.txt was put there by another process"), std::string::npos) << error;
        ASSERT_EQ(Read(scratch.path / "victim"), "the author's");
        EXPECT_TRUE(fs::is_symlink(out / "walk.txt"));
        EXPECT_EQ(Read(out / "disc-1-start.png"), "walk's disc-1-start.png");
        EXPECT_EQ(Read(out / walkOutList), "disc-1-start.png\n");
    }
}

TEST(WalkOut, KnowsItsOutputsByName) {
    const struct {
        const char* name;
        bool output;
    } cases[] = {{"walk.txt", true},       {"extract.log", false},  {"disc-2-installer.png", true},
                 {"disc-3-page-1.bmp", true}, {"disc-.png", false}, {"disc-1.jpg", false},
                 {"notes.txt", false},     {"../walk.txt", false}, {"x/disc-1-a.png", false},
                 {"installer-console.txt", true}, {"installer-console.txt.bak", false}};
    for (const auto& c : cases) EXPECT_EQ(IsWalkOutputName(c.name), c.output) << c.name;
}

}  // namespace
