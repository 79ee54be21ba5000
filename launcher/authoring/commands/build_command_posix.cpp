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

// The exit numbers are written out in this text while RunBuildCommand returns named constants, so
// the two must be changed together. The help on the description's keys comes from DescriptionHelp
// and stands between the options and the exit status.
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
    // Made absolute and freed of "." and ".." by text alone, so the folder need not exist yet. Run
    // in /work, a/../out is measured as /work/out.
    const std::filesystem::path folder = std::filesystem::absolute(out, error).lexically_normal();
    for (const std::filesystem::path& part : folder) {
        // Counted in bytes, not letters, so a name with accented letters in UTF-8 reaches the
        // limit sooner. With a limit of 255 a name of 255 bytes passes and one of 256 is refused.
        if (part.native().size() > NAME_MAX) {
            return "--out: a name in " + out + " is longer than a file system takes (" + std::to_string(NAME_MAX) +
                   " bytes)";
        }
    }
    constexpr size_t below = 128;  // "/disc/" and a path on the disc
    // PATH_MAX counts the closing NUL, hence the >= here and the -1 in the message. With 4096, a
    // folder of 3967 bytes passes (3967 + 128 = 4095) and one of 3968 is refused.
    if (folder.native().size() + below >= PATH_MAX) {
        return "--out: the folder's path is too long for the disc's files below it (" +
               std::to_string(folder.native().size()) + " bytes; this system takes paths of up to " +
               std::to_string(PATH_MAX - 1) + ")";
    }
    return {};
}

}  // namespace

std::vector<std::string> BuiltProgramFolders() {
    std::error_code error;
    // Linux's link to the running program. Where it cannot be read the list is empty, which is not
    // treated as an error here.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path bin = self.parent_path();
    // The program's own folder comes first, then the Windows programs of the same build tree: for
    // /b/linux/bin/tapdisc these are /b/linux/bin and /b/windows/bin. Neither is tested for
    // existence.
    return {bin.string(), (bin.parent_path().parent_path() / "windows" / "bin").lexically_normal().string()};
}

int RunBuildCommand(const std::vector<std::string>& arguments, const std::string& program) {
    BuildRequest request;
    request.program = program;
    std::string file;
    // The answer tells whether the option is known, not whether it is right: --out without a
    // folder sets `error` and still returns true.
    const auto option = [&request](const std::string& a, const ArgumentValue& value, std::string& error) {
        if (a == "--out") {
            if (!value(request.out)) error = "--out needs a folder";
        } else if (a == "--strict") {
            request.strict = true;
        } else {
            return false;
        }
        return true;
    };
    // A value here is the exit status of a command that is already settled; without one, `file` is
    // used as the description to read.
    if (const std::optional<int> end = ReadDescriptionArguments(arguments, program, Usage(program), option, file)) {
        return *end;
    }
    // An empty `out` means the option was not given, so there is nothing to measure.
    if (const std::string problem = request.out.empty() ? "" : OutFolderProblem(request.out); !problem.empty()) {
        TellUsageError(program, problem);
        return exitUsage;
    }

    std::vector<std::string> problems;
    if (!ReadDescription(file, request.description, problems)) {
        // Every problem is printed, so the author of a description can mend them all in one go.
        for (const std::string& problem : problems) std::cerr << program << ": " << problem << "\n";
        return exitRefused;
    }
    request.programFolders = BuiltProgramFolders();
    // The usual variable for repeatable builds. It is handed on as text, and when it is not set
    // the request keeps its default.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) request.sourceDateEpoch = epoch;
    // Refers into `request`, which outlives the BuildDisc call. The lambda binds this size as the
    // fifth argument of ConvertPicture, since the callback takes only four.
    const PictureSize& size = request.description.pictureSize;
    const BuildOutcome outcome =
        BuildDisc(request, [&size](const auto& input, auto& bmp, std::string& why, PictureConversion& conversion) {
            return ConvertPicture(input, bmp, why, conversion, size);
        });
    std::cout << outcome.output;
    std::cerr << outcome.errors;
    return outcome.status;
}
