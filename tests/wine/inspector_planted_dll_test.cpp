// Kestrix.exe downloaded into a folder the user shares with whatever else
// was downloaded: a winmm.dll and a comctl32.dll lying beside it, and a
// cpuinf32.dll in a folder on the PATH. The loader is told (by ctest, in
// the environment Wine reads when a process starts) to prefer a DLL from
// the program's folder, as Windows does for any DLL outside its KnownDLLs;
// a first test shows that it does. None of the planted DLLs may be loaded (each leaves a file
// beside itself from its DllMain when it is), and the inspector must still
// show its lines, the multimedia and common-control ones through the real
// system libraries.

#include <windows.h>
#include <mmsystem.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wine/inspector_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using ::testing::IsEmpty;

namespace {

const char kMissingMessage[] =
    "CPUinf32.DLL could not be loaded! This file must be installed on your system to retrieve "
    "CPU information.";
const char kNoWaveDevices[] = "**** NO WAVE PLAYBACK DEVICES DETECTED ****";

// An environment variable set for the programs started while this lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        char old[32768];
        const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
        if (length > 0 && length < sizeof old) previous = std::string(old, length);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name, previous ? previous->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

std::string Planted(const std::string& name) { return BinDir() + "\\planted\\" + name; }

// A downloads folder: the program, its own cpuinf32.dll when asked for, and
// the planted system libraries beside them.
class DownloadsFolder {
public:
    explicit DownloadsFolder(bool withCpuLibrary) {
        ok = !folder.Path().empty() && Copy(BinDir() + "\\Kestrix.exe", "Kestrix.exe") &&
             (!withCpuLibrary || Copy(BinDir() + "\\cpuinf32.dll", "cpuinf32.dll")) &&
             Copy(Planted("winmm.dll"), "winmm.dll") && Copy(Planted("comctl32.dll"), "comctl32.dll");
    }
    bool Ready() const { return ok; }
    std::string Path() const { return folder.Path(); }
    std::string File(const std::string& name) const { return folder.Path() + "\\" + name; }
    std::string Program() const { return File("Kestrix.exe"); }

private:
    bool Copy(const std::string& from, const std::string& name) {
        return CopyFileA(from.c_str(), File(name).c_str(), FALSE) != FALSE;
    }
    TempDir folder;
    bool ok = false;
};

// The planted DLLs that left their mark.
std::vector<std::string> LoadedPlants(const std::vector<std::string>& dlls) {
    std::vector<std::string> loaded;
    for (const std::string& dll : dlls) {
        if (Exists(dll + ".loaded")) loaded.push_back(dll);
    }
    return loaded;
}

// The first wave device's name as this process, with its own winmm, sees it.
std::string ExpectedAudioLine() {
    const UINT count = waveOutGetNumDevs();
    for (UINT index = 0; index < count; ++index) {
        WAVEOUTCAPSA caps{};
        if (waveOutGetDevCapsA(index, &caps, sizeof caps) == MMSYSERR_NOERROR) {
            return caps.szPname[0] ? std::string(caps.szPname) : kNoWaveDevices;
        }
    }
    return kNoWaveDevices;
}

HWND SystemInfoPage(HWND main) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgItem(child, IDC_PROCESSOR_TYPE)) return child;
    }
    return nullptr;
}

std::string ThisProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

// Without the loader's preference the other tests would pass whatever the
// inspector imports: a program that imports winmm statically (this one)
// must take the planted copy beside it.
TEST(InspectorPlantedDllTest, LoaderPrefersTheProgramsFolder) {
    TempDir folder;
    const std::string copy = folder.Path() + "\\imports_winmm.exe";
    const std::string plant = folder.Path() + "\\winmm.dll";
    ASSERT_TRUE(CopyFileA(ThisProgram().c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Planted("winmm.dll").c_str(), plant.c_str(), FALSE));
    const CapturedRun run = RunCapturingOutput(copy, "--gtest_list_tests", folder.Path());
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(Exists(plant + ".loaded")) << "WINEDLLOVERRIDES does not prefer native winmm: " << run.standardError;
}

TEST(InspectorPlantedDllTest, SystemLibrariesBesideTheProgramAreNeverLoaded) {
    DownloadsFolder downloads(true);
    ASSERT_TRUE(downloads.Ready());
    const std::vector<std::string> plants = {downloads.File("winmm.dll"), downloads.File("comctl32.dll")};
    {
        inspector_test::InspectorSession session(downloads.Program(), downloads.Path());
        ASSERT_NE(session.main(), nullptr) << "no main window; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(session.program().WaitForMessageBox(500), nullptr);
        SaveScreenshot("inspector_planted_dlls");
        HWND page = SystemInfoPage(session.main());
        ASSERT_NE(page, nullptr);
        EXPECT_THAT(inspector_test::LinesNotAsExpected(page, false), IsEmpty());
        EXPECT_EQ(ControlText(page, IDC_AUDIO_DEVICE), ExpectedAudioLine());
        EXPECT_EQ(ControlText(page, IDC_DISPLAY), inspector_test::RealDisplayLine());
        EXPECT_GE(SendDlgItemMessageA(page, IDC_HARD_DRIVES, LB_GETCOUNT, 0, 0), 1);
        BringToFront(session.main());
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(session.program().WaitForExit(5000));
    }
    EXPECT_EQ(LoadedPlants(plants), std::vector<std::string>{});

    // The support flow: the saved report from the same folder.
    const CapturedRun run = RunCapturingOutput(downloads.Program(), "/report report.txt", downloads.Path());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u) << run.standardError;
    const std::vector<std::string> lines = CompleteLines(downloads.File("report.txt"));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_NE(lines[0], "CPU Type:\r") << "the processor line is empty";
    EXPECT_EQ(LoadedPlants(plants), std::vector<std::string>{});
}

TEST(InspectorPlantedDllTest, CpuLibraryOnThePathIsNotLoaded) {
    DownloadsFolder downloads(false);
    ASSERT_TRUE(downloads.Ready());
    TempDir onPath;
    const std::string plant = onPath.Path() + "\\cpuinf32.dll";
    ASSERT_TRUE(CopyFileA(Planted("cpuinf32.dll").c_str(), plant.c_str(), FALSE));
    char path[32768];
    const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    ScopedVariable searchPath("PATH", onPath.Path() + (length ? ";" + std::string(path, length) : ""));
    {
        Program program(downloads.Program(), downloads.Path());
        ASSERT_TRUE(program.Started());
        // As when the program's own copy is missing and nothing else is there.
        HWND box = program.WaitForMessageBox(10000);
        ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(MessageBoxText(box), kMissingMessage);
        BringToFront(box);
        PressKey(VK_RETURN);
        HWND main = inspector_test::WaitForMainWindow(program);
        ASSERT_NE(main, nullptr);
        HWND page = SystemInfoPage(main);
        ASSERT_NE(page, nullptr);
        EXPECT_THAT(inspector_test::LinesNotAsExpected(page, true), IsEmpty());
        BringToFront(main);
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(program.WaitForExit(5000));
    }
    EXPECT_FALSE(Exists(plant + ".loaded"));

    const CapturedRun run = RunCapturingOutput(downloads.Program(), "/report report.txt", downloads.Path());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.windowsSeen, 0u);
    const std::vector<std::string> lines = CompleteLines(downloads.File("report.txt"));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CPU Type:\r");
    EXPECT_FALSE(Exists(plant + ".loaded"));
    EXPECT_EQ(LoadedPlants({downloads.File("winmm.dll"), downloads.File("comctl32.dll")}),
              std::vector<std::string>{});
}

}  // namespace
