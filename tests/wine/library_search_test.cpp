// Once the search is narrowed, a library loaded by name is no longer taken
// from the current directory or a PATH folder, while the system's own are
// still found. Its own program: the narrowing holds for the whole process.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/app/application.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/program.h"

using namespace wine_support;

namespace {

// Loads the library by name as the system searches for it; true when it came.
bool LoadsByName(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (module) FreeLibrary(module);
    return module != nullptr;
}

TEST(LibrarySearch, NarrowedSearchSkipsTheCurrentDirectoryAndThePath) {
    TempDir current, onPath;
    const std::string planted = BinDir() + "\\planted\\cpuinf32.dll";
    ASSERT_TRUE(CopyFileA(planted.c_str(), (current.Path() + "\\probe_current.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(planted.c_str(), (onPath.Path() + "\\probe_path.dll").c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
    char path[32768];
    const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", (onPath.Path() + ";" + std::string(path, length)).c_str()));

    // Before: both are found, so the check below can tell.
    EXPECT_TRUE(LoadsByName("probe_current"));
    EXPECT_TRUE(LoadsByName("probe_path"));

    NarrowLibrarySearch();
    EXPECT_FALSE(LoadsByName("probe_current"));
    EXPECT_FALSE(LoadsByName("probe_path"));
    EXPECT_TRUE(LoadsByName("winmm"));
    EXPECT_TRUE(LoadsByName("comctl32"));

    SetCurrentDirectoryA(BinDir().c_str());
}

}  // namespace
