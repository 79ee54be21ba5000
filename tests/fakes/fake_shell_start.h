#pragma once
// ShellStart that logs "ShellStart <program> | <arguments> in <folder>" and
// answers as told (started unless a test says otherwise).

#include <string>

#include "fakes/call_log.h"
#include "platform/processes/shell_start.h"

class FakeShellStart final : public ShellStart {
public:
    explicit FakeShellStart(CallLog& log) : log(log) {}

    ShellStartAnswer answer{ShellStartStatus::Started, 0};

    ShellStartAnswer StartElevated(const std::string& program, const std::string& arguments,
                                   const std::string& folder) override {
        log.push_back("ShellStart " + program + " | " + arguments + " in " + folder);
        return answer;
    }

private:
    CallLog& log;
};
