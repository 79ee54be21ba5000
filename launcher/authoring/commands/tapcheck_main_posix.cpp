// The check on the build machine: the disc folder stands for the CD in drive
// D:, files are found as Windows finds them, previews are written with libpng.

#include <sys/stat.h>

#include <iostream>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_disc_folder.h"
#include "launcher/authoring/picture/png_file.h"
#include "launcher/authoring/commands/tapcheck.h"

int main(int argc, char** argv) {
    const Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::cout << UsageText("This build writes previews (with libpng).",
                               "This build checks the disc as if it were the CD in drive D:, the launcher in\n"
                               "its root folder. What the launcher decides on a particular machine (registry\n"
                               "value, running product, running launcher) is told by the Windows build,\n"
                               "tapcheck.exe, run there.\n");
        return exitRuns;
    }
    struct stat info {};
    if (options.error.empty() && (stat(options.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        std::cerr << "tapcheck: " << options.folder << " is not a folder\n";
        return exitUsage;
    }
    if (!options.error.empty()) {
        std::cerr << "tapcheck: " << options.error << "\n(tapcheck --help tells how to use it)\n";
        return exitUsage;
    }
    const auto codePage = KnownCodePage(options.codePage.value_or(1252));
    HostDiscFolder folder(options.folder, *codePage);
    const DiscSetting setting{folder, *codePage, discDrive, [&](const std::string& name) { return folder.IsFile(name); }};
    const RunResult result = RunCheck(options, setting, "taken as the CD in drive D:, the launcher in its root", nullptr, WritePng);
    std::cout << result.output;
    std::cerr << result.errors;
    return result.status;
}
