// tapdisc walk: the disc tried under Wine, through the project's own Wine
// harness (scripts/walk-disc.sh) and the Windows build's walker, both found
// relative to this program: it lies in BUILD/bin of a build folder of the
// source tree, beside which the Windows build is build/windows.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/walk/walk_out.h"
#include "launcher/authoring/walk/walk_steps.h"
#include "launcher/authoring/walk/walk_verdict.h"

namespace {

// A number from 1 to `most`, in digits only.
bool WholeNumber(const std::string& text, int most) {
    // At most four digits, so std::stoi can neither overflow nor throw. Leading zeros pass ("0030"
    // is 30), while "0", "-5" and "12s" are refused.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(text);
    return value >= 1 && value <= most;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// looked at counts as none. IsFile works the same way for regular files.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string SelfPath() {
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the length it returns. A
    // failure gives an empty path, which AboveSelf and the child below both check for.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The folder `levels` folders above the one this program lies in.
std::string AboveSelf(int levels) {
    // The loop runs `levels` + 1 times, since the first cut only takes off the program's own name.
    // With 3 levels, /src/build/linux/bin/tapdisc is cut to /src/build/linux/bin, then
    // /src/build/linux, /src/build and /src.
    std::string folder = SelfPath();
    if (folder.empty()) return {};
    for (int i = 0; i <= levels; ++i) {
        const size_t slash = folder.find_last_of('/');
        // A cut that would leave the root folder or nothing gives an empty result, which the
        // caller has to check before it builds a path on it.
        if (slash == std::string::npos || slash == 0) return {};
        folder.erase(slash);
    }
    return folder;
}

// DISC.walk beside the disc: its name without a trailing slash or, for an
// image, without the extension.
std::string DefaultOut(std::string disc, bool image) {
    while (disc.size() > 1 && disc.back() == '/') disc.pop_back();
    // Only a dot inside the last name, and not at its start, begins an extension: d/game.iso gives
    // d/game.walk, but d.x/game gives d.x/game.walk and d/.iso gives d/.iso.walk. A folder keeps
    // its dots, so d/game.v2/ gives d/game.v2.walk.
    if (image) {
        const size_t dot = disc.find_last_of('.');
        const size_t slash = disc.find_last_of('/');
        if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1)) disc.erase(dot);
    }
    return disc + ".walk";
}

// The steps file read as the walk reads it (no further than its limit), so
// that one it cannot follow is refused before Wine starts.
bool StepsFileFollows(const std::string& path, std::string& error) {
    // On failure `error` holds a whole message with the path in it, ready for the usage error. The
    // parsed steps are dropped here: the script is given the file's path and not its contents.
    std::ifstream file(path, std::ios::binary);
    if (!IsFile(path) || !file) {
        error = "cannot read the steps file " + path;
        return false;
    }
    // One byte more than the limit is asked for, so that a file over the limit does not look like
    // one that just fills it.
    std::string bytes(walkStepsFileLimit + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer leaves the stream in a failed state, which is the usual case
    // and no error; gcount tells how much really came.
    bytes.resize(static_cast<size_t>(file.gcount()));
    WalkSteps steps;
    if (!ParseWalkSteps(bytes, steps, error)) {
        error = "the steps file " + path + ": " + error;
        return false;
    }
    return true;
}

// The default waits and page count are only told here. RunWalkCommand passes --install-wait and
// --pages on just when they were given, so a default changed in this text changes nothing in the
// walk and has to be kept in step with it by hand.
std::string UsageText() {
    return "Usage: tapdisc walk [--out DIR] [--install-wait SECONDS] [--press-defaults [--pages N]]\n"
           "                   [--code-page N] [--steps FILE] [--windows-build DIR] DISC_FOLDER|IMAGE\n"
           "\n"
           "Tries the disc under Wine, in a private prefix with Wine's own fonts on a\n"
           "virtual screen: the disc (a folder, or an ISO image, read through its Joliet\n"
           "names) becomes CD-ROM drive D:, and the launcher is started from D:\\ as\n"
           "AutoRun starts it. Before each start the authoring check, run in the prefix,\n"
           "says what the launcher will do; the walk reports what it did, with a\n"
           "screenshot:\n"
           "  the first start: the installer started, a message (its text) or a silent end;\n"
           "  once the installer has written its registry value: the next start's splash,\n"
           "  a click in the start region and whether the product's marker appears, a\n"
           "  start while the product runs, and the product's window closed.\n"
           "Nothing in the installer is pressed unless --press-defaults says so: an\n"
           "installer that still waits for its user when the wait runs out is reported as\n"
           "running, with its screenshot, and the walk ends there, incomplete.\n"
           "\n"
           "  --out DIR             the screenshots (PNG) and the report walk.txt;\n"
           "                        DISC.walk beside the disc by default. The walk\n"
           "                        replaces only what an earlier walk wrote there (listed\n"
           "                        in DIR/.tapdisc-walk) and refuses a DIR that is a\n"
           "                        symbolic link or holds other files by its outputs' names\n"
           "  --install-wait S      how long to wait for the installer's registry value\n"
           "                        (default 30 seconds; with --press-defaults, for the\n"
           "                        installer to end, default 90 seconds)\n"
           "  --press-defaults      walk an installer that waits for its user through its\n"
           "                        pages: on each page, once it stands still, a\n"
           "                        screenshot and its title, then its default button is\n"
           "                        pressed, as Enter would press it; until the registry\n"
           "                        value is written and the installer has ended\n"
           "  --pages N             with --press-defaults, the most pages pressed (default 20)\n"
           "  --code-page N         a Windows of that ANSI code page (932 for a Japanese\n"
           "                        disc, made with code_page = 932): a prefix of its own,\n"
           "                        made in a locale of that code page (874, 932, 936, 949,\n"
           "                        950, 1250 to 1258; 1252 is the default prefix's)\n"
           "  --steps FILE          the disc's own steps, walked after those every disc gets:\n"
           "                        one a line, '#' starts a comment line:\n"
           "                          installer-box TITLE TEXT (the installer's box once it\n"
           "                            wrote its value, answered with Enter),\n"
           "                          install-region SHOT TITLE TEXT (the install region\n"
           "                            runs the installer again, showing that box),\n"
           "                          exit-region SHOT (the exit region starts nothing),\n"
           "                          opens SHOT PROGRAM TITLE (the disc's PROGRAM opens a\n"
           "                            window so titled), removes-installed-program\n"
           "                        (SHOT names the step's screenshot; quote a field with\n"
           "                        blanks)\n"
           "  --windows-build DIR   the Windows build with disc_walk.exe and tapcheck.exe\n"
           "                        (default: build/windows of this program's source tree)\n"
           "\n"
           "Needs Wine, Xvfb and the Windows build (cmake --preset windows && cmake --build\n"
           "build/windows). Exit status:\n"
           "  0  complete: every step walked, each as the check foresaw\n"
           "  1  a step did not happen as the check foresaw (the report says which)\n"
           "  2  a usage error, or the walk could not be made; also a disc refused before\n"
           "     its program is started: an installer or installed program that is no\n"
           "     Windows program Windows starts (Wine would run it on this machine)\n"
           "  3  incomplete: each step walked went as foreseen, but not every step could be\n"
           "     walked (an installer that waits for its user, a page limit or the time run\n"
           "     out, a disc that installs nothing); the report says why and what to do\n"
           "  4  complete under Wine only: every step as foreseen here, but the check\n"
           "     foretells that on Windows Vista to 11 the installer will not run elevated,\n"
           "     so it cannot record the product there (Wine runs every program elevated;\n"
           "     Windows does not); the report's last line says why and what to do\n";
}

}  // namespace

// The work goes from what costs nothing to what leaves traces: the arguments, the steps file and
// the disc, a mere look at the output folder, the script and the Windows build, and only then the
// real claim, the private folder and the child process. A new check that can refuse the walk
// belongs before the claim, so that a refused run leaves an earlier walk's files alone.
int RunWalkCommand(const std::vector<std::string>& arguments, const std::string& program) {
    std::string disc, out, windowsBuild, installWait, pages, codePage, steps;
    bool pressDefaults = false;
    // Tells the error and hands back the status, so that each refusal is a single return.
    auto usageError = [&](const std::string& why) {
        TellUsageError(program, why);
        return walkNotMade;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            std::cout << UsageText();
            return walkComplete;
        }
        if (a == "--press-defaults") {
            pressDefaults = true;
        } else if (a == "--out" || a == "--install-wait" || a == "--windows-build" || a == "--pages" ||
                   a == "--code-page" || a == "--steps") {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash. An option given twice keeps its last value, and an empty value counts as not
            // given, since the checks below go by emptiness.
            if (i + 1 == arguments.size()) return usageError(a + " needs a value");
            const std::string& value = arguments[++i];
            (a == "--out"            ? out
             : a == "--install-wait" ? installWait
             : a == "--pages"        ? pages
             : a == "--code-page"    ? codePage
             : a == "--steps"        ? steps
                                     : windowsBuild) = value;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here; it is taken as the disc's name.
            return usageError("unknown option " + a);
        } else if (disc.empty()) {
            disc = a;
        } else {
            return usageError("only one disc can be walked at a time");
        }
    }
    // Reached only after the whole line was read, so --help works without a disc, also after other
    // options, as long as no error comes before it.
    if (disc.empty()) return usageError("no disc folder or image given");
    if (!installWait.empty() && !WholeNumber(installWait, 3600)) {
        return usageError("--install-wait needs a number of seconds from 1 to 3600");
    }
    // Refused rather than ignored, because without --press-defaults no page is pressed and the
    // limit would have no effect.
    if (!pages.empty() && !pressDefaults) return usageError("--pages goes with --press-defaults");
    if (!pages.empty() && !WholeNumber(pages, 1000)) return usageError("--pages needs a number from 1 to 1000");
    // The default prefix is Western (1252); another code page has a locale.
    std::string locale;
    // Up to five digits keep std::stoul in range; anything else skips the lookup and gets the same
    // message as a number that is not in the list.
    if (!codePage.empty()) {
        const bool digits = codePage.size() <= 5 && codePage.find_first_not_of("0123456789") == std::string::npos;
        const char* found = digits ? AnsiCodePageLocale(std::stoul(codePage)) : nullptr;
        if (found == nullptr) {
            return usageError(std::string("--code-page needs one of Windows' ANSI code pages, ") + ansiCodePageList);
        }
        // 1252 is accepted but leaves `locale` empty, so the script gets no --locale and uses the
        // default prefix, just as without the option. For 932 the locale found is passed on.
        if (codePage != "1252") locale = found;
    }
    // The `&&` keeps the file from being read when no --steps was given; `error` lives only within
    // this statement.
    if (std::string error; !steps.empty() && !StepsFileFollows(steps, error)) return usageError(error);
    // Anything that is a regular file is taken for an image here, whatever its extension. The
    // answer also decides whether DefaultOut cuts an extension off.
    const bool image = IsFile(disc);
    if (!image && !IsFolder(disc)) return usageError(disc + " is neither a disc folder nor an image file");

    if (out.empty()) out = DefaultOut(disc, image);
    // Refused before anything else is looked for, and nothing touched yet.
    if (const WalkOutClaim look = ClaimWalkOut(out, WalkOutAct::Look); !look.claimed) {
        std::cerr << program << ": " << look.refusal << "\n";
        return walkNotMade;
    }

    // BUILD/bin/tapdisc: the source tree is three folders up.
    const std::string root = AboveSelf(3);
    const std::string script = root + "/scripts/walk-disc.sh";
    // An empty root has to be tested by itself: the script's path would then be
    // /scripts/walk-disc.sh, which might exist at the top of the file system.
    if (root.empty() || !IsFile(script)) {
        std::cerr << program << ": the walk's script is not where this program expects it (" << script
                  << "); run the tapdisc of a build folder in the source tree\n";
        return walkNotMade;
    }
    if (windowsBuild.empty()) windowsBuild = root + "/build/windows";
    // Both programs are looked for before the output folder is claimed, so that a missing build
    // does not cost the user the earlier walk's results.
    for (const char* needed : {"disc_walk.exe", "tapcheck.exe"}) {
        if (!IsFile(windowsBuild + "/bin/" + needed)) {
            std::cerr << program << ": the Windows build is missing: no " << windowsBuild << "/bin/" << needed
                      << "\nBuild it first: cmake --preset windows && cmake --build build/windows\n";
            return walkNotMade;
        }
    }
    // This time the claim is made for real and not just looked at. It can still be refused, since
    // the folder may have changed since the look, and the claim has to be kept until
    // PublishWalkOut takes it below.
    WalkOutClaim claim = ClaimWalkOut(out);
    if (!claim.claimed) {
        std::cerr << program << ": " << claim.refusal << "\n";
        return walkNotMade;
    }
    std::cout << program << ": the screenshots and the report go to " << out;
    if (!claim.removed.empty()) std::cout << " (the earlier walk's " << claim.removed.size() << " files there replaced)";
    // Flushed before the fork, because the script inherits this output and its own lines would
    // otherwise come first.
    std::cout << "\n" << std::flush;

    // The command is a list of arguments and not a line for a shell to parse, so blanks and quotes
    // in the paths reach the script unchanged. The options come first, then the three operands
    // added further down.
    std::vector<std::string> command = {"bash", script};
    if (!installWait.empty()) command.insert(command.end(), {"--install-wait", installWait});
    if (pressDefaults) command.push_back("--press-defaults");
    if (!pages.empty()) command.insert(command.end(), {"--pages", pages});
    if (!steps.empty()) command.insert(command.end(), {"--steps", steps});
    if (!locale.empty()) command.insert(command.end(), {"--locale", locale});
    // The walk writes into a private folder of this run's own; its outputs
    // go into the held --out folder afterwards, afresh, so a link planted
    // there meanwhile is never written through.
    const char* temporary = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both mean /tmp. mkdtemp overwrites the six X's in this very
    // string and makes the folder for this user only, so `staging` holds the real name only after
    // the call and must not be added to the command before it.
    std::string staging = std::string(temporary && *temporary ? temporary : "/tmp") + "/tapdisc-walk-XXXXXX";
    if (mkdtemp(staging.data()) == nullptr) {
        std::cerr << program << ": cannot make a private folder for the walk: " << std::strerror(errno) << "\n";
        return walkNotMade;
    }
    // The operands go by position: the Windows build, the disc, and the staging folder in place of
    // the user's --out.
    command.insert(command.end(), {windowsBuild, disc, staging});
    // These pointers lead into the strings of `command`, which must not be changed or grown from
    // here until execvp. The null at the end is how execvp finds the end of the list.
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    // The script unpacks an image with this very program.
    const std::string self = SelfPath();
    const pid_t child = fork();
    if (child < 0) {
        std::cerr << program << ": cannot start the walk: " << std::strerror(errno) << "\n";
        // The folder is still empty at this point, so rmdir is enough.
        rmdir(staging.c_str());
        return walkNotMade;
    }
    if (child == 0) {
        // Set in the child only, so this process's own environment stays as it was.
        if (!self.empty()) setenv("CDTOOLS_TAPDISC", self.c_str(), 1);
        std::error_code ignored;
        // The script writes to the staging folder, so the folder the user will really find the
        // files in is passed separately, as an absolute path. The error_code form keeps a failure
        // here from throwing in the forked child.
        setenv("CDTOOLS_WALK_OUT_SHOWN", std::filesystem::absolute(out, ignored).lexically_normal().c_str(), 1);
        execvp(argv[0], argv.data());
        std::cerr << program << ": cannot run bash: " << std::strerror(errno) << "\n";
        // execvp returns only when it failed. _exit ends the child without running the exit
        // handlers and stream flushes it copied from the parent; the parent turns 127 into
        // walkNotMade.
        _exit(127);
    }
    int status = 0;
    // A signal that interrupts the wait does not end it: the loop goes back to waiting, so the
    // staging folder is not read or removed while the script still runs.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A script ended by a signal has no exit status and counts as a walk that could not be made.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : walkNotMade;
    // Done whatever the script's status, so that the screenshots and the report of a walk that
    // went wrong can be looked at too. It has to come before the staging folder is removed.
    if (std::string error; !PublishWalkOut(claim, staging, error)) std::cerr << program << ": " << error << "\n";
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    std::cout << program << ": the screenshots and the report are in " << out << "\n";
    // Only the walk's own outcomes pass through. Any other status, such as bash's for a script
    // error, becomes walkNotMade, so callers meet just the statuses the usage text lists.
    if (code == walkComplete || code == walkNotAsForeseen || code == walkIncomplete || code == walkOnlyUnderWine) {
        return code;
    }
    return walkNotMade;
}
