#pragma once
// A ShellTools that holds a small world (two folders, which files exist and
// which are held open by someone else, what each command line answers, what
// the help viewer answers) and logs every call, in order.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/winexec_answers.h"
#include "platform/processes/shell_tools.h"

class FakeShellTools final : public ShellTools, public WinExecAnswers {
public:
    // Unset to make the folder call fail.
    std::optional<std::string> systemFolder = std::string("C:\\WINDOWS\\system32");
    std::optional<std::string> windowsFolder = std::string("C:\\WINDOWS");

    // Files that exist; those also in heldOpen are open in another program.
    std::set<std::string> files;
    std::set<std::string> heldOpen;

    // The answer for a command line, whatever the program; any other starts.
    std::map<std::string, unsigned> runResults;
    unsigned otherRunResult = started;

    bool helpSucceeds = true;

    // "StartProgram <path> | <line>", "SystemFolder", "WindowsFolder",
    // "CanOpenExclusively <path>", "WinHelp <owner> <path> <command> <data>".
    std::vector<std::string> calls;

    void AddFile(const std::string& path) { files.insert(path); }
    void HoldOpen(const std::string& path) {
        files.insert(path);
        heldOpen.insert(path);
    }

    unsigned StartProgram(const std::string& program, const std::string& commandLine) override {
        calls.push_back("StartProgram " + program + " | " + commandLine);
        const auto found = runResults.find(commandLine);
        return found != runResults.end() ? found->second : otherRunResult;
    }
    std::optional<std::string> SystemFolder() override {
        calls.push_back("SystemFolder");
        return systemFolder;
    }
    std::optional<std::string> WindowsFolder() override {
        calls.push_back("WindowsFolder");
        return windowsFolder;
    }
    bool CanOpenExclusively(const std::string& path) override {
        calls.push_back("CanOpenExclusively " + path);
        return files.count(path) != 0 && heldOpen.count(path) == 0;
    }

protected:
    bool CallWinHelp(std::uintptr_t owner, const std::string& path, unsigned command,
                     std::uintptr_t data) override {
        calls.push_back("WinHelp " + std::to_string(owner) + " " + path + " " +
                        std::to_string(command) + " " + std::to_string(data));
        return helpSucceeds;
    }
};
