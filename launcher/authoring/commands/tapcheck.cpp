/*
 * Turns the check's arguments into a CheckOptions and builds its usage text. Neither function
 * prints or ends the program: ParseOptions leaves a message in error, or sets help, and the caller
 * acts on them. The wording that depends on the program is handed to UsageText as its two notes.
 */
#include "launcher/authoring/commands/tapcheck.h"

#include "launcher/core/launch_parameters.h"

// Stops at the first wrong argument, so the options after it stay unread. Help does not stop the
// walk: "--help --bogus" comes back with both help and error set, and the caller decides which
// counts.
CheckOptions ParseOptions(const std::vector<std::string>& arguments) {
    CheckOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a == "--preview" || a == "--code-page") {
            if (i + 1 == arguments.size()) {
                options.error = a + " needs a value";
                return options;
            }
            // a was bound before i moved, so it still names the option. The next argument is taken
            // whatever it looks like: "--preview --json" makes --json the picture's file name.
            const std::string& value = arguments[++i];
            if (a == "--preview") {
                options.preview = value;
            } else {
                // Digits only, parsed by hand: the shipped code has no exceptions
                // for std::stoul to throw.
                unsigned long id = 0;
                // Five digits at most keep id at 99999 or less, which unsigned long holds
                // everywhere.
                bool digits = !value.empty() && value.size() <= 5;
                for (char c : value) {
                    if (c < '0' || c > '9') digits = false;
                    // Adds up only while every character so far was a digit: "932" goes 9, 93,
                    // 932, and "93x2" stops at 93 and is refused below because digits stays false.
                    if (digits) id = id * 10 + static_cast<unsigned long>(c - '0');
                }
                if (!digits || id == 0 || id > 65535) {
                    options.error = "--code-page needs a code page number, such as 1252 or 932";
                    return options;
                }
                options.codePage = id;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            options.error = "unknown option " + a;
            return options;
        } else if (options.folder.empty()) {
            // A lone "-" gets here too and is taken as the folder's name.
            options.folder = a;
        } else {
            options.error = "only one disc folder can be checked at a time";
            return options;
        }
    }
    // Help needs no folder. Any earlier error has already returned, so this message replaces none.
    if (!options.help && options.folder.empty()) options.error = "no disc folder given";
    return options;
}

// The count of parameter lines comes from the launcher's own header, so the text follows it when
// the launcher changes. The sum starts with a std::string, which lets every later piece, literal
// or not, be appended with +. The notes get their line ends here and are passed without a closing
// one.
std::string UsageText(const std::string& program, const std::string& previewNote, const std::string& machineNote) {
    return "Usage: " + program + " [--json] [--strict] [--preview FILE.png] [--code-page N] DISC_FOLDER\n"
           "\n"
           "Reports what the CD launcher Tapstart does with a disc folder: the " +
           parameterLineCountInWords +
           "\n"
           "lines of tapstart.txt as the launcher reads them, the lines that make it\n"
           "refuse the file, and warnings where what is written and what the launcher\n"
           "or Windows reads likely part (region lines, empty or hidden regions, overlaps,\n"
           "spaces, byte-order marks, Ctrl-Z, the installer program and whether Windows\n"
           "would want to elevate it, the picture, paths that leave the disc, registry\n"
           "names, autorun.inf).\n"
           "The folder is taken as the CD's root: the launcher runs from it and it is\n"
           "the launcher's current directory.\n"
           "\n"
           "  --json            one JSON object on standard output instead of the text\n"
           "  --preview FILE    a PNG of the splash picture as the launcher's window shows\n"
           "                    it (its border hides the last columns and rows), with the\n"
           "                    launch, exit and install regions outlined and labelled\n"
           "  --strict          warnings refuse the disc too (exit status 1), as for a\n"
           "                    build script that takes no disc with a warning\n"
           "  --code-page N     the ANSI code page the file is written in (932, 936, 949\n"
           "                    and 950 have double-byte characters)\n"
           "  --help            this text\n"
           "\n" +
           previewNote + "\n" + machineNote +
           "\n"
           "Exit status: 0 when the launcher runs the disc as written (warnings may be\n"
           "shown), 1 when it would not (a refused parameter file, a picture that does\n"
           "not load, an installer that is not found or is no Windows program, a path\n"
           "beyond the system's length) or, with --strict, when there is a warning, 2 for\n"
           "a usage error.\n";
}
