#pragma once
// The launcher as it comes on a disc in the harness's CD-ROM drive D:
// Tapstart.exe in a folder of the disc (its root by default), with the
// parameter file, the splash picture and the installer stand-in beside it,
// started the way a shell starts it: from that folder, which is also its
// current directory.

#include <windows.h>

#include <memory>
#include <string>

#include "tests/wine/support/file_tree.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/splash_picture.h"

namespace wine_support {

// The launcher's message texts.
extern const char badParameterFile[];
extern const char fileNotFound[];
extern const char twoThings[];

class LauncherDisc {
public:
    // `folder` below D:\ ("" for the root itself, "My Disc" for D:\My Disc\).
    explicit LauncherDisc(const std::string& folder = "");

    // Tapstart.exe is on the disc.
    bool Ready() const { return ready; }
    FileTree& Files() { return files; }
    // The folder, ending with a backslash.
    const std::string& Folder() const { return files.Root(); }

    bool Parameters(const std::string& text) { return files.Put("tapstart.txt", text); }
    bool Picture(const SplashPicture& picture, const std::string& name = "splash.bmp") {
        return files.Put(name, picture.File());
    }
    // The installer stand-in under this name (a path into a subfolder too).
    bool Installer(const std::string& name = "setup.exe");

    std::unique_ptr<Program> Start(Program::Wait wait = Program::Wait::InputIdle) const;

private:
    FileTree files;
    bool ready = false;
};

// The splash window: the launcher's visible window titled "TapStart".
HWND WaitForSplash(const Program& launcher, DWORD timeoutMs = 10000);

// Watches a program started suspended until it ends, from its first
// instruction on: whether it ended in time, and every top-level window it
// showed meanwhile (class and title as they were when the showing was
// taken up), however briefly.
struct Watched {
    bool ended = false;
    std::string windows;
};
Watched WatchUntilExit(Program& program, DWORD timeoutMs);

// A message box's looks, for comparing with what the launcher must show.
struct BoxLooks {
    std::string caption;
    std::string text;
    bool hasIcon = false;
    HWND owner = nullptr;
};
BoxLooks LooksOf(HWND box);

// Presses the box's OK button as a user would: the box brought to the
// front, then Enter. True when the box went.
bool PressOk(HWND box);

}  // namespace wine_support
