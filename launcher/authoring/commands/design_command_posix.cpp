// tapdisc design: the splash as the launcher shows it, in the browser, with
// its three regions to drag; saved back into the description.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/design/design_server.h"
#include "launcher/authoring/exit_status.h"

// Serves the design page of one description until a signal or the page ends it. The arguments are
// read first, then the ending signals blocked, the token, session and server made and the port
// bound, and only then is the address printed and opened in the browser. Serve holds the main
// thread while a waiter thread sleeps in sigwait; Ctrl+C and the page's close both arrive there as
// a signal, and the waiter calls Stop.
extern char** environ;

namespace {

std::string Usage(const std::string& program) {
    return "Usage: " + program + " [--port N] [--no-browser] DISC.toml\n"
           "\n"
           "Shows the description's splash picture as the launcher will show it (converted\n"
           "to its 8-bit BMP at picture_size), on the screen sizes it meets, with the start,\n"
           "exit and install regions to drag, resize and nudge with the arrow keys. The\n"
           "check's findings are listed as you go, and hovering says what a click there\n"
           "does. Save writes the regions (and picture_size, picture_fit when changed) back\n"
           "into DISC.toml, changing nothing else of it, and refuses when the file changed\n"
           "on disk since the page read it.\n"
           "\n"
           "The page is served on 127.0.0.1 only, at an address with a random token that\n"
           "this command prints; it ends with Ctrl+C or the page's Close.\n"
           "\n"
           "  --port N       listen on port N (default: a free one)\n"
           "  --no-browser   only print the address; do not open the default browser\n"
           "\n"
           "Exit status: 0 ended, 1 the server could not start, 2 usage error.\n";
}

// The default browser on the address, started without a shell; its end is
// waited for aside, so it leaves no zombie.
void OpenBrowser(const std::string& address) {
    // A writable string, because argv takes char* and not const char*. posix_spawnp leaves the
    // strings unchanged, which the const_cast on the address relies on.
    std::string opener = "xdg-open";
    std::vector<char*> argv = {opener.data(), const_cast<char*>(address.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's output and error go to /dev/null, so what the browser prints does not mix
    // with this command's messages.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The browser gets the signals this program holds back for itself.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, opener.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number instead of setting errno. A failed start is only told,
    // and the page is served all the same.
    if (failed != 0) {
        std::cout << "(no xdg-open here: open the address above in your browser)\n" << std::flush;
        return;
    }
    // child is copied in, because the detached thread outlives this call.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

}  // namespace

int RunDesignCommand(const std::vector<std::string>& arguments, const std::string& program) {
    std::string file;
    int port = 0;
    bool browser = true;
    const auto option = [&port, &browser](const std::string& a, const ArgumentValue& value, std::string& error) {
        if (a == "--port") {
            std::string number;
            // The result is not needed: a missing value leaves number empty, and the digit test
            // below refuses that.
            value(number);
            // Five digits at most keep stoi within int: 99999 converts and fails the range below,
            // while 123456 and -1 become 0 and fail it too.
            const bool digits = !number.empty() && number.size() <= 5 &&
                                number.find_first_not_of("0123456789") == std::string::npos;
            port = digits ? std::stoi(number) : 0;
            if (port < 1 || port > 65535) error = "--port needs a port number, 1 to 65535";
        } else if (a == "--no-browser") {
            browser = false;
        } else {
            return false;
        }
        return true;
    };
    if (const std::optional<int> end = ReadDescriptionArguments(arguments, program, Usage(program), option, file)) {
        return *end;
    }

    // Ctrl+C and the page's close are taken by one thread that waits for
    // them, so the server stops outside any signal handler.
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&ending, signal);
    // A new thread inherits the mask, so this comes before the first one starts; otherwise a
    // signal could end the process from a thread that does not block it, and sigwait would never
    // see it.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    const std::string token = NewDesignToken();
    if (token.empty()) {
        std::cerr << program << ": the system gives no random bytes for the session's token\n";
        return exitRefused;
    }
    DesignSession session(file, BuiltProgramFolders());
    DesignServer server(session, token);
    std::string error;
    // Port 0, left when there is no --port, stands for a free one, so the address is asked for
    // only after Bind.
    if (!server.Bind(port, error)) {
        std::cerr << program << ": " << error << "\n";
        return exitRefused;
    }
    std::cout << "The design page for " << file << ":\n  " << server.Address()
              << "\n(only this machine can reach it; Ctrl+C or the page's Close ends it)\n"
              << std::flush;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&ending, &signal);
        server.Stop();
    });
    if (browser) OpenBrowser(server.Address());
    // The page's close goes through the waiter too, so Stop is called from one place whichever way
    // the end comes.
    server.Serve([&waiter] { pthread_kill(waiter.native_handle(), SIGUSR1); });
    // Ended by a signal, the waiter has stopped the server; ended otherwise,
    // the waiter is told to end.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    // The waiter uses ending and server by reference, so it has to be over before they are
    // destroyed.
    waiter.join();
    std::cout << "design page closed\n";
    return exitDone;
}
