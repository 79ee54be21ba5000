/*
 * Reads a package's facts in a forked child and brings them back through a pipe as lines of text.
 * ReadPackageFacts starts the child, which limits itself, lets Answer query libmsi, writes the
 * result and exits. The parent collects the bytes until the pipe closes or a bound is reached,
 * ends and reaps the child, and hands the text to ParsePackageAnswer. The facts count as read only
 * when the closing "end" line has arrived.
 */
#include "launcher/authoring/check/package_facts.h"

#include <fcntl.h>
#include <libmsi.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files/descriptor_posix.h"

namespace {

// The child's bounds: a package's tables are small beside this, and libmsi
// reads the file lazily.
constexpr rlim_t childMemory = rlim_t{512} << 20;
constexpr rlim_t childSeconds = 10;
// Elapsed time, kept by the parent. The child's own limit counts processor time only, so a child
// that merely waits would never reach it.
constexpr int waitMilliseconds = 15000;
constexpr size_t maxAnswer = 4096;
constexpr size_t maxValue = 200;
constexpr int maxRows = 100000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool boundMemory = false;  // the sanitizer's shadow memory needs the address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool boundMemory = false;
#else
constexpr bool boundMemory = true;
#endif
#else
constexpr bool boundMemory = true;
#endif

// A value as one line: tabs and line ends made blanks, its length bounded.
std::string OneLine(const char* text) {
    // A line end left in a value would begin a new line of the answer and be parsed as one. Null
    // gives an empty text.
    std::string out = text ? std::string(text).substr(0, maxValue) : std::string();
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// Takes over the error and frees it, after copying its message; the caller must not use it again.
// A null error gives the plain sentence alone.
std::string ErrorText(GError* error, const char* what) {
    const std::string text = std::string(what) + (error && error->message ? ": " + OneLine(error->message) : "");
    if (error) g_error_free(error);
    return text;
}

// In the child: the answer for the package behind /proc/self/fd/N.
std::string Answer(int fd) {
    // The child inherits the descriptor through fork, so this path leads to the very file the
    // caller opened, without looking its name up again.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    GError* error = nullptr;
    LibmsiDatabase* db = libmsi_database_new(path.c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, &error);
    if (!db) return "error\t" + ErrorText(error, "it is no package the Windows Installer can open") + "\n";
    std::string out;
    LibmsiQuery* query = libmsi_query_new(db, "SELECT `Property`, `Value` FROM `Property`", &error);
    // The error is cleared before its next use, as GLib expects a null GError pointer at the start
    // of each call.
    if (!query) {
        // A package without a Property table sets nothing: per user.
        g_clear_error(&error);
    } else if (libmsi_query_execute(query, nullptr, &error)) {
        for (int row = 0; row < maxRows; ++row) {
            LibmsiRecord* record = libmsi_query_fetch(query, &error);
            // Null stands for the end of the rows as well as for a failed fetch; the clear after
            // the loop covers both.
            if (!record) break;
            gchar* name = libmsi_record_get_string(record, 1);
            if (name && (std::string(name) == "ALLUSERS" || std::string(name) == "MSIINSTALLPERUSER")) {
                gchar* value = libmsi_record_get_string(record, 2);
                out += std::string(name) + "\t" + OneLine(value) + "\n";
                g_free(value);
            }
            g_free(name);
            g_object_unref(record);
        }
        g_clear_error(&error);
    } else {
        g_clear_error(&error);
    }
    if (query) g_object_unref(query);
    if (LibmsiSummaryInfo* summary = libmsi_summary_info_new(db, 0, &error)) {
        // Without an integer there no WORDCOUNT line is written, and wordCount stays none instead
        // of becoming 0.
        if (libmsi_summary_info_get_property_type(summary, LIBMSI_PROPERTY_SOURCE, nullptr) ==
            LIBMSI_PROPERTY_TYPE_INT) {
            out += "WORDCOUNT\t" +
                   std::to_string(libmsi_summary_info_get_int(summary, LIBMSI_PROPERTY_SOURCE, nullptr)) + "\n";
        }
        g_object_unref(summary);
    }
    g_clear_error(&error);
    g_object_unref(db);
    return out + "end\n";
}

// Milliseconds on a clock that setting the system's time does not move: 5 s and 250000000 ns give
// 5250.
int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

// An "error" line returns at once with its reason and read still false. Lines with other unknown
// names are skipped.
PackageFacts ParsePackageAnswer(const std::string& answer) {
    PackageFacts facts;
    bool ended = false;
    for (size_t at = 0; at < answer.size() && !ended;) {
        size_t end = answer.find('\n', at);
        if (end == std::string::npos) break;  // a line cut off: the child did not finish
        const std::string line = answer.substr(at, end - at);
        at = end + 1;
        const size_t tab = line.find('\t');
        // Without a tab find gives npos, so the whole line is the name, as for "end".
        const std::string name = line.substr(0, tab);
        const std::string value = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (name == "end") {
            ended = true;
        } else if (name == "error") {
            facts.why = value;
            return facts;
        } else if (name == "ALLUSERS") {
            facts.allUsers = value;
        } else if (name == "MSIINSTALLPERUSER") {
            facts.installPerUser = value;
        } else if (name == "WORDCOUNT") {
            char* stop = nullptr;
            const long long number = std::strtoll(value.c_str(), &stop, 10);
            // Takes whole numbers only: "2x" stops at the x and is ignored. A number too large for
            // strtoll is clamped to a limit outside the 32-bit range and so drops out too.
            if (!value.empty() && *stop == '\0' && number >= INT32_MIN && number <= INT32_MAX) {
                facts.wordCount = static_cast<int32_t>(number);
            }
        }
    }
    facts.read = ended;
    if (!ended) {
        // Values from an unfinished answer are dropped, so no verdict rests on half of the facts.
        facts = PackageFacts{};
        facts.why = "reading it did not finish within the check's bounds of memory and time";
    }
    return facts;
}

PackageFacts ReadPackageFacts(int fd) {
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0) return Unread("no pipe for the package reader");
    Descriptor from(pipes[0]), to(pipes[1]);
    const pid_t child = fork();
    if (child < 0) return Unread("the package reader could not be started");
    if (child == 0) {
        // Quiet, bounded, and gone at the first fault.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        if (boundMemory) {
            const rlimit memory{childMemory, childMemory};
            setrlimit(RLIMIT_AS, &memory);
        }
        const rlimit seconds{childSeconds, childSeconds};
        setrlimit(RLIMIT_CPU, &seconds);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const std::string answer = Answer(fd);
        WriteAll(to.Get(), answer.data(), answer.size());
        // Leaves without running the exit handlers and destructors that the child copied from its
        // parent.
        _exit(0);
    }
    // While the parent held its own writing end, read would never report the end of the pipe, and
    // each package would take the full waiting time.
    to.Reset();
    std::string answer;
    const int64_t deadline = Now() + waitMilliseconds;
    char buffer[1024];
    for (;;) {
        const int64_t left = deadline - Now();
        pollfd watch{from.Get(), POLLIN, 0};
        if (left <= 0 || poll(&watch, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t got = read(from.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(buffer, static_cast<size_t>(got));
        if (answer.size() > maxAnswer) break;
    }
    // Comes before waitpid, which would otherwise wait for a child that is still busy. The child
    // is not yet reaped, so its process number cannot have passed to another process.
    kill(child, SIGKILL);  // ended already, or out of time
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ParsePackageAnswer(answer);
}
