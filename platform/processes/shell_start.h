#pragma once
// Starting a program through the shell (ShellExecuteEx), which on Windows
// Vista and later asks the user's consent and starts it elevated: the one
// way to start a program that the plain start call refuses because it needs
// elevation. Pure header.

#include <cstdint>
#include <string>

#include "platform/win32_types.h"

enum class ShellStartStatus {
    Started,
    Declined,  // the user said no to the consent prompt (ERROR_CANCELLED)
    Failed,
};

struct ShellStartAnswer {
    ShellStartStatus status = ShellStartStatus::Failed;
    uint32_t error = 0;  // GetLastError when it failed
};

class ShellStart {
public:
    virtual ~ShellStart() = default;
    // The program file with its arguments as one text, in `folder` as its
    // current directory, elevated; returns once it runs or was refused.
    virtual ShellStartAnswer StartElevated(const std::string& program, const std::string& arguments,
                                           const std::string& folder) = 0;
};

#ifdef _WIN32
class Win32ShellStart final : public ShellStart {
public:
    // The window the consent prompt belongs to, so that it comes to the
    // front instead of blinking in the taskbar; none at first.
    void SetOwner(WindowHandle window) { owner = window; }
    ShellStartAnswer StartElevated(const std::string& program, const std::string& arguments,
                                   const std::string& folder) override;

private:
    WindowHandle owner = nullptr;
};
#endif
