#include "launcher/authoring/disc/folder/disc_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files/descriptor_posix.h"

namespace {

constexpr const char* manifestHeader = "# tapdisc build: what it wrote in the disc folder beside this file; its next build removes exactly this";
// A manifest or a folder beyond this is not one a build wrote.
constexpr size_t entryLimit = 200000;

enum class Entry { File, Folder, Other };

// Everything below `folder`, links not followed: its kind by path ('/' apart);
// false when it cannot be read or is beyond what a build writes.
bool ListFolder(const std::string& folder, const std::string& prefix, std::map<std::string, Entry>& found) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        if (names.size() + found.size() > entryLimit) break;
    }
    closedir(dir);
    for (const std::string& name : names) {
        if (found.size() >= entryLimit) return false;
        struct stat info {};
        const std::string path = folder + "/" + name, key = prefix + name;
        if (lstat(path.c_str(), &info) != 0) return false;
        if (S_ISDIR(info.st_mode)) {
            found[key] = Entry::Folder;
            if (!ListFolder(path, key + "/", found)) return false;
        } else {
            found[key] = S_ISREG(info.st_mode) ? Entry::File : Entry::Other;
        }
    }
    return true;
}

// The manifest's entries in the disc folder (F, D) and its outputs beside it
// (O); false when there is none or it is not one.
bool ReadManifest(const std::string& manifest, std::map<std::string, Entry>& entries,
                  std::vector<std::string>* outputs = nullptr) {
    struct stat info {};
    if (lstat(manifest.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(manifest, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != manifestHeader) return false;
    while (std::getline(in, line) && entries.size() < entryLimit) {
        if (line.size() < 3 || line[1] != ' ' || (line[0] != 'F' && line[0] != 'D' && line[0] != 'O')) return false;
        if (line[0] == 'O') {
            if (outputs != nullptr) outputs->push_back(line.substr(2));
        } else {
            entries[line.substr(2)] = line[0] == 'F' ? Entry::File : Entry::Folder;
        }
    }
    return !in.bad();
}

std::string HowToProceed(const std::string& folder) {
    return ". It is left as it is: move what you want to keep out of it and remove it (rm -r '" + folder +
           "'), or name another --out folder";
}

// Whether each of `outputs` beside the disc folder is absent or recorded as
// the earlier build's.
bool MayReplaceOutputs(const std::string& out, const std::string& manifest, const std::vector<std::string>& outputs,
                       std::string& why) {
    std::map<std::string, Entry> entries;
    std::vector<std::string> recorded;
    const bool earlier = ReadManifest(manifest, entries, &recorded);
    // A manifest of a kit that recorded no outputs yet vouches for the image
    // and preview it wrote beside its folder under these names.
    const bool vouched = earlier && recorded.empty();
    std::vector<std::string> foreign;
    for (const std::string& name : outputs) {
        struct stat info {};
        if (lstat((out + "/" + name).c_str(), &info) != 0 && errno == ENOENT) continue;
        if (vouched || std::find(recorded.begin(), recorded.end(), name) != recorded.end()) continue;
        foreign.push_back(name);
    }
    if (foreign.empty()) return true;
    why = out + " holds ";
    for (size_t i = 0; i < foreign.size(); ++i) why += (i ? " and " : "") + foreign[i];
    why += ", which this build would replace with its own but did not write. It is left as it is: move " +
           std::string(foreign.size() > 1 ? "them" : "it") + " away, or name another --out folder";
    return false;
}

}  // namespace

bool PrepareDiscFolder(const std::string& folder, const std::string& manifest, const std::string& out,
                       const std::vector<std::string>& outputs, std::string& why) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (!MayReplaceOutputs(out, manifest, outputs, why)) return false;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) why = folder + " cannot be made: " + error.message();
        return !error;
    }
    if (S_ISLNK(info.st_mode)) {
        why = folder + " is a link; the build writes only into a folder of its own" + HowToProceed(folder);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = folder + " is there and is not a folder" + HowToProceed(folder);
        return false;
    }
    std::map<std::string, Entry> found, recorded;
    if (!ListFolder(folder, "", found)) {
        why = folder + " cannot be read through, or holds more than any build writes" + HowToProceed(folder);
        return false;
    }
    if (found.empty()) return MayReplaceOutputs(out, manifest, outputs, why);
    if (!ReadManifest(manifest, recorded)) {
        why = folder + " holds files and there is no record (" + manifest + ") of a build that wrote them" +
              HowToProceed(folder);
        return false;
    }
    std::vector<std::string> foreign;
    for (const auto& [path, kind] : found) {
        const auto mine = recorded.find(path);
        if (mine == recorded.end() || mine->second != kind) foreign.push_back(path);
    }
    if (!foreign.empty()) {
        why = folder + " holds what this command did not write: ";
        for (size_t i = 0; i < foreign.size() && i < 5; ++i) why += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 5) why += " and " + std::to_string(foreign.size() - 5) + " more";
        why += HowToProceed(folder);
        return false;
    }
    if (!MayReplaceOutputs(out, manifest, outputs, why)) return false;
    // Exactly what was found and recorded: files first, then folders from the
    // deepest, none of them a link (unlink and rmdir never follow one).
    for (const auto& [path, kind] : found) {
        if (kind == Entry::File && unlink((folder + "/" + path).c_str()) != 0) {
            why = folder + "/" + path + " cannot be removed: " + std::strerror(errno);
            return false;
        }
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->second == Entry::Folder && rmdir((folder + "/" + it->first).c_str()) != 0) {
            why = folder + "/" + it->first + " cannot be removed: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool RecordDiscFolder(const std::string& manifest, const std::vector<DiscName>& names,
                      const std::vector<std::string>& outputs, std::string& why) {
    const std::string partial = manifest + ".partial";
    unlink(partial.c_str());
    std::string text = std::string(manifestHeader) + "\n";
    for (const DiscName& name : names) text += std::string(name.folder ? "D " : "F ") + name.path + "\n";
    for (const std::string& name : outputs) text += "O " + name + "\n";
    bool written = false;
    {
        Descriptor fd(open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        written = fd && WriteAll(fd.Get(), text.data(), text.size());
    }
    // rename replaces a link at the manifest's name, never what it points to.
    if (!written || rename(partial.c_str(), manifest.c_str()) != 0) {
        why = manifest + " cannot be written: " + std::strerror(errno);
        unlink(partial.c_str());
        return false;
    }
    return true;
}
