/*
 * Makes a folder named after the process id and the tick count, and at the end deletes the files
 * in it and then the folder.
 */
#include "tests/wine/support/program.h"

namespace wine_support {

TempDir::TempDir() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = std::string(base) + "cdtools-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount() + attempt);
        // Fails when the name is taken, so success means the folder is new. After 100 failures the
        // path stays empty.
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    if (path.empty()) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only files go, and RemoveDirectoryA needs an empty folder, so tests should leave no
            // subfolders.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                DeleteFileA((path + "\\" + found.cFileName).c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

}  // namespace wine_support
