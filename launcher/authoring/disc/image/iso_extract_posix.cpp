#include "launcher/authoring/disc/image/iso_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "launcher/authoring/files/held_folder.h"
#include "launcher/authoring/paths/windows_names.h"
#include "platform/files/descriptor_posix.h"

namespace {

std::string SystemError() { return std::strerror(errno); }

// Why Windows could not open a name read from an image as it is written
// ("" when it can); a name that could leave the folder was refused already.
std::string WindowsNameFault(const std::string& name) {
    if (IsDeviceName(name)) return "it is a device name, which Windows opens instead of a file";
    if (EndsInDotOrSpace(name)) return "it ends with a dot or a space, which Windows drops, so no file of it opens by that name";
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<uint8_t>(name[i]);
        // UTF-8 of U+D800 to U+DFFF: half of a UTF-16 pair, alone.
        if (byte == 0xED && i + 1 < name.size() && static_cast<uint8_t>(name[i + 1]) >= 0xA0) {
            return "it holds half of a UTF-16 pair alone (an unpaired surrogate), which is no character";
        }
        if (byte < 0x80 && IsReservedInNames(byte)) return "it holds a character Windows refuses in names (< > : \" / \\ | ? *)";
    }
    return {};
}

// Every name Windows could not open or would take for another, "" when
// none: what the build refuses to put on a disc, refused before anything is
// written.
std::string WindowsNameProblems(const IsoTree& tree) {
    std::vector<std::string> problems;
    std::map<std::string, std::string> seen;
    auto look = [&](const std::string& path) {
        const size_t slash = path.rfind('/');
        if (const std::string fault = WindowsNameFault(path.substr(slash == std::string::npos ? 0 : slash + 1));
            !fault.empty()) {
            problems.push_back(path + ": " + fault);
        }
        const auto [other, fresh] = seen.emplace(WindowsNameKey(path), path);
        if (!fresh) problems.push_back(path + ": the same name to Windows as " + other->second + " (it would merge them)");
    };
    for (const std::string& folder : tree.folders) look(folder);
    for (const IsoFile& file : tree.files) look(file.path);
    std::string text;
    for (size_t i = 0; i < problems.size() && i < 5; ++i) text += (i ? "; " : "") + problems[i];
    if (problems.size() > 5) text += "; and " + std::to_string(problems.size() - 5) + " more";
    return text;
}

// Writes one tree below the held folder: every folder made and every file
// written relative to a held descriptor, no link followed on the way, each
// file under a fresh name renamed into place beside nothing.
class TreeWriter {
public:
    TreeWriter(const HeldFolder& root, ImageReader image) : root(root), image(std::move(image)) {}

    bool MakeFolder(const std::string& path, std::string& error) { return root.MakeFolder(path, error); }

    bool WriteFile(const IsoFile& file, std::string& error) {
        const size_t slash = file.path.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : file.path.substr(0, slash);
        const HeldFolder* at = &root;
        if (!parent.empty()) {
            if (parent != lastPath || !last) {
                last = root.Open(parent, false, error);
                lastPath = parent;
            }
            if (!last) return false;
            at = &*last;
        }
        NewFile out = at->Create(slash == std::string::npos ? file.path : file.path.substr(slash + 1), error);
        if (!out) return false;
        for (uint64_t done = 0; done < file.size;) {
            const auto length = static_cast<size_t>(std::min<uint64_t>(isoChunk, file.size - done));
            if (!image(uint64_t{file.extent} * isoSector + done, static_cast<uint32_t>(length), buffer)) {
                error = root.PathOf(file.path) + " cannot be read from the image";
                return false;
            }
            if (!out.Write(buffer.data(), length)) {
                error = root.PathOf(file.path) + " cannot be written: " + SystemError();
                return false;
            }
            done += length;
        }
        return out.Commit(error);
    }

private:
    const HeldFolder& root;
    ImageReader image;
    std::optional<HeldFolder> last;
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

    if (const std::string names = WindowsNameProblems(tree); !names.empty()) {
        result.error = image + ": names Windows cannot open or would take for one another: " + names +
                       "; nothing written";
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
    TreeWriter writer(*root, file.Reader());
    for (const std::string& path : tree.folders) {
        if (!writer.MakeFolder(path, result.error)) return result;
        ++result.folders;
    }
    for (const IsoFile& entry : tree.files) {
        if (!writer.WriteFile(entry, result.error)) return result;
        ++result.files;
        result.bytes += entry.size;
    }
    // Written into the folder held since it was found empty; if another
    // process moved it away meanwhile, the files are where it went, and the
    // name given is not them.
    struct stat now {};
    if (lstat(folder.c_str(), &now) != 0 || IdentityOf(now) != root->Identity()) {
        result.error = folder + " was moved or replaced by another process while extract wrote into it; the files "
                                "went into the folder it was then, wherever that was moved, and nothing elsewhere";
    }
    return result;
}
