// tapdisc walk: the disc tried under Wine, through the project's own Wine
// harness (scripts/walk-disc.sh) and the Windows build's walker, both found
// relative to this program: it lies in BUILD/bin of a build folder of the
// source tree, beside which the Windows build is build/windows.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "launcher/authoring/check/code_pages.h"
#include "launcher/authoring/commands/host_commands.h"

namespace {

constexpr int walkAsForeseen = 0;
constexpr int walkNotAsForeseen = 1;
constexpr int walkUsage = 2;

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
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The folder `levels` folders above the one this program lies in.
std::string AboveSelf(int levels) {
    std::string folder = SelfPath();
    if (folder.empty()) return {};
    for (int i = 0; i <= levels; ++i) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return {};
        folder.erase(slash);
    }
    return folder;
}

// DISC.walk beside the disc: its name without a trailing slash or, for an
// image, without the extension.
std::string DefaultOut(std::string disc, bool image) {
    while (disc.size() > 1 && disc.back() == '/') disc.pop_back();
    if (image) {
        const size_t dot = disc.find_last_of('.');
        const size_t slash = disc.find_last_of('/');
        if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1)) disc.erase(dot);
    }
    return disc + ".walk";
}

std::string UsageText() {
    return "Usage: tapdisc walk [--out DIR] [--install-wait SECONDS] [--code-page N] [--windows-build DIR]\n"
           "                    DISC_FOLDER|IMAGE\n"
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
           "Nothing in the installer is pressed: an installer that still waits for its\n"
           "user when the wait runs out is reported as running, with its screenshot, and\n"
           "the walk ends there.\n"
           "\n"
           "  --out DIR             the screenshots (PNG) and the report walk.txt;\n"
           "                        DISC.walk beside the disc by default\n"
           "  --install-wait S      how long to wait for the installer's registry value\n"
           "                        (default 30 seconds)\n"
           "  --code-page N         a Windows of that ANSI code page (932 for a Japanese\n"
           "                        disc, made with code_page = 932): a prefix of its own,\n"
           "                        made in a locale of that code page (874, 932, 936, 949,\n"
           "                        950, 1250 to 1258; 1252 is the default prefix's)\n"
           "  --windows-build DIR   the Windows build with disc_walk.exe and tapcheck.exe\n"
           "                        (default: build/windows of this program's source tree)\n"
           "\n"
           "Needs Wine, Xvfb and the Windows build (cmake --preset windows && cmake --build\n"
           "build/windows). Exit status: 0 when each start went as the check foresaw, 1\n"
           "when one did not (the report says which), 2 for a usage error or when the\n"
           "walk could not be made.\n";
}

}  // namespace

int RunWalkCommand(const std::vector<std::string>& arguments, const std::string& program) {
    std::string disc, out, windowsBuild, installWait, codePage;
    auto usageError = [&](const std::string& why) {
        std::cerr << program << ": " << why << "\n(" << program << " --help tells how to use it)\n";
        return walkUsage;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            std::cout << UsageText();
            return walkAsForeseen;
        }
        if (a == "--out" || a == "--install-wait" || a == "--windows-build" || a == "--code-page") {
            if (i + 1 == arguments.size()) return usageError(a + " needs a value");
            const std::string& value = arguments[++i];
            (a == "--out" ? out : a == "--install-wait" ? installWait : a == "--code-page" ? codePage : windowsBuild) =
                value;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (disc.empty()) {
            disc = a;
        } else {
            return usageError("only one disc can be walked at a time");
        }
    }
    if (disc.empty()) return usageError("no disc folder or image given");
    if (!installWait.empty()) {
        const bool digits = installWait.size() <= 4 && installWait.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(installWait) < 1 || std::stoi(installWait) > 3600) {
            return usageError("--install-wait needs a number of seconds from 1 to 3600");
        }
    }
    // The default prefix is Western (1252); another code page has a locale.
    std::string locale;
    if (!codePage.empty()) {
        const bool digits = codePage.size() <= 5 && codePage.find_first_not_of("0123456789") == std::string::npos;
        const char* found = digits ? AnsiCodePageLocale(std::stoul(codePage)) : nullptr;
        if (found == nullptr) {
            return usageError(std::string("--code-page needs one of Windows' ANSI code pages, ") + ansiCodePageList);
        }
        if (codePage != "1252") locale = found;
    }
    const bool image = IsFile(disc);
    if (!image && !IsFolder(disc)) return usageError(disc + " is neither a disc folder nor an image file");

    // BUILD/bin/tapdisc: the source tree is three folders up.
    const std::string root = AboveSelf(3);
    const std::string script = root + "/scripts/walk-disc.sh";
    if (root.empty() || !IsFile(script)) {
        std::cerr << program << ": the walk's script is not where this program expects it (" << script
                  << "); run the tapdisc of a build folder in the source tree\n";
        return walkUsage;
    }
    if (windowsBuild.empty()) windowsBuild = root + "/build/windows";
    for (const char* needed : {"disc_walk.exe", "tapcheck.exe"}) {
        if (!IsFile(windowsBuild + "/bin/" + needed)) {
            std::cerr << program << ": the Windows build is missing: no " << windowsBuild << "/bin/" << needed
                      << "\nBuild it first: cmake --preset windows && cmake --build build/windows\n";
            return walkUsage;
        }
    }
    if (out.empty()) out = DefaultOut(disc, image);
    std::cout << program << ": the screenshots and the report go to " << out << "\n" << std::flush;

    std::vector<std::string> command = {"bash", script};
    if (!installWait.empty()) command.insert(command.end(), {"--install-wait", installWait});
    if (!locale.empty()) command.insert(command.end(), {"--locale", locale});
    command.insert(command.end(), {windowsBuild, disc, out});
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    // The script unpacks an image with this very program.
    const std::string self = SelfPath();
    const pid_t child = fork();
    if (child < 0) {
        std::cerr << program << ": cannot start the walk: " << std::strerror(errno) << "\n";
        return walkUsage;
    }
    if (child == 0) {
        if (!self.empty()) setenv("CDTOOLS_TAPDISC", self.c_str(), 1);
        execvp(argv[0], argv.data());
        std::cerr << program << ": cannot run bash: " << std::strerror(errno) << "\n";
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : walkUsage;
    std::cout << program << ": the screenshots and the report are in " << out << "\n";
    if (code == walkAsForeseen || code == walkNotAsForeseen) return code;
    return walkUsage;
}
