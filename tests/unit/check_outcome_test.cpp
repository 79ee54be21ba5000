// The check's JSON report: tapcheck.exe's own writer and the JSON library's
// give the same JSON, member for member and in the same order, and the
// library reads either back into the outcome written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "launcher/authoring/check/report/check_outcome.h"
#include "launcher/authoring/check/report/check_outcome_json.h"
#include "launcher/authoring/check/report/check_outcome_writer.h"
#include "launcher/core/launcher_services.h"

namespace {

using Json = nlohmann::ordered_json;

// Gives the 256 byte values in order. The counter is an int because an 8-bit char could never
// reach 256, and the result must stay a std::string because its first byte is zero, which would
// end a C string.
std::string EveryByte() {
    std::string bytes;
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    return bytes;
}

// Every member there, optional or not, with bytes of every value.
CheckOutcome Full() {
    CheckOutcome o;
    o.folder = "D:\\" + EveryByte();
    o.runs = true;
    o.strictRefused = true;
    o.dialogRead = true;
    // The second raw byte, 5C, is itself a backslash, so a writer has to escape it even though it
    // follows 95. The Utf8 member holds U+8868, already encoded as three bytes.
    OutcomeLine text{1, ".DEFAULT\\Software\\\x95\x5C", "2e44", Utf8{".DEFAULT\\Software\\\xE8\xA1\xA8"}, {}, {}};
    // The second rectangle mixes -30 with 4000000000, which is past 2147483647, so neither a
    // signed nor an unsigned 32-bit number could carry both through the round trip.
    OutcomeLine region{5, "10 20 30 40\t", {}, {}, OutcomeRect{10, 20, 30, 40}, OutcomeRect{10, 20, -30, 4000000000}};
    o.lines = {{"registryKey", text}, {"launchRect", region}};
    o.picture = {true, 640, 480, 8, 0, true, false, 638, 478, "\"quoted\" \\ why"};
    o.installer = {"D:\\setup.exe /S", {"D:\\setup.exe", "D:\\setup.exe.com", ""}, {"D:\\set\xE9up.exe"}, true,
                   OutcomeElevation{"no-level", "user", "user", "user", false, "because", "a manifest"}};
    o.launcherPresent = true;
    o.findings = {{"warning", "rect-outside", 5, "line\r\nbreak \x7F\x01"}, {"note", "autorun-missing", 0, ""}};
    o.target = OutcomeTarget{"shows-splash", "absent", true, "found", "C:\\Program Files\\A\\a.exe", 28, 260,
                             "a", "held", true, "C:\\Program Files\\A\\a.exe", false, true, {"one", "two\xFF"}};
    o.preview = OutcomePreview{"/tmp/p.png", false, "the picture does not load"};
    return o;
}

// As little as a report holds.
CheckOutcome Bare() {
    CheckOutcome o;
    // With no value, program is written as null and must read back as having none, not as an empty
    // string.
    o.installer.program.value.reset();
    o.target = OutcomeTarget{};
    return o;
}

// One made by the check's own report from a disc.
CheckOutcome FromReport() {
    DiscReport disc;
    disc.opened = disc.headRead = true;
    disc.params.registryKey = "S\\A";
    disc.params.launchRect = {1, 2, 3, 4};
    disc.picture.loaded = true;
    disc.picture.width = disc.picture.height = 100;
    disc.picture.visibleWidth = disc.picture.visibleHeight = 98;
    disc.findings.push_back({Severity::Error, "installer-missing", 3, "not there"});
    TargetDecision target;
    target.registry = RegistryStatus::Found;
    target.why = {"because"};
    // The input points at the local target, so OutcomeOf has to run before this function returns.
    ReportInput input{"D:\\", "", disc, &target, {}, nullptr, {}};
    input.preview = {true, true, "p.png", ""};
    return OutcomeOf(input);
}

// Comparing parsed values instead of text lets the writers differ in spacing and in how they
// escape, while a missing, extra or moved member still fails.
TEST(CheckOutcome, BothWritersGiveTheSameJsonAndTheLibraryReadsItBack) {
    const struct {
        const char* name;
        CheckOutcome outcome;
    } cases[] = {{"full", Full()}, {"bare", Bare()}, {"from a report", FromReport()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string byHand = WriteOutcomeByHand(c.outcome);
        const std::string library = WriteOutcomeJson(c.outcome);
        EXPECT_EQ(byHand.back(), '\n');
        EXPECT_EQ(library.back(), '\n');
        // The false turns exceptions off: bad JSON comes back as a discarded value, so the
        // assertion below can print the text that failed to parse.
        const Json handJson = Json::parse(byHand, nullptr, false);
        ASSERT_FALSE(handJson.is_discarded()) << byHand;
        // Ordered: the same members in the same order.
        EXPECT_EQ(handJson, Json::parse(library)) << byHand << library;
        for (const std::string& text : {byHand, library}) {
            // A fresh outcome for each text, so nothing read from the first can hide a member lost
            // from the second.
            CheckOutcome read;
            std::string error;
            ASSERT_TRUE(ReadOutcomeJson(text, read, error)) << error << "\n" << text;
            EXPECT_TRUE(read == c.outcome) << text;
        }
    }
}

TEST(CheckOutcome, ShowsTheDiscsBytesAsTheCharactersOfTheirNumbers) {
    CheckOutcome o = Bare();
    o.folder = "\xE9\x01";
    o.lines = {{"registryKey", {1, "", "", Utf8{"\xE8\xA1\xA8"}, {}, {}}}};
    const std::string json = WriteOutcomeByHand(o);
    EXPECT_NE(json.find("\"folder\":\"\xC3\xA9\\u0001\""), std::string::npos) << json;
    EXPECT_EQ(Json::parse(json)["folder"], "\xC3\xA9\x01");
    EXPECT_EQ(Json::parse(json)["lines"]["registryKey"]["reading"], "\xE8\xA1\xA8");
    EXPECT_NE(json.find("\"program\":null"), std::string::npos) << json;  // absent: written null
    EXPECT_EQ(Json::parse(json)["installer"]["program"], nullptr);
    // An unset preview leaves its key out altogether, unlike program, whose key stays with null.
    EXPECT_FALSE(Json::parse(json).contains("preview"));
}

TEST(CheckOutcome, RefusesWhatIsNoSuchReportAndSaysWhere) {
    // Starts from the full outcome because the cases below edit findings[1] and lines.registryKey,
    // which have to exist.
    const Json whole = Json::parse(WriteOutcomeJson(Full()));
    auto changed = [&](auto change) {
        // Each change works on its own copy, so a case breaks one thing only and the order of the
        // cases does not matter.
        Json json = whole;
        change(json);
        return json.dump();
    };
    const struct {
        const char* name;
        // Owns its text, since the strings returned by changed are temporaries that a plain
        // pointer would outlive.
        std::string text;
        const char* error;
    } cases[] = {
        {"not JSON", "{\"folder\":", "the report is not JSON"},
        {"an array", "[]", "report is of the wrong kind"},
        {"a member missing", changed([](Json& j) { j["target"].erase("outcome"); }), "report.target.outcome is missing"},
        {"a member of another kind", changed([](Json& j) { j["findings"][1]["line"] = "0"; }),
         "report.findings[1].line is of the wrong kind"},
        {"a character no byte is", changed([](Json& j) { j["lines"]["registryKey"]["text"] = "\xE8\xA1\xA8"; }),
         "report.lines.registryKey.text is of the wrong kind"},
        {"a number that is not whole", changed([](Json& j) { j["picture"]["width"] = 1.5; }),
         "report.picture.width is of the wrong kind"},
    };
    // The message must match in full, including the path from report down to the member at fault.
    // In the character case, U+8868 is number 34920, above the 255 a byte can hold, so the text is
    // refused although it is a valid JSON string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckOutcome read;
        std::string error;
        EXPECT_FALSE(ReadOutcomeJson(c.text, read, error));
        EXPECT_EQ(error, c.error);
    }
    // Members the report does not know are no harm.
    CheckOutcome read;
    std::string error;
    EXPECT_TRUE(ReadOutcomeJson(changed([](Json& j) { j["later"] = 1; }), read, error)) << error;
}

}  // namespace
