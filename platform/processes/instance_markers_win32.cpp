#include <windows.h>

#include "platform/processes/instance_markers.h"

namespace {

class MappingMarker final : public InstanceMarker {
public:
    explicit MappingMarker(HANDLE handle) : handle(handle) {}
    ~MappingMarker() override { CloseHandle(handle); }

private:
    HANDLE handle;
};

constexpr DWORD markerSize = 32;

}  // namespace

MarkerResult Win32InstanceMarkers::Create(const std::string& name) {
    MarkerResult result;
    // A new object need not clear the error left by an earlier call.
    SetLastError(ERROR_SUCCESS);
    HANDLE handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, markerSize,
                                       name.empty() ? nullptr : name.c_str());
    // Read before anything else can change it.
    const DWORD error = GetLastError();
    if (!handle) return result;
    result.status = error == ERROR_ALREADY_EXISTS ? MarkerStatus::Existed : MarkerStatus::Created;
    result.marker = std::make_unique<MappingMarker>(handle);
    return result;
}

MarkerProbe Win32InstanceMarkers::Probe(const std::string& name) {
    if (name.empty()) return MarkerProbe::Absent;  // an unnamed object is nobody's marker
    HANDLE handle = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    if (handle) {
        CloseHandle(handle);
        return MarkerProbe::Present;
    }
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: return MarkerProbe::Absent;
    case ERROR_INVALID_HANDLE: return MarkerProbe::OtherKind;  // a mutex, event... under that name
    case ERROR_ACCESS_DENIED: return MarkerProbe::Present;     // exists, held by someone we may not open
    default: return MarkerProbe::Failed;
    }
}
