#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/files_posix.h"
#include "platform/files/descriptor_posix.h"

namespace {

static_assert(sizeof(off_t) >= 8, "offsets of 2^31 and above must stay forward offsets");

// Errors that mean "no such file to read here", as opposed to a device that
// failed while it was being asked.
bool IsUnavailable(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
    case EWOULDBLOCK:
    case ENXIO:
    case ENODEV:
        return true;
    default:
        return false;
    }
}

class PosixFile : public ReadableFile {
public:
    explicit PosixFile(Descriptor fd) : descriptor(std::move(fd)) {}

    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        ReadResult result;
        // read() may deliver less than asked before the end (signals, pipes,
        // more than 0x7FFFF000 bytes); only a read of nothing is the end.
        while (result.count < count) {
            const ssize_t got = read(descriptor.Get(), buffer + result.count, count - result.count);
            if (got < 0) {
                if (errno == EINTR) continue;
                result.status = FileStatus::Failed;
                break;
            }
            if (got == 0) break;
            result.count += static_cast<uint32_t>(got);
        }
        return result;
    }

    bool Seek(uint32_t offset) override {
        return lseek(descriptor.Get(), static_cast<off_t>(offset), SEEK_SET) != -1;
    }

    std::optional<uint64_t> Size() override {
        struct stat info;
        if (fstat(descriptor.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        return static_cast<uint64_t>(info.st_size);
    }

private:
    Descriptor descriptor;
};

}  // namespace

OpenResult PosixFileOpener::OpenExclusive(const std::string& name) {
    OpenResult result;
    Descriptor fd(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    int error = fd ? 0 : errno;
    struct stat info;
    if (fd && fstat(fd.Get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (fd && flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // Only a lock held elsewhere shuts us out; a file system without
        // locks still reads.
        error = EWOULDBLOCK;
    }
    if (error != 0) {
        result.status = IsUnavailable(error) ? FileStatus::Unavailable : FileStatus::Failed;
        return result;
    }
    result.status = FileStatus::Ok;
    result.file = std::make_unique<PosixFile>(std::move(fd));
    return result;
}
