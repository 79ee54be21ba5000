// The check on the build machine: the disc folder stands for the CD in drive
// D:, files are found as Windows finds them, previews are written with libpng.

#include <sys/stat.h>

#include <iostream>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/commands/image_disc.h"
#include "launcher/authoring/commands/tapcheck.h"
#include "launcher/authoring/disc/image/iso_extract.h"

namespace {

// An image is read as Windows reads the CD it makes, straight from the file.
int CheckImage(const CheckOptions& options, const std::string& program) {
    // Declared before the reader and the disc, so it is destroyed after them: both read through it
    // while the check runs.
    ImageFile file;
    std::string error;
    if (!file.Open(options.folder, error)) {
        std::cerr << program << ": " << options.folder << ": " << error << "\n";
        return exitUsage;
    }
    const ImageReader reader = file.Reader();
    const IsoImage image = ReadIsoImage(reader);
    // A failed reading is told by this text, so it must be tested before the tree is built from
    // the image.
    if (!image.error.empty()) {
        std::cerr << program << ": " << options.folder << " is no image the check can read: " << image.error << "\n";
        return exitUsage;
    }
    // The same default as for a folder in RunCheckCommand, so a disc and its image are checked
    // under the same code page.
    const unsigned long codePageId = options.codePage.value_or(1252);
    const auto codePage = KnownCodePage(codePageId);
    ImageDisc disc(WindowsTree(image), reader, *codePage, codePageId);
    // The disc serves twice, as the source the files are opened from and, through the lambda, as
    // the test of whether a name is a file. Both therefore see the same tree.
    const CheckRun result =
        RunHostCheck(options, codePageId, *codePage, disc, [&](const std::string& name) { return disc.IsFile(name); },
                     std::string("read through its ") + (image.joliet ? "Joliet" : "ISO 9660") +
                         " names as the CD in drive D:, the launcher in its root");
    std::cout << result.output;
    std::cerr << result.errors;
    return result.status;
}

}  // namespace

// Help is answered before errors, so asking for it works even beside a wrong option. Only then is
// the path looked at, and its kind chooses the way of checking.
int RunCheckCommand(const std::vector<std::string>& arguments, const std::string& program) {
    const CheckOptions options = ParseOptions(arguments);
    if (options.help) {
        std::cout << UsageText(program, "This build writes previews (with libpng).",
                               "This build checks the disc as if it were the CD in drive D:, the launcher in\n"
                               "its root folder. What the launcher decides on a particular machine (registry\n"
                               "value, running product, running launcher) is told by the Windows build,\n"
                               "tapcheck.exe, run there.\n"
                               "DISC_FOLDER may be an ISO image instead (as tapdisc build makes): it is read\n"
                               "in place through its Joliet names, as Windows reads the CD, and nothing of it\n"
                               "is extracted.\n");
        return exitDone;
    }
    if (!options.error.empty()) {
        TellUsageError(program, options.error);
        return exitUsage;
    }
    // stat follows links, so a link to a folder or an image is taken as what it points to.
    struct stat info {};
    const bool exists = stat(options.folder.c_str(), &info) == 0;
    // The file's name plays no part: any regular file is tried as an image, and CheckImage refuses
    // it if it cannot be read as one.
    if (exists && S_ISREG(info.st_mode)) return CheckImage(options, program);
    // Catches a missing path as well as devices, pipes and sockets, all with the usage status and
    // not as a finding about a disc.
    if (!exists || !S_ISDIR(info.st_mode)) {
        std::cerr << program << ": " << options.folder << " is neither a disc folder nor an image file\n";
        return exitUsage;
    }
    const CheckRun result = RunHostCheck(options, options.codePage.value_or(1252));
    std::cout << result.output;
    std::cerr << result.errors;
    return result.status;
}
