/*
 * Serves a disc's files from a folder on a POSIX host, matching names as Windows would although
 * the file system may tell case apart. Find turns a disc path into a real one, part by part;
 * IsFile and OpenExclusive both go through it, and an opened file lives on as a HostFile.
 */
#include "launcher/authoring/host_disc_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "launcher/authoring/disc_path.h"

namespace {

// Owns the descriptor and closes it when destroyed.
class HostFile : public ReadableFile {
public:
    explicit HostFile(int descriptor) : fd(descriptor) {}
    ~HostFile() override { close(fd); }

    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        ReadResult result;
        // read may return less than asked, so it is repeated until the count is full or the file
        // ends. A short count without Failed therefore means the end.
        while (result.count < count) {
            const ssize_t got = read(fd, buffer + result.count, count - result.count);
            if (got < 0) {
                result.status = FileStatus::Failed;
                break;
            }
            if (got == 0) break;
            result.count += static_cast<uint32_t>(got);
        }
        return result;
    }

    bool Seek(uint32_t offset) override { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

    std::optional<uint64_t> Size() override {
        struct stat info {};
        if (fstat(fd, &info) != 0) return std::nullopt;
        return static_cast<uint64_t>(info.st_size);
    }

private:
    int fd;
};

// The entry of `folder` that matches `name` as Windows matches names.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        // An exact match wins at once. Otherwise the first entry that differs only as Windows
        // ignores is kept while the search goes on.
        if (candidate == name) {
            found = candidate;
            break;
        }
        if (!found && SameFileName(candidate, name)) found = candidate;
    }
    closedir(dir);
    return found;
}

}  // namespace

std::optional<std::string> HostDiscFolder::Find(const std::string& name) const {
    const auto parts = DiscPathNames(name, names);
    if (!parts || parts->empty()) return std::nullopt;
    std::string path = root;
    for (const std::string& part : *parts) {
        const auto entry = FindEntry(path, part);
        if (!entry) return std::nullopt;
        // Takes the entry's spelling on disk, not the caller's, or the next opendir would fail
        // where case matters.
        path += "/" + *entry;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as a file; a folder does
    // not.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return path;
}

bool HostDiscFolder::IsFile(const std::string& name) const { return Find(name).has_value(); }

OpenResult HostDiscFolder::OpenExclusive(const std::string& name) {
    OpenResult result;
    const auto path = Find(name);
    if (!path) return result;
    const int fd = open(path->c_str(), O_RDONLY);
    if (fd < 0) return result;
    result.status = FileStatus::Ok;
    result.file = std::make_unique<HostFile>(fd);
    return result;
}
