/*
 * Wraps Win32 file calls so that a file or a handle lives as long as a C++ object. Each
 * constructor makes one attempt and never throws on a refusal. The outcome is kept in the object,
 * and the destructor undoes only what succeeded, so a test asks Made() or Holding() before relying
 * on it.
 */
#include "tests/wine/support/files.h"

namespace wine_support {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> CompleteLines(const std::string& path) {
    std::vector<std::string> lines;
    // Sharing for writing lets this open succeed while the other program still has the file open
    // to append.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    // Text after the last line feed is dropped, as its writer may be halfway through it: "a\nb"
    // gives only "a". A CR before the line feed stays in the line.
    for (size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        lines.push_back(text.substr(begin, end - begin));
    }
    return lines;
}

ScratchFile::ScratchFile(std::string filePath, const std::string& content) : path(std::move(filePath)) {
    // CREATE_NEW fails when the file exists, which leaves `made` false and so keeps the destructor
    // off it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Closed before any delete: the handle shares nothing, so DeleteFileA would be refused while
    // it is open.
    CloseHandle(file);
    // A file that did not get its bytes is no use to the test.
    if (!wrote || written != content.size()) {
        DeleteFileA(path.c_str());
        return;
    }
    made = true;
}

ScratchFile::~ScratchFile() {
    if (made) DeleteFileA(path.c_str());
}

HeldFile::HeldFile(const std::string& path, DWORD shareMode)
    : handle(CreateFileA(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {}

HeldFile::~HeldFile() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

}  // namespace wine_support
