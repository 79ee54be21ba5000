#pragma once
// What the system report asks of the operating system, one call per question.
// Pure header: the readers and their fakes build on the host too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The drive list exactly as the system hands it over: root paths, each ended
// by a zero, the list ended by one more zero. `count` is the number of
// characters written without the final zero; 0 or less means no drives.
struct LogicalDriveStrings {
    std::string buffer;
    int32_t count = 0;
};

struct DiskFreeSpace {
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
};

// The platform ids GetVersionExA answers with; any other value passes through.
enum class PlatformId : uint32_t {
    Win32s = 0,
    Win32Windows = 1,
    Win32Nt = 2,
};

struct OsVersion {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    PlatformId platformId = PlatformId::Win32s;
    std::string csdVersion;
};

// The screen's device capabilities, read from the desktop window's DC.
struct ScreenCaps {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t planes = 0;
};

// The values GetDriveTypeA answers with; any other value passes through.
enum class DriveKind : uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    Cdrom = 5,
    RamDisk = 6,
};

class SystemQueries {
public:
    virtual ~SystemQueries() = default;

    virtual LogicalDriveStrings DriveStrings() const = 0;
    // "No such drive" is DriveKind::NoRootDir, an answer like any other.
    virtual DriveKind DriveType(const std::string& root) const = 0;
    // Empty when the drive refuses to tell.
    virtual std::optional<DiskFreeSpace> FreeSpace(const std::string& root) const = 0;
    // Total physical memory in bytes; empty when the query fails.
    virtual std::optional<uint64_t> TotalPhysicalMemory() const = 0;
    virtual std::optional<OsVersion> Version() const = 0;
    virtual uint32_t WaveOutDeviceCount() const = 0;
    // The device's product name; empty when its capability query fails.
    virtual std::optional<std::string> WaveOutProductName(uint32_t index) const = 0;
    // Empty when no screen DC can be had.
    virtual std::optional<ScreenCaps> Screen() const = 0;
};

// The multimedia library is loaded by its full path in the system folder
// when the object is made, and kept until it goes; without it, or without
// one of its entry points, there are no wave devices. Nothing changes after
// construction, so the queries may run on any thread.
class Win32SystemQueries final : public SystemQueries {
public:
    Win32SystemQueries();
    // The multimedia library at this full path instead of the system's own.
    explicit Win32SystemQueries(const std::string& multimediaLibrary);
    ~Win32SystemQueries() override;
    Win32SystemQueries(const Win32SystemQueries&) = delete;
    Win32SystemQueries& operator=(const Win32SystemQueries&) = delete;

    LogicalDriveStrings DriveStrings() const override;
    DriveKind DriveType(const std::string& root) const override;
    std::optional<DiskFreeSpace> FreeSpace(const std::string& root) const override;
    std::optional<uint64_t> TotalPhysicalMemory() const override;
    std::optional<OsVersion> Version() const override;
    uint32_t WaveOutDeviceCount() const override;
    std::optional<std::string> WaveOutProductName(uint32_t index) const override;
    std::optional<ScreenCaps> Screen() const override;

private:
    struct WaveOut;
    std::unique_ptr<const WaveOut> waveOut;
};
