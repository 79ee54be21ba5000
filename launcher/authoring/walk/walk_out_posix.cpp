/*
 * Guards the walk's output folder through a list file that tells the walk's own files from others.
 * ClaimWalkOut comes before the walk writes: it checks the folder, compares the output names in it
 * with the list, and removes the recorded files only if no foreign one is found. RecordWalkOut
 * comes after and lists every regular file with an output name, without asking who wrote it, so it
 * relies on the claim having ruled out foreign files.
 */
#include "launcher/authoring/walk/walk_out.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorting keeps the messages, the removals and the list stable.
    std::sort(names.begin(), names.end());
    return names;
}

// The names an earlier walk recorded; only plain names of its outputs count.
std::set<std::string> Recorded(const std::string& folder) {
    std::set<std::string> names;
    std::ifstream list(folder + "/" + walkOutList);
    std::string name;
    while (std::getline(list, name)) {
        if (IsWalkOutputName(name)) names.insert(name);
    }
    return names;
}

// Makes each missing level from the top down: "a/b/c" tries "a", "a/b", then "a/b/c". Searching
// from at + 1 skips a leading slash, so an absolute path starts with its first real folder.
bool MakeFolders(const std::string& folder, std::string& error) {
    std::string made;
    size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        made = folder.substr(0, at);
        if (made.empty()) continue;
        struct stat info {};
        if (lstat(made.c_str(), &info) == 0) continue;
        // EEXIST is no failure: something else may have made the folder since the lstat.
        if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + made + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Names at most eight: ten names give the first eight "and 2 more".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < 8; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 8) text += " and " + std::to_string(names.size() - 8) + " more";
    return text;
}

}  // namespace

bool IsWalkOutputName(const std::string& name) {
    if (name == "walk.txt") return true;
    // "disc-" and a four-character extension make 9, so "disc-.png" fails and "disc-1.png" passes.
    // Refusing a slash keeps a line in the list from pointing outside the folder.
    if (name.find('/') != std::string::npos || name.compare(0, 5, "disc-") != 0 || name.size() <= 9) return false;
    return EndsWith(name, ".png") || EndsWith(name, ".bmp");
}

WalkOutClaim ClaimWalkOut(const std::string& folder, WalkOutAct act) {
    WalkOutClaim claim;
    const std::string how = "give --out a folder of the walk's own (a new one, or one an earlier walk wrote)";
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            claim.refusal = folder + ": " + std::strerror(errno);
            return claim;
        }
        // A missing folder can be claimed; Look says so without making it. MakeFolders puts its
        // error straight into the refusal.
        claim.claimed = act == WalkOutAct::Look || MakeFolders(folder, claim.refusal);
        return claim;
    }
    if (S_ISLNK(info.st_mode)) {
        claim.refusal = folder + " is a symbolic link; the walk writes only into a folder itself, not through a link: " + how;
        return claim;
    }
    if (!S_ISDIR(info.st_mode)) {
        claim.refusal = folder + " is not a folder: " + how;
        return claim;
    }
    struct stat list {};
    // Checked before Recorded opens the list, since that open would follow a link. A missing list
    // is allowed, but then every output name found counts as foreign.
    if (lstat((folder + "/" + walkOutList).c_str(), &list) == 0 && !S_ISREG(list.st_mode)) {
        claim.refusal = folder + "/" + walkOutList + " is not the walk's list of its outputs: " + how;
        return claim;
    }
    const std::set<std::string> recorded = Recorded(folder);
    std::vector<std::string> ours, foreign;
    for (const std::string& name : Entries(folder)) {
        if (!IsWalkOutputName(name)) continue;
        struct stat entry {};
        // lstat looks at the entry itself, so a link or folder with a recorded name is still
        // foreign.
        const bool file = lstat((folder + "/" + name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
        (file && recorded.count(name) ? ours : foreign).push_back(name);
    }
    // This comes before the first unlink, so a refusal here leaves the folder untouched.
    if (!foreign.empty()) {
        claim.refusal = folder + " holds files by the names of the walk's outputs that the walk did not write (" +
                        Listed(foreign) + "); it replaces only its own: move them away, or " + how;
        return claim;
    }
    if (act == WalkOutAct::Look) {
        claim.claimed = true;
        return claim;
    }
    for (const std::string& name : ours) {
        // unlink removes a name, never what a link names.
        if (unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT) {
            claim.refusal = "cannot remove the earlier walk's " + folder + "/" + name + ": " + std::strerror(errno);
            return claim;
        }
        // If a later unlink fails, removed still holds the names already dealt with.
        claim.removed.push_back(name);
    }
    claim.claimed = true;
    return claim;
}

bool RecordWalkOut(const std::string& folder, std::string& error) {
    std::string text;
    for (const std::string& name : Entries(folder)) {
        struct stat entry {};
        if (IsWalkOutputName(name) && lstat((folder + "/" + name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) {
            text += name + "\n";
        }
    }
    // Written beside and renamed over the list, never through a link.
    const std::string list = folder + "/" + walkOutList;
    const std::string fresh = list + ".new";
    // Clears a leftover from an interrupted run, which would make O_EXCL fail below.
    unlink(fresh.c_str());
    const int file = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
        error = "cannot write " + fresh + ": " + std::strerror(errno);
        return false;
    }
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close runs first so the descriptor is released even after a short write; rename runs only
    // when both succeeded, so a failed write leaves the old list in place.
    if (close(file) != 0 || !written || rename(fresh.c_str(), list.c_str()) != 0) {
        error = "cannot write " + list + ": " + std::strerror(errno);
        unlink(fresh.c_str());
        return false;
    }
    return true;
}
