// The image reader of the readback and the extraction on any bytes: the
// input is the image from sector 16 on (the system area before it is
// zeros), read within its length as the tool's reader reads a file; the
// trees are then compared with a folder of the same names, so the chunked
// comparison runs too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/authoring/disc/image/iso_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t start = uint64_t{16} * isoSector;
    const uint64_t length = start + size;
    const ImageReader read = [&](uint64_t offset, uint32_t count, std::string& bytes) {
        if (offset > length || count > length - offset) return false;
        bytes.assign(count, '\0');
        for (uint64_t at = offset; at < offset + count; ++at) {
            if (at >= start) bytes[at - offset] = static_cast<char>(data[at - start]);
        }
        return true;
    };
    const IsoImage image = ReadIsoImage(read);
    // Every name the reader lets through can stand in a folder.
    for (const IsoTree* tree : {&image.primary, image.joliet ? &*image.joliet : nullptr}) {
        if (tree == nullptr) continue;
        std::vector<std::string> paths = tree->folders;
        for (const IsoFile& file : tree->files) paths.push_back(file.path);
        for (const std::string& path : paths) {
            size_t from = 0;
            for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
                if (!ImageNameFault(path.substr(from, slash - from)).empty()) __builtin_trap();
            }
            if (!ImageNameFault(path.substr(from)).empty()) __builtin_trap();
        }
    }
    std::vector<FolderFile> folder;
    if (image.joliet) {
        for (const IsoFile& file : image.joliet->files) folder.push_back({file.path, file.size});
    }
    const FolderReader readFolder = [](const std::string&, uint64_t, uint32_t count, std::string& bytes) {
        bytes.assign(count, '\0');
        return true;
    };
    CompareImage(image, "DISC", folder, readFolder, read);
    return 0;
}
