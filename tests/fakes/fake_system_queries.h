#pragma once
// SystemQueries over state the test sets. Every call is logged, in order, as
// "Name" or "Name(argument)", so tests can tell what a reader asked and when.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/system_queries.h"

class FakeSystemQueries : public SystemQueries {
public:
    struct Drive {
        DriveKind type = DriveKind::Fixed;
        // Empty: the drive refuses the free-space query.
        std::optional<DiskFreeSpace> freeSpace;
    };

    // The drive list the system would hand over; SetDrives fills it from
    // `drives`, a test may also set it by hand to any shape.
    LogicalDriveStrings driveStrings;
    // Keyed by root path ("C:\\"); a root not in here is DriveKind::NoRootDir.
    std::map<std::string, Drive> drives;
    std::optional<uint64_t> totalPhysicalMemory = uint64_t{64} << 20;
    std::optional<OsVersion> version;
    // One entry per wave device: its name, or empty when its query fails.
    std::vector<std::optional<std::string>> waveDevices;
    // Empty: no screen DC.
    std::optional<ScreenCaps> screen;

    mutable std::vector<std::string> log;

    // Lays out the list as the system does: "C:\\" zero "D:\\" zero, zero, in a
    // buffer of 256 characters, count without the final zero.
    void SetDrives(const std::map<std::string, Drive>& newDrives) {
        drives = newDrives;
        driveStrings.buffer.clear();
        for (const auto& drive : drives) {
            driveStrings.buffer += drive.first;
            driveStrings.buffer += '\0';
        }
        driveStrings.count = static_cast<int32_t>(driveStrings.buffer.size());
        driveStrings.buffer.resize(256, '\0');
    }

    LogicalDriveStrings DriveStrings() const override {
        log.push_back("DriveStrings");
        return driveStrings;
    }
    DriveKind DriveType(const std::string& root) const override {
        log.push_back("DriveType(" + root + ")");
        auto found = drives.find(root);
        return found == drives.end() ? DriveKind::NoRootDir : found->second.type;
    }
    std::optional<DiskFreeSpace> FreeSpace(const std::string& root) const override {
        log.push_back("FreeSpace(" + root + ")");
        auto found = drives.find(root);
        if (found == drives.end()) return std::nullopt;
        return found->second.freeSpace;
    }
    std::optional<uint64_t> TotalPhysicalMemory() const override {
        log.push_back("TotalPhysicalMemory");
        return totalPhysicalMemory;
    }
    std::optional<OsVersion> Version() const override {
        log.push_back("Version");
        return version;
    }
    uint32_t WaveOutDeviceCount() const override {
        log.push_back("WaveOutDeviceCount");
        return static_cast<uint32_t>(waveDevices.size());
    }
    std::optional<std::string> WaveOutProductName(uint32_t index) const override {
        log.push_back("WaveOutProductName(" + std::to_string(index) + ")");
        if (index >= waveDevices.size()) return std::nullopt;
        return waveDevices[index];
    }
    std::optional<ScreenCaps> Screen() const override {
        log.push_back("Screen");
        return screen;
    }
};
