/*
 * Checks how a disc description becomes a plan: which names count as short, what text the
 * parameter file gets, which files are copied, and which description key a finding is traced back
 * to. The plan tests start from Described, change the fields under test and hand the result to
 * PlanDisc with the paths of the built programs and a writing that takes ASCII alone. The last two
 * tests need no plan: they cover the dates of an image, from the text of SOURCE_DATE_EPOCH to
 * seconds since 1970 and the time strings given to xorriso.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/disc/image_date.h"

namespace {

// The rule is eight characters, a dot and three more: "cpuinf32.dll" just fits, "longname9.exe" is
// one too long and "a.html" has a long extension. A folder may have no extension, so "docs.d" is
// refused as a folder.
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

// A code page of ASCII alone, enough for these texts.
const TextWriting ascii{"ASCII", [](const std::string& utf8) -> std::optional<std::string> {
                            // The cast matters where char is signed: a byte of 0x80 or more would
                            // be negative there and pass for ASCII.
                            for (char c : utf8) {
                                if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
                            }
                            return utf8;
                        }};

// A description complete but for what a test sets.
DiscDescription Described(const char* installer, const char* picture) {
    DiscDescription d;
    d.label = "L";
    d.product = "P";
    d.registryKey = ".DEFAULT\\K";
    d.valueName = "V";
    d.installer = installer;
    d.picture = picture;
    return d;
}

TEST(DiscPlan, RegionsLeftOutAreEmptyLinesUpToTheLastGiven) {
    DiscDescription d = Described("/in/setup.exe", "/in/art/Splash Screen.png");
    const BuiltPrograms built{"/bin/Tapstart.exe", "", "", ""};
    EXPECT_EQ(PlanDisc(d, false, built, ascii).parameterFile, ".DEFAULT\\K\r\nV\r\nsetup.exe\r\nSplash Screen.bmp\r\n");
    d.regions[1] = HotRect{1, 2, 3, 4};
    EXPECT_EQ(PlanDisc(d, false, built, ascii).parameterFile,
              ".DEFAULT\\K\r\nV\r\nsetup.exe\r\nSplash Screen.bmp\r\n\r\n1 2 3 4\r\n");
    // A line break inside a value would push the later lines out of place, so the plan names the
    // key and gives no file text at all.
    d.registryKey = "line\nbreak";
    const DiscPlan broken = PlanDisc(d, false, built, ascii);
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_EQ(broken.problems[0].key, "registry_key");
    EXPECT_EQ(broken.parameterFile, "");
}

TEST(DiscPlan, AFindingIsTheKeysThatMadeItsLine) {
    DiscDescription d = Described("/in/setup.exe", "/in/splash.png");
    d.spots = {{"installer", {5, 13}}, {"product", {2, 11}}};
    const struct {
        int line;
        const char* code;
        const char* key;
    } cases[] = {
        {1, "registry-key", "registry_key"}, {2, "registry-value-name", "value_name"},
        {3, "installer-elevation", "installer"}, {4, "picture-short", "picture"},
        {5, "rect-outside", "start"}, {6, "rect-border", "exit"}, {7, "rect-overlap", "install"},
        {0, "autorun-icon", "product"}, {0, "launcher-missing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindingKey(d, c.line, c.code), c.key) << c.line << " " << c.code;
    // An installer folder's program, and an action the author wrote.
    d.program = "setup.exe";
    d.spots["program"] = {6, 11};
    d.spots["action"] = {3, 10};
    EXPECT_EQ(FindingKey(d, 3, "installer-missing"), "program");
    EXPECT_EQ(FindingKey(d, 0, "autorun-open"), "action");
}

TEST(DiscPlan, AnInstallerPackageGoesOnTheDiscWithTheStarterThatLineThreeNames) {
    DiscDescription d = Described("", "/in/splash.png");
    const BuiltPrograms built{"/bin/Tapstart.exe", "", "", "/bin/msistart.exe"};
    const struct {
        const char* installer;
        const char* program;
        const char* arguments;
        const char* line3;
    } cases[] = {
        {"/in/product.msi", "", "", "msistart.exe product.msi"},
        {"/in/My Product.MSI", "", "/qb ALLUSERS=1", "msistart.exe \"My Product.MSI\" /qb ALLUSERS=1"},
        {"/in/Install", "pkg/product.msi", "", "msistart.exe Install\\pkg\\product.msi"},
        {"/in/setup.exe", "", "/S", "setup.exe /S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installer);
        d.installer = c.installer;
        d.program = c.program;
        d.arguments = c.arguments;
        const DiscPlan plan = PlanDisc(d, *c.program != '\0', built, ascii);
        ASSERT_TRUE(plan.problems.empty()) << plan.problems[0].message;
        EXPECT_EQ(plan.parameterFile, ".DEFAULT\\K\r\nV\r\n" + std::string(c.line3) + "\r\nsplash.bmp\r\n");
        const bool starter = std::any_of(plan.copies.begin(), plan.copies.end(), [](const DiscCopy& copy) {
            return copy.source == "/bin/msistart.exe" && copy.name == "msistart.exe";
        });
        EXPECT_EQ(starter, std::string(c.line3).rfind("msistart.exe", 0) == 0);
    }
}

}  // namespace

// The limit is the last second of 2155, because a file record of the image keeps its year as one
// byte counted from 1900, and 1900 + 255 is 2155.
TEST(ImageDate, SourceDateEpochIsWholeSecondsWithinWhatAnImageCarries) {
    const struct {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"0", 0}, {"1796117400", 1796117400}, {"5869583999", 5869583999},
        {"5869584000", std::nullopt},  // 2156: beyond a file record's year
        {"32503679999", std::nullopt},
        {"", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {" 12", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSourceDateEpoch(c.text), c.seconds) << c.text;
}

// A time string is year, month, day, hour, minute and second followed by two digits of hundredths,
// here "00". The conversions also work for 2999, a date that ParseSourceDateEpoch refuses.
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
        {2155, 12, 31, 23, 59, 59, imageDateLast, "2155123123595900"},
        {2999, 12, 31, 23, 59, 59, 32503679999, "2999123123595900"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsOfUtc(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds) << c.timestring;
        EXPECT_EQ(XorrisoTimestring(c.seconds), c.timestring);
    }
    EXPECT_EQ(ReadableUtc(1796117400), "2026-12-01 09:30:00 UTC");
}
