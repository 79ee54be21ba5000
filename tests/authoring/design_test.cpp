// tapdisc design's parts below the page: the requests it takes, the server's
// gate, and the session that checks the page's regions and saves them into
// a description made by the test.

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/test_files.h"
#include "launcher/authoring/design/design_server.h"
#include "launcher/authoring/design/design_session.h"
#include "launcher/authoring/design/design_values.h"
#include "launcher/authoring/starter/starter_picture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The good request is read first and its result stays as the baseline for the refusals further
// down. The reader stores the regions by position: start at 0, exit at 1, install at 2. A null
// region becomes an empty one, and negative edges such as -5 are taken.
TEST(DesignValues, TakesTheThreeRegionsAndTheSizeAndRefusesAnythingElseWithItsReason) {
    const std::string good =
        R"({"regions": {"start": [1, 2, 30, 40], "exit": null, "install": [-5, 0, 5, 9]}, "picture_size": [640, 480], "picture_fit": "fit"})";
    DesignValues values;
    std::string why;
    ASSERT_TRUE(ReadDesignValues(good, values, why)) << why;
    EXPECT_EQ(values.regions[0], (HotRect{1, 2, 30, 40}));
    EXPECT_FALSE(values.regions[1]);
    EXPECT_EQ(values.regions[2], (HotRect{-5, 0, 5, 9}));
    EXPECT_EQ(values.pictureSize.width, 640);
    EXPECT_EQ(values.pictureSize.fit, PictureFit::fit);

    // Builds a request that is valid except for the part a case passes in: exit and install are
    // null and the defaults for size and fit are acceptable, so the reason given can only come
    // from the changed part.
    const auto body = [](const std::string& start, const std::string& size = "null", const std::string& fit = "\"fill\"") {
        return R"({"regions": {"start": )" + start + R"(, "exit": null, "install": null}, "picture_size": )" + size +
               R"(, "picture_fit": )" + fit + "}";
    };
    struct Case {
        std::string body;
        std::string why;
    };
    // Each reason is compared whole, so a reworded message fails here. 18446744073709551615 is
    // 2^64 - 1: squeezed into a signed 64-bit number it would become -1 and pass the range, so the
    // reader has to refuse it before any such conversion. [10, 2, 10, 4] has equal left and right,
    // which counts as empty and is refused. The last body is blanks only, one byte over the limit,
    // and must be refused for its length, not as bad JSON.
    const std::vector<Case> refused = {
        {"not json", "the request is not JSON"},
        {"[1, 2]", "the request is not a JSON object"},
        {R"({"regions": {}, "picture_size": null})", "regions, picture_size and picture_fit are all needed"},
        {R"({"regions": {}, "picture_size": null, "picture_fit": "fill", "path": "/etc/passwd"})", "no such key: path"},
        {R"({"regions": {"start": null, "exit": null, "begin": null}, "picture_size": null, "picture_fit": "fill"})",
         "regions: install is missing"},
        {body("[1, 2, 3]"), "start: [left, top, right, bottom], four whole numbers from -32767 to 32767"},
        {body("[1.5, 2, 3, 4]"), "start: [left, top, right, bottom], four whole numbers from -32767 to 32767"},
        {body("[1, 2, 3, 40000]"), "start: [left, top, right, bottom], four whole numbers from -32767 to 32767"},
        {body("[1, 2, 3, 18446744073709551615]"), "start: [left, top, right, bottom], four whole numbers from -32767 to 32767"},
        {body("[\"1\", 2, 3, 4]"), "start: [left, top, right, bottom], four whole numbers from -32767 to 32767"},
        {body("[10, 2, 10, 4]"), "start: right must exceed left and bottom must exceed top"},
        {body("[1, 5, 10, 4]"), "start: right must exceed left and bottom must exceed top"},
        {body("null", "[2, 480]"), "picture_size: [width, height], each from 3 to 8192"},
        {body("null", "[640, 480, 1]"), "picture_size: [width, height], each from 3 to 8192"},
        {body("null", "null", "\"stretch\""), "picture_fit: \"fill\" or \"fit\""},
        {R"({"regions": [[[[[[1]]]]]]})", "the request nests deeper than the page's"},
        {std::string(designBodyLimit + 1, ' '), "the request is longer than 16384 bytes"},
    };
    for (const Case& c : refused) {
        // Starts as a copy of the good values, not as empty ones, so that a reader which fills in
        // some fields before it refuses is caught by the comparison below.
        DesignValues kept = values;
        why.clear();
        // Only the first 80 characters go into the message, since one body is longer than 16384
        // bytes.
        EXPECT_FALSE(ReadDesignValues(c.body, kept, why)) << c.body.substr(0, 80);
        EXPECT_EQ(why, c.why) << c.body.substr(0, 80);
        EXPECT_TRUE(kept == values) << "a refused request changes nothing";
    }
}

// The host must match one of two exact spellings with the port. A missing port, another port, text
// after the port, capitals, the IPv6 loopback and a neighbouring loopback address are all refused.
TEST(DesignServerGate, AnswersOnlyToItsOwnHostAndToken) {
    EXPECT_TRUE(DesignHostAllowed("127.0.0.1:8123", 8123));
    EXPECT_TRUE(DesignHostAllowed("localhost:8123", 8123));
    for (const char* host : {"127.0.0.1", "localhost", "127.0.0.1:8124", "evil.example:8123", "127.0.0.1:8123.evil",
                             "LOCALHOST:8123", "[::1]:8123", "127.0.0.2:8123", ""}) {
        EXPECT_FALSE(DesignHostAllowed(host, 8123)) << host;
    }
    // Two tokens made one after the other must differ, so a fixed or repeated value fails.
    const std::string token = NewDesignToken();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, NewDesignToken());
    EXPECT_TRUE(SameToken(token, token));
    std::string other = token;
    // Changes the last character only, and surely: an 'a' becomes 'b', anything else becomes 'a'.
    // A comparison that stops short of the end would miss it.
    other.back() = other.back() == 'a' ? 'b' : 'a';
    EXPECT_FALSE(SameToken(token, other));
    // Lengths of 63 and 0 against 64: a shorter token must not match as a part of the longer one.
    EXPECT_FALSE(SameToken(token, token.substr(1)));
    EXPECT_FALSE(SameToken(token, ""));
}

// Owns a fresh folder for one test and removes it with everything in it when the test ends.
class Scratch {
public:
    Scratch() {
        // A writable array, because mkdtemp puts the real name in place of the X's; a pointer to a
        // string literal would not do.
        char name[] = "/tmp/tapdisc-design-XXXXXX";
        path = mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// A description in the author's own layout: comments, blank lines, CR LF
// line ends, a list over lines, a key the page will add missing.
const std::string description =
    "# Our disc.\r\n"
    "label = \"DESIGN_TEST\"\r\n"
    "product = \"Design Test\"   # the name\r\n"
    "registry_key = '.DEFAULT\\Software\\Test'\r\n"
    "value_name = \"ProgramPath\"\r\n"
    "installer = \"setup.exe\"\r\n"
    "\r\n"
    "picture = \"splash.bmp\"\r\n"
    "start = [25, 240, 155, 290]  # the start button\r\n"
    "exit = [\r\n"
    "  325,  # left\r\n"
    "  240,\r\n"
    "  455,\r\n"
    "  290,\r\n"
    "]\r\n";

// Each test gets a folder holding exactly three files: the picture, the installer and the
// description. The save test counts on that number.
class DesignSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<unsigned char> picture = StarterPicture();
        test_files::Write(scratch.path / "splash.bmp", std::string(picture.begin(), picture.end()));
        test_files::Write(scratch.path / "setup.exe", "MZ");
        test_files::Write(file, description);
        // Set explicitly, so that the mode does not depend on the umask and the save test can tell
        // whether the new file takes it over.
        chmod(file.c_str(), 0640);
    }

    // Turns an answer back into the request the page would send, and passes it through the real
    // reader. The answer lists its regions as objects with a key and a rect, while the request
    // wants them by name: key "start" with rect [25, 240, 155, 290] becomes regions.start. Tests
    // then change single fields of the result.
    DesignValues Values(const DesignAnswer& answer) {
        DesignValues values;
        std::string why;
        json asked = {{"regions", json::object()}, {"picture_size", answer.body["picture_size"]},
                      {"picture_fit", answer.body["picture_fit"]}};
        for (const json& region : answer.body["regions"]) asked["regions"][region["key"].get<std::string>()] = region["rect"];
        EXPECT_TRUE(ReadDesignValues(asked.dump(), values, why)) << why;
        return values;
    }

    // The codes of one region's findings, in the answer's order. Regions count from 0 as in
    // DesignValues; -1 picks the findings that belong to the disc and to no region.
    static std::vector<std::string> Codes(const DesignAnswer& answer, int region) {
        std::vector<std::string> codes;
        for (const json& f : answer.body["findings"]) {
            if (f["region"] == region) codes.push_back(f["code"]);
        }
        return codes;
    }

    // Must stay declared before file, whose initializer uses scratch.path: members are initialized
    // in the order they are declared.
    Scratch scratch;
    fs::path file = scratch.path / "disc.toml";
};

TEST_F(DesignSessionTest, ChecksThePagesRegionsAsTheCommandLineSaysIt) {
    DesignSession session(file.string(), {});
    DesignAnswer state = session.State();
    ASSERT_TRUE(state.body["readable"]) << state.body.dump();
    EXPECT_EQ(state.body["picture"]["visible_width"], state.body["picture"]["width"].get<int>() - 2);
    EXPECT_TRUE(Codes(state, 0).empty()) << state.body.dump();
    // The launcher is not built here: the check takes it as there, and says so once.
    std::vector<std::string> disc = Codes(state, -1);
    EXPECT_EQ(std::count(disc.begin(), disc.end(), "not-built"), 1) << state.body.dump();
    EXPECT_EQ(std::count(disc.begin(), disc.end(), "launcher-not-ours"), 0) << state.body.dump();
    EXPECT_EQ(std::count(disc.begin(), disc.end(), "launcher-missing"), 0) << state.body.dump();

    // Off what the window shows: the check's own finding, in its words,
    // tied to the start region; nothing written.
    DesignValues values = Values(state);
    values.regions[0] = HotRect{1000, 240, 1100, 290};
    DesignAnswer moved = session.Check(values);
    EXPECT_EQ(Codes(moved, 0), std::vector<std::string>{"rect-outside"});
    std::string text;
    for (const json& f : moved.body["findings"]) {
        if (f["region"] == 0) text = f["text"];
    }
    // Searching from position 0 only and expecting 0 means "starts with". The 9:9 is the place of
    // the value in the description: start is on its ninth line, the blank one counted, and the
    // bracket is the ninth character there.
    EXPECT_EQ(text.rfind(file.string() + ":9:9: start: warning: the launch region 1000 240 1100 290 lies outside", 0), 0u)
        << text;
    EXPECT_NE(text.find("(tapstart.txt line 5)"), std::string::npos) << text;
    EXPECT_TRUE(moved.body["regions"][0]["clickable"].is_null());
    EXPECT_TRUE(moved.body["changed"]);
    EXPECT_EQ(test_files::Read(file), description);

    // Back under the border: only the part a click reaches is clickable.
    const int width = state.body["picture"]["width"];
    // The region ends at the picture's own right edge, two columns past what is visible. With a
    // picture 640 wide, 620 to 640 would be clickable from 620 to 638; top and bottom stay as
    // asked.
    values.regions[0] = HotRect{width - 20, 240, width, 290};
    DesignAnswer border = session.Check(values);
    EXPECT_EQ(Codes(border, 0), std::vector<std::string>{"rect-border"});
    EXPECT_EQ(border.body["regions"][0]["clickable"], json::array({width - 20, 240, width - 2, 290}));
}

// Three ways a value reaches the file: start is replaced on its one line, exit has only its first
// and third numbers changed inside a list over several lines, and install and the picture keys,
// absent before, are added at the end. Comments, spacing and CR LF line ends must survive, so the
// whole file is compared.
TEST_F(DesignSessionTest, SavesOnlyTheChangedValuesTextIntoANewFileRenamedOverTheOld) {
    DesignSession session(file.string(), {});
    DesignValues values = Values(session.State());
    values.regions[0] = HotRect{30, 245, 160, 295};
    values.regions[1] = HotRect{330, 240, 460, 290};
    values.regions[2] = HotRect{175, 240, 305, 290};
    values.pictureSize = {480, 320, PictureFit::fit};
    struct stat before {};
    stat(file.c_str(), &before);
    const DesignAnswer saved = session.Save(values);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_TRUE(saved.body["saved"]);
    EXPECT_FALSE(saved.body["changed"]);
    std::string expected = description;
    expected.replace(expected.find("[25, 240, 155, 290]"), 19, "[30, 245, 160, 295]");
    expected.replace(expected.find("  325,"), 6, "  330,");
    expected.replace(expected.find("  455,"), 6, "  460,");
    expected += "install = [175, 240, 305, 290]\r\npicture_size = [480, 320]\r\npicture_fit = \"fit\"\r\n";
    EXPECT_EQ(test_files::Read(file), expected);
    struct stat after {};
    stat(file.c_str(), &after);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number. An equal number would mean the file was overwritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "written as a new file and renamed";
    // The mask drops the file type bits and leaves the permissions, which must be the 0640 from
    // SetUp.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 3) << "no file left beside";

    // Saved again unchanged: nothing to write.
    const DesignAnswer again = session.Save(values);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(test_files::Read(file), expected);
}

// The change on disk adds a key the page does not touch, and the save is still refused: the
// session compares the file with what it read, not only the values it would write.
TEST_F(DesignSessionTest, RefusesToSaveOverAChangeMadeBehindThePageAndReloadsIt) {
    DesignSession session(file.string(), {});
    DesignValues values = Values(session.State());
    const std::string behind = description + "action = \"Start it\"\r\n";
    test_files::Write(file, behind);
    values.regions[0] = HotRect{1, 2, 3, 4};
    const DesignAnswer refused = session.Save(values);
    EXPECT_EQ(refused.status, 409);
    EXPECT_FALSE(refused.body["saved"]);
    EXPECT_TRUE(refused.body["offer_reload"]);
    EXPECT_NE(refused.body["refused"].get<std::string>().find("changed on disk since the page read it"), std::string::npos);
    EXPECT_EQ(test_files::Read(file), behind);

    // Reloading makes the file on disk the new baseline, so the same values that were refused now
    // save. The expected text starts from the changed file, which shows that the added action line
    // is kept.
    const DesignAnswer reloaded = session.Reload();
    EXPECT_EQ(reloaded.body["regions"][0]["rect"], json::array({25, 240, 155, 290}));
    EXPECT_EQ(session.Save(values).status, 200);
    std::string expected = behind;
    expected.replace(expected.find("[25, 240, 155, 290]"), 19, "[1, 2, 3, 4]");
    EXPECT_EQ(test_files::Read(file), expected);
}

// The misspelt key opens the second line, hence 2:1 in the error. State still answers, with the
// error in place of regions to edit, while Save and Check both give 409.
TEST_F(DesignSessionTest, ShowsADescriptionThatDoesNotReadAsItsErrorAndWritesNothing) {
    const std::string broken = "label = \"X\"\nstrat = [1, 2, 3, 4]\n";
    test_files::Write(file, broken);
    DesignSession session(file.string(), {});
    const DesignAnswer state = session.State();
    EXPECT_FALSE(state.body["readable"]);
    ASSERT_EQ(state.body["errors"].size(), 1u);
    EXPECT_EQ(state.body["errors"][0], file.string() + ":2:1: no disc has the key \"strat\": did you mean \"start\"? "
                                                      "(tapdisc build --help lists them)");
    DesignValues values;
    values.regions[0] = HotRect{1, 2, 3, 4};
    EXPECT_EQ(session.Save(values).status, 409);
    EXPECT_EQ(session.Check(values).status, 409);
    EXPECT_EQ(test_files::Read(file), broken);
}

// Saving renames a new file over the name, which here would replace the link with a plain file and
// leave real.toml at its old contents. Reading through the link works; only the save is refused,
// and both the link and its target must be unchanged.
TEST_F(DesignSessionTest, SavesNoLinkOver) {
    fs::rename(file, scratch.path / "real.toml");
    fs::create_symlink("real.toml", file);
    DesignSession session(file.string(), {});
    DesignValues values = Values(session.State());
    values.regions[0] = HotRect{1, 2, 3, 4};
    const DesignAnswer refused = session.Save(values);
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(test_files::Read(scratch.path / "real.toml"), description);
}

}  // namespace
