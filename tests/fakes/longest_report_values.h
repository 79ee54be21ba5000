#pragma once
// The longest values each System Info line can carry, made by the readers
// themselves on machines at the edges of what they format: the host test
// holds the list to the readers (every line has values, and no wider sweep
// of the queries' answers gives a longer one), the Windows test holds each
// value to its control as the page lays it out.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_cpu_library.h"
#include "fakes/fake_system_queries.h"
#include "inspector/core/report_text.h"
#include "inspector/core/system_info_lines.h"

namespace longest_values {

// A machine as the readers see it.
struct Machine {
    FakeSystemQueries queries;
    FakeCpuLibraryLoader cpu;

    // Every line filled with something ordinary; an edge changes what it is about.
    Machine() {
        queries.SetDrives({{"C:\\", {DriveKind::Fixed, DiskFreeSpace{8, 512, 2048}}},
                           {"D:\\", {DriveKind::Cdrom, std::nullopt}}});
        queries.screen = ScreenCaps{1024, 768, 32, 1};
        queries.waveDevices = {std::string("Out: default")};
        queries.version = OsVersion{6, 1, 7601, PlatformId::Win32Nt, "Service Pack 1"};
        cpu.code = 6;
        cpu.features = 0x800000;
        cpu.speed = CpuSpeedRecord{1000, 10, 0, 2394};
    }
};

struct Edge {
    std::string what;
    std::function<void(Machine&)> change;
};

// Released Windows versions, each with the last service-pack text it had,
// as the version query gives them (platform, major, minor, build).
struct Release {
    const char* name;
    OsVersion version;
};

inline const std::vector<Release>& Releases() {
    static const std::vector<Release> releases = {
        {"95", {4, 0, 950, PlatformId::Win32Windows, ""}},
        {"95 OSR2", {4, 0, 1111, PlatformId::Win32Windows, " B"}},
        {"98", {4, 10, 1998, PlatformId::Win32Windows, ""}},
        {"98 SE", {4, 10, 2222, PlatformId::Win32Windows, " A "}},
        {"Me", {4, 90, 3000, PlatformId::Win32Windows, " "}},
        {"Win32s", {3, 10, 0, PlatformId::Win32s, ""}},
        {"NT 3.51", {3, 51, 1057, PlatformId::Win32Nt, "Service Pack 5"}},
        {"NT 4.0", {4, 0, 1381, PlatformId::Win32Nt, "Service Pack 6"}},
        {"2000", {5, 0, 2195, PlatformId::Win32Nt, "Service Pack 4"}},
        {"XP", {5, 1, 2600, PlatformId::Win32Nt, "Service Pack 3"}},
        {"Server 2003", {5, 2, 3790, PlatformId::Win32Nt, "Service Pack 2"}},
        {"Vista", {6, 0, 6002, PlatformId::Win32Nt, "Service Pack 2"}},
        {"7", {6, 1, 7601, PlatformId::Win32Nt, "Service Pack 1"}},
        {"8", {6, 2, 9200, PlatformId::Win32Nt, ""}},
        {"8.1", {6, 3, 9600, PlatformId::Win32Nt, ""}},
        {"10", {10, 0, 19045, PlatformId::Win32Nt, ""}},
        {"11", {10, 0, 26100, PlatformId::Win32Nt, ""}},
    };
    return releases;
}

// The most free space a volume reports: 2^32 - 1 clusters of 32 MB, the
// largest cluster any Windows file system has (exFAT).
inline DiskFreeSpace LargestFreeSpace() { return DiskFreeSpace{65536, 512, 0xFFFFFFFFu}; }

inline std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

inline std::vector<Edge> Edges() {
    std::vector<Edge> edges;
    edges.push_back({"nothing found: no drives, no wave device, no speed measured", [](Machine& m) {
                         m.queries.SetDrives({});
                         m.queries.waveDevices.clear();
                         m.cpu.speed = CpuSpeedRecord{0, 0, 0, 0};
                     }});
    // Every family name, with and without the clone mark.
    for (uint32_t family = 0; family <= 7; ++family) {
        for (uint32_t clone : {0u, 0x8000u}) {
            edges.push_back({"processor code " + std::to_string(family | clone), [=](Machine& m) {
                                 m.cpu.code = family | clone;
                                 m.cpu.features = clone ? 0 : 0x800000;
                             }});
        }
    }
    edges.push_back({"the widest speed %d writes", [](Machine& m) {
                         m.cpu.speed = CpuSpeedRecord{1, 1, 0, 0x80000000u};
                     }});
    edges.push_back({"every letter a fixed disk with the most free space a volume reports", [](Machine& m) {
                         std::map<std::string, FakeSystemQueries::Drive> drives;
                         for (char letter = 'A'; letter <= 'Z'; ++letter) {
                             drives[DriveRoot(letter)] = {DriveKind::Fixed, LargestFreeSpace()};
                         }
                         m.queries.SetDrives(drives);
                     }});
    // A line of drives grows with their number: eight (two drives and
    // virtual ones) is what the page is held to, not the 24 letters left.
    edges.push_back({"eight CD-ROM drives", [](Machine& m) {
                         std::map<std::string, FakeSystemQueries::Drive> drives{
                             {"C:\\", {DriveKind::Fixed, DiskFreeSpace{8, 512, 2048}}}};
                         for (char letter = 'D'; letter <= 'K'; ++letter) {
                             drives[DriveRoot(letter)] = {DriveKind::Cdrom, std::nullopt};
                         }
                         m.queries.SetDrives(drives);
                     }});
    // Each depth's name, and an unnamed one, on a screen with sides of
    // five digits (a 16K screen is 15360 X 8640).
    for (int32_t depth : {1, 2, 4, 8, 15, 16, 24, 32}) {
        edges.push_back({"a screen of depth " + std::to_string(depth), [=](Machine& m) {
                             m.queries.screen = ScreenCaps{99999, 99999, depth, 1};
                         }});
    }
    // The wave device's name is cut at 31 characters by the system; these
    // are real names so cut.
    for (const char* name :
         {"Speakers (Realtek High Definiti", "Speakers (High Definition Audio", "Realtek Digital Output (Realtek"}) {
        edges.push_back({std::string("wave device \"") + name + "\"", [=](Machine& m) {
                             m.queries.waveDevices = {std::string(name)};
                         }});
    }
    edges.push_back({"the most memory a 64-bit count of bytes holds", [](Machine& m) {
                         m.queries.totalPhysicalMemory = UINT64_MAX;
                     }});
    for (const Release& release : Releases()) {
        edges.push_back({std::string("Windows ") + release.name, [=](Machine& m) {
                             m.queries.version = release.version;
                         }});
    }
    return edges;
}

// What a page shows for this line: its value, or its drive lines for the
// list.
inline std::vector<std::string> ShownValues(const CollectedReport& page, const SystemInfoLine& line) {
    if (!line.value) return page.DriveLines();
    return {page.Values().*line.value};
}

struct LineValues {
    SystemInfoLine line;
    // Distinct and not empty, in the order the edges gave them.
    std::vector<std::string> values;
};

// Every line of the page, in its order, with the values the edges give it.
inline std::vector<LineValues> LongestValues() {
    std::vector<LineValues> lines;
    for (const SystemInfoLine& line : SystemInfoLines()) lines.push_back({line, {}});
    for (const Edge& edge : Edges()) {
        Machine machine;
        edge.change(machine);
        const CollectedReport page = CollectReport(machine.queries, machine.cpu);
        for (LineValues& line : lines) {
            for (const std::string& value : ShownValues(page, line.line)) {
                if (value.empty()) continue;
                bool known = false;
                for (const std::string& seen : line.values) known = known || seen == value;
                if (!known) line.values.push_back(value);
            }
        }
    }
    return lines;
}

}  // namespace longest_values
