#pragma once
// The authoring commands on the build machine, each given the arguments after
// its name and the name to put before its messages; each returns its exit
// status. tapdisc runs them by name, tapcheck is the check alone.

#include <functional>
#include <string>
#include <vector>

int RunCheckCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunPictureCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunBuildCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunWalkCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunExtractCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunNewCommand(const std::vector<std::string>& arguments, const std::string& program);
int RunDesignCommand(const std::vector<std::string>& arguments, const std::string& program);

// This build's Windows programs: beside this program (a kit laid out in one
// folder), or in the Windows build beside this host build (build/host/bin and
// build/windows/bin).
std::vector<std::string> BuiltProgramFolders();

// Why `file` cannot be read as a description (not there, no file, a name
// too long for the file system, ...); empty when it is a file.
std::string DescriptionFileProblem(const std::string& file);

// Runs a command so that running out of memory or any other failure inside
// ends with one line saying so, prefixed with `program`, and exitFailed,
// never an abort.
int RunCaught(const std::string& program, const std::function<int()>& command);
