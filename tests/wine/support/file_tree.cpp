/*
 * Creates files and folders below one root and removes them in the destructor. Two lists record
 * what to undo: folders only if they were created here, files whenever they were written or
 * copied. Folders are listed parent first, so going backwards removes children first, after the
 * files, because only empty folders can be removed.
 */
#include "tests/wine/support/file_tree.h"

#include <algorithm>

namespace wine_support {

FileTree::FileTree(std::string folder) : root(std::move(folder)) {
    if (!root.empty() && root.back() != '\\') root += '\\';
    MakeFolders(root.substr(0, root.size() - 1));
}

FileTree::~FileTree() {
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        // DeleteFileA refuses read-only files, and a copied file keeps its source's attributes.
        SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(it->c_str());
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryA(it->c_str());
}

bool FileTree::MakeFolders(const std::string& path) {
    // Ends the recursion at a drive such as "C:", which cannot be created.
    if (path.empty() || path.back() == ':') return true;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder that already exists is not recorded, so the destructor leaves it alone. A file of
    // that name counts as failure.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const auto slash = path.find_last_of('\\');
    // Parents come first: for "C:\a\b", "C:\a" is created and listed before "C:\a\b".
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) return false;
    if (!CreateDirectoryA(path.c_str(), nullptr)) return false;
    folders.push_back(path);
    return true;
}

bool FileTree::MakeFolder(const std::string& name) { return MakeFolders(Path(name)); }

bool FileTree::Put(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Recorded before writing, so a file left by a failed write is still cleaned up. A second Put
    // to the same path adds no second entry.
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return wrote && written == bytes.size();
}

bool FileTree::Copy(const std::string& source, const std::string& name) {
    const std::string path = Path(name);
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash))) return false;
    if (!CopyFileA(source.c_str(), path.c_str(), FALSE)) return false;
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    return true;
}

bool FileTree::Remove(const std::string& name) {
    const std::string path = Path(name);
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    return DeleteFileA(path.c_str()) != FALSE;
}

std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string text;
    // The last line gets its line ending too, and an empty list gives an empty text.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace wine_support
