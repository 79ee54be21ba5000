// The check on the build machine: the disc folder stands for the CD in drive
// D:, files are found as Windows finds them, previews are written with libpng.

#include <iconv.h>
#include <sys/stat.h>

#include <iostream>
#include <optional>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_disc_folder.h"
#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/commands/tapcheck.h"
#include "launcher/authoring/picture/png_file.h"

namespace {

// The code page's reading of some bytes as UTF-8, through the C library's
// converters; none where it has no converter for the code page or the bytes
// are no text in it.
std::optional<std::string> ReadAsUtf8(unsigned long codePage, const std::string& bytes) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t left = in.size(), room = out.size();
    const size_t done = iconv(converter, &from, &left, &to, &room);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || left != 0) return std::nullopt;
    out.resize(out.size() - room);
    return out;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& arguments, const std::string& program) {
    const Options options = ParseOptions(arguments);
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
        std::cerr << program << ": " << options.folder << " is not a folder\n";
        return exitUsage;
    }
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\n(" << program << " --help tells how to use it)\n";
        return exitUsage;
    }
    const unsigned long codePageId = options.codePage.value_or(1252);
    const auto codePage = KnownCodePage(codePageId);
    HostDiscFolder folder(options.folder, *codePage);
    const TextReading reading{"code page " + std::to_string(codePageId),
                              [&](const std::string& bytes) { return ReadAsUtf8(codePageId, bytes); }};
    const DiscSetting setting{folder, *codePage, discDrive, [&](const std::string& name) { return folder.IsFile(name); },
                              reading};
    const RunResult result = RunCheck(options, setting, "taken as the CD in drive D:, the launcher in its root", nullptr, WritePng);
    std::cout << result.output;
    std::cerr << result.errors;
    return result.status;
}
