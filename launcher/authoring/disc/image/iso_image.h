#pragma once
// Just enough of an ISO 9660 reader to see an image as Windows sees it (its
// Joliet tree) and as a plain ISO 9660 reader does, and to compare either
// with the folder it was made from. Images come from other people: every
// name is refused that could leave a folder it is written into, and the work
// a tree costs is bounded before anything is read.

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
    std::vector<std::string> folders;  // each after the folder that holds it
};

struct IsoImage {
    std::string error;  // empty when both trees were read
    IsoTree primary;
    std::optional<IsoTree> joliet;
};

inline constexpr uint32_t isoSector = 2048;

// What one tree may cost to read: its folders' records together (a CD's
// hundred thousand files take a few MB) and its files, so that a crafted
// image of overlapping or endless listings is refused in bounded time and
// memory.
inline constexpr uint64_t isoListingLimit = 32u << 20;
inline constexpr size_t isoFileLimit = 200000;  // files and folders
inline constexpr size_t isoPathLimit = 1024;
// The paths of a tree's files and folders together, counted before each is
// kept: a hundred thousand names of 160 bytes each, far more than a disc's.
inline constexpr uint64_t isoPathBytesLimit = 16u << 20;

// Reads `length` bytes at `offset` of the image; false when the image ends
// before them or cannot be read. A reader checks the length against the
// image before it makes room for the bytes.
using ImageReader = std::function<bool(uint64_t offset, uint32_t length, std::string& bytes)>;

IsoImage ReadIsoImage(const ImageReader& read);

// Why a name read from an image cannot name a file in a folder ("", when it
// can): empty, "." or "..", a separator, a drive or stream colon, a control
// character.
std::string ImageNameFault(const std::string& name);

// A folder's files: name ('/' apart), size, and a way to read their bytes a
// piece at a time.
struct FolderFile {
    std::string path;
    uint64_t size = 0;
};
using FolderReader = std::function<bool(const std::string& path, uint64_t offset, uint32_t length, std::string& bytes)>;

// How much of a file is held at once while comparing or extracting.
inline constexpr uint32_t isoChunk = 1u << 20;

// What of the image differs from the folder: the Joliet tree must hold
// exactly the folder's files with their bytes and the label; the plain tree
// the same files under 8.3 names (a folder's name that is 8.3 already, in
// capitals), each the same data as its Joliet twin. Files are compared a
// chunk at a time.
std::vector<std::string> CompareImage(const IsoImage& image, const std::string& label,
                                      const std::vector<FolderFile>& folder, const FolderReader& readFolder,
                                      const ImageReader& readImage);
