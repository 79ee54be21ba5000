#include "launcher/authoring/check/host_disc_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/check/package_facts.h"
#include "platform/files/descriptor_posix.h"

namespace {

// The entry of `folder` that matches `name` as Windows matches names.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        // A folder named "..." is ".." once its trailing dot is dropped: a
        // name to look for on the disc, never the way out of the folder.
        if (candidate == "." || candidate == "..") continue;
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
    // An empty list is the root folder, which is no file.
    if (!parts || parts->empty()) return std::nullopt;
    std::string path = root;
    std::string inside;
    struct stat info {};
    for (const std::string& part : *parts) {
        // Bytes the code page has no reading for are kept as they are.
        const auto entry = FindEntry(path, ReadAsUtf8(codePageId, part).value_or(part));
        if (!entry) return std::nullopt;
        path += "/" + *entry;
        inside += (inside.empty() ? "" : "/") + *entry;
        // lstat describes the link itself, where stat would follow it.
        if (lstat(path.c_str(), &info) != 0) return std::nullopt;
        if (S_ISLNK(info.st_mode)) {
            // The same link may be met in several lookups but is listed once.
            if (std::find(links.begin(), links.end(), inside) == links.end()) links.push_back(inside);
            return std::nullopt;
        }
    }
    // Here info describes the last part, so a name that ends at a folder is refused.
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return path;
}

bool HostDiscFolder::IsFile(const std::string& name) const { return Find(name).has_value(); }

OpenResult HostDiscFolder::OpenExclusive(const std::string& name) {
    const auto path = Find(name);
    if (!path) return {};
    return files.OpenExclusive(*path);
}

PackageFacts HostDiscFolder::ReadPackage(const std::string& name) const {
    const auto path = Find(name);
    if (!path) return Unread("it is not there");
    const Descriptor fd(open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Unread("it cannot be opened");
    return ReadPackageFacts(fd.Get());
}
