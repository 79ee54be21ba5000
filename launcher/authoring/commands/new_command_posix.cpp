// tapdisc new: a starter disc an author edits into their own: a commented
// description, a plain C installer and product that keep the launcher's
// contract, and a splash picture that shows where the regions are.

#include <iostream>
#include <optional>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/exit_status.h"
#include "launcher/authoring/files/held_folder.h"
#include "launcher/authoring/starter/starter_files.h"
#include "launcher/authoring/starter/starter_picture.h"

namespace {

// The folder the build lines write the two programs into; it goes to the
// disc whole.
constexpr const char* programsFolder = "install";
// Used both for writing the picture and for the closing list, so those two agree; UsageText spells
// the name out itself and does not follow a change here.
constexpr const char* pictureName = "splash.bmp";

// The list of files is written by hand here, while the closing summary walks starterFiles; a file
// added to that table has to be added to this text as well.
std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " DIR\n"
           "\n"
           "Writes a starter disc into DIR, a new or empty folder:\n"
           "  disc.toml                        the disc's description, every key commented\n"
           "  setup.c, setup.rc, setup.manifest      the installer: copies the product and\n"
           "                                   writes the registry value the launcher reads\n"
           "  product.c, product.rc, product.manifest  the product: holds its marker while\n"
           "                                   its window is open\n"
           "  splash.bmp                       a splash picture showing the three regions\n"
           "  install/                         where the two programs are built to\n"
           "The C files need no header of this project; each names its two-line MinGW-w64\n"
           "build at its top. Then: tapdisc build disc.toml, and tapdisc walk on the image.\n"
           "\n"
           "Exit status: 0 written, 1 refused (DIR holds files, or cannot be written),\n"
           "2 usage error.\n";
}

}  // namespace

// Works in three stages: the arguments, then the folder, then the files. Nothing is touched on
// disk until exactly one folder name is known, and each failure ends at once with its own message.
int RunNewCommand(const std::vector<std::string>& arguments, const std::string& program) {
    std::string folder;
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::cout << UsageText(program);
            return exitDone;
        }
        // A lone "-" passes as a folder name. Help counts only when the walk reaches it, so an
        // unknown option before it wins.
        if (a.size() > 1 && a[0] == '-') {
            TellUsageError(program, "unknown option " + a);
            return exitUsage;
        }
        if (!folder.empty()) {
            TellUsageError(program, "one folder at a time");
            return exitUsage;
        }
        folder = a;
    }
    if (folder.empty()) {
        TellUsageError(program, "no folder given");
        return exitUsage;
    }

    // Nothing of the author's is ever replaced: the folder is opened once,
    // found empty through the held handle and written only through it.
    std::string error;
    const std::optional<HeldFolder> dir = HeldFolder::OpenNamed(folder, true, error);
    // Taken only on an open folder, and before Empty is asked: another run that takes the lock
    // cannot fill the folder between that look and the writing. Declared after dir, the lock is
    // also released before the folder is closed.
    const std::optional<FolderLock> lock = dir ? FolderLock::Take(*dir, error) : std::nullopt;
    if (dir && lock && !dir->Empty()) {
        error = folder + " is not a new or empty folder; the starter is written only where it replaces nothing";
    }
    // Three ways to be refused share this exit: the folder did not open, the lock was not had, or
    // the folder holds something, which shows only in error as dir and lock are both there.
    if (!dir || !lock || !error.empty()) {
        std::cerr << program << ": " << error << "\n";
        return exitRefused;
    }
    const std::vector<unsigned char> picture = StarterPicture();
    // written carries the outcome through the folder, the table's files and the picture; the first
    // failure skips the rest, so error still holds that failure's reason.
    bool written = dir->MakeFolder(programsFolder, error);
    for (size_t i = 0; i < starterFiles_count && written; ++i) {
        // The size is passed along, so the content is written to its full length even if it holds
        // a zero byte.
        written = dir->WriteFile(starterFiles[i].name, std::string(starterFiles[i].content, starterFiles[i].size), error);
    }
    if (written) written = dir->WriteFile(pictureName, std::string(picture.begin(), picture.end()), error);
    if (!written) {
        std::cerr << program << ": " << error << "\n";
        return exitRefused;
    }

    std::cout << "A starter disc in " << folder << ":\n";
    for (size_t i = 0; i < starterFiles_count; ++i) std::cout << "  " << starterFiles[i].name << "\n";
    // The program and image names below are fixed text, not read from the starter files; renaming
    // them in the starter's sources or description means changing them here too.
    std::cout << "  " << pictureName << "\n  " << programsFolder << "/\n"
              << "\nNext, in " << folder << ":\n"
              << "  the two lines at the top of setup.c, then of product.c  (they build " << programsFolder
              << "/setup.exe and " << programsFolder << "/Example.exe)\n"
              << "  tapdisc build disc.toml\n"
              << "  tapdisc walk out/example-product.iso\n";
    return exitDone;
}
