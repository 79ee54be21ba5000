// tapdisc build: a description file to a checked disc folder and its image.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/disc/description_file.h"
#include "launcher/authoring/disc/disc_build.h"
#include "launcher/authoring/exit_status.h"
#include "launcher/authoring/picture/picture_convert.h"

namespace {

std::string Usage(const std::string& program) {
    return "Usage: " + program + " DISC.toml [--out DIR] [--strict]\n"
           "\n"
           "Makes a product's disc from its description: the disc folder DIR/disc with\n"
           "Tapstart.exe, tapstart.txt, autorun.inf, readme.txt, the splash picture as\n"
           "the launcher's 8-bit BMP and the copies of the installer and the other files;\n"
           "checks the folder as the launcher reads it (the authoring check) and writes\n"
           "the splash's preview beside it; then makes the ISO 9660 image with Joliet\n"
           "names (DIR/LABEL.iso, in small letters), reads it back and compares every\n"
           "file. DIR is the description's folder's out/ unless --out names it.\n"
           "DIR/disc is the build's own: what it wrote is recorded in DIR/disc-manifest.txt\n"
           "and only that is removed by the next build; a DIR/disc that is a link or holds\n"
           "anything else is refused and left as it is. Inside the installer folder and the\n"
           "extra folders no link is followed (a link there is refused), and only regular\n"
           "files and folders are copied.\n"
           "The check's findings name the description's key and its place\n"
           "(disc.toml:LINE:COLUMN), then the line of tapstart.txt it made.\n"
           "\n"
           "  --strict   the check's warnings refuse the disc too: no image is made (for\n"
           "             build scripts; a region no click can reach is one)\n"
           "\n" +
           DescriptionHelp() +
           "\n"
           "Exit status: 0 built, 1 refused (the reasons are printed; with --strict also\n"
           "for a warning), 2 usage error.\n";
}

}  // namespace

namespace {

// Why the system cannot hold the disc folder below `out`: a name longer
// than a file system takes, or a path too long for the disc's files below
// it (the image's paths run to 120 bytes); empty when it can.
std::string OutFolderProblem(const std::string& out) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(out, error).lexically_normal();
    for (const std::filesystem::path& part : folder) {
        if (part.native().size() > NAME_MAX) {
            return "--out: a name in " + out + " is longer than a file system takes (" + std::to_string(NAME_MAX) +
                   " bytes)";
        }
    }
    constexpr size_t below = 128;  // "/disc/" and a path on the disc
    if (folder.native().size() + below >= PATH_MAX) {
        return "--out: the folder's path is too long for the disc's files below it (" +
               std::to_string(folder.native().size()) + " bytes; this system takes paths of up to " +
               std::to_string(PATH_MAX - 1) + ")";
    }
    return {};
}

}  // namespace

std::string DescriptionFileProblem(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return {};
    // Not there is the likely case, and says it; anything else, as the system says it.
    if (error && error != std::errc::no_such_file_or_directory) return file + ": " + error.message();
    return file + " is not a file";
}

std::vector<std::string> BuiltProgramFolders() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path bin = self.parent_path();
    return {bin.string(), (bin.parent_path().parent_path() / "windows" / "bin").lexically_normal().string()};
}

int RunBuildCommand(const std::vector<std::string>& arguments, const std::string& program) {
    BuildRequest request;
    request.program = program;
    std::string file, error;
    for (size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            std::cout << Usage(program);
            return exitDone;
        } else if (a == "--out") {
            if (i + 1 == arguments.size()) {
                error = "--out needs a folder";
            } else {
                request.out = arguments[++i];
            }
        } else if (a == "--strict") {
            request.strict = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
        } else if (file.empty()) {
            file = a;
        } else {
            error = "one description at a time";
        }
    }
    if (error.empty() && file.empty()) error = "no description file given";
    if (error.empty()) error = DescriptionFileProblem(file);
    if (error.empty() && !request.out.empty()) error = OutFolderProblem(request.out);
    if (!error.empty()) {
        std::cerr << program << ": " << error << "\n(" << program << " --help tells how to use it)\n";
        return exitUsage;
    }

    std::vector<std::string> problems;
    if (!ReadDescription(file, request.description, problems)) {
        for (const std::string& problem : problems) std::cerr << program << ": " << problem << "\n";
        return exitRefused;
    }
    request.programFolders = BuiltProgramFolders();
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) request.sourceDateEpoch = epoch;
    const PictureSize& size = request.description.pictureSize;
    const BuildOutcome outcome =
        BuildDisc(request, [&size](const auto& input, auto& bmp, std::string& why, PictureConversion& conversion) {
            return ConvertPicture(input, bmp, why, conversion, size);
        });
    std::cout << outcome.output;
    std::cerr << outcome.errors;
    return outcome.status;
}
