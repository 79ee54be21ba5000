/*
 * Lists what goes onto a disc and later reads those same files to hash or copy them. Lister walks
 * a named source and fills the InputListing with names, files and problems, going on after an
 * ordinary problem so that several are reported at once, and ending early at a limit. Each
 * ListedFile carries its stamp and, inside a folder, a share in the held folder. HashListedFile
 * and CopyListedFile both open it through OpenListed, which compares it with that stamp, so
 * listing has to come first.
 */
#include "launcher/authoring/disc/folder/input_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "platform/files/descriptor_posix.h"

namespace {

std::string Kind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// One Lister serves one ListInput call, while the listing may already hold earlier inputs; the
// limits are measured against its totals. Methods return nothing to say they gave up: `stopped`
// carries that to the loops above them.
class Lister {
public:
    Lister(const ListingLimits& limits, InputListing& listing) : limits(limits), listing(listing) {}

    void Top(const std::string& source, const std::string& name) {
        if (Stopped()) return;
        // The author named this path: a link here is followed, once; the
        // folder is held from then on and everything below read through it.
        struct stat info {};
        if (stat(source.c_str(), &info) != 0) return Problem(name + ": " + source + " cannot be read: " + std::strerror(errno));
        if (S_ISREG(info.st_mode)) return File(source, name, info, nullptr, "");
        if (!S_ISDIR(info.st_mode)) {
            return Problem(name + ": " + source + " is " + Kind(info.st_mode) +
                           "; only regular files and folders go on a disc");
        }
        std::string why;
        std::optional<HeldFolder> held = HeldFolder::OpenNamed(source + "/", false, why);
        if (!held) return Problem(name + ": the folder " + source + " cannot be read: " + why);
        // The path was looked up twice, by stat and by the open; a difference means it was
        // replaced in between.
        if (held->Identity() != IdentityOf(info)) return Problem(name + ": " + source + " changed while it was listed");
        if (!Room(name)) return;
        listing.names.push_back({name, true});
        // Shared by the files listed below it, so the folder stays open for as long as one of them
        // may still be read.
        auto root = std::make_shared<const HeldFolder>(std::move(*held));
        // Folder takes over the descriptor it is given, and `root` must keep its own, hence a
        // duplicate.
        Descriptor folder(fcntl(root->Fd(), F_DUPFD_CLOEXEC, 0));
        Folder(std::move(folder), root, source, name, "", 0, info);
    }

private:
    // The count is tested as well as the flag because a new Lister starts with the flag clear: a
    // listing already full of problems takes no further input.
    bool Stopped() const { return stopped || listing.problems.size() >= limits.problems; }

    void Problem(const std::string& what) {
        listing.problems.push_back(what);
        // Equality makes the closing note appear once: with a limit of 20 the list ends at 21
        // lines.
        if (listing.problems.size() == limits.problems) {
            listing.problems.push_back("... and the listing stops there");
            stopped = true;
        }
    }

    void Limit(const std::string& what) {
        listing.problems.push_back(what);
        stopped = true;
    }

    // Whether one more name fits the limit; refused once when it does not.
    bool Room(const std::string& name) {
        if (listing.names.size() < limits.files) return true;
        Limit(name + ": more than " + std::to_string(limits.files) +
              " files and folders to put on the disc; is the installer or an extra the folder you meant?");
        return false;
    }

    void File(const std::string& source, const std::string& name, const struct stat& info,
              const std::shared_ptr<const HeldFolder>& root, const std::string& below) {
        if (!Room(name)) return;
        const auto size = static_cast<uint64_t>(info.st_size);
        // Compared with the room left, as adding a huge size to the total could wrap. With
        // 8499999000 of 8500000000 bytes used, a file of 1000 still fits and one of 1001 does not.
        if (size > limits.bytes - listing.bytes) {
            return Limit(name + ": the files come to more than " + std::to_string(limits.bytes / 1000000) +
                         " MB, more than a disc holds; is the installer or an extra the folder you meant?");
        }
        listing.bytes += size;
        listing.names.push_back({name, false});
        listing.files.push_back({source, name, size, root, below, StampOf(info)});
    }

    // The named folder is at depth 0. With a depth limit of 8, folders at depths 0 to 7 are read,
    // and one at depth 8 is named in the listing but not read, which also bounds the recursion and
    // its open descriptors.
    void Folder(Descriptor folder, const std::shared_ptr<const HeldFolder>& root, const std::string& source,
                const std::string& name, const std::string& below, size_t depth, const struct stat& info) {
        // Device and inode tell a folder apart whatever its path. Links are not followed, but a
        // folder mounted below itself could still lead round in a circle.
        if (!visited.insert({info.st_dev, info.st_ino}).second) {
            return Problem(name + ": " + source + " is a folder that holds itself");
        }
        // Deeper than a disc holds: the name check says so of this folder.
        if (depth == limits.depth) return;
        std::vector<std::string> entries;
        {
            // closedir closes the descriptor that fdopendir was given, so it gets a duplicate;
            // `folder` is still needed for the lookups below.
            DIR* dir = fdopendir(dup(folder.Get()));
            if (dir == nullptr) return Problem(name + ": the folder " + source + " cannot be read");
            // Read no more names than could still be listed.
            while (dirent* entry = readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName == "." || entryName == "..") continue;
                // Reads one more than fits, so that Room reports the excess instead of the list
                // being cut silently: with 99990 names and a limit of 100000, reading ends after
                // 11 entries.
                if (listing.names.size() + entries.size() > limits.files) break;
                entries.push_back(entryName);
            }
            closedir(dir);
        }
        // readdir gives no set order; sorting makes the same folder list the same way each time.
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries) {
            if (Stopped()) return;
            const std::string path = source + (source.back() == '/' ? "" : "/") + entry, inner = name + "/" + entry;
            const std::string beneath = below.empty() ? entry : below + "/" + entry;
            struct stat at {};
            if (fstatat(folder.Get(), entry.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0) {
                Problem(inner + ": " + path + " cannot be read: " + std::strerror(errno));
            } else if (S_ISLNK(at.st_mode)) {
                char target[4096];
                // readlinkat does not end the text with a NUL, so the string is built from the
                // length it returns. If it fails, the message just leaves the target out.
                const ssize_t length = readlinkat(folder.Get(), entry.c_str(), target, sizeof target - 1);
                Problem(inner + ": " + path + " is a link" +
                        (length > 0 ? " to " + std::string(target, static_cast<size_t>(length)) : std::string()) +
                        "; links inside a folder are not followed: put a copy of what it names there instead");
            } else if (S_ISREG(at.st_mode)) {
                File(path, inner, at, root, beneath);
            } else if (S_ISDIR(at.st_mode)) {
                // Opened relative to the folder in hand, and O_NOFOLLOW refuses a link put in the
                // entry's place since fstatat looked at it.
                Descriptor inside(openat(folder.Get(), entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (!inside) {
                    Problem(inner + ": the folder " + path + " cannot be read: " + std::strerror(errno));
                    continue;
                }
                if (!Room(inner)) return;
                listing.names.push_back({inner, true});
                Folder(std::move(inside), root, path, inner, beneath, depth + 1, at);
            } else {
                Problem(inner + ": " + path + " is " + Kind(at.st_mode) + "; only regular files and folders go on a disc");
            }
        }
    }

    const ListingLimits& limits;
    InputListing& listing;
    std::set<std::pair<dev_t, ino_t>> visited;
    bool stopped = false;
};


}  // namespace

void ListInput(const std::string& source, const std::string& name, const ListingLimits& limits, InputListing& listing) {
    Lister(limits, listing).Top(source, name);
}

namespace {

std::string ChangedWhileMade(const ListedFile& file) {
    return file.source + " changed while the disc was made (another process replaced it or a folder on its way); "
                         "nothing of it is copied. Build again";
}

// The listed file opened for reading, only while it is the very file listed
// and of its listed size.
Descriptor OpenListed(const ListedFile& file, std::string& why) {
    const std::string changed = ChangedWhileMade(file);
    Descriptor in;
    // Looked up from the held folder, so renaming the named folder since the listing makes no
    // difference. A file named itself has no such folder and is opened by its path.
    if (file.root) {
        in = file.root->OpenFile(file.below, why, file.stamp.identity);
        if (!in) {
            why = changed + " (" + why + ")";
            return Descriptor();
        }
    } else {
        // O_NONBLOCK: a FIFO put in the file's place since it was listed
        // opens at once and is then refused as no regular file.
        in.Reset(open(file.source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    }
    struct stat info {};
    if (!in || fstat(in.Get(), &info) != 0) {
        why = "cannot read " + file.source + ": " + std::strerror(errno);
        return Descriptor();
    }
    // Judged on the open descriptor rather than the path, so the file that passes is the one the
    // caller reads, whatever happens to the name afterwards.
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) != file.size ||
        IdentityOf(info) != file.stamp.identity) {
        why = changed;
        return Descriptor();
    }
    return in;
}

}  // namespace

bool HashListedFile(const ListedFile& file, ContentHash& hash, std::string& why) {
    const Descriptor in = OpenListed(file, why);
    if (!in) return false;
    if (HashOpenFile(in.Get(), file.size, hash)) return true;
    why = ChangedWhileMade(file);
    return false;
}

// The source is opened and checked before anything is created in the disc folder. The target's
// parent folder must be there already, as it is opened and not made.
bool CopyListedFile(const ListedFile& file, const HeldFolder& disc, const std::string& target, CopyInto& into,
                    std::string& why) {
    const Descriptor in = OpenListed(file, why);
    if (!in) return false;
    // "a/b/c.txt" is created as "c.txt" in the folder "a/b"; a target without a slash goes
    // straight into `disc`.
    const size_t slash = target.rfind('/');
    std::optional<HeldFolder> parent;
    if (slash != std::string::npos) {
        parent = disc.Open(target.substr(0, slash), false, why);
        if (!parent) return false;
    }
    const HeldFolder& folder = parent ? *parent : disc;
    NewFile out = folder.Create(slash == std::string::npos ? target : target.substr(slash + 1), why);
    if (!out) return false;
    ContentHasher hasher;
    // At most 1 MiB at a time. An empty file makes an empty buffer and skips the loop, but is
    // still created, dated and committed.
    std::string buffer(std::min<uint64_t>(file.size, 1u << 20), '\0');
    for (uint64_t done = 0; done < file.size;) {
        const auto length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), file.size - done));
        const ssize_t got = pread(in.Get(), buffer.data(), length, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // An end before the listed size means the file was cut short since it was opened. One that
        // grew is read to its listed size and no further.
        if (got <= 0) {
            why = ChangedWhileMade(file);
            return false;
        }
        if (!out.Write(buffer.data(), static_cast<size_t>(got))) {
            why = "cannot write " + disc.PathOf(target) + ": " + std::strerror(errno);
            return false;
        }
        // Hashes the bytes just written, not a second reading, so the hash describes the copy even
        // if the source changes.
        hasher.Add(buffer.data(), static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
    }
    // Dated before Commit, so that the file has its date by the time it appears under its name.
    if (!out.Date(into.dated)) {
        why = "cannot date " + disc.PathOf(target) + ": " + std::strerror(errno);
        return false;
    }
    into.hash = hasher.Finish();
    return out.Commit(why, into.replacing);
}
