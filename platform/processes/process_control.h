#pragma once
// What the launcher asks of its own process: its program file's path, the
// current directory, whether a file exists, starting a program by command
// line (and why it did not start) and ending at once. The answers come raw, as the system gives them,
// so the rules that judge them run on the host too. Pure header.

#include <cstdint>
#include <string>

// GetModuleFileNameA gets a buffer of this many bytes; a path that fills it
// was cut.
inline constexpr uint32_t modulePathBufferSize = 261;
// GetCurrentDirectoryA gets a buffer of this many bytes.
inline constexpr uint32_t currentDirectoryBufferSize = 256;

// A call that answers a length and fills a buffer: `length` as the system
// answered (0 on failure; for the current directory, the size needed when the
// path does not fit), `text` the bytes it put into the buffer, up to the
// buffer's size.
struct LengthAnswer {
    uint32_t length = 0;
    std::string text;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // GetModuleFileNameA of the program's own module into
    // modulePathBufferSize bytes.
    virtual LengthAnswer ModulePath() = 0;
    // GetCurrentDirectoryA with currentDirectoryBufferSize bytes.
    virtual LengthAnswer CurrentDirectory() = 0;
    // SetCurrentDirectoryA; false when the system refused.
    virtual bool ChangeDirectory(const std::string& path) = 0;
    // True when the path names an existing file (not a folder).
    virtual bool IsFile(const std::string& path) = 0;
    // WinExec(commandLine, SW_SHOWDEFAULT): above 31 means started.
    virtual unsigned StartProgram(const std::string& commandLine) = 0;
    // GetLastError right after the last StartProgram that did not start;
    // 0 where nothing is known (a reader that starts nothing).
    virtual uint32_t StartError() { return 0; }
    // ExitProcess: the real one never returns; callers return at once after
    // it, so a fake that records the call ends the caller's run as well.
    virtual void ExitProcess(unsigned code) = 0;
};

#ifdef _WIN32
class Win32ProcessControl final : public ProcessControl {
public:
    LengthAnswer ModulePath() override;
    LengthAnswer CurrentDirectory() override;
    bool ChangeDirectory(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    unsigned StartProgram(const std::string& commandLine) override;
    uint32_t StartError() override { return startError; }
    void ExitProcess(unsigned code) override;

private:
    uint32_t startError = 0;
};
#endif
