#include <gtest/gtest.h>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/disc/image_date.h"

namespace {

TEST(DiscPlan, ShortNamesAreThoseThatPlainReadersSeeUnchanged) {
    const struct {
        const char* name;
        bool folder;
        bool shortName;
    } cases[] = {
        {"setup.exe", false, true},  {"TAPSTART.TXT", false, true}, {"README", false, true},
        {"product", true, true},     {"a.b.c", false, false},       {"longname9.exe", false, false},
        {"a.html", false, false},    {"my setup.exe", false, false}, {"docs.d", true, false},
        {"cpuinf32.dll", false, true}, {"a-b.txt", false, false},   {"", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsShortName(c.name, c.folder), c.shortName) << c.name;
}

TEST(DiscPlan, RegionsLeftOutAreEmptyLinesUpToTheLastGiven) {
    DiscDescription d;
    d.label = "L";
    d.product = "P";
    d.registryKey = ".DEFAULT\\K";
    d.valueName = "V";
    d.installer = "/in/setup.exe";
    d.picture = "/in/art/Splash Screen.png";
    const BuiltPrograms built{"/bin/Tapstart.exe", "", ""};
    // A code page of ASCII alone, enough for these texts.
    const TextWriting ascii{"ASCII", [](const std::string& utf8) -> std::optional<std::string> {
                                for (char c : utf8) {
                                    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
                                }
                                return utf8;
                            }};
    EXPECT_EQ(PlanDisc(d, false, built, ascii).parameterFile, ".DEFAULT\\K\r\nV\r\nsetup.exe\r\nSplash Screen.bmp\r\n");
    d.regions[1] = HotRect{1, 2, 3, 4};
    EXPECT_EQ(PlanDisc(d, false, built, ascii).parameterFile,
              ".DEFAULT\\K\r\nV\r\nsetup.exe\r\nSplash Screen.bmp\r\n\r\n1 2 3 4\r\n");
    d.registryKey = "line\nbreak";
    const DiscPlan broken = PlanDisc(d, false, built, ascii);
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_EQ(broken.problems[0].key, "registry_key");
    EXPECT_EQ(broken.parameterFile, "");
}

}  // namespace

TEST(ImageDate, SourceDateEpochIsWholeSecondsWithinWhatAnImageCarries) {
    const struct {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"0", 0}, {"1796117400", 1796117400}, {"32503679999", 32503679999},
        {"32503680000", std::nullopt},  // the year 3000
        {"", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSourceDateEpoch(c.text), c.seconds) << c.text;
}

TEST(ImageDate, CalendarTimesAndTheirTimestrings) {
    const struct {
        int year, month, day, hour, minute, second;
        int64_t seconds;
        const char* timestring;
    } cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, "1970010100000000"},
        {2000, 2, 29, 23, 59, 59, 951868799, "2000022923595900"},
        {2026, 12, 1, 9, 30, 0, 1796117400, "2026120109300000"},
        {2100, 3, 1, 0, 0, 0, 4107542400, "2100030100000000"},  // 2100 has no 29 February
        {2999, 12, 31, 23, 59, 59, imageDateLast, "2999123123595900"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsOfUtc(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds) << c.timestring;
        EXPECT_EQ(XorrisoTimestring(c.seconds), c.timestring);
    }
    EXPECT_EQ(ReadableUtc(1796117400), "2026-12-01 09:30:00 UTC");
}
