#pragma once
// An authoring tool run as its users run it: the program named by an
// environment variable (ctest sets it to the built tool), its output and
// error output together, and its exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct ToolRun {
    int status = -1;
    std::string output;
};

inline ToolRun RunTool(const char* variable, const std::string& arguments) {
    const char* tool = std::getenv(variable);
    ToolRun run;
    if (tool == nullptr) {
        ADD_FAILURE() << variable << " names no tool";
        return run;
    }
    FILE* pipe = popen((std::string(tool) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
