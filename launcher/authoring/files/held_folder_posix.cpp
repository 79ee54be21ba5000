/*
 * Resolves, creates, reads, renames and removes files relative to folder descriptors held open.
 * HeldFolder::OpenNamed walks the named path to the first descriptor; later calls go through
 * OpenBelow or Parent, which split the relative path and open it without following a link. Create
 * hands out a NewFile that shares the folder's descriptor, takes its bytes under a temporary name,
 * and gets its final name in Commit, or is unlinked when destroyed uncommitted. Failures come back
 * as false or an empty object, usually with a message built from errno, so errno has to be read
 * before another call changes it. FolderLock adds a lock on the folder itself that keeps a second
 * run out.
 */
#include "launcher/authoring/files/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

FileMomentHook& Hook() {
    static FileMomentHook hook;
    return hook;
}

// Called ahead of the step it names, and in Commit and Remove ahead of the identity check too, so
// that a change planted by the hook is there for the check to find.
void At(FileMoment moment, int folder, const std::string& name) {
    if (!Hook()) return;
    // A copy: the hook may set another while it runs.
    const FileMomentHook hook = Hook();
    hook(moment, folder, name);
}

std::string SystemError() { return std::strerror(errno); }

// Parts '/' apart, none empty, "." or "..": a path that stays below.
bool SplitBelow(const std::string& relative, std::vector<std::string>& parts) {
    // An empty part refuses "", "/a", "a//b" and "a/". For "a/", the first turn leaves `from` at
    // 2, equal to the size; the loop condition is <= so that one more turn sees the empty part
    // after the slash. A NUL is refused because c_str() would end there and the kernel would be
    // given a shorter path than the one checked.
    parts.clear();
    size_t from = 0;
    while (from <= relative.size()) {
        const size_t slash = relative.find('/', from);
        const std::string part = relative.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
        parts.push_back(part);
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return !parts.empty();
}

// Opens `relative` below `folder` with no link followed in any part and
// nothing resolved outside it: openat2 where the kernel has it, else one part
// at a time, each folder opened without following a link.
int OpenBelow(int folder, const std::string& relative, int flags, mode_t mode = 0) {
    std::vector<std::string> parts;
    if (!SplitBelow(relative, parts)) {
        errno = EINVAL;
        return -1;
    }
    flags |= O_CLOEXEC | O_NOFOLLOW;
#ifdef SYS_openat2
    // Remembered for the whole process: once the call proves unavailable, later opens go straight
    // to the walk below.
    static bool kernelHas = true;
    if (kernelHas) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags);
        // openat2 fails with EINVAL if a mode is given without O_CREAT, unlike openat, which
        // ignores it.
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
        // Other errors are the real answer and go to the caller with errno intact; callers read
        // ELOOP and EXDEV as a link on the way. Falling through to the walk on those would only
        // ask the same question again.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
        kernelHas = false;  // too old a kernel, or a sandbox that forbids it
    }
#endif
    Descriptor at;
    // Opens the parts before the last, each relative to the one before. For "a/b/c" it opens a,
    // then b within a, and the final openat opens c within b with the caller's flags. A single
    // part skips the loop and is opened in `folder` directly.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Descriptor next(openat(at ? at.Get() : folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return -1;
        at = std::move(next);
    }
    return openat(at ? at.Get() : folder, parts.back().c_str(), flags, mode);
}

std::string Hex(uint32_t value) {
    // Eight digits and the closing NUL; 0xab gives "000000ab", so the temporary names have a fixed
    // length ending.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

uint32_t Random() {
    uint32_t value = 0;
    // The fallback may repeat a number within the same second. That is enough here, since Create
    // makes its file with O_EXCL and draws again when the name is taken.
    if (getrandom(&value, sizeof value, 0) != sizeof value) value = static_cast<uint32_t>(getpid()) ^ static_cast<uint32_t>(time(nullptr));
    return value;
}

// Renames without replacing: renameat2 where the file system has it, else a
// hard link (which fails on a taken name) and the old name's removal.
bool RenameNoReplace(int folder, const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL means the file system does not know the flag, ENOSYS that the kernel lacks the call.
    // Anything else, EEXIST for a taken name included, is final and stays in errno for Commit's
    // message.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // linkat fails with EEXIST on a taken name, which gives the same refusal as the flag above.
    // Between the two calls both names lead to the one file.
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return false;
    unlinkat(folder, from.c_str(), 0);
    return true;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

FileStamp StampOf(const struct stat& info) {
    // The seconds are widened before the multiplication, so it is done in 64 bits even where
    // time_t is narrower: 2 s and 5 ns become 2000000005.
    const auto nanoseconds = [](const timespec& at) { return int64_t{at.tv_sec} * 1000000000 + at.tv_nsec; };
    return {IdentityOf(info), static_cast<uint64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

void SetFileMomentHook(FileMomentHook hook) { Hook() = std::move(hook); }

// --- NewFile

NewFile::NewFile(NewFile&& other) noexcept
    : folder(std::move(other.folder)),
      folderPath(std::move(other.folderPath)),
      name(std::move(other.name)),
      temporary(std::move(other.temporary)),
      fd(std::move(other.fd)) {
    // A moved-from string may hold anything. Emptied, it tells Commit and the destructor that the
    // old object has no temporary file left to name or remove.
    other.temporary.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        // This object's own uncommitted file goes first, while `folder` still holds the descriptor
        // its name is relative to; the next lines overwrite both.
        if (!temporary.empty() && folder) unlinkat(folder->Get(), temporary.c_str(), 0);
        folder = std::move(other.folder);
        folderPath = std::move(other.folderPath);
        name = std::move(other.name);
        temporary = std::exchange(other.temporary, std::string());
        fd = std::move(other.fd);
    }
    return *this;
}

NewFile::~NewFile() {
    // Unlinks relative to the held descriptor, so the temporary is found even if the folder was
    // renamed meanwhile. An empty `temporary` marks a file that was committed, moved away or never
    // made.
    if (!temporary.empty() && folder) unlinkat(folder->Get(), temporary.c_str(), 0);
}

bool NewFile::Write(const char* bytes, size_t length) { return fd && WriteAll(fd.Get(), bytes, length); }

// To be called after the last Write, since writing moves the modification time again, and before
// Commit, which gives up the descriptor and makes both calls return false.
bool NewFile::Date(int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return fd && futimens(fd.Get(), times) == 0;
}

bool NewFile::Commit(std::string& why, const std::optional<FileIdentity>& replacing) {
    const std::string where = folderPath + "/" + name;
    if (!fd || temporary.empty()) {
        why = where + " cannot be written";
        return false;
    }
    // Closed before the rename because some file systems report a failed write only at close; the
    // final name is then still untouched. Release gives up ownership so the descriptor is not
    // closed twice. From here `fd` is empty, so a failed Commit cannot be repeated and the
    // destructor removes the temporary.
    if (close(fd.Release()) != 0) {
        why = where + " cannot be written: " + SystemError();
        return false;
    }
    At(FileMoment::Replace, folder->Get(), name);
    struct stat there {};
    const bool taken = fstatat(folder->Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    bool renamed = false;
    if (taken && replacing && IdentityOf(there) == *replacing && !S_ISDIR(there.st_mode)) {
        // The file the tool saw there: rename replaces that name itself,
        // never what a link there would name.
        renamed = renameat(folder->Get(), temporary.c_str(), folder->Get(), name.c_str()) == 0;
    } else if (!taken || !replacing) {
        // Reached when the name is free, also when the file to be replaced has vanished, or when
        // no replacement was allowed. The rename itself refuses a taken name, so a file that
        // appears after the fstatat above is not overwritten.
        renamed = RenameNoReplace(folder->Get(), temporary, name);
    } else {
        // Something other than the expected file holds the name, or it is a folder. No call has
        // failed here, so errno is set by hand to pick the message below.
        errno = EEXIST;
    }
    if (!renamed) {
        why = errno == EEXIST ? where + " was put there by another process while this one ran; it is left as it "
                                        "is and nothing was written over it"
                              : where + " cannot be written: " + SystemError();
        return false;
    }
    temporary.clear();
    return true;
}

// --- HeldFolder

HeldFolder::HeldFolder(Descriptor fd, std::string path)
    : folder(std::make_shared<const Descriptor>(std::move(fd))), path(std::move(path)) {}

std::optional<HeldFolder> HeldFolder::OpenNamed(const std::string& named, bool make, std::string& why) {
    std::string name = named;
    // Noted before the slashes are cut: "out/" allows a link as the last part, "out" does not. "/"
    // alone has size 1 and stays as it is, leaving no parts to walk.
    const bool followLast = name.size() > 1 && name.back() == '/';
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (name.empty()) {
        why = "no folder named";
        return std::nullopt;
    }
    // The parts on the way are the author's own path and are taken as they
    // resolve now; each one is held once opened.
    Descriptor at(open(name[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> parts;
    for (size_t from = name[0] == '/' ? 1 : 0; from < name.size();) {
        const size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    if (parts.empty()) return HeldFolder(std::move(at), name);
    std::string sofar = name[0] == '/' ? "" : ".";
    for (size_t i = 0; i < parts.size() && at; ++i) {
        const bool last = i + 1 == parts.size();
        // The path so far, as the messages show it: "a/b" gives "a" then "a/b", and "/a/b" gives
        // "/a" then "/a/b".
        sofar = (i == 0 && name[0] != '/') ? parts[i] : sofar + "/" + parts[i];
        const int follow = last && !followLast ? O_NOFOLLOW : 0;
        Descriptor next(openat(at.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow));
        if (!next && errno == ENOENT && make) {
            // EEXIST is accepted because another process may have made the folder between the
            // failed open and this call. The reopening decides whether what is there now can be
            // used.
            if (mkdirat(at.Get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
                why = sofar + " cannot be made: " + SystemError();
                return std::nullopt;
            }
            // Made by this process: taken only if it is still no link.
            next.Reset(openat(at.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        }
        if (!next) {
            struct stat info {};
            // Saved before fstatat, which may overwrite it. The link test comes ahead of ENOTDIR
            // so that a link is reported as one whichever error the open gave.
            const int error = errno;
            if (fstatat(at.Get(), parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
                why = sofar + " is a link: the kit writes only into a folder itself, not through a link it meets (to "
                              "write where it points, name it with a slash at its end: " + sofar + "/)";
            } else if (error == ENOTDIR) {
                why = sofar + " is there and is not a folder";
            } else {
                why = sofar + " cannot be opened as a folder: " + std::strerror(error);
            }
            return std::nullopt;
        }
        at = std::move(next);
    }
    return HeldFolder(std::move(at), named);
}

std::string HeldFolder::PathOf(const std::string& relative) const {
    if (relative.empty()) return path;
    // "out" and "out/" both give "out/a" for "a", since OpenNamed keeps the path as the author
    // wrote it. The result is text for messages; files are reached through the descriptor.
    return path + (!path.empty() && path.back() == '/' ? "" : "/") + relative;
}

FileIdentity HeldFolder::Identity() const {
    struct stat info {};
    fstat(Fd(), &info);
    return IdentityOf(info);
}

bool HeldFolder::Parent(const std::string& relative, Descriptor& parent, std::string& last, std::string& why) const {
    std::vector<std::string> parts;
    if (!SplitBelow(relative, parts)) {
        why = PathOf(relative) + " is not a name below " + path;
        return false;
    }
    last = parts.back();
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos) {
        // A name directly in this folder needs no walk. The duplicate gives the caller a
        // descriptor of its own to close, so both branches are handled alike.
        parent.Reset(fcntl(Fd(), F_DUPFD_CLOEXEC, 0));
    } else {
        parent.Reset(OpenBelow(Fd(), relative.substr(0, slash), O_RDONLY | O_DIRECTORY));
    }
    if (!parent) {
        why = PathOf(relative.substr(0, slash == std::string::npos ? 0 : slash)) +
              (errno == ELOOP || errno == EXDEV ? " is a link or lies behind one, which is not followed"
                                                : " cannot be opened as a folder: " + SystemError());
        return false;
    }
    return true;
}

std::optional<HeldFolder> HeldFolder::Open(const std::string& relative, bool make, std::string& why) const {
    At(FileMoment::Open, Fd(), relative);
    Descriptor fd(OpenBelow(Fd(), relative, O_RDONLY | O_DIRECTORY));
    // ENOENT may also mean an earlier part is missing. Parent then fails on it: for "a/b" without
    // a, nothing is made and the message names a.
    if (!fd && errno == ENOENT && make) {
        Descriptor parent;
        std::string last;
        if (!Parent(relative, parent, last, why)) return std::nullopt;
        if (mkdirat(parent.Get(), last.c_str(), 0755) != 0 && errno != EEXIST) {
            why = PathOf(relative) + " cannot be made: " + SystemError();
            return std::nullopt;
        }
        // Opened with O_NOFOLLOW relative to the same parent descriptor, so a link put in place of
        // the new folder is refused.
        fd.Reset(openat(parent.Get(), last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd) {
        why = PathOf(relative) + (errno == ELOOP || errno == EXDEV ? " is a link or lies behind one, which is not followed"
                                  : errno == ENOTDIR                ? " is there and is not a folder"
                                                                    : " cannot be opened as a folder: " + SystemError());
        return std::nullopt;
    }
    return HeldFolder(std::move(fd), PathOf(relative));
}

bool HeldFolder::Stat(const std::string& relative, struct stat& info) const {
    Descriptor parent;
    std::string last, why;
    if (!Parent(relative, parent, last, why)) return false;
    return fstatat(parent.Get(), last.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HeldFolder::Names(std::vector<std::string>& names, size_t limit) const {
    // Opening "." gives a read position of its own. A duplicate of the held descriptor would share
    // its position, and a second listing would start where the first one ended.
    const int fd = openat(Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        // fdopendir takes the descriptor over only when it succeeds, after which closedir closes
        // it; on failure it must be closed here.
        if (fd >= 0) close(fd);
        return false;
    }
    bool within = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Tested before adding, so exactly `limit` names still pass. Names already in the vector
        // count too, as it is not cleared.
        if (names.size() >= limit) {
            within = false;
            break;
        }
        names.push_back(name);
    }
    closedir(dir);
    return within;
}

bool HeldFolder::Empty() const {
    std::vector<std::string> names;
    // With a limit of 0 the first entry ends the listing with false. An unreadable folder also
    // counts as not empty.
    return Names(names, 0);
}

Descriptor HeldFolder::OpenFile(const std::string& relative, std::string& why,
                                const std::optional<FileIdentity>& expected) const {
    At(FileMoment::Open, Fd(), relative);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one; both are then turned down by type.
    Descriptor fd(OpenBelow(Fd(), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0) {
        why = PathOf(relative) + (errno == ELOOP || errno == EXDEV ? " is a link or lies behind one, which is not followed"
                                                                   : " cannot be read: " + SystemError());
        return Descriptor();
    }
    // Type and identity are read from the open descriptor, not from the name, so what was checked
    // is the very file returned, whatever happens to the name afterwards.
    if (!S_ISREG(info.st_mode) || (expected && IdentityOf(info) != *expected)) {
        why = PathOf(relative) + (S_ISREG(info.st_mode) ? " was replaced by another file while this run used it"
                                                         : " is not a regular file");
        return Descriptor();
    }
    return fd;
}

NewFile HeldFolder::Create(const std::string& name, std::string& why, mode_t mode) const {
    NewFile file;
    std::vector<std::string> parts;
    if (!SplitBelow(name, parts) || parts.size() != 1) {
        why = PathOf(name) + " is not a name in " + path;
        return file;
    }
    At(FileMoment::Create, Fd(), name);
    // Shares ownership of the descriptor, so the file can still be committed or removed after this
    // HeldFolder is gone.
    file.folder = folder;
    file.folderPath = path;
    file.name = name;
    // Beside the name it gets, so a run stopped part way leaves a name its
    // author can tell; O_EXCL refuses anything there, a link included.
    for (int attempt = 0; attempt < 16 && !file.fd; ++attempt) {
        // The name is cut to 200 bytes to leave room for the rest: 1 + 200 + 9 + 8 makes 218,
        // below the usual limit of 255 bytes for one name.
        file.temporary = "." + name.substr(0, 200) + ".tapdisc-" + Hex(Random());
        file.fd.Reset(openat(Fd(), file.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        // Only a taken name is worth another number; a full disk or a missing permission would
        // fail the same way again.
        if (!file.fd && errno != EEXIST) break;
    }
    if (!file.fd) {
        why = PathOf(name) + " cannot be written: " + SystemError();
        // The last name tried may belong to another process's file. Left set, it would be unlinked
        // by the destructor although this object did not make it.
        file.temporary.clear();
    }
    return file;
}

bool HeldFolder::WriteFile(const std::string& name, const std::string& bytes, std::string& why,
                           const std::optional<FileIdentity>& replacing) const {
    NewFile file = Create(name, why);
    if (!file) return false;
    if (!file.Write(bytes)) {
        why = PathOf(name) + " cannot be written: " + SystemError();
        // Leaving here destroys `file`, which removes the partly written temporary; the final name
        // has not been touched.
        return false;
    }
    return file.Commit(why, replacing);
}

bool HeldFolder::MakeFolder(const std::string& relative, std::string& why, mode_t mode) const {
    Descriptor parent;
    std::string last;
    if (!Parent(relative, parent, last, why)) return false;
    At(FileMoment::Create, parent.Get(), last);
    if (mkdirat(parent.Get(), last.c_str(), mode) != 0) {
        // Unlike Open with `make`, a folder already there is a failure, so success means this call
        // made it.
        why = PathOf(relative) + (errno == EEXIST ? " was put there by another process while this one ran"
                                                  : " cannot be made: " + SystemError());
        return false;
    }
    return true;
}

bool HeldFolder::Remove(const std::string& relative, const FileIdentity& expected, std::string& why) const {
    Descriptor parent;
    std::string last;
    if (!Parent(relative, parent, last, why)) return false;
    At(FileMoment::Remove, parent.Get(), last);
    struct stat info {};
    if (fstatat(parent.Get(), last.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name already gone counts as removed, here and at the unlinkat below, so removing twice
        // succeeds.
        if (errno == ENOENT) return true;
        why = PathOf(relative) + " cannot be removed: " + SystemError();
        return false;
    }
    if (IdentityOf(info) != expected) {
        why = PathOf(relative) + " was replaced by another process while this one ran; it is left as it is";
        return false;
    }
    // unlinkat removes the name itself, never what a link would name.
    if (unlinkat(parent.Get(), last.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
        why = PathOf(relative) + " cannot be removed: " + SystemError();
        return false;
    }
    return true;
}

bool HeldFolder::Holds(const std::string& name, const HeldFolder& inner) const {
    struct stat info {};
    // Compares what the name leads to now with the folder held open. A renamed folder keeps its
    // device and inode but no longer answers to the name, and a link put there fails the S_ISDIR
    // test because it is not followed.
    return fstatat(Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
           IdentityOf(info) == inner.Identity();
}

// --- FolderLock

std::optional<FolderLock> FolderLock::Take(const HeldFolder& folder, std::string& why) {
    FolderLock lock;
    // A description of its own, so the lock is this run's whatever else
    // holds the folder open.
    lock.fd.Reset(openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock.fd) {
        why = folder.Path() + " cannot be opened: " + SystemError();
        return std::nullopt;
    }
    // LOCK_NB makes a taken lock an immediate refusal instead of a wait. The lock belongs to the
    // open description made above, so a second Take meets it even in the same process.
    if (flock(lock.fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            why = "another tapdisc run (a build, walk or extract) is writing into " + folder.Path() +
                  " now; wait for it to end, or name another folder";
            return std::nullopt;
        }
        // A file system without locks (some network ones): the run goes on
        // unlocked, as it would have before.
    }
    return lock;
}
