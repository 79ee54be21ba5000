// The processor reader with the real loader and our real cpuinf32.dll (built
// into bin beside this program), checked against what Linux reports for the
// same processor where Wine shows it (Z:\proc\cpuinfo). Where the library must
// be absent, a copy of this program runs the reader from a folder without it,
// with a planted copy in its current directory that must not be picked up.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fakes/fake_cpu_library.h"
#include "fakes/recording_page.h"
#include "inspector/core/processor_info.h"
#include "platform/system/cpu_library.h"
#include "tests/wine/support/program.h"

namespace {

const char kMissingMessage[] =
    "CPUinf32.DLL could not be loaded! This file must be installed on your system to retrieve "
    "CPU information.";
const char kScenarioVariable[] = "CDTOOLS_CPU_SCENARIO";

// Started as a scenario child (the variable names its report file), this
// program runs the reader once, writes what happened and ends before any
// test runs.
int RunScenarioIfAsked() {
    char reportPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(kScenarioVariable, reportPath, sizeof reportPath);
    if (length == 0 || length >= sizeof reportPath) return 0;
    RecordingPage page;
    Win32CpuLibraryLoader loader;
    const bool result = ReadProcessorInfo(page, loader);
    FILE* report = std::fopen(reportPath, "w");
    if (!report) ExitProcess(3);
    std::fprintf(report, "result=%d\npushes=%u\ntype=%s\nspeed=%s\nmmx=%s\n", result ? 1 : 0,
                 static_cast<unsigned>(page.pushes.size()), page.report.processorType.c_str(),
                 page.report.processorSpeed.c_str(), page.report.mmxSupport.c_str());
    for (const std::string& message : page.messages) std::fprintf(report, "message=%s\n", message.c_str());
    std::fclose(report);
    ExitProcess(0);
}
[[maybe_unused]] const int scenarioChild = RunScenarioIfAsked();

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}


// A fresh folder under the temp folder, removed with everything in it.
class TempFolder : public wine_support::TempDir {
public:
    std::string File(const std::string& name) const { return Path() + "\\" + name; }
};

std::string RealLibraryPath() { return wine_support::BinDir() + "\\cpuinf32.dll"; }
// A DLL that exports none of the three entry points.
std::string NoEntryPointsPath() { return wine_support::BinDir() + "\\planted\\cpuinf32.dll"; }

// What the Linux kernel says about the processor, when Wine shows it.
struct LinuxCpu {
    bool known = false;
    std::string vendor;
    int family = 0;
    std::string flags;  // space-padded, so " mmx " finds a whole word
};

LinuxCpu ReadLinuxCpu() {
    LinuxCpu cpu;
    FILE* file = std::fopen("Z:\\proc\\cpuinfo", "r");
    if (!file) return cpu;
    char line[8192];
    bool vendorSeen = false, familySeen = false, flagsSeen = false;
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        const size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        std::string key = text.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        std::string value = text.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n ") + 1);
        if (key == "vendor_id" && !vendorSeen) cpu.vendor = value, vendorSeen = true;
        if (key == "cpu family" && !familySeen) cpu.family = std::atoi(value.c_str()), familySeen = true;
        if (key == "flags" && !flagsSeen) cpu.flags = " " + value + " ", flagsSeen = true;
        if (vendorSeen && familySeen && flagsSeen) break;
    }
    std::fclose(file);
    cpu.known = vendorSeen && familySeen && flagsSeen;
    return cpu;
}

bool HasFlag(const LinuxCpu& cpu, const char* flag) {
    return cpu.flags.find(std::string(" ") + flag + " ") != std::string::npos;
}

// The type line a processor of this family and vendor must get.
std::string ExpectedType(int family, const std::string& vendor) {
    static const std::map<int, std::string> names = {{2, "Intel 286"},        {3, "Intel 386"},
                                                     {4, "Intel 486"},        {5, "Intel Pentium"},
                                                     {6, "Intel Pentium II"}};
    std::string type = family > 6 ? "Beyond Intel Pentium II" : names.count(family) ? names.at(family) : "";
    if (vendor != "GenuineIntel") type += " Clone";
    return type;
}

TEST(ProcessorInfoWine, RealLibraryFillsTheThreeLines) {
    RecordingPage page;
    Win32CpuLibraryLoader loader;
    ASSERT_TRUE(ReadProcessorInfo(page, loader));
    EXPECT_TRUE(page.messages.empty());
    ASSERT_EQ(page.pushes.size(), 1u);
    const SystemReport& shown = page.pushes[0];

    std::vector<std::string> types;
    for (int family = 2; family <= 7; ++family) {
        types.push_back(ExpectedType(family, "GenuineIntel"));
        types.push_back(ExpectedType(family, "other"));
    }
    EXPECT_NE(std::find(types.begin(), types.end(), shown.processorType), types.end())
        << shown.processorType;
    const LinuxCpu host = ReadLinuxCpu();
    if (host.known) {
        EXPECT_EQ(shown.processorType, ExpectedType(host.family, host.vendor));
    }

    std::smatch match;
    ASSERT_TRUE(std::regex_match(shown.processorSpeed, match, std::regex("([0-9]+) MHz")))
        << shown.processorSpeed;
    const int mhz = std::atoi(match[1].str().c_str());
    EXPECT_GE(mhz, 50);
    EXPECT_LE(mhz, 20000);
    // The accuracy goal itself is shown by scripts/bench-cpuspeed.sh; this
    // only catches a measurement that is plainly off.
    if (const char* reference = std::getenv("CDTOOLS_HOST_MHZ")) {
        EXPECT_NEAR(mhz, std::atof(reference), std::atof(reference) * 0.02);
    }

    EXPECT_EQ(shown.mmxSupport, "Yes");
}

TEST(ProcessorInfoWine, EntryPointsAgreeWithWhatLinuxReports) {
    const LinuxCpu host = ReadLinuxCpu();
    if (!host.known) GTEST_SKIP() << "Z:\\proc\\cpuinfo not readable";
    Win32CpuLibraryLoader loader;
    CpuLibraryLoad load = loader.Load("cpuinf32");
    ASSERT_TRUE(load.library);

    const uint32_t code = load.library->CallWincpuid() & 0xFFFF;
    EXPECT_EQ(code & 0x7FFF, static_cast<uint32_t>(host.family));
    EXPECT_EQ((code & 0x8000) != 0, host.vendor != "GenuineIntel");

    const uint32_t features = load.library->CallWincpufeatures();
    EXPECT_EQ((features & 0x00800000) != 0, HasFlag(host, "mmx"));
    EXPECT_EQ((features & 0x10) != 0, HasFlag(host, "tsc"));
    EXPECT_EQ((features & 0x1) != 0, HasFlag(host, "fpu"));

    const CpuSpeedRecord speed = load.library->CallCpuspeed(0);
    EXPECT_GT(speed.cycles, 0u);
    EXPECT_GT(speed.ticks, 0u);
    EXPECT_NEAR(speed.rawFrequency / 1000.0, speed.frequencyMhz, 0.5);
    LARGE_INTEGER counterFrequency;
    QueryPerformanceFrequency(&counterFrequency);
    const double measured = double(speed.cycles) * double(counterFrequency.QuadPart) / speed.ticks;
    EXPECT_NEAR(measured / 1000.0, speed.rawFrequency, 1.0);
}

// One table of load cases, run against the real loader (given a folder of
// its own) and against the fake set up the same way, so the fake keeps the
// real one's contract.
TEST(ProcessorInfoWine, LoaderContractRealAndFake) {
    TempFolder folder;
    {
        FILE* file = std::fopen(folder.File("broken.dll").c_str(), "wb");
        ASSERT_TRUE(file);
        std::fputs("this is not a program image", file);
        std::fclose(file);
    }
    ASSERT_TRUE(CopyFileA(RealLibraryPath().c_str(), folder.File("cpuinf32.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(NoEntryPointsPath().c_str(), folder.File("no_entry_points.dll").c_str(), FALSE));
    struct Case {
        std::string name;
        CpuLibraryOutcome outcome;
        bool entryPoints;  // all three, or none
    };
    const Case cases[] = {
        {"cpuinf32", CpuLibraryOutcome::Loaded, true},
        {"no_such_cpu_library", CpuLibraryOutcome::Absent, false},
        {"no_entry_points", CpuLibraryOutcome::Loaded, false},
        {"broken", CpuLibraryOutcome::Broken, false},
        // In the system folder, but not in the one the loader looks in.
        {"kernel32", CpuLibraryOutcome::Absent, false},
    };
    const CpuEntryPoint entries[] = {CpuEntryPoint::Wincpuid, CpuEntryPoint::Wincpufeatures,
                                     CpuEntryPoint::Cpuspeed};
    for (const Case& c : cases) {
        FakeCpuLibraryLoader fake;
        fake.outcome = c.outcome;
        if (!c.entryPoints) fake.missing = {entries[0], entries[1], entries[2]};
        Win32CpuLibraryLoader real(folder.Path());
        for (CpuLibraryLoader* loader : {static_cast<CpuLibraryLoader*>(&real), static_cast<CpuLibraryLoader*>(&fake)}) {
            SCOPED_TRACE(c.name + (loader == &real ? " (real)" : " (fake)"));
            CpuLibraryLoad load = loader->Load(c.name);
            EXPECT_EQ(load.outcome, c.outcome);
            EXPECT_EQ(load.library != nullptr, c.outcome == CpuLibraryOutcome::Loaded);
            EXPECT_EQ(load.systemError == 0, c.outcome == CpuLibraryOutcome::Loaded);
            if (!load.library) continue;
            for (CpuEntryPoint entry : entries) EXPECT_EQ(load.library->Has(entry), c.entryPoints);
            if (!c.entryPoints) {
                // Absent entry points answer 0 and call nothing.
                EXPECT_EQ(load.library->CallWincpuid(), 0u);
                EXPECT_EQ(load.library->CallWincpufeatures(), 0u);
                const CpuSpeedRecord none = load.library->CallCpuspeed(0);
                EXPECT_EQ(none.cycles | none.ticks | none.rawFrequency | none.frequencyMhz, 0u);
            }
        }
    }
}

TEST(ProcessorInfoWine, LibraryWithoutTheEntryPointsGivesTheOneMessage) {
    TempFolder folder;
    ASSERT_TRUE(CopyFileA(NoEntryPointsPath().c_str(), folder.File("cpuinf32.dll").c_str(), FALSE));
    RecordingPage page;
    Win32CpuLibraryLoader loader(folder.Path());
    EXPECT_FALSE(ReadProcessorInfo(page, loader));
    EXPECT_EQ(page.messages, std::vector<std::string>{kMissingMessage});
    EXPECT_TRUE(page.pushes.empty());
    EXPECT_EQ(page.report.processorType + page.report.processorSpeed + page.report.mmxSupport, "");
}

// Runs a copy of this program as a scenario child and reads its report.
std::map<std::string, std::vector<std::string>> RunScenario(const std::string& program,
                                                            const std::string& currentDirectory,
                                                            const std::string& reportPath) {
    std::map<std::string, std::vector<std::string>> report;
    SetEnvironmentVariableA(kScenarioVariable, reportPath.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + program + "\"";
    const BOOL started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                                        nullptr, currentDirectory.c_str(), &startup, &process);
    SetEnvironmentVariableA(kScenarioVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "could not start " << program << ": error " << GetLastError();
        return report;
    }
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(exitCode, 0u);
    FILE* file = std::fopen(reportPath.c_str(), "r");
    if (!file) {
        ADD_FAILURE() << "the scenario wrote no report";
        return report;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        const size_t equals = text.find('=');
        if (equals != std::string::npos) report[text.substr(0, equals)].push_back(text.substr(equals + 1));
    }
    std::fclose(file);
    return report;
}

TEST(ProcessorInfoWine, LibraryOnlyInTheCurrentDirectoryIsNotLoaded) {
    TempFolder program, planted, reports;
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), program.File("scenario.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(RealLibraryPath().c_str(), planted.File("cpuinf32.dll").c_str(), FALSE));

    auto report = RunScenario(program.File("scenario.exe"), planted.Path(), reports.File("absent.txt"));
    EXPECT_EQ(report["result"], std::vector<std::string>{"0"});
    EXPECT_EQ(report["message"], std::vector<std::string>{kMissingMessage});
    EXPECT_EQ(report["pushes"], std::vector<std::string>{"0"});
    EXPECT_EQ(report["type"], std::vector<std::string>{""});
    EXPECT_EQ(report["speed"], std::vector<std::string>{""});
    EXPECT_EQ(report["mmx"], std::vector<std::string>{""});

    // The same child finds the library in its own folder.
    ASSERT_TRUE(CopyFileA(RealLibraryPath().c_str(), program.File("cpuinf32.dll").c_str(), FALSE));
    report = RunScenario(program.File("scenario.exe"), planted.Path(), reports.File("beside.txt"));
    EXPECT_EQ(report["result"], std::vector<std::string>{"1"});
    EXPECT_EQ(report.count("message"), 0u);
    EXPECT_EQ(report["pushes"], std::vector<std::string>{"1"});
    EXPECT_EQ(report["mmx"], std::vector<std::string>{"Yes"});
}

}  // namespace
