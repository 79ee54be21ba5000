#pragma once
// The folders the kit's host tools write into and read from, held open: each
// is opened once and every later create, open, rename and removal is made
// relative to a held descriptor, with no link followed in any part of a path
// below it. Another process that swaps a folder or file for a link meanwhile
// cannot send a write outside; what it changed is found and refused (host
// builds only).
//
// The folder the author names is taken as named, links on the way to it
// included, except a link as its last part: that is refused unless the
// author wrote the name with a slash at its end (DIR/), which names what the
// link points to; it is then resolved once, when opened, and held.
//
// Files are written under a fresh temporary name, made with O_EXCL in the
// held folder, and renamed into place only when whole; a name is replaced
// or removed only while it is still the very file (device and inode) the
// tool saw there.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptor_posix.h"

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& info);

// A file as stat tells it: which file, its size and times (nanoseconds
// since 1970). A write, or any change of its times, moves its change time
// to the moment it happened, and no process can set that back.
struct FileStamp {
    FileIdentity identity;
    uint64_t size = 0;
    int64_t modified = 0, changed = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const struct stat& info);

// The moments another process could change a folder under a tool, for tests
// that plant a link or swap a folder exactly then: `folder` is the held
// descriptor, `name` the entry below it about to be used.
enum class FileMoment { Create, Open, Replace, Remove };
using FileMomentHook = std::function<void(FileMoment moment, int folder, const std::string& name)>;
// Tests only; none by default.
void SetFileMomentHook(FileMomentHook hook);

class HeldFolder;

// A file being written: a temporary name in the held folder until Commit
// renames it into place; removed if never committed.
class NewFile {
public:
    NewFile() = default;
    NewFile(NewFile&&) noexcept;
    NewFile& operator=(NewFile&&) noexcept;
    ~NewFile();

    explicit operator bool() const { return static_cast<bool>(fd); }
    int Fd() const { return fd.Get(); }
    bool Write(const char* bytes, size_t length);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Its access and modification times, `seconds` since 1970.
    bool Date(int64_t seconds);
    // Renames the file to its name. With `replacing`, the name may hold that
    // very file (what the tool saw there), which is replaced; otherwise the
    // name must be free. False with the reason, the name untouched.
    bool Commit(std::string& why, const std::optional<FileIdentity>& replacing = std::nullopt);

private:
    friend class HeldFolder;
    std::shared_ptr<const Descriptor> folder;
    std::string folderPath, name, temporary;
    Descriptor fd;
};

class HeldFolder {
public:
    HeldFolder() = default;

    // The folder the author named (see above), made with its missing parents
    // when `make`; none, with the reason, otherwise.
    static std::optional<HeldFolder> OpenNamed(const std::string& path, bool make, std::string& why);

    // A folder below this one (its parts '/' apart), made when `make` and
    // only its last part is missing. A link in any part is refused.
    std::optional<HeldFolder> Open(const std::string& relative, bool make, std::string& why) const;

    explicit operator bool() const { return folder && *folder; }
    int Fd() const { return folder->Get(); }
    const std::string& Path() const { return path; }  // for messages
    std::string PathOf(const std::string& relative) const;
    FileIdentity Identity() const;

    // What is at `relative`, no link followed (a link is reported as one);
    // false when absent or unreadable (errno says which).
    bool Stat(const std::string& relative, struct stat& info) const;
    // The names in the folder, "." and ".." apart, at most `limit` of them;
    // false when unreadable or when there are more.
    bool Names(std::vector<std::string>& names, size_t limit) const;
    bool Empty() const;

    // A regular file below, for reading, never through a link and never a
    // FIFO or device; with `expected`, only that very file.
    Descriptor OpenFile(const std::string& relative, std::string& why,
                        const std::optional<FileIdentity>& expected = std::nullopt) const;

    // A fresh file to be named `name` (directly in this folder) by Commit.
    NewFile Create(const std::string& name, std::string& why, mode_t mode = 0644) const;
    // A whole file written and committed as Create and Commit do.
    bool WriteFile(const std::string& name, const std::string& bytes, std::string& why,
                   const std::optional<FileIdentity>& replacing = std::nullopt) const;
    // Makes the folder `relative`, whose parent must exist; refused if taken.
    bool MakeFolder(const std::string& relative, std::string& why, mode_t mode = 0755) const;
    // Removes the file or empty folder at `relative`, only while it is still
    // `expected`.
    bool Remove(const std::string& relative, const FileIdentity& expected, std::string& why) const;
    // Whether `name` here is still `folder` (not moved away or swapped).
    bool Holds(const std::string& name, const HeldFolder& folder) const;

private:
    HeldFolder(Descriptor fd, std::string path);
    // The folder holding the last part of `relative`, and that part.
    bool Parent(const std::string& relative, Descriptor& parent, std::string& last, std::string& why) const;

    std::shared_ptr<const Descriptor> folder;
    std::string path;
};

// One run at a time in a folder: a second build, walk or extract into it
// refuses, saying another runs. The folder itself is locked (flock on its
// held descriptor), so taking the lock writes nothing into it: a refused run
// leaves the folder as it was, and a folder that must be empty stays so.
// Held while the object lives.
class FolderLock {
public:
    static std::optional<FolderLock> Take(const HeldFolder& folder, std::string& why);

private:
    Descriptor fd;
};
