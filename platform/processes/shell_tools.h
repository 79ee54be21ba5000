#pragma once
// What the inspector's troubleshooting shortcuts and its help key need from
// the shell: start a program, find the system and Windows folders, probe
// a file, open the help viewer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// <windows.h> maps WinHelp to WinHelpA by a macro. Dropped here when it came
// first; when it comes after this header, calls are renamed to WinHelpA, which
// the class answers too (below).
#ifdef WinHelp
#undef WinHelp
#endif

class ShellTools {
public:
    virtual ~ShellTools() = default;

    // Starts the program file at `program` (a full path, so no folder is
    // searched) and hands it `commandLine` as it stands, with show state 10
    // (SW_SHOWDEFAULT), waiting as WinExec does until it takes input. The
    // answer is WinExec's: 32 or more means started, below 32 an error code.
    virtual unsigned StartProgram(const std::string& program, const std::string& commandLine) = 0;

    // The folders without a trailing backslash, as the system gives them in a
    // 260-byte buffer; nothing when the call fails or the path does not fit.
    virtual std::optional<std::string> SystemFolder() = 0;
    virtual std::optional<std::string> WindowsFolder() = 0;

    // Whether the file exists and can be opened for reading while nobody else
    // has it open (no sharing). A file someone holds open counts as absent.
    virtual bool CanOpenExclusively(const std::string& path) = 0;

    // The help viewer: WinHelpA(owner, path, command, data); false when it
    // answers zero. The owner is a window handle as an integer. Each owner
    // and file the viewer took a request for is remembered for QuitHelp.
    bool WinHelp(std::uintptr_t owner, const std::string& path, unsigned command, std::uintptr_t data);

    // Where the macro renamed a call to WinHelp.
    bool WinHelpA(std::uintptr_t owner, const std::string& path, unsigned command,
                  std::uintptr_t data) {
        return WinHelp(owner, path, command, data);
    }

    // As the program's main window goes: tells the viewer, once for each
    // owner and file it served, that it is no longer needed (HELP_QUIT), so
    // it does not stay open after the program. A viewer that nobody here
    // asked is left alone.
    void QuitHelp();

protected:
    // The viewer call itself.
    virtual bool CallWinHelp(std::uintptr_t owner, const std::string& path, unsigned command,
                             std::uintptr_t data) = 0;

private:
    struct HelpClient {
        std::uintptr_t owner;
        std::string path;
    };
    std::vector<HelpClient> helpClients;
};

class Win32ShellTools final : public ShellTools {
public:
    unsigned StartProgram(const std::string& program, const std::string& commandLine) override;
    std::optional<std::string> SystemFolder() override;
    std::optional<std::string> WindowsFolder() override;
    bool CanOpenExclusively(const std::string& path) override;

protected:
    bool CallWinHelp(std::uintptr_t owner, const std::string& path, unsigned command,
                     std::uintptr_t data) override;
};
