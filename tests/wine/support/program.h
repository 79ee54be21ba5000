#pragma once
// Driving a real program from a Windows-side test: the kit's own desktop
// driving (the walk's) and the system's records of a program's windows,
// under the tests' name, and a scratch folder.

#include <windows.h>

#include <string>

#include "launcher/authoring/walk/desktop/programs_win32.h"
#include "launcher/authoring/walk/desktop/window_events_win32.h"

namespace wine_support {

using namespace desktop;

// A fresh empty folder under the temporary folder; removed by TempDir's end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }

private:
    std::string path;
};

}  // namespace wine_support
