/*
 * Runs the report readers one by one against fake system queries and a recording page, and checks
 * the text they produce, whether they push and, for several, which questions they ask in which
 * order. Input is set on FakeSystemQueries before the call; output appears in the page's report,
 * pushes and drive lines. ReadHardDrives only adds lines, while the others fill one report field
 * and normally push once. The exceptions are a missing screen and an unknown platform, which give
 * no push. The last test runs the readers in a row on one page to show that they leave each
 * other's values alone.
 */
#include "inspector/core/report_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_system_queries.h"
#include "fakes/recording_page.h"

namespace {

using Drive = FakeSystemQueries::Drive;
using Lines = std::vector<std::string>;

// The parameters run in the reverse order of the struct's fields. All three are integers, so
// swapped arguments would still compile.
DiskFreeSpace Space(uint32_t freeClusters, uint32_t bytesPerSector, uint32_t sectorsPerCluster) {
    return DiskFreeSpace{sectorsPerCluster, bytesPerSector, freeClusters};
}

// No free space is given because ReadCdromDrives does not ask for it, as the logs below confirm.
const Drive kCdrom{DriveKind::Cdrom, std::nullopt};
const Drive kSmallFixed{DriveKind::Fixed, Space(2048, 512, 8)};  // 8192 KB

// The reader set `field` to `expected` and pushed once, showing it.
void ExpectPushedOnce(const RecordingPage& page, std::string SystemReport::*field,
                      const std::string& expected) {
    EXPECT_EQ(page.report.*field, expected);
    // A failed ASSERT leaves only this helper, not the calling test. It is needed so that
    // pushes[0] is not read from an empty list.
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].*field, expected);
}

// The count is passed apart from the buffer, so a case can make the two disagree.
LogicalDriveStrings Raw(const std::string& buffer, int32_t count) {
    return LogicalDriveStrings{buffer, count};
}

// ---- ReadHardDrives ----

struct HardDriveCase {
    const char* name;
    std::map<std::string, Drive> drives;
    Lines expected;
};

TEST(ReadHardDrives, AddsOneLinePerReadableFixedDiskAndNeverPushes) {
    // Free kilobytes are the product of the three numbers divided by 1024. Space(3, 512, 1) is
    // 1536 bytes and shows as 1 KB. Space(2000000, 512, 8) is 8192000000 bytes, more than 32 bits
    // hold, so the product must be formed in 64 bits before the division.
    const HardDriveCase cases[] = {
        {"no drives at all", {}, {}},
        {"only fixed disk refuses free space", {{"C:\\", {DriveKind::Fixed, std::nullopt}}}, {}},
        {"other drive types add nothing",
         {{"A:\\", {DriveKind::Removable, Space(100, 512, 1)}},
          {"C:\\", kSmallFixed},
          {"D:\\", {DriveKind::Cdrom, Space(100, 2048, 1)}},
          {"M:\\", {DriveKind::Remote, Space(100, 512, 1)}},
          {"R:\\", {DriveKind::RamDisk, Space(100, 512, 1)}},
          {"U:\\", {DriveKind::Unknown, Space(100, 512, 1)}}},
         {"C:\\    8192 KB free"}},
        {"refusing disk skipped, others kept",
         {{"C:\\", kSmallFixed},
          {"E:\\", {DriveKind::Fixed, std::nullopt}},
          {"F:\\", {DriveKind::Fixed, Space(1, 512, 2)}}},
         {"C:\\    8192 KB free", "F:\\    1 KB free"}},
        {"kilobytes round down", {{"C:\\", {DriveKind::Fixed, Space(3, 512, 1)}}},
         {"C:\\    1 KB free"}},
        {"under one kilobyte free", {{"C:\\", {DriveKind::Fixed, Space(1, 512, 1)}}},
         {"C:\\    0 KB free"}},
        {"more than 4 GB free", {{"C:\\", {DriveKind::Fixed, Space(2000000, 512, 8)}}},
         {"C:\\    8000000 KB free"}},
        // 2^41 - 2^9 KB: the kilobyte count itself needs more than 32 bits.
        {"more than 4 TB free", {{"Z:\\", {DriveKind::Fixed, Space(0xFFFFFFFFu, 4096, 128)}}},
         {"Z:\\    2199023255040 KB free"}},
    };
    for (const HardDriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemQueries queries;
        queries.SetDrives(c.drives);
        RecordingPage page;
        ReadHardDrives(page, queries);
        EXPECT_EQ(page.driveLines, c.expected);
        // The lines go to the page directly, so no push is expected even when some were added.
        EXPECT_TRUE(page.pushes.empty());
    }
}

TEST(ReadHardDrives, WalksOnlyTheCountedPartOfTheBuffer) {
    struct RawCase {
        const char* name;
        LogicalDriveStrings strings;
        Lines expected;
        Lines log;
    };
    // Two entries of three characters, each with its null, and a closing null make 9. The length
    // must be given, because a string built from the literal alone would end at the first null.
    const std::string twoDrives("C:\\\0F:\\\0\0", 9);
    const RawCase cases[] = {
        {"count zero", Raw(twoDrives, 0), {}, {"DriveStrings"}},
        {"negative count", Raw(twoDrives, -1), {}, {"DriveStrings"}},
        {"count ends after the first entry", Raw(twoDrives, 4), {"C:\\    8192 KB free"},
         {"DriveStrings", "DriveType(C:\\)", "FreeSpace(C:\\)"}},
        {"count stops inside the second entry", Raw(twoDrives, 6), {"C:\\    8192 KB free"},
         {"DriveStrings", "DriveType(C:\\)", "FreeSpace(C:\\)"}},
        {"count beyond the buffer stays inside it", Raw(twoDrives, 5000),
         {"C:\\    8192 KB free", "F:\\    8192 KB free"},
         {"DriveStrings", "DriveType(C:\\)", "FreeSpace(C:\\)", "DriveType(F:\\)",
          "FreeSpace(F:\\)"}},
        {"entries too short for a root are passed over",
         Raw(std::string("\0C:\\\0\0X\0F:\\\0\0", 13), 12),
         {"C:\\    8192 KB free", "F:\\    8192 KB free"},
         {"DriveStrings", "DriveType(C:\\)", "FreeSpace(C:\\)", "DriveType(F:\\)",
          "FreeSpace(F:\\)"}},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemQueries queries;
        queries.drives = {{"C:\\", kSmallFixed}, {"F:\\", kSmallFixed}};
        // Set directly and not through SetDrives, so that the list can differ from the drives that
        // exist.
        queries.driveStrings = c.strings;
        RecordingPage page;
        ReadHardDrives(page, queries);
        EXPECT_EQ(page.driveLines, c.expected);
        // The log is compared as well, since a question about a drive beyond the count need not
        // leave a trace in the lines.
        EXPECT_EQ(queries.log, c.log);
    }
}

// ---- ReadCdromDrives ----

TEST(ReadCdromDrives, ListsCdromRootsEachFollowedByTwoSpaces) {
    struct CdromCase {
        const char* name;
        std::map<std::string, Drive> drives;
        std::string before;
        std::string expected;
    };
    // Two spaces follow each root, the last one too. The text is built afresh, so an earlier value
    // neither stays in front nor survives when no drive is found.
    const CdromCase cases[] = {
        {"D and E", {{"C:\\", kSmallFixed}, {"D:\\", kCdrom}, {"E:\\", kCdrom}}, "",
         "D:\\  E:\\  "},
        {"one among others",
         {{"A:\\", {DriveKind::Removable, std::nullopt}}, {"C:\\", kSmallFixed}, {"R:\\", kCdrom}},
         "", "R:\\  "},
        {"earlier value replaced", {{"D:\\", kCdrom}}, "X:\\  ", "D:\\  "},
        {"none", {{"C:\\", kSmallFixed}, {"E:\\", {DriveKind::Removable, std::nullopt}}}, "",
         "**** NO CDROM DRIVES DETECTED ****"},
        {"no drives at all", {}, "D:\\  ", "**** NO CDROM DRIVES DETECTED ****"},
    };
    for (const CdromCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemQueries queries;
        queries.SetDrives(c.drives);
        RecordingPage page;
        page.report.cdromDrives = c.before;
        ReadCdromDrives(page, queries);
        ExpectPushedOnce(page, &SystemReport::cdromDrives, c.expected);
        EXPECT_TRUE(page.driveLines.empty());
    }
}

TEST(ReadCdromDrives, AsksForTheDriveListItself) {
    FakeSystemQueries queries;
    queries.SetDrives({{"D:\\", kCdrom}});
    RecordingPage page;
    ReadHardDrives(page, queries);
    ReadCdromDrives(page, queries);
    EXPECT_EQ(queries.log, (Lines{"DriveStrings", "DriveType(D:\\)", "DriveStrings",
                                  "DriveType(D:\\)"}));
}

// ---- ReadDisplayMode ----

TEST(ReadDisplayMode, NamesTheDepthFromBitsTimesPlanes) {
    struct DisplayCase {
        ScreenCaps screen;
        std::string expected;
    };
    // One bit on 4 planes makes a depth of 4, which is 16 colors; 8 bits on 2 planes make 16-bit
    // color. Depths without a name, such as 15 or 4 x 3 = 12, leave the text ending after the
    // comma. For the two largest values the low 32 bits of the product are 1, so a product that
    // wrapped would be reported as monochrome.
    const DisplayCase cases[] = {
        {{800, 600, 8, 1}, "800 X 600, 256 colors"},
        {{640, 480, 1, 1}, "640 X 480, monochrome"},
        {{640, 480, 2, 1}, "640 X 480, 4 colors"},
        {{640, 480, 4, 1}, "640 X 480, 16 colors"},
        {{640, 480, 1, 4}, "640 X 480, 16 colors"},
        {{1024, 768, 16, 1}, "1024 X 768, 16-bit color"},
        {{1024, 768, 8, 2}, "1024 X 768, 16-bit color"},
        {{1280, 1024, 24, 1}, "1280 X 1024, 24-bit color"},
        {{1920, 1080, 32, 1}, "1920 X 1080, 32-bit color"},
        {{1024, 768, 15, 1}, "1024 X 768, "},
        {{1024, 768, 4, 3}, "1024 X 768, "},
        // Only more than one plane multiplies.
        {{1024, 768, 8, 0}, "1024 X 768, 256 colors"},
        {{1024, 768, 8, -2}, "1024 X 768, 256 colors"},
        {{1024, 768, 0x7FFFFFFF, 0x7FFFFFFF}, "1024 X 768, "},
        {{-1, 0, 8, 1}, "-1 X 0, 256 colors"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.expected);
        FakeSystemQueries queries;
        queries.screen = c.screen;
        RecordingPage page;
        // Text from an earlier read, which must be replaced completely and not extended.
        page.report.display = "earlier";
        ReadDisplayMode(page, queries);
        ExpectPushedOnce(page, &SystemReport::display, c.expected);
    }
}

TEST(ReadDisplayMode, WithoutAScreenContextChangesNothing) {
    // queries.screen is left unset, so the reader has nothing to format. It must keep the old text
    // and not push.
    FakeSystemQueries queries;
    RecordingPage page;
    page.report.display = "800 X 600, 256 colors";
    ReadDisplayMode(page, queries);
    EXPECT_EQ(page.report.display, "800 X 600, 256 colors");
    EXPECT_TRUE(page.pushes.empty());
}

TEST(ReadDisplayMode, EachRefreshReadsTheScreenAgain) {
    FakeSystemQueries queries;
    RecordingPage page;
    queries.screen = ScreenCaps{800, 600, 8, 1};
    ReadDisplayMode(page, queries);
    queries.screen = ScreenCaps{1024, 768, 32, 1};
    ReadDisplayMode(page, queries);
    ASSERT_EQ(page.pushes.size(), 2u);
    // Each push is recorded as a copy, so the first still holds the old mode after the second read
    // has changed the report.
    EXPECT_EQ(page.pushes[0].display, "800 X 600, 256 colors");
    EXPECT_EQ(page.pushes[1].display, "1024 X 768, 32-bit color");
}

// ---- ReadAudioDevice ----

TEST(ReadAudioDevice, ShowsTheFirstAnsweringDevice) {
    const std::string noDevices = "**** NO WAVE PLAYBACK DEVICES DETECTED ****";
    // A wave device's product name has room for 32 characters including the closing null, so 31 is
    // the longest possible name.
    const std::string longName(31, 'n');
    struct AudioCase {
        const char* name;
        std::vector<std::optional<std::string>> devices;
        std::string expected;
        Lines log;
    };
    // The device count is asked for again before each device, so two failing devices give three
    // count questions, the last of which ends the loop. A device that answers ends it at once.
    // That holds for an empty name too: "Other" is not tried, and the empty result is shown as no
    // devices.
    const AudioCase cases[] = {
        {"no devices", {}, noDevices, {"WaveOutDeviceCount"}},
        {"all fail", {std::nullopt, std::nullopt}, noDevices,
         {"WaveOutDeviceCount", "WaveOutProductName(0)", "WaveOutDeviceCount",
          "WaveOutProductName(1)", "WaveOutDeviceCount"}},
        {"device 0 fails, device 1 answers", {std::nullopt, std::string("Out: default"), "Other"},
         "Out: default",
         {"WaveOutDeviceCount", "WaveOutProductName(0)", "WaveOutDeviceCount",
          "WaveOutProductName(1)"}},
        {"first device answers", {std::string("Speakers"), "Other"}, "Speakers",
         {"WaveOutDeviceCount", "WaveOutProductName(0)"}},
        {"first answer has an empty name", {std::string(""), "Other"}, noDevices,
         {"WaveOutDeviceCount", "WaveOutProductName(0)"}},
        {"a full-length name", {longName}, longName,
         {"WaveOutDeviceCount", "WaveOutProductName(0)"}},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystemQueries queries;
        queries.waveDevices = c.devices;
        RecordingPage page;
        page.report.audioDevice = "earlier";
        ReadAudioDevice(page, queries);
        ExpectPushedOnce(page, &SystemReport::audioDevice, c.expected);
        EXPECT_EQ(queries.log, c.log);
    }
}

// ---- ReadPhysicalMemory ----

TEST(ReadPhysicalMemory, ShowsWholeKilobytesOfTheFullTotal) {
    struct MemoryCase {
        std::optional<uint64_t> total;
        std::string before;
        std::string expected;
    };
    // Bytes are divided by 1024 and the rest is dropped, so 2047 gives 1 KB. The largest 64-bit
    // total gives 2^54 - 1, which neither a 32-bit result nor rounding up by adding first would
    // reach. Without a total the earlier text stays.
    const MemoryCase cases[] = {
        {uint64_t{64} << 20, "", "65536 KB"},
        {uint64_t{2047}, "", "1 KB"},
        {uint64_t{1023}, "", "0 KB"},
        {uint64_t{0xFFFFFFFFu}, "", "4194303 KB"},
        // Beyond what the 32-bit query could tell.
        {uint64_t{25272786944}, "", "24680456 KB"},
        {uint64_t{1} << 45, "", "34359738368 KB"},
        {~uint64_t{0}, "", "18014398509481983 KB"},
        {std::nullopt, "", ""},
        {std::nullopt, "65536 KB", "65536 KB"},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.expected);
        FakeSystemQueries queries;
        queries.totalPhysicalMemory = c.total;
        RecordingPage page;
        page.report.physicalMemory = c.before;
        ReadPhysicalMemory(page, queries);
        // One push is expected even when the query gave nothing, unlike ReadDisplayMode, which
        // then stays silent.
        ExpectPushedOnce(page, &SystemReport::physicalMemory, c.expected);
    }
}

// ---- ReadOperatingSystem ----

OsVersion Version(PlatformId platform, uint32_t major, uint32_t minor, uint32_t build,
                  const std::string& servicePack = "") {
    // The platform comes first in the parameters but after the build number in the struct.
    return OsVersion{major, minor, build, platform, servicePack};
}

TEST(ReadOperatingSystem, FormatsNameVersionBuildAndServicePack) {
    struct OsCase {
        OsVersion version;
        std::string expected;
    };
    // On Win32Windows only the low 16 bits of the build are printed, and they separate the names:
    // 1545 is still Windows 95 and 1546 is Windows 98. NT prints all 32 bits, so 0x00010000 | 1381
    // becomes 65536 + 1381 = 66917. The service pack text is attached without a space; " B" brings
    // its own, "Service Pack 3" does not.
    const OsCase cases[] = {
        {Version(PlatformId::Win32s, 3, 11, 0x12345678), "Windows 3.1  ver 3.11  1"},
        {Version(PlatformId::Win32Windows, 4, 0, 950), "Windows 95  ver 4.0  950"},
        // On these the high 16 bits carry the version: 4.0 and 4.10.
        {Version(PlatformId::Win32Windows, 4, 0, 0x04000000 | 1111, " B"),
         "Windows 95  ver 4.0  1111 B"},
        {Version(PlatformId::Win32Windows, 4, 10, 0x040A0000 | 1545), "Windows 95  ver 4.10  1545"},
        {Version(PlatformId::Win32Windows, 4, 10, 0x040A0000 | 1546), "Windows 98  ver 4.10  1546"},
        {Version(PlatformId::Win32Windows, 4, 10, 0x040A0000 | 2222, " A"),
         "Windows 98  ver 4.10  2222 A"},
        {Version(PlatformId::Win32Windows, 4, 90, 0x045A0000 | 3000), "Windows 98  ver 4.90  3000"},
        // A high half of 1546 alone does not make it a 98.
        {Version(PlatformId::Win32Windows, 4, 0, 1546u << 16), "Windows 95  ver 4.0  0"},
        {Version(PlatformId::Win32Nt, 5, 1, 2600, "Service Pack 3"),
         "Windows NT  ver 5.1  2600Service Pack 3"},
        {Version(PlatformId::Win32Nt, 6, 1, 7601, "Service Pack 1"),
         "Windows NT  ver 6.1  7601Service Pack 1"},
        {Version(PlatformId::Win32Nt, 10, 0, 19045), "Windows NT  ver 10.0  19045"},
        // The whole build number on NT, as a signed decimal.
        {Version(PlatformId::Win32Nt, 4, 0, 0x00010000 | 1381), "Windows NT  ver 4.0  66917"},
        {Version(PlatformId::Win32Nt, 4, 0, 0xFFFFFFFFu), "Windows NT  ver 4.0  -1"},
    };
    for (const OsCase& c : cases) {
        SCOPED_TRACE(c.expected);
        FakeSystemQueries queries;
        queries.version = c.version;
        RecordingPage page;
        ReadOperatingSystem(page, queries);
        ExpectPushedOnce(page, &SystemReport::operatingSystem, c.expected);
    }
}

TEST(ReadOperatingSystem, UnknownPlatformSetsNotAvailableWithoutPushing) {
    for (uint32_t platform : {3u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(platform);
        FakeSystemQueries queries;
        // The version, build and service pack are filled in to show that none of them reaches the
        // text for an unknown platform.
        queries.version = Version(static_cast<PlatformId>(platform), 5, 0, 2195, "SP4");
        RecordingPage page;
        ReadOperatingSystem(page, queries);
        EXPECT_EQ(page.report.operatingSystem, "N/A");
        // The report has changed but the page has not been told, so the new text is not yet
        // visible.
        EXPECT_TRUE(page.pushes.empty());

        // The next reader's push is what brings it to the screen.
        queries.screen = ScreenCaps{800, 600, 8, 1};
        ReadDisplayMode(page, queries);
        ASSERT_EQ(page.pushes.size(), 1u);
        EXPECT_EQ(page.pushes[0].operatingSystem, "N/A");
    }
}

TEST(ReadOperatingSystem, FailedQueryLeavesTheLineEmptyAndPushes) {
    // No version is set, so the query fails. The reader still pushes, in contrast to the unknown
    // platform above.
    FakeSystemQueries queries;
    RecordingPage page;
    ReadOperatingSystem(page, queries);
    ExpectPushedOnce(page, &SystemReport::operatingSystem, "");
}

// Each reader writes only its own value.
TEST(Readers, LeaveOtherValuesAlone) {
    FakeSystemQueries queries;
    queries.SetDrives({{"C:\\", kSmallFixed}, {"D:\\", kCdrom}});
    queries.screen = ScreenCaps{800, 600, 8, 1};
    queries.waveDevices = {std::string("Speakers")};
    queries.version = Version(PlatformId::Win32Nt, 5, 1, 2600);
    RecordingPage page;
    // These three belong to the processor reader, which does not run here, so they must be the
    // same in every push.
    page.report.processorType = "Pentium";
    page.report.processorSpeed = "200 MHz";
    page.report.mmxSupport = "Yes";
    SystemReport expected = page.report;
    ReadHardDrives(page, queries);
    ReadCdromDrives(page, queries);
    ReadDisplayMode(page, queries);
    ReadAudioDevice(page, queries);
    ReadPhysicalMemory(page, queries);
    ReadOperatingSystem(page, queries);
    // Six readers run but only five push, because ReadHardDrives adds lines instead.
    ASSERT_EQ(page.pushes.size(), 5u);
    expected.cdromDrives = "D:\\  ";
    // At this point only the CD-ROM text may differ from the starting report, so a reader that
    // touched another field early would be caught.
    EXPECT_EQ(page.pushes[0], expected) << "the first push, after the CD-ROM drives";
    // The test sets no memory size; this is the fake's default of 64 MB, or 65536 KB.
    expected.physicalMemory = "65536 KB";
    expected.operatingSystem = "Windows NT  ver 5.1  2600";
    expected.audioDevice = "Speakers";
    expected.display = "800 X 600, 256 colors";
    // A push carries the whole report, so the last one must show the results of all the earlier
    // readers together.
    EXPECT_EQ(page.pushes.back(), expected);
    EXPECT_EQ(page.driveLines, (Lines{"C:\\    8192 KB free"}));
}

}  // namespace
