#include "launcher/authoring/disc/image/iso_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "launcher/authoring/files/held_folder.h"
#include "platform/files/descriptor_posix.h"

namespace {



// Where an open file or folder lies once every link on the way is resolved,
// as the system itself names it.
std::string Resolved(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string SystemError() { return std::strerror(errno); }

// Writes one tree below a folder opened once; every name is created relative
// to its parent's descriptor, which was itself opened without following a
// link, so a link planted on the way fails the open instead of redirecting.
class TreeWriter {
public:
    TreeWriter(int root, std::string rootPath, ImageReader image)
        : root(root), rootPath(std::move(rootPath)), image(std::move(image)) {}

    bool MakeFolder(const std::string& path, std::string& error) {
        const auto [parent, name] = Split(path);
        const int at = Folder(parent, error);
        if (at < 0) return false;
        if (mkdirat(at, name.c_str(), 0755) != 0) return Fail(path, "cannot be made: " + SystemError(), error);
        Descriptor made(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!made) return Fail(path, "cannot be opened once made: " + SystemError(), error);
        return Inside(made.Get(), path, error);
    }

    bool WriteFile(const IsoFile& file, std::string& error) {
        const auto [parent, name] = Split(file.path);
        const int at = Folder(parent, error);
        if (at < 0) return false;
        // O_EXCL refuses any name there already, a link included, without
        // following it.
        Descriptor out(openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!out) return Fail(file.path, "cannot be made: " + SystemError(), error);
        if (!Inside(out.Get(), file.path, error)) return false;
        for (uint64_t done = 0; done < file.size;) {
            const auto length = static_cast<size_t>(std::min<uint64_t>(isoChunk, file.size - done));
            if (!image(uint64_t{file.extent} * isoSector + done, static_cast<uint32_t>(length), buffer)) {
                return Fail(file.path, "cannot be read from the image", error);
            }
            if (!WriteAll(out.Get(), buffer.data(), length)) return Fail(file.path, "cannot be written: " + SystemError(), error);
            done += length;
        }
        return true;
    }

private:
    static std::pair<std::string, std::string> Split(const std::string& path) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) return {"", path};
        return {path.substr(0, slash), path.substr(slash + 1)};
    }

    bool Fail(const std::string& path, const std::string& why, std::string& error) {
        error = rootPath + "/" + path + " " + why;
        return false;
    }

    // Checked after the system has resolved it: below the root, whatever
    // happened on the way.
    bool Inside(int fd, const std::string& path, std::string& error) {
        const std::string where = Resolved(fd);
        if (where.compare(0, rootReal().size() + 1, rootReal() + "/") != 0) {
            return Fail(path, "lies outside the folder once resolved (" + where + "); nothing more is written", error);
        }
        return true;
    }

    const std::string& rootReal() {
        if (rootResolved.empty()) rootResolved = Resolved(root);
        return rootResolved;
    }

    // The folder `path` below the root, opened component by component, none
    // of them a link; the last one is kept, as files come folder by folder.
    int Folder(const std::string& path, std::string& error) {
        if (path.empty()) return root;
        if (path == lastPath && last) return last.Get();
        Descriptor at;
        size_t from = 0;
        while (true) {
            const size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            Descriptor next(openat(at ? at.Get() : root, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next) {
                Fail(path, "cannot be opened as a folder: " + SystemError(), error);
                return -1;
            }
            at = std::move(next);
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        last = std::move(at);
        lastPath = path;
        return last.Get();
    }

    int root;
    std::string rootPath, rootResolved;
    ImageReader image;
    Descriptor last;
    std::string lastPath;
    std::string buffer;
};

}  // namespace

ImageFile::~ImageFile() {
    if (fd >= 0) close(fd);
}

bool ImageFile::Open(const std::string& path, std::string& error) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        error = path + " cannot be opened: " + SystemError();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool ImageFile::Adopt(int open, const std::string& path, std::string& error) {
    fd = fcntl(open, F_DUPFD_CLOEXEC, 0);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + " cannot be read back: " + SystemError();
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

ImageReader ImageFile::Reader() const {
    return [this](uint64_t offset, uint32_t length, std::string& bytes) {
        if (fd < 0 || offset > size || length > size - offset) return false;
        bytes.resize(length);
        return ReadAt(fd, offset, bytes.data(), length);
    };
}

Extraction ExtractImage(const std::string& image, const std::string& folder) {
    Extraction result;
    ImageFile file;
    if (!file.Open(image, result.error)) return result;
    const IsoImage read = ReadIsoImage(file.Reader());
    if (!read.error.empty()) {
        result.error = image + ": " + read.error + "; nothing written";
        return result;
    }
    const IsoTree& tree = read.joliet ? *read.joliet : read.primary;

    // Each file within the image, and all of them no more than it holds:
    // names that share their data would otherwise unpack a small image into
    // an endless folder.
    uint64_t total = 0;
    for (const IsoFile& entry : tree.files) {
        if (uint64_t{entry.extent} * isoSector + entry.size > file.Size()) {
            result.error = image + ": " + entry.path + " lies beyond the image's end; nothing written";
            return result;
        }
        total += entry.size;
    }
    if (total > file.Size()) {
        result.error = image + ": its files hold " + std::to_string(total) + " bytes, more than the image's " +
                       std::to_string(file.Size()) + " (files that share their data); nothing written";
        return result;
    }

    // Opened once and held: the emptiness seen is that of the folder written
    // into, whatever is renamed or linked in its place meanwhile.
    std::optional<HeldFolder> root = HeldFolder::OpenNamed(folder, true, result.error);
    if (!root) return result;
    const std::optional<FolderLock> lock = FolderLock::Take(*root, result.error);
    if (!lock) return result;
    if (!root->Empty()) {
        result.error = folder + " holds files: name an empty or new folder, so that nothing of yours is mixed in";
        return result;
    }
    TreeWriter writer(root->Fd(), folder, file.Reader());
    for (const std::string& path : tree.folders) {
        if (!writer.MakeFolder(path, result.error)) return result;
        ++result.folders;
    }
    for (const IsoFile& entry : tree.files) {
        if (!writer.WriteFile(entry, result.error)) return result;
        ++result.files;
        result.bytes += entry.size;
    }
    return result;
}
