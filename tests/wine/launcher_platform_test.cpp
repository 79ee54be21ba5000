// The launcher's platform adapters under Wine: markers, the registry value
// below HKEY_USERS and the process's own answers, with the marker and
// registry cases run against the fakes as well so the two answer alike.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_instance_markers.h"
#include "fakes/fake_process_control.h"
#include "fakes/fake_registry.h"
#include "platform/processes/instance_markers.h"
#include "platform/processes/process_control.h"
#include "platform/system/registry.h"
#include "platform/processes/shell_start.h"
#include "platform/files/files.h"
#include "platform/processes/window_search.h"
#include "launcher/core/program_start.h"
#include "tests/wine/support/file_tree.h"
#include "tests/wine/support/own_window.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"

namespace {

enum class Adapter { Real, Fake };

std::string AdapterName(Adapter adapter) { return adapter == Adapter::Real ? "Real" : "Fake"; }

// Names of this run only, so runs never see each other's objects.
std::string UniqueName(const std::string& stem) { return stem + std::to_string(GetCurrentProcessId()); }

// ---- Markers ---------------------------------------------------------------

enum class Holder { Nobody, Marker, Mutex };

// `created` is the answer to the first creation while the holder's object exists; `probed` is
// expected both before that creation and after its marker is released.
struct MarkerCase {
    const char* name;
    Holder holder;
    bool sameCase;  // false: the holder's name differs in case only
    MarkerStatus created;
    MarkerProbe probed;
};

class MarkerAdapters : public ::testing::TestWithParam<std::tuple<Adapter, MarkerCase>> {};

TEST_P(MarkerAdapters, CreateAndProbeAnswerAsTheNameIsHeld) {
    const auto [adapter, c] = GetParam();
    const std::string name = UniqueName("LauncherPlatformTest");
    std::string heldName = name;
    // Names of kernel objects are case-sensitive, so "launcherPlatformTest..." held by someone
    // else leaves "LauncherPlatformTest..." free: the creation must answer Created, not Existed.
    if (!c.sameCase) heldName[0] = static_cast<char>(tolower(heldName[0]));

    CallLog log;
    FakeInstanceMarkers fake(log);
    Win32InstanceMarkers real;
    HANDLE held = nullptr;
    if (c.holder == Holder::Marker) {
        // The mapping is backed by the paging file, not by a file on disk; its 32 bytes are never
        // read here, as the name alone matters.
        held = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, heldName.c_str());
        fake.HeldElsewhere(heldName);
    } else if (c.holder == Holder::Mutex) {
        // Mutexes and file mappings share one namespace in Windows. A mutex of this name therefore
        // blocks a mapping of the same name, which is why that case expects Failed and OtherKind
        // instead of Absent.
        held = CreateMutexA(nullptr, FALSE, heldName.c_str());
        fake.otherKind.insert(heldName);
    }
    // With no holder the handle stays null by design, so it is checked just for the other two
    // kinds.
    if (c.holder != Holder::Nobody) {
        ASSERT_NE(held, nullptr);
    }
    // The cast gives both branches a common base type, without which the conditional expression
    // would not compile.
    InstanceMarkers& markers = adapter == Adapter::Real ? static_cast<InstanceMarkers&>(real) : fake;

    // Probing first: it must leave nothing that a creation would find.
    EXPECT_EQ(markers.Probe(name), c.probed);
    {
        // The result lives until the end of this block. Its marker must outlast the second
        // creation below and be gone before the probe that follows the block.
        const MarkerResult result = markers.Create(name);
        EXPECT_EQ(result.status, c.created);
        // Existed also comes with a marker: finding the name taken by the right kind of object is
        // not a failure. A null marker goes with Failed.
        EXPECT_EQ(result.marker != nullptr, c.created != MarkerStatus::Failed);
        // While held, a second creation finds it.
        if (result.marker) {
            EXPECT_EQ(markers.Create(name).status, MarkerStatus::Existed);
        }
    }
    // Released again: only the holder's object may remain.
    EXPECT_EQ(markers.Probe(name), c.probed);
    // Closed after the last probe, because the held cases still expect to find the holder's object
    // there.
    if (held) CloseHandle(held);
}

// Two adapters times four cases give eight tests, named like "RealHeld" and "FakeHeldByAMutex".
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerAdapters,
    ::testing::Combine(
        ::testing::Values(Adapter::Real, Adapter::Fake),
        ::testing::Values(
            MarkerCase{"Free", Holder::Nobody, true, MarkerStatus::Created, MarkerProbe::Absent},
            MarkerCase{"Held", Holder::Marker, true, MarkerStatus::Existed, MarkerProbe::Present},
            MarkerCase{"HeldInOtherCase", Holder::Marker, false, MarkerStatus::Created, MarkerProbe::Absent},
            MarkerCase{"HeldByAMutex", Holder::Mutex, true, MarkerStatus::Failed, MarkerProbe::OtherKind})),
    [](const auto& info) { return AdapterName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

// Both results are alive at once, so a second Created shows that two markers without a name do not
// meet, where two with the same name would answer Existed.
TEST(MarkerAdapters, UnnamedMarkersNeverExist) {
    Win32InstanceMarkers real;
    const MarkerResult first = real.Create("");
    const MarkerResult second = real.Create("");
    EXPECT_EQ(first.status, MarkerStatus::Created);
    EXPECT_EQ(second.status, MarkerStatus::Created);
    EXPECT_EQ(real.Probe(""), MarkerProbe::Absent);
}

// ---- Registry --------------------------------------------------------------

// A key of this run below HKEY_USERS\.DEFAULT, removed at the end.
class TestKey {
public:
    TestKey() : path(".DEFAULT\\Software\\CdtoolsLauncherTest" + std::to_string(GetCurrentProcessId())) {
        made = RegCreateKeyA(HKEY_USERS, path.c_str(), &key) == ERROR_SUCCESS;
    }
    // Deleting the key takes its values with it. RegDeleteKeyA refuses a key that has subkeys, so
    // a test must not leave any below this one.
    ~TestKey() {
        if (made) {
            RegCloseKey(key);
            RegDeleteKeyA(HKEY_USERS, path.c_str());
        }
    }
    // The length comes from the string, so a terminating NUL is stored just when the caller put
    // one into `bytes`; nothing is appended here.
    bool Set(const std::string& name, const std::string& bytes, DWORD type = REG_SZ) {
        return RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    }

    const std::string path;
    bool made = false;

private:
    HKEY key = nullptr;
};

struct RegistryCase {
    const char* name;
    std::string stored;  // the value's bytes; empty: no value
    RegistryStatus status;
    std::string read;
};

class RegistryAdapters : public ::testing::TestWithParam<std::tuple<Adapter, RegistryCase>> {};

TEST_P(RegistryAdapters, ReadsUpTo256BytesBelowHkeyUsers) {
    const auto [adapter, c] = GetParam();
    TestKey key;
    ASSERT_TRUE(key.made);
    CallLog log;
    FakeRegistry fake(log);
    // The key is made known to the fake even when no value follows; otherwise the NoValue case
    // would answer KeyAbsent instead of ValueAbsent.
    fake.keys.insert(key.path);
    if (!c.stored.empty()) {
        ASSERT_TRUE(key.Set("Path", c.stored));
        fake.Set(key.path, "Path", c.stored);
    }
    Win32UserRegistry real;
    UserRegistry& registry = adapter == Adapter::Real ? static_cast<UserRegistry&>(real) : fake;

    const RegistryValue value = registry.ReadValue(key.path, "Path");
    EXPECT_EQ(value.status, c.status);
    EXPECT_EQ(value.bytes, c.read);
    // A missing key must be told apart from a missing value, whatever the case stored.
    EXPECT_EQ(registry.ReadValue(key.path + "\\Missing", "Path").status, RegistryStatus::KeyAbsent);
}

// 3 characters of "C:\" and 252 of filling make 255, which leaves room for exactly one NUL in 256
// bytes.
const std::string path255 = "C:\\" + std::string(252, 'p');

// The limit counts the NUL: 255 + 1 = 256 bytes are read in full, while one more character makes
// 257 and gives TooLong with no bytes at all. The explicit length 11 in WithNul keeps the NUL
// after the 10 characters of the path, which a plain literal would lose.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryAdapters,
    ::testing::Combine(
        ::testing::Values(Adapter::Real, Adapter::Fake),
        ::testing::Values(
            RegistryCase{"NoValue", "", RegistryStatus::ValueAbsent, ""},
            RegistryCase{"WithNul", std::string("C:\\P\\P.exe\0", 11), RegistryStatus::Found,
                         std::string("C:\\P\\P.exe\0", 11)},
            RegistryCase{"Longest", path255 + std::string(1, '\0'), RegistryStatus::Found,
                         path255 + std::string(1, '\0')},
            RegistryCase{"OneTooLong", path255 + "x" + std::string(1, '\0'), RegistryStatus::TooLong, ""})),
    [](const auto& info) { return AdapterName(std::get<0>(info.param)) + std::get<1>(info.param).name; });

// ---- The process's own answers ---------------------------------------------

TEST(ProcessAdapter, OwnPathCurrentDirectoryAndFiles) {
    Win32ProcessControl process;
    const LengthAnswer own = process.ModulePath();
    ASSERT_GT(own.length, 0u);
    // A length that reached the buffer size would mean a path cut short, so it has to stay below.
    ASSERT_LT(own.length, modulePathBufferSize);
    EXPECT_EQ(own.text.size(), own.length);
    // The name of this test's program has 26 characters; renaming the program means changing both
    // the name and the number.
    EXPECT_EQ(own.text.substr(own.text.size() - 26), "launcher_platform_test.exe");
    EXPECT_TRUE(process.IsFile(own.text));
    EXPECT_FALSE(process.IsFile(wine_support::BinDir()));
    EXPECT_FALSE(process.IsFile(wine_support::BinDir() + "\\no such file.exe"));

    // The current directory belongs to the whole process, so it is kept here and restored at the
    // end, before the temporary folder goes out of scope.
    const LengthAnswer before = process.CurrentDirectory();
    ASSERT_GT(before.length, 0u);
    EXPECT_EQ(before.text.size(), before.length);
    wine_support::TempDir folder;
    ASSERT_TRUE(process.ChangeDirectory(folder.Path()));
    EXPECT_EQ(process.CurrentDirectory().text, folder.Path());
    // A refused change must leave the directory as it was, which the next line checks.
    EXPECT_FALSE(process.ChangeDirectory(folder.Path() + "\\missing"));
    EXPECT_EQ(process.CurrentDirectory().text, folder.Path());
    ASSERT_TRUE(process.ChangeDirectory(before.text));
}

TEST(ProcessAdapter, StartProgramAnswersLikeWinExecAndKeepsTheSystemsReason) {
    Win32ProcessControl process;
    const wine_support::TempDir folder;
    // WinExec reports success by a value above 31, so 31 and below are failures.
    EXPECT_LE(process.StartProgram(folder.Path() + "\\setup.exe"), 31u);
    EXPECT_EQ(process.StartError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_GT(process.StartProgram("cmd.exe /c exit"), 31u);
    // The successful start must clear the error left by the failed one above.
    EXPECT_EQ(process.StartError(), 0u);
    // Waits for the command processor to end, so that it does not run on into later tests.
    EXPECT_TRUE(wine_support::WaitUntil([] { return wine_support::ProcessIdsNamed("cmd.exe").empty(); }, 10000));
}

// ---- The shell's start -------------------------------------------------------

// Wine starts every program elevated and shows no consent prompt, so what is
// seen here is the start itself: the program file, its arguments and its
// current directory, spaces in each, and the answer for a missing program.
TEST(ShellStartAdapter, StartsTheProgramWithItsArgumentsInTheFolderGiven) {
    wine_support::StandInLog log;
    ASSERT_TRUE(log.Ready());
    wine_support::FileTree files(std::string("C:\\cdtools shell start ") + std::to_string(GetCurrentProcessId()) + "\\");
    ASSERT_TRUE(files.Copy(wine_support::InstallerStandIn(), "disk 1\\My Setup.exe"));
    ASSERT_TRUE(files.MakeFolder("work folder"));
    const std::string program = files.Path("disk 1\\My Setup.exe");
    const std::string folder = files.Path("work folder");

    wine_support::OwnWindow owner;
    Win32ShellStart shell;
    shell.SetOwner(owner.Handle());
    const ShellStartAnswer answer = shell.StartElevated(program, "/S \"/D=C:\\Acme Product\"", folder);
    EXPECT_EQ(answer.status, ShellStartStatus::Started) << answer.error;
    const auto starts = log.WaitForStarts(1, 10000);
    // Stops the test here if nothing was logged, since the lines below index the first start.
    ASSERT_EQ(starts.size(), 1u) << log.Describe();
    EXPECT_EQ(starts[0].program, program);
    EXPECT_EQ(starts[0].currentDir, folder);
    // The shell quotes the program; the arguments follow as given.
    const std::string& line = starts[0].commandLine;
    // Compares the tail of the line alone, so the test does not depend on how the shell writes the
    // program in front of it.
    EXPECT_EQ(line.substr(line.size() - std::string(" /S \"/D=C:\\Acme Product\"").size()),
              " /S \"/D=C:\\Acme Product\"")
        << line;
    log.EndAll();

    const ShellStartAnswer missing = shell.StartElevated(files.Path("gone.exe"), "", folder);
    EXPECT_EQ(missing.status, ShellStartStatus::Failed);
    EXPECT_EQ(missing.error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

// The launcher's rule with the real adapters: a line that the plain start
// refuses for want of elevation (Wine never does: a wrapper says so for one
// line) is split as the system splits it and started through the shell.
class RefusingProcess final : public ProcessControl {
public:
    explicit RefusingProcess(std::string refused) : refused(std::move(refused)) {}
    LengthAnswer ModulePath() override { return real.ModulePath(); }
    LengthAnswer CurrentDirectory() override { return real.CurrentDirectory(); }
    bool ChangeDirectory(const std::string& path) override { return real.ChangeDirectory(path); }
    bool IsFile(const std::string& path) override { return real.IsFile(path); }
    unsigned StartProgram(const std::string& commandLine) override {
        // The match is on the exact line; any other line goes to the real start.
        if (commandLine != refused) return real.StartProgram(commandLine);
        // 740 is the Windows error for a program that needs elevation. The value returned next is
        // 11, within WinExec's failure range, so a caller sees a failed start and finds the reason
        // in StartError.
        error = 740;
        return ERROR_BAD_FORMAT;
    }
    // Once a line has been refused, 740 stays the answer for the life of this object; before that
    // the real adapter's error is passed on.
    uint32_t StartError() override { return error ? error : real.StartError(); }
    // Does nothing, so that a request to exit cannot end the test program itself.
    void ExitProcess(unsigned) override {}

private:
    Win32ProcessControl real;
    std::string refused;
    uint32_t error = 0;
};

TEST(ElevatedStart, ARefusedLineGoesToTheShellSplitAsTheSystemSplitsIt) {
    wine_support::StandInLog log;
    ASSERT_TRUE(log.Ready());
    wine_support::FileTree files(std::string("C:\\cdtools elevated ") + std::to_string(GetCurrentProcessId()) + "\\");
    ASSERT_TRUE(files.Copy(wine_support::InstallerStandIn(), "My Disc\\disk 1\\setup.exe"));
    ASSERT_TRUE(files.MakeFolder("My Disc\\work"));
    // No ".exe" on the line: the system adds it, and so must the split.
    const std::string line = "\"" + files.Path("My Disc\\disk 1\\setup") + "\" /S \"/D=C:\\Acme Product\"";

    RefusingProcess process(line);
    const LengthAnswer before = process.CurrentDirectory();
    // The wrapper passes this on to the real process. The folder differs from the program's own,
    // so the check of the started program's directory can tell the two apart.
    ASSERT_TRUE(process.ChangeDirectory(files.Path("My Disc\\work")));
    Win32FileOpener opener;
    Win32UserRegistry registry;
    Win32InstanceMarkers markers;
    Win32WindowSearch windows;
    Win32ShellStart shell;
    std::vector<std::string> messages;
    LauncherServices services{opener,         registry,
                              markers,        process,
                              windows,        SystemCodePage(),
                              [&](const std::string& text) { messages.push_back(text); },
                              &shell};
    const StartOutcome outcome = StartCommandLine(services, line);
    // Restored before the first assertion on the outcome, so a failure there does not leave the
    // process inside the test's folder.
    process.ChangeDirectory(before.text);

    EXPECT_EQ(outcome, StartOutcome::Started);
    const auto starts = log.WaitForStarts(1, 10000);
    ASSERT_EQ(starts.size(), 1u) << log.Describe();
    // The logged path has the ".exe" that the line lacked and none of its quotes, although the
    // folder names contain spaces.
    EXPECT_EQ(starts[0].program, files.Path("My Disc\\disk 1\\setup.exe"));
    EXPECT_EQ(starts[0].currentDir, files.Path("My Disc\\work"));
    const std::string& started = starts[0].commandLine;
    const std::string arguments = " /S \"/D=C:\\Acme Product\"";
    // Keeps the subtraction below from wrapping around when the logged line is shorter than the
    // arguments.
    ASSERT_GE(started.size(), arguments.size());
    EXPECT_EQ(started.substr(started.size() - arguments.size()), arguments) << started;
    // A start that succeeds through the shell must not also show the user a message about the
    // refused plain start.
    EXPECT_TRUE(messages.empty());
    log.EndAll();
}

}  // namespace
