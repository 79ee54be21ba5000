#include "platform/system/system_queries.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#include "platform/handles.h"
#include "platform/system/system_library_win32.h"

namespace {

// The screen DC belongs to the desktop window and goes back to it.
struct DesktopDcTraits {
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static void Close(Handle dc) { ReleaseDC(GetDesktopWindow(), dc); }
};
using DesktopDc = UniqueHandle<DesktopDcTraits>;

// The buffer holds 256 characters and is offered as 254, so a list the
// system writes in full is still followed by zeros.
constexpr DWORD kDriveBufferSize = 256;
constexpr DWORD kDriveBufferOffered = 254;

static_assert(sizeof(OSVERSIONINFOA) == 148, "version structure size");
static_assert(sizeof(WAVEOUTCAPSA) == 52, "wave caps structure size");

using NumDevsFunction = UINT(WINAPI*)();
using DevCapsFunction = MMRESULT(WINAPI*)(UINT_PTR, LPWAVEOUTCAPSA, UINT);

}  // namespace

// Taken at run time by full path: a static import would let the system load
// a winmm.dll lying in the program's folder (it is not among KnownDLLs).
struct Win32SystemQueries::WaveOut {
    explicit WaveOut(const std::string& path) : library(LoadLibraryAt(path).module) {
        numDevs = EntryPoint<NumDevsFunction>(library.Get(), "waveOutGetNumDevs");
        devCaps = EntryPoint<DevCapsFunction>(library.Get(), "waveOutGetDevCapsA");
    }
    OwnedModule library;
    NumDevsFunction numDevs = nullptr;
    DevCapsFunction devCaps = nullptr;
};

Win32SystemQueries::Win32SystemQueries() : Win32SystemQueries(SystemFolderFile("winmm.dll")) {}

Win32SystemQueries::Win32SystemQueries(const std::string& multimediaLibrary)
    : waveOut(std::make_unique<const WaveOut>(multimediaLibrary)) {}

Win32SystemQueries::~Win32SystemQueries() = default;

LogicalDriveStrings Win32SystemQueries::DriveStrings() const {
    LogicalDriveStrings result;
    result.buffer.assign(kDriveBufferSize, '\0');
    DWORD written = GetLogicalDriveStringsA(kDriveBufferOffered, &result.buffer[0]);
    // A list longer than offered leaves the buffer unwritten: no drives then.
    result.count = written <= kDriveBufferOffered ? static_cast<int32_t>(written) : 0;
    return result;
}

DriveKind Win32SystemQueries::DriveType(const std::string& root) const {
    return static_cast<DriveKind>(GetDriveTypeA(root.c_str()));
}

std::optional<DiskFreeSpace> Win32SystemQueries::FreeSpace(const std::string& root) const {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters)) {
        return std::nullopt;
    }
    return DiskFreeSpace{sectorsPerCluster, bytesPerSector, freeClusters};
}

std::optional<uint64_t> Win32SystemQueries::TotalPhysicalMemory() const {
    // The older GlobalMemoryStatus caps its 32-bit total at 2 or 4 GB.
    MEMORYSTATUSEX status;
    std::memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return status.ullTotalPhys;
}

std::optional<OsVersion> Win32SystemQueries::Version() const {
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return std::nullopt;
    OsVersion version;
    version.majorVersion = info.dwMajorVersion;
    version.minorVersion = info.dwMinorVersion;
    version.buildNumber = info.dwBuildNumber;
    version.platformId = static_cast<PlatformId>(info.dwPlatformId);
    version.csdVersion.assign(info.szCSDVersion,
                              strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
    return version;
}

uint32_t Win32SystemQueries::WaveOutDeviceCount() const {
    // Without the library or its capability query no device can be named.
    return waveOut->numDevs && waveOut->devCaps ? waveOut->numDevs() : 0;
}

std::optional<std::string> Win32SystemQueries::WaveOutProductName(uint32_t index) const {
    WAVEOUTCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (!waveOut->devCaps || waveOut->devCaps(index, &caps, sizeof caps) != MMSYSERR_NOERROR) return std::nullopt;
    // A driver that fills all 32 characters leaves no terminator.
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof caps.szPname));
}

std::optional<ScreenCaps> Win32SystemQueries::Screen() const {
    DesktopDc dc(GetDC(GetDesktopWindow()));
    if (!dc) return std::nullopt;
    ScreenCaps caps;
    caps.width = GetDeviceCaps(dc.Get(), HORZRES);
    caps.height = GetDeviceCaps(dc.Get(), VERTRES);
    caps.bitsPerPixel = GetDeviceCaps(dc.Get(), BITSPIXEL);
    caps.planes = GetDeviceCaps(dc.Get(), PLANES);
    return caps;
}
