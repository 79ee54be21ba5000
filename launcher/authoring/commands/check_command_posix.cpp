// The check on the build machine: the disc folder stands for the CD in drive
// D:, files are found as Windows finds them, previews are written with libpng.

#include <sys/stat.h>

#include <iostream>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/commands/tapcheck.h"

int RunCheckCommand(const std::vector<std::string>& arguments, const std::string& program) {
    const CheckOptions options = ParseOptions(arguments);
    if (options.help) {
        std::cout << UsageText(program, "This build writes previews (with libpng).",
                               "This build checks the disc as if it were the CD in drive D:, the launcher in\n"
                               "its root folder. What the launcher decides on a particular machine (registry\n"
                               "value, running product, running launcher) is told by the Windows build,\n"
                               "tapcheck.exe, run there.\n");
        return exitDone;
    }
    struct stat info {};
    if (options.error.empty() && (stat(options.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        std::cerr << program << ": " << options.folder << " is not a folder\n";
        return exitUsage;
    }
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\n(" << program << " --help tells how to use it)\n";
        return exitUsage;
    }
    const CheckRun result = RunHostCheck(options, options.codePage.value_or(1252));
    std::cout << result.output;
    std::cerr << result.errors;
    return result.status;
}
