// The package starter (msistart.exe) under Wine with a real installer
// package built by wixl: Wine's msiexec installs it and writes its registry
// table, so the tests see that the package beside the starter was opened by
// the system's Windows Installer with the arguments the line gave.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/wine/support/file_tree.h"
#include "tests/wine/support/launcher_disc.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"
#include "tests/wine/support/user_key.h"

using namespace wine_support;

namespace {

constexpr char packageKey[] = ".DEFAULT\\Software\\CdtoolsTest\\Package";
constexpr char installedFile[] = "C:\\Program Files\\Cdtools Package Test\\product.txt";

std::string Starter() { return BinDir() + "\\msistart.exe"; }
std::string Package() { return BinDir() + "\\starter_test.msi"; }

std::string SystemMsiexec() {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length < MAX_PATH ? length : 0) + "\\msiexec.exe";
}

std::string ValueOf(const char* name) {
    char data[512];
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_USERS, packageKey, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) return "";
    return data;
}

// The package's values, watched for, and the product taken off the machine
// again at the end (msiexec /x, waited for), so each test installs afresh.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GetFileAttributesA(Package().c_str()) != INVALID_FILE_ATTRIBUTES) << Package();
        ASSERT_TRUE(key.Made());
    }
    void TearDown() override {
        Program uninstall(SystemMsiexec(), "", "/x \"" + Package() + "\" /qn", Program::Wait::Nothing);
        uninstall.WaitForExit(60000);
    }
    // msiexec writes the values one after another, so a test waits for
    // every one it reads, and for the file, not for the first.
    bool WaitForInstalled() {
        return WaitUntil(
            [] {
                return !ValueOf("InstallPath").empty() && !ValueOf("Mark").empty() &&
                       GetFileAttributesA(installedFile) != INVALID_FILE_ATTRIBUTES;
            },
            60000);
    }

    UserKey key{packageKey};
};

// With no user interface (/qn, /quiet) the starter starts msiexec through
// the shell's elevated start; with one, by CreateProcess. Wine shows no
// consent prompt for either (it runs everything elevated): both must open
// the system's msiexec with the line's arguments.
class PackageLevels : public PackageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PackageLevels, OpensThePackageBesideItWithTheArgumentsOfItsLineAndEnds) {
    // A disc folder and a package name with spaces, an argument quoted.
    FileTree disc("C:\\cdtools package\\My Disc\\");
    ASSERT_TRUE(disc.Copy(Starter(), "msistart.exe"));
    ASSERT_TRUE(disc.Copy(Package(), "My Product.msi"));
    // A msiexec.exe beside the starter and in the current folder must not
    // be the one that runs.
    StandInLog log;
    ASSERT_TRUE(log.Ready());
    ASSERT_TRUE(disc.Copy(InstallerStandIn(), "msiexec.exe"));

    Program starter(disc.Path("msistart.exe"), disc.Root(),
                    std::string("\"My Product.msi\" ") + GetParam() + " MARK=\"from the line\"", Program::Wait::Nothing);
    ASSERT_TRUE(starter.Started());
    ASSERT_TRUE(starter.WaitForExit(30000));
    EXPECT_EQ(starter.ExitCode(), 0u);
    EXPECT_TRUE(starter.TopWindows().empty());

    ASSERT_TRUE(WaitForInstalled()) << "the package was not installed";
    EXPECT_EQ(ValueOf("InstallPath"), installedFile);
    EXPECT_EQ(ValueOf("Mark"), "from the line");
    EXPECT_NE(GetFileAttributesA(installedFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(log.Starts().empty()) << "a msiexec.exe of the disc ran:\n" << log.Describe();
}

INSTANTIATE_TEST_SUITE_P(Package, PackageLevels, ::testing::Values("/qn", "/quiet", "/qb"));

TEST_F(PackageTest, FromTheLaunchersLineThreeThePackageIsInstalled) {
    // As the disc kit writes it: the launcher, not finding the product,
    // starts the starter with the package's name, and ends.
    LauncherDisc disc("Package Disc");
    ASSERT_TRUE(disc.Ready());
    ASSERT_TRUE(disc.Files().Copy(Starter(), "msistart.exe"));
    ASSERT_TRUE(disc.Files().Copy(Package(), "product package.msi"));
    ASSERT_TRUE(disc.Parameters(CrLfLines({packageKey, "InstallPath", "msistart.exe \"product package.msi\" /qn",
                                           "splash.bmp", "0 0 1 1", "0 0 1 1", "0 0 1 1"})));
    auto launcher = disc.Start(Program::Wait::Suspended);
    ASSERT_TRUE(launcher->Started());
    const Watched watched = WatchUntilExit(*launcher, 30000);
    EXPECT_TRUE(watched.ended);
    EXPECT_EQ(watched.windows, "");
    ASSERT_TRUE(WaitForInstalled()) << "the package was not installed";
    EXPECT_EQ(ValueOf("Mark"), "none");
}

struct Refusal {
    const char* arguments;
    const char* text;  // the start of the message
    DWORD exitCode;
};

class StarterRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StarterRefusal, SaysWhyAndEnds) {
    FileTree disc("C:\\cdtools package refused\\");
    ASSERT_TRUE(disc.Copy(Starter(), "msistart.exe"));
    Program starter(disc.Path("msistart.exe"), disc.Root(), GetParam().arguments, Program::Wait::Nothing);
    ASSERT_TRUE(starter.Started());
    HWND box = starter.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << DescribeTopWindows();
    EXPECT_EQ(MessageBoxText(box).rfind(GetParam().text, 0), 0u) << MessageBoxText(box);
    EXPECT_TRUE(PressOk(box));
    ASSERT_TRUE(starter.WaitForExit(5000));
    EXPECT_EQ(starter.ExitCode(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Package, StarterRefusal,
    ::testing::Values(Refusal{"", "No installer package is named", 2},
                      Refusal{"\"gone.msi\" /qn",
                              "The installer package C:\\cdtools package refused\\gone.msi is not there.", 1}));

}  // namespace
