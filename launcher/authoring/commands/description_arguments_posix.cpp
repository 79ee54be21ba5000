// The arguments of the commands that work on one description file.

#include <filesystem>
#include <iostream>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/exit_status.h"

// Turns the command line of a command on one description file into a file to work on or a status
// to end with. ReadDescriptionArguments walks the arguments, hands options to the caller's reader
// and stops at the first complaint; DescriptionFileProblem then looks at the path, and
// TellUsageError prints what is wrong. A directory raises no system error, so it ends at
// DescriptionFileProblem's last line.
std::string DescriptionFileProblem(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return {};
    // Not there is the likely case, and says it; anything else, as the system says it.
    if (error && error != std::errc::no_such_file_or_directory) return file + ": " + error.message();
    return file + " is not a file";
}

void TellUsageError(const std::string& program, const std::string& why) {
    std::cerr << program << ": " << why << "\n(" << program << " --help tells how to use it)\n";
}

std::optional<int> ReadDescriptionArguments(const std::vector<std::string>& arguments, const std::string& program,
                                            const std::string& usage, const OptionReader& option,
                                            std::string& file) {
    std::string error;
    for (size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& a = arguments[i];
        // Moves i past the value, so the loop does not meet it again as a description: after
        // --port 8080 the walk goes on behind 8080.
        const ArgumentValue value = [&arguments, &i](std::string& into) {
            if (i + 1 == arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return exitDone;
        } else if (a.size() > 1 && a[0] == '-') {
            // False gives the unknown option message; true with error set keeps the reader's own
            // words and ends the loop.
            if (!option(a, value, error)) error = "unknown option " + a;
        } else if (file.empty()) {
            file = a;
        } else {
            error = "one description at a time";
        }
    }
    if (error.empty() && file.empty()) error = "no description file given";
    if (error.empty()) error = DescriptionFileProblem(file);
    if (error.empty()) return std::nullopt;
    TellUsageError(program, error);
    return exitUsage;
}
