// The report readers against the real system queries, in the test prefix:
// C: and Z: fixed disks, D: a CD-ROM drive, no sound driver, the Xvfb screen.
// The same checks of form run against the fake set up like the prefix, so the
// fake cannot drift from what the system answers.

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fakes/fake_system_queries.h"
#include "fakes/recording_page.h"
#include "inspector/core/report_readers.h"
#include "platform/system/system_queries.h"
#include "tests/wine/support/program.h"

namespace {

using Drive = FakeSystemQueries::Drive;

// The screen's depth as the screen DC of the whole display reports it.
int ScreenDepth() {
    // GetDC(nullptr) gives the DC of the whole screen, which has to go back through ReleaseDC once
    // both figures are read. BITSPIXEL counts bits per colour plane, so the depth is the product:
    // 32 bits on 1 plane gives 32.
    HDC dc = GetDC(nullptr);
    const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return depth;
}

// Xvfb screens come at 8, 16 or 24 bits, the last reported as 32.
std::string DepthName(int depth) {
    switch (depth) {
        case 8: return "256 colors";
        case 16: return "16-bit color";
        case 24: return "24-bit color";
        case 32: return "32-bit color";
        // An unlisted depth still yields text, so the comparison with the display line fails with
        // the number in view.
        default: return "unexpected depth " + std::to_string(depth);
    }
}

std::unique_ptr<SystemQueries> RealQueries() {
    return std::make_unique<Win32SystemQueries>();
}

// Wave devices are not set here, so the checks for none rest on the fake's own defaults.
std::unique_ptr<SystemQueries> FakeLikePrefix() {
    auto fake = std::make_unique<FakeSystemQueries>();
    // C: multiplies out to 8 * 512 * 3000000 = 12288000000 bytes, or 12000000 KB, which is more
    // than 32 bits can hold as bytes. D: has no free space figures at all.
    fake->SetDrives({{"C:\\", {DriveKind::Fixed, DiskFreeSpace{8, 512, 3000000}}},
                     {"D:\\", {DriveKind::Cdrom, std::nullopt}},
                     {"Z:\\", {DriveKind::Fixed, DiskFreeSpace{8, 512, 4000000}}}});
    // Exactly 24680456 KB, and too large for a 32-bit byte count.
    fake->totalPhysicalMemory = uint64_t{25272786944};
    fake->version = OsVersion{6, 1, 7601, PlatformId::Win32Nt, "Service Pack 1"};
    // Size and depth come from the live screen, because the shared tests compare both adapters
    // with it. Planes is 1 because ScreenDepth has already multiplied the planes in.
    fake->screen = ScreenCaps{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                              ScreenDepth(), 1};
    return fake;
}

struct Adapter {
    const char* name;
    // A factory rather than an object, so each test builds its own adapter and no state passes
    // between tests.
    std::function<std::unique_ptr<SystemQueries>()> make;
};

std::vector<std::string> Roots(const LogicalDriveStrings& drives) {
    std::vector<std::string> roots;
    // Entries are four characters, a root such as "C:\" and its zero, and count leaves out the
    // list's closing zero. A count of 12 gives roots at 0, 4 and 8; a count of 0 gives none, and
    // an incomplete tail is dropped.
    for (int32_t at = 0; at + 3 < drives.count; at += 4) roots.push_back(drives.buffer.substr(at, 3));
    return roots;
}

// A drive letter the list does not hold.
std::string AbsentRoot(const std::vector<std::string>& roots) {
    // Tries Y down to B; with C:, D: and Z: taken the answer is "Y:\".
    for (char letter = 'Y'; letter > 'A'; --letter) {
        const std::string root = std::string(1, letter) + ":\\";
        bool taken = false;
        for (const std::string& r : roots) taken = taken || r == root;
        if (!taken) return root;
    }
    // Empty means every letter tried is taken; callers must check for it before querying.
    return "";
}

class SystemQueriesContract : public ::testing::TestWithParam<Adapter> {};

TEST_P(SystemQueriesContract, DriveListIsRootsEachEndedByAZero) {
    // The adapter is a temporary that dies at the end of this statement; drives is a separate
    // value and outlives it.
    const LogicalDriveStrings drives = GetParam().make()->DriveStrings();
    ASSERT_GT(drives.count, 0);
    ASSERT_EQ(drives.count % 4, 0);
    ASSERT_GE(drives.buffer.size(), 256u);
    for (int32_t at = 0; at < drives.count; at += 4) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(drives.buffer[at] >= 'A' && drives.buffer[at] <= 'Z');
        // The explicit length of 3 keeps the zero in the expected string; built from the literal
        // alone it would stop after the backslash.
        EXPECT_EQ(drives.buffer.substr(at + 1, 3), std::string(":\\\0", 3));
    }
    // One more zero closes the list, just past the counted characters.
    EXPECT_EQ(drives.buffer[drives.count], '\0');
}

TEST_P(SystemQueriesContract, DriveTypesAndFreeSpaceOfThePrefix) {
    const std::unique_ptr<SystemQueries> queries = GetParam().make();
    const std::vector<std::string> roots = Roots(queries->DriveStrings());
    const std::string absent = AbsentRoot(roots);
    ASSERT_FALSE(absent.empty());

    EXPECT_EQ(queries->DriveType("C:\\"), DriveKind::Fixed);
    EXPECT_EQ(queries->DriveType("Z:\\"), DriveKind::Fixed);
    EXPECT_EQ(queries->DriveType("D:\\"), DriveKind::Cdrom);
    EXPECT_EQ(queries->DriveType(absent), DriveKind::NoRootDir);

    const std::optional<DiskFreeSpace> space = queries->FreeSpace("C:\\");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->bytesPerSector, 0u);
    EXPECT_GT(space->sectorsPerCluster, 0u);
    // A failed query has to come back as no value, not as a structure of zeros that would read as
    // a full disk.
    EXPECT_FALSE(queries->FreeSpace(absent).has_value());
}

TEST_P(SystemQueriesContract, NoWaveDevicesAndAnNtVersion) {
    const std::unique_ptr<SystemQueries> queries = GetParam().make();
    EXPECT_EQ(queries->WaveOutDeviceCount(), 0u);
    // With no devices even index 0 is out of range, so there is no name to give.
    EXPECT_FALSE(queries->WaveOutProductName(0).has_value());

    const std::optional<OsVersion> version = queries->Version();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->platformId, PlatformId::Win32Nt);
    EXPECT_GE(version->majorVersion, 5u);

    const std::optional<uint64_t> memory = queries->TotalPhysicalMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(*memory, 0u);
}

TEST_P(SystemQueriesContract, ScreenIsTheWholeDisplay) {
    const std::optional<ScreenCaps> screen = GetParam().make()->Screen();
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(screen->height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(screen->planes, 1);
    EXPECT_GT(screen->bitsPerPixel, 0);
}

// Runs the readers in the page's order and checks each line's form.
TEST_P(SystemQueriesContract, ReadersGiveLinesOfTheRightForm) {
    const std::unique_ptr<SystemQueries> queries = GetParam().make();
    RecordingPage page;
    ReadHardDrives(page, *queries);
    ReadCdromDrives(page, *queries);
    ReadDisplayMode(page, *queries);
    ReadAudioDevice(page, *queries);
    ReadPhysicalMemory(page, *queries);
    ReadOperatingSystem(page, *queries);

    // Six readers run but five pushes are expected; the hard drive lines are collected separately
    // in driveLines.
    EXPECT_EQ(page.pushes.size(), 5u);
    const std::regex driveLine(R"([A-Z]:\\    [0-9]+ KB free)");
    ASSERT_GE(page.driveLines.size(), 2u);
    for (const std::string& line : page.driveLines) {
        EXPECT_TRUE(std::regex_match(line, driveLine)) << line;
    }
    // Seven characters cover the root and four spaces. First and last together check that the
    // lines keep the order of the drive list.
    EXPECT_EQ(page.driveLines.front().substr(0, 7), "C:\\    ");
    EXPECT_EQ(page.driveLines.back().substr(0, 7), "Z:\\    ");

    const SystemReport& report = page.report;
    EXPECT_EQ(report.cdromDrives, "D:\\  ");
    EXPECT_EQ(report.audioDevice, "**** NO WAVE PLAYBACK DEVICES DETECTED ****");
    EXPECT_EQ(report.display, std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " X " +
                                  std::to_string(GetSystemMetrics(SM_CYSCREEN)) +
                                  ", " + DepthName(ScreenDepth()));
    // The leading [1-9] rejects "0 KB" as well as padded numbers.
    EXPECT_TRUE(std::regex_match(report.physicalMemory, std::regex("[1-9][0-9]* KB")))
        << report.physicalMemory;
    // The closing .* leaves room for service pack text, which may be absent. "Windows NT  ver 6.1
    // 7601" already matches.
    EXPECT_TRUE(std::regex_match(report.operatingSystem,
                                 std::regex("Windows NT  ver [0-9]+\\.[0-9]+  [0-9]+.*")))
        << report.operatingSystem;
    // ReadOperatingSystem ran last, so the final push must already carry its finished line.
    EXPECT_EQ(page.pushes.back().operatingSystem, report.operatingSystem);
}

INSTANTIATE_TEST_SUITE_P(Adapters, SystemQueriesContract,
                         ::testing::Values(Adapter{"Win32", RealQueries},
                                           Adapter{"Fake", FakeLikePrefix}),
                         [](const ::testing::TestParamInfo<Adapter>& info) {
                             // The name becomes the end of the test's name, where googletest
                             // accepts only letters, digits and underscores, and it must differ
                             // between adapters.
                             return std::string(info.param.name);
                         });

// The fake lays out a drive list byte for byte as the system does.
TEST(Win32SystemQueries, FakeDriveListMatchesTheSystemsLayout) {
    const LogicalDriveStrings real = Win32SystemQueries().DriveStrings();
    std::map<std::string, Drive> drives;
    // Only the roots matter to the layout, so the drives keep default contents. The map sorts them
    // by letter.
    for (const std::string& root : Roots(real)) drives[root] = Drive{};
    FakeSystemQueries fake;
    fake.SetDrives(drives);
    EXPECT_EQ(fake.driveStrings.count, real.count);
    // Compares the whole buffer, including its size and whatever follows the counted characters.
    EXPECT_EQ(fake.driveStrings.buffer, real.buffer);
}

uint64_t Number(const std::string& text) {
    // strtoull stops at the first character that is not a digit, so "12000000 KB free" gives
    // 12000000. Text without a leading number gives 0.
    return std::strtoull(text.c_str(), nullptr, 10);
}

// The numbers agree with what other system calls say.
TEST(Win32SystemQueries, ReadersAgreeWithTheSystemsOwnFigures) {
    const Win32SystemQueries queries;
    RecordingPage page;
    ReadHardDrives(page, queries);
    ReadPhysicalMemory(page, queries);
    ReadOperatingSystem(page, queries);

    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &totalFree));
    ASSERT_FALSE(page.driveLines.empty());
    // Skips the three characters of the root and the four spaces to reach the number.
    const uint64_t shownKb = Number(page.driveLines.front().substr(7));
    const uint64_t freeKb = totalFree.QuadPart / 1024;
    // Others write to the same disk meanwhile: allow 1 GB either way.
    const uint64_t slack = 1024 * 1024;
    // The slack is added to one side or the other, never subtracted: these are unsigned, and with
    // under 1 GB free a subtraction would wrap to a huge number.
    EXPECT_LE(shownKb, freeKb + slack) << page.driveLines.front();
    EXPECT_GE(shownKb + slack, freeKb) << page.driveLines.front();

    MEMORYSTATUSEX status = {};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // Installed memory does not move during the test, so this match is exact, with the division
    // rounding down.
    EXPECT_EQ(page.report.physicalMemory, std::to_string(status.ullTotalPhys / 1024) + " KB");

    // GetVersion packs major, minor and, on NT, the build into one number.
    const DWORD packed = GetVersion();
    // For 6.1 build 7601 the packed value is 0x1DB10106: the low byte is 6, the next is 1, and the
    // high word 0x1DB1 is 7601.
    const std::string expected = "Windows NT  ver " + std::to_string(LOBYTE(LOWORD(packed))) + "." +
                                 std::to_string(HIBYTE(LOWORD(packed))) + "  " +
                                 std::to_string(HIWORD(packed));
    // Only the start is compared, since service pack text may follow the build.
    EXPECT_EQ(page.report.operatingSystem.substr(0, expected.size()), expected);
}

}  // namespace

namespace {

// The multimedia library is the one named, called through its two entry
// points; without it, or without them, there are no wave devices.
TEST(Win32SystemQueries, AudioLineFromTheNamedMultimediaLibrary) {
    const std::string planted = wine_support::BinDir() + "\\planted\\";
    const struct {
        std::string library;
        const char* audioLine;
    } cases[] = {
        {planted + "wave_standin.dll", "Stand-in Wave Out"},
        {planted + "no such library.dll", "**** NO WAVE PLAYBACK DEVICES DETECTED ****"},
        {planted + "winmm.dll", "**** NO WAVE PLAYBACK DEVICES DETECTED ****"},  // exports nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // The library is chosen at construction, so each case needs an adapter of its own.
        const Win32SystemQueries queries(c.library);
        RecordingPage page;
        ReadAudioDevice(page, queries);
        EXPECT_EQ(page.report.audioDevice, c.audioLine);
    }
}

}  // namespace
