#include "launcher/authoring/check/program_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/files/text_utils.h"

namespace {

constexpr uint16_t resourceVersion = 16;
constexpr uint16_t resourceManifest = 24;
constexpr uint32_t processManifestId = 1;
// Resource trees are small; a bound keeps a damaged one from making the
// check read a whole disc.
constexpr uint32_t maxResourceBytes = 1 << 20;
constexpr int maxDirectoryEntries = 4096;
constexpr uint32_t imageFileDll = 0x2000;

// Random access to the file by offset, as far as it goes.
class FileBytes {
public:
    explicit FileBytes(ReadableFile& source) : file(source) {}

    // Returns fewer bytes than asked for, or none, when the seek fails or the file ends early, so
    // callers check the size or read through Get16 and Get32.
    std::string Read(uint32_t offset, uint32_t count) {
        std::string bytes;
        if (!file.Seek(offset)) return bytes;
        uint8_t buffer[4096];
        while (bytes.size() < count) {
            const uint32_t want = std::min<uint32_t>(sizeof buffer, count - static_cast<uint32_t>(bytes.size()));
            const ReadResult got = file.Read(buffer, want);
            bytes.append(reinterpret_cast<const char*>(buffer), got.count);
            // A short read that succeeds is followed by another one. The test for zero bytes ends
            // the loop at the end of the file, and after a failure the bytes already read are
            // kept.
            if (got.status != FileStatus::Ok || got.count == 0) break;
        }
        return bytes;
    }

private:
    ReadableFile& file;
};

// Little-endian, so the bytes 4D 5A give 0x5A4D. A field outside the buffer reads as 0, which lets
// the parsers treat a missing count as an empty directory.
uint32_t Get16(const std::string& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return uint32_t{static_cast<uint8_t>(b[at])} | (uint32_t{static_cast<uint8_t>(b[at + 1])} << 8);
}

uint32_t Get32(const std::string& b, size_t at) {
    // The whole field must fit: without this test a value cut off after two bytes would come out
    // as its lower half instead of 0.
    if (at + 4 > b.size()) return 0;
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

std::string Hex(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
    return "0x" + out;
}

// Encodes one code point in one to four bytes. 0x20AC takes the three-byte branch: 0xE0 | 2, 0x80
// | 2 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16LE from `at` up to a NUL or `end`; `next` is just past the NUL.
std::string Utf16Text(const std::string& b, size_t at, size_t end, size_t& next) {
    std::string out;
    // A node's stated end may lie past the data, so it is cut to the buffer; an odd last byte is
    // left unread by the loop.
    end = std::min(end, b.size());
    while (at + 2 <= end) {
        uint32_t c = Get16(b, at);
        at += 2;
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xDC00 && at + 2 <= end) {
            // The second unit is consumed only when it completes the pair; otherwise `at` stays
            // put and the next round decodes that unit by itself.
            const uint32_t low = Get16(b, at);
            if (low >= 0xDC00 && low < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        AppendUtf8(out, c);
    }
    next = at;
    return out;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Version resources pad their keys,
// values and nodes this way.
size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// `address` is where the section lies in the loaded image, `offset` where its data begins in the
// file.
struct Section {
    uint32_t address, size, offset;
};

// The PE image's sections and its resource directory, or false when the
// file is no PE image.
struct Image {
    std::vector<Section> sections;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    bool is64 = false;
    uint16_t machine = 0;
    bool dll = false;  // IMAGE_FILE_DLL: a library, which the system loads but never starts

    // Turns an address in the loaded image into a file offset. With a section at 0x1000 of size
    // 0x200 stored at 0x400, 0x1010 becomes 0x410. Subtracting before comparing avoids an overflow
    // of address plus size.
    std::optional<uint32_t> Offset(uint32_t rva) const {
        for (const Section& s : sections) {
            if (rva >= s.address && rva - s.address < s.size) return rva - s.address + s.offset;
        }
        return std::nullopt;
    }
};

std::optional<Image> ReadImage(FileBytes& bytes, std::string& why) {
    const std::string dos = bytes.Read(0, 64);
    if (dos.size() < 2 || dos.compare(0, 2, "MZ") != 0) {
        why = "it does not begin with the program signature \"MZ\"";
        return std::nullopt;
    }
    const uint32_t peAt = Get32(dos, 0x3C);
    const std::string head = dos.size() < 64 ? std::string() : bytes.Read(peAt, 24 + 240);
    if (head.size() < 24 + 96 || head.compare(0, 4, std::string("PE\0\0", 4)) != 0) {
        why = "it has no Windows program header (a damaged file, or a DOS or 16-bit program, which current "
              "Windows does not start)";
        return std::nullopt;
    }
    Image image;
    image.machine = static_cast<uint16_t>(Get16(head, 4));
    image.dll = (Get16(head, 22) & imageFileDll) != 0;
    const uint32_t sectionCount = Get16(head, 6);
    const uint32_t optionalSize = Get16(head, 20);
    const uint32_t magic = Get16(head, 24);
    if (magic != 0x10B && magic != 0x20B) {
        why = "its program header is of no known kind";
        return std::nullopt;
    }
    image.is64 = magic == 0x20B;
    const size_t directories = 24 + (image.is64 ? 112 : 96);
    const uint32_t directoryCount = Get32(head, 24 + (image.is64 ? 108 : 92));
    if (directoryCount > 2) {
        image.resourceRva = Get32(head, directories + 2 * 8);
        image.resourceSize = Get32(head, directories + 2 * 8 + 4);
    }
    const std::string table = bytes.Read(peAt + 24 + optionalSize, std::min<uint32_t>(sectionCount, 96) * 40);
    for (size_t at = 0; at + 40 <= table.size(); at += 40) {
        const uint32_t virtualSize = Get32(table, at + 8), rawSize = Get32(table, at + 16);
        image.sections.push_back({Get32(table, at + 12), std::max(virtualSize, rawSize), Get32(table, at + 20)});
    }
    return image;
}

// The resource tree, read whole into memory (offsets in it are relative to
// its start).
class Resources {
public:
    // Keeps references to the file and the image, so both must outlive this object. When there is
    // no resource directory `tree` stays empty, and each lookup then reads zero counts and finds
    // nothing.
    Resources(FileBytes& file, const Image& image) : bytes(file), pe(image) {
        const std::optional<uint32_t> at = pe.Offset(pe.resourceRva);
        if (pe.resourceRva != 0 && at) tree = bytes.Read(*at, std::min(pe.resourceSize, maxResourceBytes));
    }

    // The data of the first resource of this type (and id, when given).
    std::optional<std::string> Find(uint32_t type, std::optional<uint32_t> id) {
        // The tree has three levels: type, then name or id, then language. The first language is
        // taken, whichever it is.
        const std::optional<uint32_t> types = Entry(0, type);
        if (!types) return std::nullopt;
        const std::optional<uint32_t> names = id ? Entry(*types, *id) : First(*types);
        if (!names) return std::nullopt;
        const std::optional<uint32_t> data = First(*names);
        if (!data || *data + 16 > tree.size()) return std::nullopt;
        // Unlike the offsets inside the tree, the address in a data entry is relative to the
        // loaded image, so it has to go through the section table.
        const std::optional<uint32_t> at = pe.Offset(Get32(tree, *data));
        if (!at) return std::nullopt;
        return bytes.Read(*at, std::min(Get32(tree, *data + 4), maxResourceBytes));
    }

private:
    // The entry of the directory at `at` with this numeric id: where it
    // points (a subdirectory's or a data entry's offset).
    std::optional<uint32_t> Entry(uint32_t at, uint32_t id) {
        // Entries with a string name and entries with a numeric id are counted separately but
        // stand in one run after the 16-byte directory header.
        const int count = static_cast<int>(Get16(tree, at + 12) + Get16(tree, at + 14));
        for (int i = 0; i < count && i < maxDirectoryEntries; ++i) {
            const uint32_t entry = at + 16 + 8 * static_cast<uint32_t>(i);
            const uint32_t name = Get32(tree, entry);
            // The top bit of the first field marks a string name, which cannot match a number. The
            // top bit of the second marks a subdirectory and is cleared to leave the plain offset.
            if (!(name & 0x80000000u) && name == id) return Get32(tree, entry + 4) & 0x7FFFFFFFu;
        }
        return std::nullopt;
    }
    // Takes the first entry whether it has a name or a number; 16 + 4 is the offset field of that
    // entry.
    std::optional<uint32_t> First(uint32_t at) {
        if (Get16(tree, at + 12) + Get16(tree, at + 14) == 0) return std::nullopt;
        return Get32(tree, at + 16 + 4) & 0x7FFFFFFFu;
    }

    FileBytes& bytes;
    const Image& pe;
    std::string tree;
};

// One node of a version resource: its key, where its value lies and where
// its children begin and end.
struct VersionNode {
    std::string key;
    size_t value = 0;
    uint32_t valueLength = 0;
    size_t children = 0;
    size_t end = 0;
};

// Reads the 6-byte header (length, value length, type) and the key after it. `limit` is the
// parent's end, so a child that states too great a length is cut off there.
std::optional<VersionNode> ReadNode(const std::string& b, size_t at, size_t limit) {
    if (at + 6 > limit) return std::nullopt;
    const size_t length = Get16(b, at);
    // A length below the header's own size is refused. This also guarantees that EachChild moves
    // forward with every node and cannot loop on a zero length.
    if (length < 6) return std::nullopt;
    VersionNode node;
    node.end = std::min(limit, at + length);
    node.valueLength = Get16(b, at + 2);
    const uint32_t type = Get16(b, at + 4);
    size_t afterKey = 0;
    node.key = Utf16Text(b, at + 6, node.end, afterKey);
    node.value = Align4(afterKey);
    // Text values count in UTF-16 units, binary ones in bytes.
    node.children = Align4(node.value + (type == 1 ? 2 * size_t{node.valueLength} : node.valueLength));
    return node;
}

// Visits the siblings in order and stops at the first unreadable one; those already visited stand.
// Each node starts on a multiple of four, hence the alignment of the step.
template <typename Visit>
void EachChild(const std::string& b, const VersionNode& parent, Visit visit) {
    for (size_t at = parent.children; at < parent.end;) {
        const std::optional<VersionNode> child = ReadNode(b, at, parent.end);
        if (!child) return;
        visit(*child);
        at = Align4(child->end);
    }
}

// The String entries of a version resource's StringFileInfo tables.
std::vector<VersionString> ReadVersionStrings(const std::string& b) {
    std::vector<VersionString> out;
    const std::optional<VersionNode> root = ReadNode(b, 0, b.size());
    if (!root) return out;
    // Walks root, StringFileInfo, one table per language and its strings. Entries of several
    // languages go into one list, so a name can occur more than once.
    EachChild(b, *root, [&](const VersionNode& info) {
        if (info.key != "StringFileInfo") return;
        EachChild(b, info, [&](const VersionNode& table) {
            EachChild(b, table, [&](const VersionNode& entry) {
                // The stated length only tells an empty value from a filled one; the text itself
                // ends at its NUL or at the end of the node.
                size_t ignored = 0;
                out.push_back({entry.key, entry.valueLength == 0 ? std::string()
                                                                 : Utf16Text(b, entry.value, entry.end, ignored)});
            });
        });
    });
    return out;
}

// The text of a manifest: UTF-8 (a byte-order mark dropped) or UTF-16.
std::string ManifestText(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        size_t ignored = 0;
        return Utf16Text(bytes, 2, bytes.size(), ignored);
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return bytes;
}

// A plain text search, not an XML parse. Returns none without the element, an empty string when
// the element has no readable level, and otherwise the quoted value as written.
std::optional<std::string> ExecutionLevel(const std::string& manifest) {
    const std::string element = "requestedExecutionLevel";
    size_t at = manifest.find(element);
    if (at == std::string::npos) return std::nullopt;
    const size_t close = manifest.find('>', at);
    const std::string tag = manifest.substr(at + element.size(), close == std::string::npos ? std::string::npos
                                                                                           : close - at - element.size());
    for (size_t level = tag.find("level"); level != std::string::npos; level = tag.find("level", level + 1)) {
        // Skips a match that is the tail of a longer name. The checks below also pass over a
        // \"level\" without an equals sign and a quoted value, so the search goes on to the next
        // one.
        if (level > 0 && std::isalnum(static_cast<unsigned char>(tag[level - 1]))) continue;
        size_t p = tag.find_first_not_of(" \t\r\n", level + 5);
        if (p == std::string::npos || tag[p] != '=') continue;
        p = tag.find_first_not_of(" \t\r\n", p + 1);
        if (p == std::string::npos || (tag[p] != '"' && tag[p] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so both level=\"asInvoker\" and
        // level='asInvoker' give asInvoker.
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string::npos) continue;
        return tag.substr(p + 1, end - p - 1);
    }
    return std::string();
}

std::string Extension(std::string name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return AsciiLower(name.substr(dot + 1));
}

}  // namespace

std::optional<std::string> ManifestLevel(const std::string& bytes) {
    std::optional<std::string> level = ExecutionLevel(ManifestText(bytes));
    if (level && level->empty()) level.reset();
    return level;
}

ProgramFile ReadProgramFile(ReadableFile& file, const std::string& name) {
    ProgramFile program;
    FileBytes bytes(file);
    std::string why;
    const std::optional<Image> image = ReadImage(bytes, why);
    if (!image) {
        const std::string extension = Extension(name);
        if (extension == "bat" || extension == "cmd") {
            program.kind = ProgramKind::Batch;
        } else {
            program.why = why;
        }
        return program;
    }
    program.image64 = image->is64;
    program.machine = image->machine;
    if (image->dll) {
        // CreateProcess refuses a library whatever its name, on every Windows.
        program.why = "it is a DLL, a library that programs load, which the system does not start";
        return program;
    }
    if (image->machine != machineX86 && image->machine != machineX64 && image->machine != machineArm64) {
        program.why = "it is built for a processor no Windows that runs the launcher has (machine type " +
                      Hex(image->machine) + ")";
        return program;
    }
    program.kind = ProgramKind::Windows;
    Resources resources(bytes, *image);
    if (const std::optional<std::string> manifest = resources.Find(resourceManifest, processManifestId)) {
        program.manifest = true;
        program.executionLevel = ManifestLevel(*manifest);
        program.nsis = ManifestText(*manifest).find("Nullsoft.NSIS") != std::string::npos;
    }
    if (const std::optional<std::string> version = resources.Find(resourceVersion, std::nullopt)) {
        program.versionStrings = ReadVersionStrings(*version);
    }
    return program;
}

bool StartsOn(uint16_t machine, uint16_t native) {
    if (machine == machineX86) return true;
    if (machine == machineX64) return native == machineX64 || native == machineArm64;
    if (machine == machineArm64) return native == machineArm64;
    return false;
}

std::string StartsOnlyOn(uint16_t machine) {
    if (machine == machineX64) return "64-bit Windows";
    if (machine == machineArm64) return "Windows for ARM processors";
    return machine == machineX86 ? "" : "no Windows";
}

namespace {

std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsInstallerPackage(const std::string& name) {
    const std::string base = LastPart(name);
    return base.size() > 4 && AsciiLower(base.substr(base.size() - 4)) == ".msi";
}

// Reads from the file's current position without a seek, so the file must still stand at its
// start.
bool HasPackageSignature(ReadableFile& file) {
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    uint8_t head[8] = {};
    const ReadResult read = file.Read(head, sizeof head);
    return read.status == FileStatus::Ok && read.count == sizeof head &&
           std::equal(std::begin(signature), std::end(signature), head);
}

bool IsFileNamed(const std::string& path, const std::string& name) { return AsciiLower(LastPart(path)) == AsciiLower(name); }
