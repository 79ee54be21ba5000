#pragma once
// Just enough of an ISO 9660 reader to see an image as Windows sees it (its
// Joliet tree) and as a plain ISO 9660 reader does, and to compare either
// with the folder it was made from.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct IsoFile {
    std::string path;  // '/' apart, without the ";1" version; UTF-8 for Joliet
    uint32_t extent = 0;  // first sector
    uint32_t size = 0;
};

struct IsoTree {
    std::string label;
    std::vector<IsoFile> files;
    std::vector<std::string> folders;
};

struct IsoImage {
    std::string error;  // empty when both trees were read
    IsoTree primary;
    std::optional<IsoTree> joliet;
};

inline constexpr uint32_t isoSector = 2048;

// Reads `length` bytes at `offset` of the image; false when the image ends
// before them or cannot be read.
using ImageReader = std::function<bool(uint64_t offset, uint32_t length, std::string& bytes)>;

IsoImage ReadIsoImage(const ImageReader& read);

// A folder's files: name ('/' apart) and a way to read their bytes.
struct FolderFile {
    std::string path;
    uint64_t size = 0;
};
using FolderReader = std::function<bool(const std::string& path, std::string& bytes)>;

// What of the image differs from the folder: the Joliet tree must hold
// exactly the folder's files with their bytes and the label; the plain tree
// the same files under 8.3 names (a folder's name that is 8.3 already, in
// capitals), each the same data as its Joliet twin.
std::vector<std::string> CompareImage(const IsoImage& image, const std::string& label,
                                      const std::vector<FolderFile>& folder, const FolderReader& readFolder,
                                      const ImageReader& readImage);
