/*
 * Gets a disc folder ready for a build and afterwards records what was put there, in a manifest
 * beside the folder. PrepareDiscFolder reads the earlier manifest, lists the folder and refuses
 * when something there is not accounted for; these checks come before its first removal, so such a
 * refusal leaves the contents alone. It then removes what the new build does not want and sorts
 * the rest into a PreparedDisc. RecordDiscFolder takes that PreparedDisc and writes the form
 * ParseDiscManifest reads. Identities found on the way in are handed to later steps, so that
 * something swapped in meanwhile is noticed.
 */
#include "launcher/authoring/disc/folder/disc_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* manifestHeader = "# tapdisc build: what it wrote in the disc folder beside this file; its next build removes exactly this";
// A manifest or a folder beyond this is not one a build wrote.
constexpr size_t entryLimit = 200000;
// Each entry's path is at most this (a disc's deepest names are far shorter),
// so a manifest is read within entryLimit times it and a record's fields.
constexpr size_t pathLimit = 4096;
// Comes to 260. Each of the two stamps is four numbers of at most 20 characters, the longest a
// 64-bit number takes with its sign, plus separators: 2 * 84 = 168.
constexpr size_t recordLimit = 64 + 20 + 2 * (4 * 20 + 4) + 8;
// A stamp counts as settled this long after the file's last change.
constexpr int64_t settleNanoseconds = 2000000000;

// Other takes in links, devices and the like. A manifest has no letter for them, so
// PrepareDiscFolder refuses a folder that holds one.
enum class Entry { File, Folder, Other };

struct Found {
    Entry kind;
    FileStamp stamp;
};

// Everything below `folder`, links not followed: its kind and identity by
// path ('/' apart); false when it cannot be read or is beyond what a build
// writes.
bool ListFolder(const HeldFolder& folder, const std::string& prefix, std::map<std::string, Found>& found) {
    std::vector<std::string> names;
    // The room left is passed on: with 150000 entries found so far, 50000 more. The min keeps the
    // unsigned subtraction from wrapping round to a huge limit.
    if (!folder.Names(names, entryLimit - std::min(entryLimit, found.size()))) return false;
    for (const std::string& name : names) {
        struct stat info {};
        const std::string key = prefix + name;
        if (!folder.Stat(name, info)) return false;
        if (S_ISDIR(info.st_mode)) {
            found[key] = {Entry::Folder, StampOf(info)};
            std::string why;
            const std::optional<HeldFolder> inner = folder.Open(name, false, why);
            // The folder opened must be the one Stat saw a moment ago; if another took its name in
            // between, its contents would be listed under the wrong identity.
            if (!inner || inner->Identity() != IdentityOf(info) || !ListFolder(*inner, key + "/", found)) return false;
        } else {
            found[key] = {S_ISREG(info.st_mode) ? Entry::File : Entry::Other, StampOf(info)};
        }
        if (found.size() > entryLimit) return false;
    }
    return true;
}

// The manifest's text, read within its bound; none when there is no
// manifest, false when there is something else by its name.
bool ReadManifestText(const HeldFolder& out, std::optional<std::string>& text, std::optional<FileIdentity>& identity,
                      std::string& why) {
    struct stat info {};
    if (!out.Stat(discManifestName, info)) {
        // True with `text` still unset is how the caller tells "no manifest" from an empty one.
        if (errno == ENOENT) return true;
        why = out.PathOf(discManifestName) + " cannot be read: " + std::strerror(errno);
        return false;
    }
    // 200000 * (4096 + 3 + 260) + 200 = 871800200 bytes. The 3 is a line's letter, space and
    // newline; the 200 leaves room for the header line.
    const uint64_t bound = uint64_t{entryLimit} * (pathLimit + 3 + recordLimit) + 200;
    Descriptor fd = out.OpenFile(discManifestName, why, IdentityOf(info));
    if (!fd) return false;
    // The size is taken from the open descriptor, so it belongs to the file that is read, and it
    // is checked before a buffer of that size is made.
    struct stat now {};
    if (fstat(fd.Get(), &now) != 0 || static_cast<uint64_t>(now.st_size) > bound) {
        why = out.PathOf(discManifestName) + " is larger than any manifest a build writes";
        return false;
    }
    std::string bytes(static_cast<size_t>(now.st_size), '\0');
    if (!ReadAt(fd.Get(), 0, bytes.data(), bytes.size())) {
        why = out.PathOf(discManifestName) + " cannot be read: " + std::strerror(errno);
        return false;
    }
    text = std::move(bytes);
    identity = IdentityOf(now);
    return true;
}

std::string HowToProceed(const std::string& folder) {
    return ". It is left as it is: move what you want to keep out of it and remove it (rm -r '" + folder +
           "'), or name another --out folder";
}

// Whether each of `outputs` beside the disc folder is absent or recorded as
// the earlier build's; the identities of those there.
bool MayReplaceOutputs(const HeldFolder& out, const DiscManifest* manifest, const std::vector<std::string>& outputs,
                       std::map<std::string, FileIdentity>& earlier, std::string& why) {
    std::vector<std::string> foreign;
    for (const std::string& name : outputs) {
        struct stat info {};
        // ENOENT alone means the name is free. Another failure goes on with the zeroed info, which
        // is no regular file, so the name is refused rather than taken as absent.
        if (!out.Stat(name, info) && errno == ENOENT) continue;
        const bool recorded = manifest != nullptr && std::find(manifest->outputs.begin(), manifest->outputs.end(),
                                                               name) != manifest->outputs.end();
        // A recorded name is not enough: a folder or link now standing there is not what the build
        // wrote. The loop goes on after a foreign one so that the message can name them together.
        if (recorded && S_ISREG(info.st_mode)) {
            earlier[name] = IdentityOf(info);
        } else {
            foreign.push_back(name);
        }
    }
    if (foreign.empty()) return true;
    why = out.Path() + " holds ";
    for (size_t i = 0; i < foreign.size(); ++i) why += (i ? " and " : "") + foreign[i];
    why += ", which this build would replace with its own but did not write. It is left as it is: move " +
           std::string(foreign.size() > 1 ? "them" : "it") + " away, or name another --out folder";
    return false;
}

// Decimal digits only, within the type.
bool ParseNumber(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed. After
        // 1844674407370955161 a digit 5 gives exactly UINT64_MAX and passes; with a 6 the quotient
        // is one lower and the number is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

bool ParseSigned(const std::string& text, int64_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    // The bound is INT64_MAX for both signs, so negating the magnitude cannot overflow; INT64_MIN
    // itself is refused. A lone "-" leaves no digits and fails in ParseNumber.
    if (!ParseNumber(negative ? text.substr(1) : text, magnitude) || magnitude > uint64_t{INT64_MAX}) return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Device 5, inode 77, modified 100 and changed 120 give "5:77:100:120". No stamp gives "-" rather
// than nothing, so that an H line keeps its count of fields. The size is left out because the
// record already has it.
std::string StampText(const std::optional<FileStamp>& stamp) {
    if (!stamp) return "-";
    return std::to_string(static_cast<uint64_t>(stamp->identity.device)) + ":" +
           std::to_string(static_cast<uint64_t>(stamp->identity.inode)) + ":" + std::to_string(stamp->modified) + ":" +
           std::to_string(stamp->changed);
}

// What StampText writes, of a file of `size` bytes.
bool ParseStamp(const std::string& text, uint64_t size, std::optional<FileStamp>& stamp) {
    if (text == "-") {
        stamp.reset();
        return true;
    }
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t colon = text.find(':', from);
        parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        // Stops at a fifth part, which is enough to fail the count below; a long run of colons is
        // not split to its end.
        if (colon == std::string::npos || parts.size() > 4) break;
        from = colon + 1;
    }
    uint64_t device = 0, inode = 0;
    FileStamp parsed;
    if (parts.size() != 4 || !ParseNumber(parts[0], device) || !ParseNumber(parts[1], inode) ||
        !ParseSigned(parts[2], parsed.modified) || !ParseSigned(parts[3], parsed.changed)) {
        return false;
    }
    parsed.identity = {static_cast<dev_t>(device), static_cast<ino_t>(inode)};
    // dev_t and ino_t may be narrower than 64 bits. A number the cast would cut is refused, as it
    // could otherwise match a different file.
    if (parsed.identity.device != device || parsed.identity.inode != inode) return false;
    parsed.size = size;
    stamp = parsed;
    return true;
}

// "hash size copy source path" of an H line: the record and the path.
bool ParseRecord(const std::string& text, FileRecord& record, std::string& path) {
    // Four fields end at a space each and the path takes all that remains, so a path may hold
    // spaces: after "hash 12 - - " the rest "My Files/a b.txt" is one path. This is why the path
    // is written last.
    std::string fields[4];
    size_t at = 0;
    for (std::string& field : fields) {
        const size_t space = text.find(' ', at);
        if (space == std::string::npos) return false;
        field = text.substr(at, space - at);
        at = space + 1;
    }
    path = text.substr(at);
    return ContentHash::FromHex(fields[0], record.hash) && ParseNumber(fields[1], record.size) &&
           ParseStamp(fields[2], record.size, record.copy) && ParseStamp(fields[3], record.size, record.source);
}

// Whether the copy found at `path` (of `stamp`) is still what the earlier
// build wrote there: the very stamp it recorded, or, where it recorded none,
// the same content.
bool CopyHolds(const HeldFolder& folder, const std::string& path, const FileStamp& stamp, const FileRecord& record) {
    if (stamp.size != record.size) return false;
    // An equal stamp (identity, times and size) settles it without reading the file. A recorded
    // stamp that differs means no, even if the content happens to be equal.
    if (record.copy) return stamp == *record.copy;
    // Why the open failed is dropped: a copy that cannot be read simply does not hold, and
    // PrepareDiscFolder then counts it as stale.
    std::string ignored;
    const Descriptor fd = folder.OpenFile(path, ignored, stamp.identity);
    ContentHash hash;
    return fd && HashOpenFile(fd.Get(), record.size, hash) && hash == record.hash;
}

}  // namespace

int64_t NowNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Widened before multiplying, so that a 32-bit time_t does not overflow. The clock is the
    // realtime one because file times are on it too.
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::optional<FileStamp> SettledStamp(const FileStamp& stamp, int64_t takenFrom) {
    // File times can be coarse, so a second change soon after the first may leave the same stamp.
    // With `takenFrom` at 10000000000, a change at 8000000000 is settled and one a nanosecond
    // later gives none.
    if (stamp.changed > takenFrom - settleNanoseconds) return std::nullopt;
    return stamp;
}

bool ParseDiscManifest(const std::string& text, DiscManifest& manifest, std::string& why) {
    size_t at = 0, number = 0;
    auto next = [&](std::string& line) {
        if (at >= text.size()) return false;
        const size_t end = text.find('\n', at);
        line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        ++number;
        return true;
    };
    std::string line;
    if (!next(line) || line != manifestHeader) {
        why = "its first line is not the header tapdisc build writes";
        return false;
    }
    auto fault = [&](const std::string& what) {
        why = "line " + std::to_string(number) + " " + what;
        return false;
    };
    while (next(line)) {
        // Checked before the line is added, with entries and outputs counted together, so the maps
        // never grow past entryLimit however long the text is.
        if (manifest.entries.size() + manifest.outputs.size() >= entryLimit) return fault("is past the most a build records");
        // Three characters at least means the name has one or more; an empty line is refused here
        // as well.
        if (line.size() < 3 || line[1] != ' ' || (line[0] != 'F' && line[0] != 'D' && line[0] != 'H' && line[0] != 'O')) {
            return fault("is not an entry (F, D, H or O, a space and a name)");
        }
        std::string name = line.substr(2);
        FileRecord record;
        // The length is checked first, so an overlong line is not split into fields. On success
        // `name` is replaced by the path from the end of the record.
        if (line[0] == 'H' && (line.size() > pathLimit + recordLimit || !ParseRecord(line.substr(2), record, name))) {
            return fault("is not a file's record (hash, size, two stamps and a name)");
        }
        // A NUL would end the path early in a system call, so that "a\0b" would stand for the file
        // "a".
        if (name.size() > pathLimit || name.find('\0') != std::string::npos || name.find('\r') != std::string::npos) {
            return fault("names no file a build writes");
        }
        if (line[0] == 'O') {
            // Outputs lie beside the disc folder, so a single name is all they may be. They are
            // kept apart from `entries`, which is matched against the folder's contents.
            if (name.find('/') != std::string::npos || name == "." || name == "..") return fault("names an output outside its folder");
            manifest.outputs.push_back(name);
            continue;
        }
        // Below the folder, every part a name, and each folder recorded
        // before what it holds, as a build records them.
        size_t from = 0;
        // For "a/b/c.txt" this checks the part "a" and that "a" is a recorded folder, then "b" and
        // "a/b", and last "c.txt". A leading, doubled or trailing slash gives an empty part and is
        // refused.
        while (true) {
            const size_t slash = name.find('/', from);
            const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            if (part.empty() || part == "." || part == "..") return fault("names a path outside the disc folder");
            if (slash == std::string::npos) break;
            const auto parent = manifest.entries.find(name.substr(0, slash));
            // The value in `entries` is true for a folder, so a path below something recorded as a
            // file fails too.
            if (parent == manifest.entries.end() || !parent->second) return fault("names a file in a folder it does not record");
            from = slash + 1;
        }
        // File and folder share one map, so "F x" after "D x" is also a repeat.
        if (!manifest.entries.emplace(name, line[0] == 'D').second) return fault("records " + name + " twice");
        // An F line gets no record, and without one PrepareDiscFolder cannot keep the file; at
        // best it is stale.
        if (line[0] == 'H') manifest.records.emplace(name, record);
    }
    return true;
}

// Works in a fixed order: manifest, folder, outputs, then removal. A malformed manifest is refused
// even when the folder is absent, since it could not vouch for the outputs either.
std::optional<PreparedDisc> PrepareDiscFolder(const HeldFolder& out, const std::string& name,
                                              const std::vector<std::string>& outputs,
                                              const std::vector<DiscName>& names, const SameContent& same,
                                              std::string& why) {
    const std::string shown = out.PathOf(name);
    std::optional<std::string> text;
    PreparedDisc prepared;
    if (!ReadManifestText(out, text, prepared.manifest, why)) return std::nullopt;
    DiscManifest manifest;
    std::string fault;
    const bool recorded = text && ParseDiscManifest(*text, manifest, fault);
    if (text && !recorded) {
        why = out.PathOf(discManifestName) + " is not a record this kit writes (" + fault + ")" + HowToProceed(shown);
        return std::nullopt;
    }

    struct stat info {};
    if (!out.Stat(name, info)) {
        if (errno != ENOENT) {
            why = shown + " cannot be read: " + std::strerror(errno);
            return std::nullopt;
        }
        // Asked before the folder is made, so a refusal over the outputs does not leave an empty
        // folder behind.
        if (!MayReplaceOutputs(out, recorded ? &manifest : nullptr, outputs, prepared.earlier, why)) return std::nullopt;
        std::optional<HeldFolder> made = out.Open(name, true, why);
        if (!made) return std::nullopt;
        prepared.folder = std::move(*made);
        return prepared;
    }
    if (S_ISLNK(info.st_mode)) {
        why = shown + " is a link; the build writes only into a folder of its own" + HowToProceed(shown);
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = shown + " is there and is not a folder" + HowToProceed(shown);
        return std::nullopt;
    }
    std::optional<HeldFolder> folder = out.Open(name, false, why);
    if (!folder) return std::nullopt;
    std::map<std::string, Found> found;
    if (!ListFolder(*folder, "", found)) {
        why = shown + " cannot be read through, or holds more than any build writes" + HowToProceed(shown);
        return std::nullopt;
    }
    // An empty folder needs no manifest: there is nothing in it to lose, and the steps below then
    // have nothing to go through.
    if (!found.empty() && !recorded) {
        why = shown + " holds files and there is no record (" + out.PathOf(discManifestName) +
              ") of a build that wrote them" + HowToProceed(shown);
        return std::nullopt;
    }
    std::vector<std::string> foreign;
    for (const auto& [path, entry] : found) {
        const auto mine = manifest.entries.find(path);
        // Foreign is a path not recorded, a link or device, or a recorded path whose kind has
        // changed. Content is not looked at here, and a recorded entry that has gone missing does
        // not matter.
        if (mine == manifest.entries.end() || entry.kind == Entry::Other || mine->second != (entry.kind == Entry::Folder)) {
            foreign.push_back(path);
        }
    }
    if (!foreign.empty()) {
        why = shown + " holds what this command did not write: ";
        // Names five at most: with seven foreign paths the message ends in "and 2 more".
        for (size_t i = 0; i < foreign.size() && i < 5; ++i) why += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 5) why += " and " + std::to_string(foreign.size() - 5) + " more";
        why += HowToProceed(shown);
        return std::nullopt;
    }
    if (!MayReplaceOutputs(out, recorded ? &manifest : nullptr, outputs, prepared.earlier, why)) return std::nullopt;
    // What this build puts where the earlier one put the same kind stays
    // (a file only while its copy and content are what the manifest says);
    // the rest of what was found and recorded goes.
    std::map<std::string, bool> wanted;
    for (const DiscName& entry : names) wanted.emplace(entry.path, entry.folder);
    std::vector<std::pair<std::string, FileIdentity>> files, folders;
    for (const auto& [path, entry] : found) {
        const auto want = wanted.find(path);
        const bool isFolder = entry.kind == Entry::Folder;
        // A path whose kind changes goes as well: where a file "x" was and a folder "x" is wanted,
        // the file must make room for it.
        if (want == wanted.end() || want->second != isFolder) {
            (isFolder ? folders : files).emplace_back(path, entry.stamp.identity);
        } else if (isFolder) {
            prepared.folders.insert(path);
        } else if (const auto record = manifest.records.find(path);
                   record != manifest.records.end() && CopyHolds(*folder, path, entry.stamp, record->second) &&
                   same(path, record->second)) {
            prepared.kept.emplace(path, record->second);
        } else {
            // Still wanted but to be written anew. It is left in place, and its identity is kept
            // so that the new copy can replace that very file.
            prepared.stale.emplace(path, entry.stamp.identity);
        }
    }
    // Each while it is still what was found: files first, then folders from
    // the deepest.
    for (const auto& [path, identity] : files) {
        // If a removal fails part way, the old manifest still stands and lists what is left, so
        // the next build can recognise it.
        if (!folder->Remove(path, identity, why)) return std::nullopt;
    }
    // The map lists "a" before "a/b" because a prefix sorts first; going backwards therefore
    // empties a folder before it is removed itself.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (!folder->Remove(it->first, it->second, why)) return std::nullopt;
    }
    prepared.folder = std::move(*folder);
    return prepared;
}

// `names` must list a folder before what it holds, or ParseDiscManifest will refuse the result
// next time. ListInput adds them in that order.
bool RecordDiscFolder(const HeldFolder& out, PreparedDisc& prepared, const std::vector<DiscName>& names,
                      const std::map<std::string, FileRecord>& records, const std::vector<std::string>& outputs,
                      std::string& why) {
    std::string text = std::string(manifestHeader) + "\n";
    for (const DiscName& name : names) {
        // A file without a record is still written, as an F line, so that the next build knows it
        // as its own.
        const auto record = name.folder ? records.end() : records.find(name.path);
        if (record == records.end()) {
            text += std::string(name.folder ? "D " : "F ") + name.path + "\n";
            continue;
        }
        const FileRecord& r = record->second;
        text += "H " + r.hash.Hex() + " " + std::to_string(r.size) + " " + StampText(r.copy) + " " +
                StampText(r.source) + " " + name.path + "\n";
    }
    for (const std::string& name : outputs) text += "O " + name + "\n";
    NewFile file = out.Create(discManifestName, why);
    if (!file) return false;
    if (!file.Write(text)) {
        why = out.PathOf(discManifestName) + " cannot be written: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    fstat(file.Fd(), &info);
    // The manifest found earlier, if there was one, is passed as the file to replace. Until this
    // succeeds the identity in `prepared` stays that of the old one.
    if (!file.Commit(why, prepared.manifest)) return false;
    // The identity was read while the file was open and stays the same through a rename. With it
    // stored, a second call with the same `prepared` can replace this manifest in turn.
    prepared.manifest = IdentityOf(info);
    return true;
}
