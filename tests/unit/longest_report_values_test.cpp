// The longest values of the System Info lines, which the Windows test holds
// to the page's controls: every line of the page has them, and sweeps of
// the queries' answers wider than the edges find no longer value.

#include "fakes/longest_report_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using longest_values::LineValues;
using longest_values::Machine;

// Holds the table to SystemInfoLines() entry by entry: the same count, the same control at each
// position, and at least one value for each line.
TEST(LongestReportValues, EveryLineOfThePageHasSome) {
    const std::vector<LineValues> lines = longest_values::LongestValues();
    // The loop indexes SystemInfoLines() with positions taken from `lines`, so a differing count
    // must end the test here instead of reading past the shorter list.
    ASSERT_EQ(lines.size(), SystemInfoLines().size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].line.controlId, SystemInfoLines()[i].controlId);
        // A new line needs edges that give it its longest values.
        EXPECT_FALSE(lines[i].values.empty()) << lines[i].line.label << " has no longest values";
    }
}

// One family of machines to try. `what` is both the text printed for a failing parameter and the
// source of the test's name. `run` is a plain function pointer, so its lambda cannot capture
// anything; each machine is a local of the loop, and `visit` may use it only during the call.
struct Sweep {
    const char* what;
    // Calls `visit` with each machine of the sweep.
    void (*run)(const std::function<void(Machine&)>& visit);
};

const Sweep sweeps[] = {
    {"processor codes of families up to 1023, clone or not, with any high bits",
     [](const std::function<void(Machine&)>& visit) {
         // The family fills the low ten bits and the marks lie above them, so the OR never mixes
         // the two: family 5 with 0x8000 gives 0x8005.
         for (uint32_t family = 0; family < 1024; ++family) {
             for (uint32_t marks : {0u, 0x8000u, 0xFFFF0000u, 0xFFFF8000u}) {
                 Machine m;
                 m.cpu.code = family | marks;
                 // Odd families get every feature bit and even ones none, so family 5 is tried
                 // with all and family 6 with none.
                 m.cpu.features = family & 1 ? 0xFFFFFFFFu : 0;
                 visit(m);
             }
         }
     }},
    {"speed records",
     [](const std::function<void(Machine&)>& visit) {
         // Besides small and five-digit speeds, these stand on both sides of the signed 32-bit
         // edge, where a value read as signed would gain a minus sign, and at the unsigned top.
         for (uint32_t mhz : {0u, 1u, 99999u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
             for (CpuSpeedRecord record : {CpuSpeedRecord{0, 0, 0, mhz}, CpuSpeedRecord{0, 1, 7, mhz},
                                           CpuSpeedRecord{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, mhz}}) {
                 Machine m;
                 m.cpu.speed = record;
                 visit(m);
             }
         }
     }},
    {"free space of each sector and cluster size up to 32 MB clusters, at every letter",
     [](const std::function<void(Machine&)>& visit) {
         for (uint32_t sector : {512u, 1024u, 2048u, 4096u}) {
             // Starting at the sector size and doubling keeps cluster / sector a whole number of
             // at least 1: with 512-byte sectors it runs from 1 to 65536. The last doubling gives
             // 64 MB, which still fits 32 bits, so the loop ends.
             for (uint32_t cluster = sector; cluster <= (32u << 20); cluster *= 2) {
                 // The largest count with 32 MB clusters comes to just under 2^57 bytes, far
                 // beyond what 32 bits hold.
                 for (uint32_t clusters : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
                     std::map<std::string, FakeSystemQueries::Drive> drives;
                     for (char letter = 'A'; letter <= 'Z'; ++letter) {
                         drives[longest_values::DriveRoot(letter)] = {
                             DriveKind::Fixed, DiskFreeSpace{cluster / sector, sector, clusters}};
                     }
                     Machine m;
                     m.queries.SetDrives(drives);
                     visit(m);
                 }
             }
         }
     }},
    {"up to eight CD-ROM drives at any letters",
     [](const std::function<void(Machine&)>& visit) {
         for (char first = 'A'; first <= 'Z'; ++first) {
             // The second condition keeps the run of letters from passing Z: from Y the counts are
             // 0, 1 and 2. A count of 0 leaves the machine with no drives at all.
             for (int count = 0; count <= 8 && first + count <= 'Z' + 1; ++count) {
                 std::map<std::string, FakeSystemQueries::Drive> drives;
                 for (int i = 0; i < count; ++i) {
                     drives[longest_values::DriveRoot(static_cast<char>(first + i))] = {DriveKind::Cdrom,
                                                                                         std::nullopt};
                 }
                 Machine m;
                 m.queries.SetDrives(drives);
                 visit(m);
             }
         }
     }},
    {"every depth up to 64 bits on up to four planes, sides of up to five digits",
     [](const std::function<void(Machine&)>& visit) {
         for (int32_t side : {0, 640, 99999}) {
             for (int32_t bits = 0; bits <= 64; ++bits) {
                 for (int32_t planes = 0; planes <= 4; ++planes) {
                     Machine m;
                     // One side serves as both width and height, so both numbers have their most
                     // digits at once.
                     m.queries.screen = ScreenCaps{side, side, bits, planes};
                     visit(m);
                 }
             }
         }
     }},
    {"wave devices whose names are cut at 31 characters, the first ones failing",
     [](const std::function<void(Machine&)>& visit) {
         for (size_t length = 0; length <= 31; ++length) {
             for (size_t failing = 0; failing <= 2; ++failing) {
                 Machine m;
                 // The failing devices come first, so the named one stands at index 0, 1 or 2.
                 m.queries.waveDevices.assign(failing, std::nullopt);
                 m.queries.waveDevices.push_back(std::string(length, 'x'));
                 visit(m);
             }
         }
     }},
    {"memory up to the 64-bit top",
     [](const std::function<void(Machine&)>& visit) {
         for (int shift = 0; shift < 64; ++shift) {
             // For a shift of 10 these are 1024, 1023 and 2^54 - 1; a shift of 0 gives 1, 0 and
             // the 64-bit top. The one must be 64 bits wide, since shifting an int by 32 or more
             // is undefined.
             for (uint64_t total : {uint64_t{1} << shift, (uint64_t{1} << shift) - 1, UINT64_MAX >> shift}) {
                 Machine m;
                 m.queries.totalPhysicalMemory = total;
                 visit(m);
             }
         }
     }},
    {"each release's numbers and service-pack text under every platform id",
     [](const std::function<void(Machine&)>& visit) {
         for (const longest_values::Release& release : longest_values::Releases()) {
             for (uint32_t platform = 0; platform <= 3; ++platform) {
                 Machine m;
                 m.queries.version = release.version;
                 // Set after the copy, so that it replaces the release's own platform id and
                 // leaves its other version fields as they were.
                 m.queries.version->platformId = static_cast<PlatformId>(platform);
                 visit(m);
             }
         }
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Sweep's namespace.
// Without it a failing parameter is printed as the struct's raw bytes.
void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.what; }

class LongestReportValuesSweep : public ::testing::TestWithParam<Sweep> {};

// Reduces each line's longest values to one length, then builds the page for every machine of the
// sweep and compares what each line shows with that length.
TEST_P(LongestReportValuesSweep, GivesNoLongerValue) {
    const std::vector<LineValues> lines = longest_values::LongestValues();
    std::vector<size_t> longest;
    for (const LineValues& line : lines) {
        // A line without values keeps 0, so any text shown on it counts as longer.
        size_t size = 0;
        for (const std::string& value : line.values) size = std::max(size, value.size());
        longest.push_back(size);
    }
    std::set<size_t> reported;  // the first longer value of each line is enough
    GetParam().run([&](Machine& machine) {
        const CollectedReport page = CollectReport(machine.queries, machine.cpu);
        for (size_t i = 0; i < lines.size(); ++i) {
            for (const std::string& value : longest_values::ShownValues(page, lines[i].line)) {
                // The length is tested first, so a line is marked as reported only when a value
                // really is longer. insert() then gives true just the first time for that line,
                // and the sweep goes on to find other lines.
                if (value.size() > longest[i] && reported.insert(i).second) {
                    ADD_FAILURE() << lines[i].line.label << " \"" << value << "\" is longer than its longest values ("
                                  << longest[i] << " characters)";
                }
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sweeps, LongestReportValuesSweep, ::testing::ValuesIn(sweeps),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                             std::string name;
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so spaces and punctuation are dropped: "speed records" becomes
                             // "speedrecords". Two sweeps must differ within their first 40
                             // letters and digits.
                             for (const char* c = info.param.what; *c && name.size() < 40; ++c) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold, hence the cast.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
