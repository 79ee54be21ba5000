#pragma once
// What the inspector's troubleshooting shortcuts and its help key need from
// the shell: start a command line, find the system and Windows folders, probe
// a file, open the help viewer.

#include <cstdint>
#include <optional>
#include <string>

// <windows.h> maps WinHelp to WinHelpA by a macro. Dropped here when it came
// first; when it comes after this header, calls are renamed to WinHelpA, which
// the class answers too (below).
#ifdef WinHelp
#undef WinHelp
#endif

class ShellTools {
public:
    virtual ~ShellTools() = default;

    // WinExec(commandLine, SW_SHOWDEFAULT); the command line goes as it is.
    // Its answer: 32 or more means started, below 32 an error code.
    virtual unsigned RunCommand(const std::string& commandLine) = 0;

    // The folders without a trailing backslash, as the system gives them in a
    // 260-byte buffer; nothing when the call fails or the path does not fit.
    virtual std::optional<std::string> SystemFolder() = 0;
    virtual std::optional<std::string> WindowsFolder() = 0;

    // Whether the file exists and can be opened for reading while nobody else
    // has it open (no sharing). A file someone holds open counts as absent.
    virtual bool CanOpenExclusively(const std::string& path) = 0;

    // The help viewer: WinHelpA(owner, path, command, data); false when it
    // answers zero. The owner is a window handle as an integer.
    virtual bool WinHelp(std::uintptr_t owner, const std::string& path,
                         unsigned command, std::uintptr_t data) = 0;

    // Where the macro renamed a call to WinHelp.
    bool WinHelpA(std::uintptr_t owner, const std::string& path, unsigned command,
                  std::uintptr_t data) {
        return WinHelp(owner, path, command, data);
    }
};

class Win32ShellTools final : public ShellTools {
public:
    unsigned RunCommand(const std::string& commandLine) override;
    std::optional<std::string> SystemFolder() override;
    std::optional<std::string> WindowsFolder() override;
    bool CanOpenExclusively(const std::string& path) override;
    bool WinHelp(std::uintptr_t owner, const std::string& path,
                 unsigned command, std::uintptr_t data) override;
};
