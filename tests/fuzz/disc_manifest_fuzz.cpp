// The disc folder's manifest reader over any bytes. What it accepts must be
// a record a build could have written: every path below the folder, each
// folder recorded before what it holds, outputs plain names, every file's
// record a file's entry whose stamps are of its size, and no more entries
// than its limit; what it refuses names its reason.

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
    FileRecord copy;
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
    for (const auto& [path, record] : manifest.records) {
        const auto entry = manifest.entries.find(path);
        Check(entry != manifest.entries.end() && !entry->second);
        Check((!record.copy || record.copy->size == record.size) && (!record.source || record.source->size == record.size));
        // What the reader took in is what the writer writes back.
        Check(ContentHash::FromHex(record.hash.Hex(), copy.hash) && copy.hash == record.hash);
    }
    return 0;
}
