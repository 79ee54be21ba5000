#pragma once
// Files and folders a test places under one folder (a drive's root, such as
// the harness's CD-ROM drive D:, or a folder of its own), all removed again
// when it goes. The drive is shared by every test of a run, so each test
// places what it needs and leaves the folder as it found it.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace wine_support {

class FileTree {
public:
    // `root` ends with a backslash; the folder is made (with its parents)
    // when missing, and then removed at the end.
    explicit FileTree(std::string root);
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    const std::string& Root() const { return root; }
    std::string Path(const std::string& name) const { return root + name; }

    // A file with these bytes, in subfolders of the root made as needed; one
    // left behind by an earlier run is replaced. False when it can't be
    // written.
    bool Put(const std::string& name, const std::string& bytes);
    // A copy of an existing file.
    bool Copy(const std::string& source, const std::string& name);
    bool MakeFolder(const std::string& name);
    // Removes a placed file before the end.
    bool Remove(const std::string& name);

private:
    bool MakeFolders(const std::string& path);

    std::string root;
    std::vector<std::string> files;
    std::vector<std::string> folders;  // in the order made
};

// Text lines ended with CR LF, as an editor on Windows saves them.
std::string CrLfLines(std::initializer_list<std::string> lines);

}  // namespace wine_support
