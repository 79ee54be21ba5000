#pragma once
// Finding another program's top-level window by its title and bringing it to
// the front. Pure header.

#include <cstdint>
#include <string>

class WindowSearch {
public:
    virtual ~WindowSearch() = default;
    // FindWindowA(no class, title): a top-level window whose title equals
    // `title` without regard to case, as a handle value; 0 for none.
    virtual std::uintptr_t FindTopLevel(const std::string& title) = 0;
    // SetForegroundWindow; 0 does nothing.
    virtual void BringToForeground(std::uintptr_t window) = 0;
};

#ifdef _WIN32
class Win32WindowSearch final : public WindowSearch {
public:
    std::uintptr_t FindTopLevel(const std::string& title) override;
    void BringToForeground(std::uintptr_t window) override;
};
#endif
