/*
 * Reads the directory trees of an ISO 9660 image through a caller's reader function and compares
 * them with a folder's files. ReadIsoImage scans the volume descriptors, then gives each tree a
 * TreeReader of its own, which recurses from the root record and fills an IsoTree with paths,
 * sectors and sizes. Names are checked before they are joined into paths, and the first bad record
 * ends the walk with an error. CompareImage takes the finished trees: it checks bytes through the
 * Joliet tree, then ties the plain tree to it by sector and size.
 */
#include "launcher/authoring/disc/image/iso_image.h"

#include <algorithm>
#include <set>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/paths/windows_names.h"
#include "platform/files/text_utils.h"

namespace {

// Directory records store these numbers twice, little-endian first, and the offsets passed here
// point at that half. The caller makes sure that four bytes exist at `at`. Bytes 00 08 00 00 give
// 0x800, which is 2048.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// UTF-16 (UCS-2 with the pairs later Joliet writers use), big-endian, as UTF-8.
std::string FromUcs2(const std::string& raw) {
    std::string out;
    // An odd last byte is dropped, since a unit takes two.
    for (size_t at = 0; at + 1 < raw.size(); at += 2) {
        uint32_t unit = static_cast<uint8_t>(raw[at]) << 8 | static_cast<uint8_t>(raw[at + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < raw.size()) {
            const uint32_t low = static_cast<uint8_t>(raw[at + 2]) << 8 | static_cast<uint8_t>(raw[at + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is
                // consumed here; a half without its partner goes on with its own value.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        AppendUtf8(unit, out);
    }
    return out;
}

// A name as a message shows it: quoted, control characters as \xNN.
std::string Shown(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

// Label fields have a fixed width and are padded at the end; with the padding left on, a label
// would not equal the one CompareImage is given. Spaces in front or inside stay.
std::string TrimLabel(std::string label) {
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
    return label;
}

// Deep enough for any tree ISO 9660 allows, and an end to a looping image.
constexpr int depthLimit = 16;

// Reads one tree. The visited sectors and the running totals span the whole recursion, so the
// limits hold for the tree together, and each tree needs a reader of its own. After a failure
// `tree` keeps what was added before it.
class TreeReader {
public:
    TreeReader(const ImageReader& read, bool joliet, IsoTree& tree) : read(read), joliet(joliet), tree(tree) {}

    // Walks the folder whose directory record is `record`; false with `error`.
    bool Walk(const std::string& record, const std::string& prefix, int depth) {
        if (depth > depthLimit) return Fail("folders nest deeper than any image holds");
        const uint32_t start = Le32(record, 2), length = Le32(record, 10);
        // Folders are known by their first sector, entered before their records are read, so a
        // folder that points back at one above it is refused instead of walked again.
        if (!visited.insert(start).second) return Fail("a folder appears twice in the tree");
        listed += length;
        // Checked before the read, so that a record claiming a huge length costs no memory.
        if (listed > isoListingLimit) {
            return Fail("its folders' records add up to more than " + std::to_string(isoListingLimit >> 20) + " MB");
        }
        std::string listing;
        // The offset is 64-bit because from sector 2097152 on it reaches 4 GB and would wrap in 32
        // bits.
        if (!read(uint64_t{start} * isoSector, length, listing)) return Fail("a folder lies beyond the image's end");
        std::set<std::string> names;
        for (size_t at = 0; at < listing.size();) {
            const auto size = static_cast<uint8_t>(listing[at]);
            if (size == 0) {
                // A zero size is padding: from 1990 this goes to (1990 / 2048 + 1) * 2048 = 2048.
                at = (at / isoSector + 1) * isoSector;  // records never cross a sector
                continue;
            }
            // A record is 33 fixed bytes and at least one of name. Once this holds, the fixed
            // offsets read from the entry (2, 10, 25 and 32) lie inside it.
            if (size < 34 || at + size > listing.size()) return Fail("a folder's record is cut short");
            const std::string entry = listing.substr(at, size);
            at += size;
            const auto nameLength = static_cast<uint8_t>(entry[32]);
            if (33u + nameLength > entry.size()) return Fail("a name runs past its record");
            const std::string raw = entry.substr(33, nameLength);
            // These names are one byte long in the Joliet tree as well, so they are skipped before
            // FromUcs2, which would make an empty name of them.
            if (raw == std::string(1, '\0') || raw == "\x01") continue;  // the folder itself and its parent
            std::string name = joliet ? FromUcs2(raw) : raw;
            // README.TXT;1 becomes README.TXT; without a ';' the whole name stays.
            name = name.substr(0, name.find(';'));
            const std::string asWritten = name;
            if (!joliet && !name.empty() && name.back() == '.') name.pop_back();  // no extension
            const bool folder = entry[25] & 2;
            const std::string where = prefix.empty() ? "at the root" : "in " + Shown(prefix.substr(0, prefix.size() - 1));
            const std::string kind = folder ? "a folder named " : "a file named ";
            // Tested after the cuts, since they can make a bad name: a plain "..;1" ends up as
            // ".". Tested before the join, since a '/' inside the name would add a level to the
            // path.
            if (const std::string fault = ImageNameFault(name); !fault.empty()) {
                return Fail(kind + Shown(asWritten) + " " + where + ": " + fault);
            }
            // Names are compared as cut, so A;1 and A;2 in one folder count as the same.
            if (!names.insert(name).second) return Fail(kind + Shown(name) + " " + where + " appears twice");
            if (prefix.size() + name.size() > isoPathLimit) {
                return Fail(kind + Shown(name) + " " + where + ": the path is longer than " + std::to_string(isoPathLimit) +
                            " bytes");
            }
            pathBytes += prefix.size() + name.size();
            // Equality is enough: entries are added one at a time, and each passes here first.
            if (tree.files.size() + tree.folders.size() == isoFileLimit) {
                return Fail("it holds more than " + std::to_string(isoFileLimit) + " files and folders");
            }
            if (pathBytes > isoPathBytesLimit) {
                return Fail("its names add up to more than " + std::to_string(isoPathBytesLimit >> 20) +
                            " MB of paths, far more than a disc holds");
            }
            if (folder) {
                // Added before its contents are walked, so a parent precedes its children and
                // ExtractImage can make the folders in list order. The entry is laid out like the
                // root's record, so Walk takes either.
                tree.folders.push_back(prefix + name);
                if (!Walk(entry, prefix + name + "/", depth + 1)) return false;
            } else {
                // A file of 4 GB and more comes in pieces of one name; no disc
                // the kit makes holds one, and joined wrongly it would be
                // another file.
                if (entry[25] & 0x80) return Fail(kind + Shown(name) + " " + where + " comes in pieces (multi-extent)");
                tree.files.push_back({prefix + name, Le32(entry, 2), Le32(entry, 10)});
            }
        }
        return true;
    }

    std::string error;

private:
    // The false goes up through the levels of Walk without another call here, so the innermost
    // reason is the one reported.
    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    const ImageReader& read;
    bool joliet;
    IsoTree& tree;
    std::set<uint32_t> visited;
    uint64_t listed = 0;
    uint64_t pathBytes = 0;
};

// Parts before a slash are tested as folder names, the last one as `folder` says: of
// DOCS/READ.TXT, DOCS as a folder and READ.TXT as a file.
bool AllShort(const std::string& path, bool folder) {
    size_t from = 0;
    for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
        if (!IsShortName(path.substr(from, slash - from), true)) return false;
    }
    return IsShortName(path.substr(from), folder);
}

// How one folder file differs from its Joliet file ("" when it does not),
// read a chunk at a time so that a large file is never held whole.
std::string CompareFile(const FolderFile& file, const IsoFile& image, const FolderReader& readFolder,
                        const ImageReader& readImage) {
    // Equal sizes let one count drive both reads below; two empty files match without a read.
    if (file.size != image.size) {
        return "Joliet: " + file.path + " holds " + std::to_string(image.size) + " bytes, the folder's " +
               std::to_string(file.size);
    }
    std::string mine, theirs;
    for (uint64_t done = 0; done < file.size;) {
        // The last piece is what remains: 2500000 bytes are read as 1048576, 1048576 and 402848.
        const auto length = static_cast<uint32_t>(std::min<uint64_t>(isoChunk, file.size - done));
        if (!readFolder(file.path, done, length, mine) || mine.size() != length) {
            return file.path + ": cannot be read from the folder";
        }
        if (!readImage(uint64_t{image.extent} * isoSector + done, length, theirs)) {
            return "Joliet: " + file.path + " lies beyond the image's end";
        }
        if (mine != theirs) return "Joliet: " + file.path + " differs from the folder's";
        done += length;
    }
    return {};
}

}  // namespace

std::string ImageNameFault(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name == "." || name == "..") return "a name that means a folder itself or the one above it";
    for (char c : name) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as control
        // characters without this cast.
        const auto byte = static_cast<uint8_t>(c);
        if (c == '/' || c == '\\') return "a folder separator in a name";
        if (c == ':') return "a colon, which makes a drive or a stream of a name";
        if (byte < 0x20 || byte == 0x7F) return "a control character in a name";
    }
    return {};
}

IsoImage ReadIsoImage(const ImageReader& read) {
    IsoImage image;
    std::optional<std::string> primary, joliet;
    // Volume descriptors start at sector 16 and end with the terminator.
    for (uint32_t sector = 16; sector < 16 + 64; ++sector) {
        std::string descriptor;
        // A sector that cannot be read or lacks the mark ends the scan as the terminator does, and
        // what was found so far is used. The loop's bound of 64 sectors ends it for an image
        // without a terminator.
        if (!read(uint64_t{sector} * isoSector, isoSector, descriptor) || descriptor.compare(1, 5, "CD001") != 0) break;
        const auto kind = static_cast<uint8_t>(descriptor[0]);
        if (kind == 255) break;
        // Joliet is marked by one of three escape sequences here; a supplementary descriptor with
        // another is passed over. The first descriptor of each kind is kept.
        const std::string escape = descriptor.substr(88, 3);
        if (kind == 1 && !primary) primary = descriptor;
        if (kind == 2 && !joliet && (escape == "%/@" || escape == "%/C" || escape == "%/E")) joliet = descriptor;
    }
    if (!primary) {
        image.error = "not an ISO 9660 image (no primary volume descriptor)";
        return image;
    }
    image.primary.label = TrimLabel(primary->substr(40, 32));
    TreeReader plain(read, false, image.primary);
    if (!plain.Walk(primary->substr(156, 34), "", 0)) {
        image.error = "the ISO 9660 tree cannot be read: " + plain.error;
        return image;
    }
    if (joliet) {
        // Made before the reader, which holds a reference to it. If the walk then fails, a partial
        // tree stays here, so `error` has to be looked at first.
        image.joliet.emplace();
        image.joliet->label = TrimLabel(FromUcs2(joliet->substr(40, 32)));
        TreeReader names(read, true, *image.joliet);
        if (!names.Walk(joliet->substr(156, 34), "", 0)) image.error = "the Joliet tree cannot be read: " + names.error;
    }
    return image;
}

std::vector<std::string> CompareImage(const IsoImage& image, const std::string& label,
                                      const std::vector<FolderFile>& folder, const FolderReader& readFolder,
                                      const ImageReader& readImage) {
    // These two end the comparison with a single message, since the rest needs both trees; later
    // differences are collected together.
    if (!image.error.empty()) return {image.error};
    if (!image.joliet) return {"the image has no Joliet tree: Windows would show its 8.3 names only"};
    std::vector<std::string> problems;
    if (image.primary.label != label) problems.push_back("ISO 9660: the label is \"" + image.primary.label + "\", not \"" + label + "\"");
    if (image.joliet->label != label) problems.push_back("Joliet: the label is \"" + image.joliet->label + "\", not \"" + label + "\"");

    std::map<std::string, IsoFile> joliet, plain;
    for (const IsoFile& file : image.joliet->files) joliet[file.path] = file;
    for (const IsoFile& file : image.primary.files) plain[file.path] = file;

    std::set<std::string> wanted;
    for (const FolderFile& file : folder) {
        wanted.insert(file.path);
        const auto found = joliet.find(file.path);
        if (found == joliet.end()) {
            problems.push_back("Joliet: " + file.path + " is missing from the image");
            continue;
        }
        if (const std::string difference = CompareFile(file, found->second, readFolder, readImage); !difference.empty()) {
            problems.push_back(difference);
        }
        // A name that is 8.3 already keeps it, in capitals, for plain readers.
        if (AllShort(file.path, false)) {
            // Sector and size are enough for the plain twin, because the bytes at that place were
            // compared through the Joliet entry above.
            const auto twin = plain.find(AsciiUpper(file.path));
            if (twin == plain.end()) {
                problems.push_back("ISO 9660: " + AsciiUpper(file.path) + " is missing from the image");
            } else if (twin->second.extent != found->second.extent || twin->second.size != found->second.size) {
                problems.push_back("ISO 9660: " + AsciiUpper(file.path) + " is not the data of the Joliet " + file.path);
            }
        }
    }
    for (const auto& [path, file] : joliet) {
        if (!wanted.count(path)) problems.push_back("Joliet: " + path + " is in the image but not in the folder");
    }

    // Every plain file is some Joliet file's data under an 8.3 name.
    std::multiset<std::pair<uint32_t, uint32_t>> shared;
    // Files may share their data, so equal pairs are kept as often as they occur: two Joliet files
    // at sector 30 with 100 bytes answer for two plain files, and a third is reported.
    for (const auto& [path, file] : joliet) shared.insert({file.extent, file.size});
    for (const auto& [path, file] : plain) {
        if (!AllShort(path, false)) problems.push_back("ISO 9660: " + path + " is not an 8.3 name in A-Z, 0-9 and _");
        const auto twin = shared.find({file.extent, file.size});
        if (twin == shared.end()) {
            problems.push_back("ISO 9660: " + path + " holds data that no Joliet file holds");
        } else {
            // Erasing by iterator takes out one pair; erasing by value would drop its equals too.
            shared.erase(twin);
        }
    }
    for (const std::string& path : image.primary.folders) {
        if (!AllShort(path, true)) problems.push_back("ISO 9660: folder " + path + " is not an 8-character name in A-Z, 0-9 and _");
    }
    // What is left was claimed by no plain file.
    if (!shared.empty()) problems.push_back("ISO 9660: " + std::to_string(shared.size()) + " of the Joliet files are missing from the plain tree");
    return problems;
}
