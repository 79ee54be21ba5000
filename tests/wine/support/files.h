#pragma once
// Files a Windows-side test sets up: made for one test and removed after it,
// or held open the way another program would hold them.

#include <windows.h>

#include <string>
#include <vector>

namespace wine_support {

bool Exists(const std::string& path);

// The complete lines (ended by a line feed) of a file that another program
// may be appending to just now; none when it can't be opened.
std::vector<std::string> CompleteLines(const std::string& path);

// A new file with the given bytes, deleted when this goes. An existing file
// is never replaced (nor then deleted): Made() tells whether the file is ours.
class ScratchFile {
public:
    ScratchFile(std::string path, const std::string& content = "");
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool Made() const { return made; }
    const std::string path;

private:
    bool made = false;
};

// An existing file opened for reading, sharing as `shareMode` says, as
// another program might hold it; closed when this goes. Holding() is false
// when the open was refused.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD shareMode);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool Holding() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

}  // namespace wine_support
