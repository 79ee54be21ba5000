// tapdisc extract: an image's files as Windows names them, into a new or
// empty folder, never anywhere else.

#include <iostream>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/disc/image/iso_extract.h"

namespace {

// Checks the two arguments, hands them to ExtractImage and turns the Extraction it returns into
// output and an exit status. A non-empty error means refused and goes to the error output;
// otherwise the counts of files, folders and bytes are told. The statuses are defined here and
// spelled out again in the usage text, so a change has to reach both.
constexpr int exitWritten = 0, exitRefused = 1, exitUsage = 2;

std::string Usage(const std::string& program) {
    return "usage: " + program + " IMAGE DIR\n"
           "\n"
           "Writes the files of an ISO 9660 image into DIR (made when absent; it must be\n"
           "empty) as Windows reads the disc: its Joliet names, or the plain ISO 9660\n"
           "names of an image without them. Rock Ridge is ignored, as Windows ignores it,\n"
           "so no link is ever made. An image from someone else cannot write outside DIR:\n"
           "one with a name such as \"..\", a folder separator or a drive in a name, a\n"
           "file past the image's end, or files holding more bytes than the image, is\n"
           "refused with the name before anything is written, as is one with names Windows\n"
           "cannot open or would take for one another (CON, a name ending in a dot or a\n"
           "space, names differing only in case, half of a UTF-16 pair). DIR is opened once\n"
           "and held; a DIR that is a link is refused (name it DIR/ to write where it\n"
           "points), and a second run into it while this one runs is refused.\n"
           "Exit status: 0 written, 1 refused (the reason on the error output), 2 usage.\n";
}

}  // namespace

int RunExtractCommand(const std::vector<std::string>& arguments, const std::string& program) {
    // Help is looked for in a pass of its own, so it is answered even when the count of arguments
    // is wrong.
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::cout << Usage(program);
            return exitWritten;
        }
    }
    // The count is tested first because the other tests index both arguments. Help is the only
    // option, so a leading '-' is a usage error, a lone "-" included; a path that begins with one
    // can be given as ./-name.
    if (arguments.size() != 2 || arguments[0].empty() || arguments[1].empty() || arguments[0][0] == '-' ||
        arguments[1][0] == '-') {
        std::cerr << Usage(program);
        return exitUsage;
    }
    const Extraction done = ExtractImage(arguments[0], arguments[1]);
    if (!done.error.empty()) {
        std::cerr << program << ": " << done.error << "\n";
        return exitRefused;
    }
    std::cout << program << ": " << done.files << " files in " << done.folders << " folders, " << done.bytes
              << " bytes, into " << arguments[1] << "\n";
    return exitWritten;
}
