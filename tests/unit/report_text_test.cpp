/*
 * Tests a plain-text machine report on its whole way, from the readers of system and processor
 * data to the saved file and the exit code. Fake queries and a fake processor library stand in for
 * the machine; CollectReport reads them when called, so a case has to alter the fakes first, and
 * ReportText then lays the values out as labelled lines. A second group covers the command line:
 * SplitCommandLine turns the raw line into words, and ReadInspectorRequest turns words into a mode
 * and a file name. SaveReport joins both halves, taking such a request and reporting failures
 * through an error callback.
 */
#include "inspector/core/report_command.h"
#include "inspector/core/report_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_cpu_library.h"
#include "fakes/fake_files.h"
#include "fakes/fake_system_queries.h"
#include "platform/app/command_line.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of InspectorRequest. Moved into the unnamed namespace below, it would no longer be found, and
// failures would not show the mode and file.
void PrintTo(const InspectorRequest& request, std::ostream* out) {
    *out << "mode " << static_cast<int>(request.mode) << ", file \"" << request.reportFile << "\"";
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Drive = FakeSystemQueries::Drive;

// The arguments are not in the order of the DiskFreeSpace members, so the braces rearrange them.
// The product of the three is the free space in bytes: 2048 * 512 * 8 = 8388608, which the report
// shows as 8192 KB.
DiskFreeSpace Space(uint32_t freeClusters, uint32_t bytesPerSector, uint32_t sectorsPerCluster) {
    return DiskFreeSpace{sectorsPerCluster, bytesPerSector, freeClusters};
}

// A machine as the readers see it; each case changes what it is about.
struct Machine {
    FakeSystemQueries queries;
    FakeCpuLibraryLoader cpu;

    // The defaults fill every line of the report, so a case that removes or alters one value shows
    // its effect against otherwise unchanged lines. Changing a default here means changing the
    // expected text of nearly every case below.
    Machine() {
        queries.SetDrives({{"C:\\", {DriveKind::Fixed, Space(2048, 512, 8)}}, {"D:\\", {DriveKind::Cdrom, {}}}});
        queries.screen = ScreenCaps{1024, 768, 32, 1};
        queries.waveDevices = {std::string("Out: default")};
        // 2147483647 / 1024 is just under 2097152; the expected 2097151 KB shows that the
        // remainder is dropped, not rounded.
        queries.totalPhysicalMemory = uint64_t{2147483647};
        // In the expected text the service pack follows the build number with no space between
        // them: "7601Service Pack 1".
        queries.version = OsVersion{6, 1, 7601, PlatformId::Win32Nt, "Service Pack 1"};
        cpu.code = 6;
        // Bit 23 is the one set here, and the MMX line reads "Yes"; the clone case clears all bits
        // and gets "No".
        cpu.features = 0x800000;
        cpu.speed = CpuSpeedRecord{1000, 10, 0, 2394};
    }
};

// The change is a plain function pointer, so the lambdas in the table cannot capture anything; all
// they may touch is the Machine handed to them.
struct ReportCase {
    const char* name;
    void (*change)(Machine&);
    std::string expected;
};

const ReportCase reportCases[] = {
    {"every line filled", [](Machine&) {},
     "CPU Type:         Intel Pentium II\r\n"
     "CPU Speed:        2394 MHz\r\n"
     "MMX Technology:   Yes\r\n"
     "Hard Drives:      C:\\    8192 KB free\r\n"
     "CDROM Drives:     D:\\  \r\n"
     "Display:          1024 X 768, 32-bit color\r\n"
     "Audio Device:     Out: default\r\n"
     "Physical Memory:  2097151 KB\r\n"
     "Operating System: Windows NT  ver 6.1  7601Service Pack 1\r\n"},
    // The page's lines stay empty; so do the file's, label alone.
    {"processor library missing", [](Machine& m) { m.cpu.outcome = CpuLibraryOutcome::Absent; },
     "CPU Type:\r\n"
     "CPU Speed:\r\n"
     "MMX Technology:\r\n"
     "Hard Drives:      C:\\    8192 KB free\r\n"
     "CDROM Drives:     D:\\  \r\n"
     "Display:          1024 X 768, 32-bit color\r\n"
     "Audio Device:     Out: default\r\n"
     "Physical Memory:  2097151 KB\r\n"
     "Operating System: Windows NT  ver 6.1  7601Service Pack 1\r\n"},
    {"no CD-ROM drive, no sound, no screen, no version",
     [](Machine& m) {
         // Two kinds of absence differ in the output: without CD-ROM drives or wave devices a
         // starred notice fills the line, while a missing screen or version leaves the bare label
         // with no trailing spaces.
         m.queries.SetDrives({{"C:\\", {DriveKind::Fixed, Space(2048, 512, 8)}}});
         m.queries.waveDevices.clear();
         m.queries.screen.reset();
         m.queries.version.reset();
     },
     "CPU Type:         Intel Pentium II\r\n"
     "CPU Speed:        2394 MHz\r\n"
     "MMX Technology:   Yes\r\n"
     "Hard Drives:      C:\\    8192 KB free\r\n"
     "CDROM Drives:     **** NO CDROM DRIVES DETECTED ****\r\n"
     "Display:\r\n"
     "Audio Device:     **** NO WAVE PLAYBACK DEVICES DETECTED ****\r\n"
     "Physical Memory:  2097151 KB\r\n"
     "Operating System:\r\n"},
    // Sorted by drive as the list box sorts them, one under the other;
    // CD-ROM drives and unreadable disks are no hard-drive lines.
    {"several fixed disks",
     [](Machine& m) {
         // Z is listed first but comes out last. Its 2000000 * 512 * 8 = 8192000000 bytes do not
         // fit in 32 bits, so the expected 8000000 KB also guards the width of the arithmetic. G
         // is the small end: 1 * 512 * 2 = 1024 bytes, exactly 1 KB. Lines after the first carry
         // spaces in place of the label.
         m.queries.SetDrives({{"Z:\\", {DriveKind::Fixed, Space(2000000, 512, 8)}},
                              {"C:\\", {DriveKind::Fixed, Space(2048, 512, 8)}},
                              {"E:\\", {DriveKind::Cdrom, {}}},
                              {"F:\\", {DriveKind::Fixed, std::nullopt}},
                              {"G:\\", {DriveKind::Fixed, Space(1, 512, 2)}}});
     },
     "CPU Type:         Intel Pentium II\r\n"
     "CPU Speed:        2394 MHz\r\n"
     "MMX Technology:   Yes\r\n"
     "Hard Drives:      C:\\    8192 KB free\r\n"
     "                  G:\\    1 KB free\r\n"
     "                  Z:\\    8000000 KB free\r\n"
     "CDROM Drives:     E:\\  \r\n"
     "Display:          1024 X 768, 32-bit color\r\n"
     "Audio Device:     Out: default\r\n"
     "Physical Memory:  2097151 KB\r\n"
     "Operating System: Windows NT  ver 6.1  7601Service Pack 1\r\n"},
    {"no fixed disk, clone processor not measured",
     [](Machine& m) {
         m.queries.SetDrives({{"D:\\", {DriveKind::Cdrom, {}}}});
         m.cpu.code = 0x8005;
         m.cpu.features = 0;
         // The last field still holds 2394, as in the default machine, but with the first field
         // and the second at zero the speed is expected as "N/A" and not as 2394 MHz.
         m.cpu.speed = CpuSpeedRecord{0, 0, 0, 2394};
     },
     "CPU Type:         Intel Pentium Clone\r\n"
     "CPU Speed:        N/A\r\n"
     "MMX Technology:   No\r\n"
     "Hard Drives:\r\n"
     "CDROM Drives:     D:\\  \r\n"
     "Display:          1024 X 768, 32-bit color\r\n"
     "Audio Device:     Out: default\r\n"
     "Physical Memory:  2097151 KB\r\n"
     "Operating System: Windows NT  ver 6.1  7601Service Pack 1\r\n"},
};

class ReportTextTest : public ::testing::TestWithParam<ReportCase> {};

// Each case gets a fresh Machine, so changes do not leak from one to the next. The whole text is
// compared, so spacing, line order and line ends count as much as the values.
TEST_P(ReportTextTest, TheLinesOfThePageFromTheSameReaders) {
    Machine machine;
    GetParam().change(machine);
    const CollectedReport report = CollectReport(machine.queries, machine.cpu);
    EXPECT_EQ(ReportText(report.Values(), report.DriveLines()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Machines, ReportTextTest, ::testing::ValuesIn(reportCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "several fixed disks" becomes "several_fixed_disks".
                             // Names also have to be unique, so two cases must not differ in
                             // punctuation alone.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values, which a signed char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The values go out as the page holds them: bytes of the system's code page
// (here a Shift-JIS device name) untouched, trailing spaces kept.
TEST(ReportText, ValuesAreCopiedByteForByte) {
    SystemReport report;
    report.audioDevice = "\x83\x54\x83\x45\x83\x93\x83\x68";
    report.cdromDrives = "D:\\  E:\\  ";
    const std::string text = ReportText(report, {});
    EXPECT_NE(text.find("Audio Device:     \x83\x54\x83\x45\x83\x93\x83\x68\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CDROM Drives:     D:\\  E:\\  \r\n"), std::string::npos) << text;
    // The first line feed has to sit one place after the start of the first CR LF pair, so no bare
    // line feed can come before it.
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1) << "every line ends in CR LF";
}

// ---- The command line ----

TEST(SplitCommandLine, WordsAsTheRuntimeSplitsThem) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"Kestrix.exe", {"Kestrix.exe"}},
        {"\"C:\\Program Files\\Kestrix.exe\" /report out.txt", {"C:\\Program Files\\Kestrix.exe", "/report", "out.txt"}},
        {"Kestrix  /report   \"C:\\My Reports\\a b.txt\"  ", {"Kestrix", "/report", "C:\\My Reports\\a b.txt"}},
        {"K /report C:\\dir\\", {"K", "/report", "C:\\dir\\"}},
        {"K \"C:\\dir\\\\\" x", {"K", "C:\\dir\\", "x"}},
        {"K a\\\"b \"c\"\"d\"", {"K", "a\"b", "c\"d"}},
        {"K \"\"", {"K", ""}},
        {"K\ta\tb", {"K", "a", "b"}},
        {"\"C:\\odd\"name.exe x", {"C:\\oddname.exe", "x"}},
        {"", {""}},
    };
    const SingleByteCodePage ansi;
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line, ansi), c.words) << c.line;
}

// In Shift-JIS 0x5C is the second byte of many characters: it must not be
// taken for a backslash before a quote.
TEST(SplitCommandLine, SecondBytesAreNoBackslashes) {
    class ShiftJis : public CodePage {
    public:
        bool IsLeadByte(uint8_t b) const override { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
    } sjis;
    // A quoted word ending in a character whose second byte is 0x5C: the
    // quote after it closes the word; taken for an escape it would not.
    EXPECT_THAT(SplitCommandLine("K \"C:\\\x95\x5C\" x", sjis), ElementsAre("K", "C:\\\x95\x5C", "x"));
    // The same bytes under a single-byte code page: 0x5C now counts as a backslash and escapes the
    // quote, so the word stays open and swallows the rest of the line, blank and x included.
    const SingleByteCodePage ansi;
    EXPECT_THAT(SplitCommandLine("K \"C:\\\x95\x5C\" x", ansi), ElementsAre("K", "C:\\\x95\" x"));
}

TEST(ReadInspectorRequest, OnlyReportWithAFileLeavesTheWindowOut) {
    using Mode = InspectorRequest::Mode;
    struct Case {
        std::vector<std::string> words;
        Mode mode;
        std::string file;
    };
    // The option is matched as a whole word, in either case, after a slash or a dash; unknown
    // words before it are skipped. Everything after it belongs to the file name, joined with
    // single blanks, which is why a later "/unknown" ends up in the name. An empty name counts as
    // none.
    const Case cases[] = {
        {{"Kestrix.exe"}, Mode::Window, ""},
        {{"Kestrix.exe", "/help"}, Mode::Window, ""},
        {{"Kestrix.exe", "report", "x.txt"}, Mode::Window, ""},
        {{"Kestrix.exe", "/reports", "x.txt"}, Mode::Window, ""},
        {{"Kestrix.exe", "/report", "x.txt"}, Mode::Report, "x.txt"},
        {{"Kestrix.exe", "/REPORT", "C:\\a b\\x.txt"}, Mode::Report, "C:\\a b\\x.txt"},
        {{"Kestrix.exe", "-Report", "x.txt"}, Mode::Report, "x.txt"},
        {{"Kestrix.exe", "/unknown", "/report", "x.txt"}, Mode::Report, "x.txt"},
        // A name with spaces typed without quotes arrives as several words.
        {{"Kestrix.exe", "/report", "C:\\My", "Documents\\x.txt"}, Mode::ReportWithMoreWords,
         "C:\\My Documents\\x.txt"},
        {{"Kestrix.exe", "/report", "x.txt", "/unknown"}, Mode::ReportWithMoreWords, "x.txt /unknown"},
        {{"Kestrix.exe", "/report"}, Mode::ReportWithoutFile, ""},
        {{"Kestrix.exe", "/report", ""}, Mode::ReportWithoutFile, ""},
        // The program's own name is no argument.
        {{"/report", "x.txt"}, Mode::Window, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadInspectorRequest(c.words), (InspectorRequest{c.mode, c.file})) << ::testing::PrintToString(c.words);
    }
}

// ---- The run ----

struct SaveRun {
    Machine machine;
    FakeFileWriter writer;
    std::vector<std::string> errors;

    int Save(const InspectorRequest& request) {
        // The callback stores each line in this object's errors, so a test can check both the
        // wording and the number of lines. The name passed here is the prefix expected on each of
        // them.
        return SaveReport(request, machine.queries, machine.cpu, writer, "Kestrix",
                          [this](const std::string& line) { errors.push_back(line); });
    }
};

InspectorRequest ReportTo(const std::string& file) { return {InspectorRequest::Mode::Report, file}; }

TEST(SaveReport, WritesTheTextToTheFileAndSaysNothing) {
    SaveRun run;
    EXPECT_EQ(run.Save(ReportTo("C:\\out\\report.txt")), 0);
    // The test stops here if the file was not written; indexing a standard map below would
    // otherwise add an empty entry and blur the failure.
    ASSERT_EQ(run.writer.written.count("C:\\out\\report.txt"), 1u);
    const CollectedReport expected = CollectReport(run.machine.queries, run.machine.cpu);
    EXPECT_EQ(run.writer.written["C:\\out\\report.txt"], ReportText(expected.Values(), expected.DriveLines()));
    EXPECT_THAT(run.errors, IsEmpty());
}

TEST(SaveReport, MissingProcessorLibraryStillWritesAndExitsWithZero) {
    SaveRun run;
    run.machine.cpu.outcome = CpuLibraryOutcome::Absent;
    EXPECT_EQ(run.Save(ReportTo("r.txt")), 0);
    // Eleven characters are the nine of "CPU Type:" plus CR LF, so the comparison proves that
    // nothing follows the label.
    EXPECT_EQ(run.writer.written["r.txt"].substr(0, 11), "CPU Type:\r\n");
    EXPECT_THAT(run.errors, IsEmpty());
}

TEST(SaveReport, FileThatCannotBeWrittenGivesOneLineAndCodeOne) {
    SaveRun run;
    // The writer's own reason is expected at the end of the error line, after the path. A failed
    // write gives code 1, while a request that cannot be carried out as typed gives 2.
    run.writer.refusal = "The system cannot find the path specified.";
    EXPECT_EQ(run.Save(ReportTo("Q:\\none\\r.txt")), 1);
    EXPECT_THAT(run.errors, ElementsAre("Kestrix: the report could not be written to Q:\\none\\r.txt: "
                                        "The system cannot find the path specified."));
}

TEST(SaveReport, MoreWordsThanAFileGiveOneLineShowingTheQuotedNameAndCodeTwo) {
    SaveRun run;
    EXPECT_EQ(run.Save({InspectorRequest::Mode::ReportWithMoreWords, "C:\\My Documents\\r.txt"}), 2);
    EXPECT_THAT(run.errors, ElementsAre("Kestrix: /report takes one file name; put a name with spaces in quotes: "
                                        "\"C:\\My Documents\\r.txt\""));
    EXPECT_THAT(run.writer.written, IsEmpty());
    // An empty log shows that the request was turned down before the processor library was used at
    // all.
    EXPECT_THAT(run.machine.cpu.log, IsEmpty());
}

TEST(SaveReport, NoFileNamedGivesOneLineAndCodeTwoWithoutReading) {
    SaveRun run;
    EXPECT_EQ(run.Save({InspectorRequest::Mode::ReportWithoutFile, ""}), 2);
    EXPECT_THAT(run.errors, ElementsAre("Kestrix: /report needs the name of the file to write"));
    EXPECT_THAT(run.writer.written, IsEmpty());
    EXPECT_THAT(run.machine.cpu.log, IsEmpty()) << "nothing is read for a file that is not named";
}

}  // namespace
