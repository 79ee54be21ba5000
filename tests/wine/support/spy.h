#pragma once
// A spy library (tests/wine/contract_standins) hooked into every window
// thread before the launcher starts: loaded into the launcher from its
// first message on, it appends what it sees there to a log, one line each.
// Set up before the launcher starts, which inherits where to write; the
// lines are read as the log grows.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/support/program.h"

namespace wine_support {

class Spy {
public:
    // The library's file name, beside the tests.
    explicit Spy(const std::string& library);
    ~Spy();
    Spy(const Spy&) = delete;
    Spy& operator=(const Spy&) = delete;

    // Hooks the library's exported `procedure` as a hook of this kind into
    // every window thread. Messages of other programs' windows may reach
    // it; the library tells only what happens in the launcher.
    bool HookEverywhere(int kind, const char* procedure);

    // Every line told so far.
    std::vector<std::string> Lines() const;
    // What was told since the last take. The log only grows: a read that
    // comes back shorter (the file could not be read just then) takes
    // nothing, and what was taken stays taken.
    std::vector<std::string> TakeAll();
    void Skip() { TakeAll(); }
    // Waits until a line beginning with `head` comes after the ones taken
    // before; gives every line up to it and takes them.
    std::vector<std::string> TakeThrough(const std::string& head, DWORD timeoutMs = 5000);

private:
    TempDir dir;
    std::string path;
    HMODULE library = nullptr;
    std::vector<HHOOK> hooks;
    size_t taken = 0;
};

// A window handle as the spies write it.
std::string Hwnd(HWND window);

}  // namespace wine_support
