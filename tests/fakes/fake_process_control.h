#pragma once
// ProcessControl over a small world: the program's own path as the system
// answers it, a current directory, which folders and files exist, and what
// each command line answers. Logs "ModulePath", "CurrentDirectory",
// "ChangeDirectory <path>", "IsFile <path>", "StartProgram <line> in <dir>"
// and "ExitProcess <code>".

#include <map>
#include <optional>
#include <set>
#include <string>

#include "fakes/call_log.h"
#include "fakes/winexec_answers.h"
#include "platform/processes/process_control.h"

class FakeProcessControl final : public ProcessControl, public WinExecAnswers {
public:
    explicit FakeProcessControl(CallLog& log) : log(log) {}

    LengthAnswer modulePath{static_cast<uint32_t>(sizeof("D:\\Tapstart.exe") - 1), "D:\\Tapstart.exe"};
    std::string currentDirectory = "D:\\";
    // The current directory query fails (0) or answers this instead.
    std::optional<uint32_t> currentDirectoryLength;
    std::set<std::string> folders = {"D:\\"};
    std::set<std::string> files;
    std::map<std::string, unsigned> startResults;
    unsigned otherStartResult = fileNotFound;
    // Command lines whose program Windows refuses to start unelevated: the
    // start fails and leaves ERROR_ELEVATION_REQUIRED.
    std::set<std::string> needElevation;
    uint32_t startError = 0;
    std::optional<unsigned> exitCode;

    void SetModulePath(const std::string& path) {
        modulePath = {static_cast<uint32_t>(path.size()), path};
    }

    LengthAnswer ModulePath() override {
        log.push_back("ModulePath");
        return modulePath;
    }
    LengthAnswer CurrentDirectory() override {
        log.push_back("CurrentDirectory");
        if (currentDirectoryLength) return {*currentDirectoryLength, {}};
        if (currentDirectory.size() >= currentDirectoryBufferSize) {
            return {static_cast<uint32_t>(currentDirectory.size() + 1), {}};
        }
        return {static_cast<uint32_t>(currentDirectory.size()), currentDirectory};
    }
    bool ChangeDirectory(const std::string& path) override {
        log.push_back("ChangeDirectory " + path);
        if (!folders.count(path)) return false;
        currentDirectory = path;
        return true;
    }
    bool IsFile(const std::string& path) override {
        log.push_back("IsFile " + path);
        return files.count(path) != 0;
    }
    unsigned StartProgram(const std::string& commandLine) override {
        log.push_back("StartProgram " + commandLine + " in " + currentDirectory);
        if (needElevation.count(commandLine)) {
            startError = 740;
            return badFormat;  // what WinExec answers then matters not: only the error is read
        }
        const auto found = startResults.find(commandLine);
        const unsigned result = found != startResults.end() ? found->second : otherStartResult;
        startError = result > 31 ? 0 : result;
        return result;
    }
    uint32_t StartError() override { return startError; }
    void ExitProcess(unsigned code) override {
        log.push_back("ExitProcess " + std::to_string(code));
        exitCode = code;
    }

private:
    CallLog& log;
};
