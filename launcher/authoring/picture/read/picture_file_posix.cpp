/*
 * Loads a whole picture file into memory, refusing anything that is not a regular file or is over
 * the size limit before memory is taken for its contents. The checks run on the open descriptor,
 * not on the path, so they concern the very file that is then read. A failure returns false with
 * its reason in `error`.
 */
#include "launcher/authoring/picture/read/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "launcher/authoring/picture/read/picture_read.h"

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Rounds up, so that a file one byte over the 97 MB limit is reported as 98 MB and not as 97.
std::string Megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

bool ReadPictureFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    // Without O_NONBLOCK opening a FIFO waits for a writer.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat about {};
    if (fstat(file.fd, &about) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(about.st_mode)) {
        error = "it is a folder, not a picture file";
        return false;
    }
    if (!S_ISREG(about.st_mode)) {
        error = "it is not a regular file (a device, a pipe or a socket); save the picture as a file";
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(about.st_size);
    if (size > maxPictureFileBytes) {
        error = "the file is too large (" + Megabytes(size) + "; at most " + Megabytes(maxPictureFileBytes) +
                " are read): scale the picture down first";
        return false;
    }
    // The size as it was when opened; a file that grows meanwhile is read
    // no further.
    std::vector<unsigned char> read(size);
    // One read may give fewer bytes than asked for, so each goes on from `got`. An early end
    // leaves a shorter result, not an error.
    size_t got = 0;
    while (got < read.size()) {
        const ssize_t n = ::read(file.fd, read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    read.resize(got);
    // Handed over only here: a failure leaves the caller's vector as it was.
    bytes = std::move(read);
    return true;
}
