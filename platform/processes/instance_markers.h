#pragma once
// Named system-wide markers that say a program is running: a 32-byte
// read-only file mapping backed by the paging file, of which only the
// existence under its exact (case-sensitive) name counts. Pure header.

#include <memory>
#include <string>

// A marker held by this process: a handle on the named object; releasing it
// closes the handle.
class InstanceMarker {
public:
    virtual ~InstanceMarker() = default;
};

enum class MarkerStatus {
    Created,  // no object of that name existed; this process made it
    Existed,  // an object of that name existed already (ERROR_ALREADY_EXISTS)
    Failed,   // no handle, e.g. an object of another kind holds the name
};

struct MarkerResult {
    MarkerStatus status = MarkerStatus::Failed;
    // Set exactly when status is Created or Existed.
    std::unique_ptr<InstanceMarker> marker;
};

// What a look at a name finds, without creating anything.
enum class MarkerProbe {
    Absent,     // no object of that name
    Present,    // a marker holds the name (or one this process may not open)
    OtherKind,  // an object of another kind holds the name
    Failed,
};

class InstanceMarkers {
public:
    virtual ~InstanceMarkers() = default;
    // CreateFileMappingA(INVALID_HANDLE_VALUE, no attributes, PAGE_READONLY,
    // 0, 32, name); an empty name makes an unnamed object, which never
    // existed before.
    virtual MarkerResult Create(const std::string& name) = 0;
    // OpenFileMappingA for reading, closed again at once: leaves nothing
    // behind, for checks that must not change the machine they look at.
    virtual MarkerProbe Probe(const std::string& name) = 0;
};

#ifdef _WIN32
class Win32InstanceMarkers final : public InstanceMarkers {
public:
    MarkerResult Create(const std::string& name) override;
    MarkerProbe Probe(const std::string& name) override;
};
#endif
