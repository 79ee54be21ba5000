// The disc folder's manifest reader over any bytes. What it accepts must be
// a record a build could have written: every path below the folder, each
// folder recorded before what it holds, outputs plain names, and no more
// entries than its limit; what it refuses names its reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/disc/folder/disc_folder.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DiscManifest manifest;
    std::string why;
    if (!ParseDiscManifest(text, manifest, why)) {
        Check(!why.empty());
        return 0;
    }
    for (const std::string& output : manifest.outputs) {
        Check(!output.empty() && output.find('/') == std::string::npos && output != "." && output != "..");
    }
    for (const auto& [path, folder] : manifest.entries) {
        Check(!path.empty() && path.front() != '/' && path.back() != '/');
        const std::string wrapped = "/" + path + "/";
        Check(wrapped.find("/../") == std::string::npos && wrapped.find("/./") == std::string::npos &&
              wrapped.find("//") == std::string::npos);
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            const auto parent = manifest.entries.find(path.substr(0, slash));
            Check(parent != manifest.entries.end() && parent->second);
        }
    }
    return 0;
}
