/*
 * Flattens a folder tree or a registry branch into a sorted map from name to a text of its state,
 * and compares two such maps. Both walks are recursive and add to one map handed down by
 * reference. The state text only has to change when the thing does: Differences() compares it but
 * prints names alone. Snapshots are comparable only when taken with the same folder and skip list,
 * or the same root name.
 */
#include "tests/wine/support/snapshot.h"

#include <cstdio>
#include <vector>

namespace wine_support {

namespace {

// Compares without regard to case, as Windows file names do. It is a plain text prefix, not a
// whole path part: "C:\Temp" also skips "C:\Template".
bool Skipped(const std::string& path, const std::vector<std::string>& skipped) {
    for (const std::string& prefix : skipped) {
        if (path.size() >= prefix.size() && lstrcmpiA(path.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// `folder` must end with a backslash, since names are simply appended. A folder that can't be
// listed adds no contents, though its own entry was already made by the caller.
void AddFiles(const std::string& folder, const std::vector<std::string>& skipped, Snapshot& into) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        // A skipped folder is not entered, so all below it is left out too. Its path has no
        // closing backslash yet: the prefix "C:\Temp\" keeps the folder's entry and drops its
        // contents, while "C:\Temp" drops both.
        if (Skipped(path, skipped)) continue;
        char held[64];
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The fixed text means a folder is only ever new or gone, never changed. The closing
            // backslash keeps it apart from a file of the same name.
            into[path + "\\"] = "folder";
            // Links to folders elsewhere (Wine's links into the home folder) are not followed.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) AddFiles(path + "\\", skipped, into);
            continue;
        }
        // Size and write time, each as high and low halves: a file of 5 bytes starts "0:5 ".
        // Contents are not read, so a change that keeps both goes unseen.
        std::snprintf(held, sizeof(held), "%lu:%lu %lu:%lu", found.nFileSizeHigh, found.nFileSizeLow,
                      found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
        into[path] = held;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// One pair of buffers for the whole walk, on the heap: keys nest deeply,
// and the stack is small.
struct KeyBuffers {
    std::vector<char> name = std::vector<char>(16384);
    // Small, grown for the rare larger value: Wine's server answers in
    // buffers of the size asked for.
    std::vector<BYTE> data = std::vector<BYTE>(4096);
};

// Adds one entry for the key, holding all its values in a single text, then does the same for each
// subkey it can open. A changed value therefore shows as a change of its key.
void AddKeys(HKEY key, const std::string& path, KeyBuffers& buffers, Snapshot& into) {
    std::string values;
    std::vector<char>& name = buffers.name;
    std::vector<BYTE>& data = buffers.data;
    for (DWORD i = 0;; ++i) {
        // The call overwrites both lengths with what it returned, so they are set back to the full
        // buffer sizes each round.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD dataLength = static_cast<DWORD>(data.size());
        LONG got = RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        if (got == ERROR_MORE_DATA) {
            // dataLength now tells the size needed. The buffer stays grown for the values and keys
            // that follow.
            data.resize(dataLength);
            nameLength = static_cast<DWORD>(name.size());
            got = RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        }
        if (got != ERROR_SUCCESS) {
            // The error code goes into the text, so a key whose values can't be read ("?5;" for
            // access denied) still compares equal to itself and differs once that changes.
            if (got != ERROR_NO_MORE_ITEMS) values += "?" + std::to_string(got) + ";";
            break;
        }
        // Type and raw bytes are both kept: a DWORD value named "Run" starts "Run=4:", so a change
        // of type alone shows as well.
        values += std::string(name.data(), nameLength) + "=" + std::to_string(type) + ":" +
                  std::string(reinterpret_cast<char*>(data.data()), dataLength) + ";";
    }
    into[path] = values;
    // The subkey names are all copied out first, because the recursion below writes over the
    // shared name buffer.
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        const LONG got = RegEnumKeyExA(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (got != ERROR_SUCCESS) break;
        children.emplace_back(name.data(), nameLength);
    }
    for (const std::string& childName : children) {
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, childName.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        AddKeys(child, path + "\\" + childName, buffers, into);
        RegCloseKey(child);
    }
}

}  // namespace

Snapshot FilesBelow(const std::string& folder, const std::vector<std::string>& skipped) {
    Snapshot files;
    AddFiles(folder, skipped, files);
    return files;
}

Snapshot RegistryBelow(HKEY root, const std::string& rootName) {
    Snapshot keys;
    KeyBuffers buffers;
    AddKeys(root, rootName, buffers, keys);
    return keys;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string text;
    // Gone and changed names come first, new ones after them: from a and b to a changed b and c,
    // the text is "- a", "~ b", "+ c".
    for (const auto& [name, held] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            text += "- " + name + "\n";
        } else if (now->second != held) {
            text += "~ " + name + "\n";
        }
    }
    for (const auto& [name, held] : after) {
        if (before.find(name) == before.end()) text += "+ " + name + "\n";
    }
    return text;
}

}  // namespace wine_support
