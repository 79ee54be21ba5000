#pragma once
// The authoring commands on the build machine, each given the arguments after
// its name and the name to put before its messages; each returns its exit
// status. tapdisc runs them by name, tapcheck is the check alone.

#include <functional>
#include <optional>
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

// Tells on the standard error why a command's arguments are wrong, and
// where to read how to use it.
void TellUsageError(const std::string& program, const std::string& why);

// The arguments of a command on one description file (build, design).
// --help or -h prints `usage`. An option (an argument starting with '-',
// other than "-" alone) goes to `option`, which returns false for one it
// does not know and sets `error` when it is wrong; `value` takes the
// argument after it as its value (false when there is none). Any other
// argument is the description, which must be a file. Returns the status to
// end with (exitDone after the usage, exitUsage after telling what is
// wrong), or nothing when `file` is to be worked on.
using ArgumentValue = std::function<bool(std::string& value)>;
using OptionReader = std::function<bool(const std::string& option, const ArgumentValue& value, std::string& error)>;
std::optional<int> ReadDescriptionArguments(const std::vector<std::string>& arguments, const std::string& program,
                                            const std::string& usage, const OptionReader& option,
                                            std::string& file);

// Runs a command so that running out of memory or any other failure inside
// ends with one line saying so, prefixed with `program`, and exitFailed,
// never an abort.
int RunCaught(const std::string& program, const std::function<int()>& command);
