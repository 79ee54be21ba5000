#include "inspector/core/report_readers.h"

#include "inspector/core/system_info_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char kNoCdromDrives[] = "**** NO CDROM DRIVES DETECTED ****";
const char kNoWaveDevices[] = "**** NO WAVE PLAYBACK DEVICES DETECTED ****";

// Walks the drive list up to the count the system gave, calling
// visit(entry, root) at each entry's terminating zero: entry is what was
// collected since the previous zero, root the three characters before this
// one. The walk never leaves the buffer, whatever the count says, and an
// entry shorter than a root path (two zeros in a row, say) is passed over:
// its "root" would hold a zero and name the current drive instead.
template <typename Visit>
void WalkDriveStrings(const LogicalDriveStrings& drives, Visit visit) {
    if (drives.count <= 0) return;
    const std::size_t end =
        std::min(static_cast<std::size_t>(drives.count), drives.buffer.size());
    std::string entry;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = drives.buffer[i];
        if (c != '\0') {
            entry += c;
            continue;
        }
        if (entry.size() >= 3) visit(entry, drives.buffer.substr(i - 3, 3));
        entry.clear();
    }
}

// %d of a value the system hands over as unsigned.
std::string Signed(uint32_t value) {
    return std::to_string(static_cast<int32_t>(value));
}

const char* DepthName(int64_t depth) {
    switch (depth) {
        case 1: return "monochrome";
        case 2: return "4 colors";
        case 4: return "16 colors";
        case 8: return "256 colors";
        case 16: return "16-bit color";
        case 24: return "24-bit color";
        case 32: return "32-bit color";
        default: return "";
    }
}

}  // namespace

void ReadHardDrives(ReportPage& page, const SystemQueries& queries) {
    WalkDriveStrings(queries.DriveStrings(), [&](const std::string&, const std::string& root) {
        if (queries.DriveType(root) != DriveKind::Fixed) return;
        const std::optional<DiskFreeSpace> space = queries.FreeSpace(root);
        if (!space) return;
        const uint64_t freeBytes = uint64_t{space->freeClusters} * space->bytesPerSector *
                                   space->sectorsPerCluster;
        page.AddDriveLine(root + "    " + std::to_string(freeBytes / 1024) + " KB free");
    });
}

void ReadCdromDrives(ReportPage& page, const SystemQueries& queries) {
    std::string& value = page.Report().cdromDrives;
    value.clear();
    WalkDriveStrings(queries.DriveStrings(), [&](const std::string& entry, const std::string& root) {
        if (queries.DriveType(root) == DriveKind::Cdrom) value += entry + "  ";
    });
    if (value.empty()) value = kNoCdromDrives;
    page.PushValues();
}

void ReadDisplayMode(ReportPage& page, const SystemQueries& queries) {
    const std::optional<ScreenCaps> screen = queries.Screen();
    if (!screen) return;
    std::string& value = page.Report().display;
    value.clear();
    // Wide enough that a driver's odd answer cannot overflow.
    int64_t depth = screen->bitsPerPixel;
    if (screen->planes > 1) depth *= screen->planes;
    value = std::to_string(screen->width) + " X " + std::to_string(screen->height) + ", " +
            DepthName(depth);
    page.PushValues();
}

void ReadAudioDevice(ReportPage& page, const SystemQueries& queries) {
    std::string& value = page.Report().audioDevice;
    value.clear();
    // The count is asked again before every try: devices may come and go.
    for (uint32_t index = 0; index < queries.WaveOutDeviceCount(); ++index) {
        const std::optional<std::string> name = queries.WaveOutProductName(index);
        if (name) {
            value = *name;
            break;
        }
    }
    if (value.empty()) value = kNoWaveDevices;
    page.PushValues();
}

void ReadPhysicalMemory(ReportPage& page, const SystemQueries& queries) {
    const std::optional<uint64_t> total = queries.TotalPhysicalMemory();
    // A failed query leaves the value as it was, like a failed version query.
    if (total) page.Report().physicalMemory = std::to_string(*total >> 10) + " KB";
    page.PushValues();
}

void ReadOperatingSystem(ReportPage& page, const SystemQueries& queries) {
    const std::optional<OsVersion> version = queries.Version();
    if (version) {
        std::string name;
        std::string build;
        switch (version->platformId) {
            case PlatformId::Win32s:
                name = "Windows 3.1";
                build = "1";
                break;
            case PlatformId::Win32Windows: {
                // The high 16 bits repeat the version number.
                const uint32_t low = version->buildNumber & 0xFFFFu;
                name = low < 1546 ? "Windows 95" : "Windows 98";
                build = Signed(low);
                break;
            }
            case PlatformId::Win32Nt:
                name = "Windows NT";
                build = Signed(version->buildNumber);
                break;
            default:
                // Shown only with the next push of another reader.
                page.Report().operatingSystem = "N/A";
                return;
        }
        page.Report().operatingSystem = name + "  ver " + Signed(version->majorVersion) + "." +
                                        Signed(version->minorVersion) + "  " + build +
                                        version->csdVersion;
    }
    page.PushValues();
}

void ReadWholeReport(ReportPage& page, const SystemQueries& queries, CpuLibraryLoader& cpuLibrary) {
    const ReportSources sources{queries, cpuLibrary};
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.read) line.read(page, sources);
    }
}
