// `Kestrix.exe /report FILE` under Wine: the file holds the lines the
// running inspector's System Info page shows, it is written without a
// window, and a file that can't be written gives a non-zero exit and one
// line on the standard error.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "inspector/core/report_text.h"
#include "inspector/core/system_info_lines.h"
#include "tests/wine/inspector_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using inspector_test::InspectorSession;
using inspector_test::systemInfoTab;

namespace {

std::string Kestrix() { return BinDir() + "\\Kestrix.exe"; }

std::optional<std::string> ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The two measurements that move between two runs on a live machine: the
// free space of the host's disks (other programs write to them) and the
// processor speed (measured anew each run). Their lines agree up to the
// number; every other line must be equal to the character.
bool NumbersClose(const std::string& a, const std::string& b, double relative, double absolute) {
    const auto digitsAt = [](const std::string& s) { return s.find_first_of("0123456789", ReportValueColumn()); };
    const size_t atA = digitsAt(a), atB = digitsAt(b);
    if (atA == std::string::npos || atA != atB || a.substr(0, atA) != b.substr(0, atB)) return false;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str() + atA, &endA);
    const double y = std::strtod(b.c_str() + atB, &endB);
    if (std::string(endA) != std::string(endB)) return false;
    const double difference = x > y ? x - y : y - x;
    return difference <= absolute || difference <= relative * (x > y ? x : y);
}

bool LinesAgree(const std::string& report, const std::string& page) {
    if (report == page) return true;
    if (report.find(" KB free") != std::string::npos) return NumbersClose(report, page, 0.01, 4 * 1024 * 1024);
    if (report.rfind("CPU Speed:", 0) == 0) return NumbersClose(report, page, 0.05, 20);
    return false;
}

TEST(InspectorReportTest, FileHoldsTheLinesThePageShows) {
    InspectorSession inspector;
    ASSERT_NE(inspector.main(), nullptr);
    HWND page = inspector.Page(systemInfoTab);
    ASSERT_NE(page, nullptr);
    const CollectedReport shown = inspector_test::ShownReport(page);
    const std::string expected = ReportText(shown.Values(), shown.DriveLines());

    TempDir folder;
    const std::string file = folder.Path() + "\\report.txt";
    const CapturedRun run = RunCapturingOutput(Kestrix(), "/report \"" + file + "\"");
    ASSERT_TRUE(run.ended) << "still running; windows:\n" << DescribeTopWindows();
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.windowsSeen, 0u) << "a window was shown";
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput, "");

    const std::optional<std::string> written = ReadWholeFile(file);
    ASSERT_TRUE(written.has_value()) << "no file " << file;
    ASSERT_GE(written->size(), 2u);
    EXPECT_EQ(written->substr(written->size() - 2), "\r\n");
    // Every line ends in CR LF: as many LF as CR LF.
    size_t lineFeeds = 0, crlf = 0;
    for (size_t i = 0; i < written->size(); ++i) {
        if ((*written)[i] == '\n') ++lineFeeds;
        if ((*written)[i] == '\r' && i + 1 < written->size() && (*written)[i + 1] == '\n') ++crlf;
    }
    EXPECT_EQ(lineFeeds, crlf);

    const std::vector<std::string> got = SplitLines(*written);
    const std::vector<std::string> want = SplitLines(expected);
    ASSERT_EQ(got.size(), want.size()) << "file:\n" << *written << "page:\n" << expected;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(LinesAgree(got[i], want[i])) << "file:  \"" << got[i] << "\"\npage:  \"" << want[i] << "\"";
    }
    // The page shows every line filled in this prefix; so does the file.
    for (const SystemInfoLine& line : SystemInfoLines()) {
        EXPECT_NE(written->find(std::string(line.label) + " "), std::string::npos) << line.label << " has no value";
    }
}

// Without cpuinf32.dll beside it: the processor lines stay empty, no message
// box waits for anybody, and the run succeeds.
TEST(InspectorReportTest, MissingProcessorLibraryLeavesItsLinesEmptyWithoutAMessage) {
    TempDir folder;
    const std::string copy = folder.Path() + "\\Kestrix.exe";
    ASSERT_TRUE(CopyFileA(Kestrix().c_str(), copy.c_str(), FALSE));
    const CapturedRun run = RunCapturingOutput(copy, "/report report.txt", folder.Path(), 20000);
    ASSERT_TRUE(run.ended) << "it waited (for a message box?); windows:\n" << DescribeTopWindows();
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.windowsSeen, 0u);
    EXPECT_EQ(run.standardError, "");
    const std::optional<std::string> written = ReadWholeFile(folder.Path() + "\\report.txt");
    ASSERT_TRUE(written.has_value()) << "no file; a relative name is taken from the current folder";
    const std::vector<std::string> lines = SplitLines(*written);
    ASSERT_GE(lines.size(), 9u) << *written;
    EXPECT_EQ(lines[0], "CPU Type:");
    EXPECT_EQ(lines[1], "CPU Speed:");
    EXPECT_EQ(lines[2], "MMX Technology:");
    EXPECT_EQ(lines[3].rfind("Hard Drives:      ", 0), 0u) << lines[3];
    EXPECT_EQ(lines.back().rfind("Operating System: Windows", 0), 0u) << lines.back();
}

struct FailureCase {
    const char* name;
    enum { MissingFolder, AFolder, HeldOpen, NoFileNamed, SpacesUnquoted } kind;
    DWORD exitCode;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class InspectorReportFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InspectorReportFailureTest, NonZeroExitAndOneLineOnTheStandardError) {
    const FailureCase& c = GetParam();
    TempDir folder;
    std::string target;
    std::unique_ptr<ScratchFile> existing;
    std::unique_ptr<HeldFile> held;
    switch (c.kind) {
    case FailureCase::MissingFolder: target = folder.Path() + "\\no such folder\\report.txt"; break;
    case FailureCase::AFolder: target = folder.Path(); break;
    case FailureCase::HeldOpen:
        existing = std::make_unique<ScratchFile>(folder.Path() + "\\report.txt", "earlier report\r\n");
        ASSERT_TRUE(existing->Made());
        held = std::make_unique<HeldFile>(existing->path, 0);
        ASSERT_TRUE(held->Holding());
        target = existing->path;
        break;
    case FailureCase::NoFileNamed: break;
    case FailureCase::SpacesUnquoted:
        // The folder exists, so the name typed whole could be written.
        ASSERT_TRUE(CreateDirectoryA((folder.Path() + "\\two words").c_str(), nullptr));
        target = folder.Path() + "\\two words\\report.txt";
        break;
    }
    std::string arguments = "/report \"" + target + "\"";
    if (c.kind == FailureCase::NoFileNamed) arguments = "/report";
    if (c.kind == FailureCase::SpacesUnquoted) arguments = "/report " + target;
    const CapturedRun run = RunCapturingOutput(Kestrix(), arguments);
    ASSERT_TRUE(run.ended) << "windows:\n" << DescribeTopWindows();
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.windowsSeen, 0u);
    EXPECT_EQ(run.standardOutput, "");
    // One line, CR LF at its end and nowhere else, naming the program and
    // (when there is one) the file.
    ASSERT_GE(run.standardError.size(), 2u);
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
    EXPECT_EQ(run.standardError.substr(run.standardError.size() - 2), "\r\n");
    EXPECT_EQ(run.standardError.rfind("Kestrix: ", 0), 0u) << run.standardError;
    if (!target.empty()) {
        EXPECT_NE(run.standardError.find(target), std::string::npos) << run.standardError;
    }
    if (existing) {
        held.reset();
        EXPECT_EQ(ReadWholeFile(existing->path), std::optional<std::string>("earlier report\r\n"));
    }
    EXPECT_FALSE(Exists(folder.Path() + "\\no such folder"));
    // Neither the name's first word nor the whole name was written.
    EXPECT_FALSE(Exists(folder.Path() + "\\two"));
    EXPECT_FALSE(Exists(folder.Path() + "\\two words\\report.txt"));
    RemoveDirectoryA((folder.Path() + "\\two words").c_str());
}

const FailureCase failureCases[] = {
    {"MissingFolder", FailureCase::MissingFolder, 1},
    {"NameOfAFolder", FailureCase::AFolder, 1},
    {"FileHeldOpenByAnotherProgram", FailureCase::HeldOpen, 1},
    {"NoFileNamed", FailureCase::NoFileNamed, 2},
    {"NameWithSpacesNotQuoted", FailureCase::SpacesUnquoted, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, InspectorReportFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An argument the inspector does not know changes nothing: the window comes.
TEST(InspectorReportTest, UnknownArgumentIsIgnored) {
    InspectorSession inspector(Kestrix(), "", "/bogus report.txt");
    ASSERT_NE(inspector.main(), nullptr) << "no window; windows:\n" << DescribeTopWindows();
    EXPECT_FALSE(Exists(BinDir() + "\\report.txt"));
    ASSERT_TRUE(BringToFront(inspector.main()));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(inspector.program().WaitForExit(5000));
    EXPECT_EQ(inspector.program().ExitCode(), 0u);
}

}  // namespace
