// ReadLaunchParameters, the parameter file reader with ParseHotRect on the
// rectangle lines, on a tapstart.txt whose line 5 is one long rectangle line,
// at two lengths: the time at the longer line against the time at the
// shorter, which is 2x when the time grows linearly with the line. Once in a
// single-byte code page, once in a double-byte one (lead bytes walked from
// the start of the line). Each time is the median of the runs.
//   parameter_line_bench [RUNS] [FOLDER]
// RUNS is at least 15 (the default). FOLDER receives the files while they
// are measured; by default a new folder under TMPDIR, removed afterwards.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/host_bench.h"
#include "fakes/fake_code_page.h"
#include "launcher/core/launch_parameters.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"
#include "platform/files/files_posix.h"

namespace {

constexpr size_t longLine = 100'000'000;
constexpr size_t shortLine = longLine / 2;

// Line 5 of `length` bytes: a first number of nearly all of it, then three
// short ones, so every search and the first number cross the whole line. In
// a double-byte code page, pairs of a lead byte and a second byte that is a
// space come first, which no search may take for a separator.
std::string ParameterFile(size_t length, bool doubleByte) {
    const std::string tail = " 20 30 40";
    std::string line;
    line.reserve(length);
    if (doubleByte) {
        while (line.size() + 2 < length / 2) line += "\x81 ";
    }
    line.append(length - tail.size() - line.size(), '7');
    line += tail;
    return "Software\\Acme\nPath\nsetup.exe\nsplash.bmp\n" + line + "\n1 2 3 4\n5 6 7 8\n";
}

// Seconds that one read of `folder`/tapstart.txt takes, by its bare name.
double ReadSeconds(const std::string& folder, const CodePage& codePage) {
    if (chdir(folder.c_str()) != 0) {
        std::perror("chdir");
        std::exit(2);
    }
    PosixFileOpener files;
    LaunchParameters params;
    bool read = false;
    const double seconds = bench::Seconds([&] { read = ReadLaunchParameters(files, codePage, params); });
    if (!read || params.launchRect.top != 20 || params.launchRect.bottom != 40 || params.exitRect.left != 1) {
        std::fprintf(stderr, "parameter_line_bench: %s/tapstart.txt did not read as written\n", folder.c_str());
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::Runs(argc, argv);
    bench::Folder folder(argc, argv);
    const std::string shortFolder = folder.path + "/short", longFolder = folder.path + "/long";
    std::filesystem::create_directories(shortFolder);
    std::filesystem::create_directories(longFolder);
    const SingleByteCodePage singleByte;
    const FakeCodePage japanese = FakeCodePage::Japanese();
    struct Case {
        const char* what;
        const CodePage& codePage;
        bool doubleByte;
    };
    for (const Case& c : {Case{"single-byte code page", singleByte, false},
                          Case{"double-byte code page", japanese, true}}) {
        std::fprintf(stderr, "ReadLaunchParameters, %s: %d runs at each length\n", c.what, runs);
        folder.Save("short/tapstart.txt", ParameterFile(shortLine, c.doubleByte));
        folder.Save("long/tapstart.txt", ParameterFile(longLine, c.doubleByte));
        // Once each to fill the page cache, then the two lengths in turn, so
        // that whatever else the machine does weighs on both alike.
        ReadSeconds(shortFolder, c.codePage);
        ReadSeconds(longFolder, c.codePage);
        std::vector<double> shortTimes, longTimes;
        for (int run = 0; run < runs; ++run) {
            shortTimes.push_back(ReadSeconds(shortFolder, c.codePage));
            longTimes.push_back(ReadSeconds(longFolder, c.codePage));
        }
        const double shortTime = bench::Median(shortTimes), longTime = bench::Median(longTimes);
        const double ratio = longTime / shortTime;
        bench::Row(std::string("ReadLaunchParameters + ParseHotRect, 100 MB line 5 against 50 MB, ") + c.what,
                   bench::Format("%.0f ms", longTime * 1000), bench::Format("%.0f ms (50 MB line)", shortTime * 1000),
                   ratio, "<= 2.20x (linear: 2x)", ratio <= 2.2);
    }
    return 0;
}
