// The stand-ins for a product's installer and the installed product keep
// their side of the launcher's bargain: the installer writes the registry
// value its file names, the product holds its marker exactly while it runs,
// and both tell how they were started.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/wine/support/file_tree.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"
#include "tests/wine/support/user_key.h"

using namespace wine_support;

namespace {

// The path is relative to HKEY_USERS, so ".DEFAULT" is its first part. The tests open the key by
// it, and the first one also hands it unchanged to the installer in the Key line of setup.ini.
constexpr char keyPath[] = ".DEFAULT\\Software\\CdtoolsTest\\StandIn";

// Gives an empty string when the key or the value is missing and also when the data exceeds 511
// bytes, so an empty result does not tell which it was.
std::string ReadValue(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_USERS, keyPath, &key) != ERROR_SUCCESS) return {};
    char data[512] = {};
    // Registry strings may be stored without their ending zero. Holding back one byte of the
    // zeroed buffer keeps the text terminated even then.
    DWORD size = sizeof(data) - 1;
    const LONG read = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(data) : std::string();
}

TEST(StandIns, TheInstallerWritesTheValueItsFileNamesAndTellsHowItWasStarted) {
    FileTree files("C:\\cdtools-test\\Setup Folder\\");
    UserKey key(keyPath);
    StandInLog log;
    ASSERT_TRUE(key.Made());
    ASSERT_TRUE(files.Copy(InstallerStandIn(), "setup.exe"));
    ASSERT_TRUE(files.Put("setup.ini", "[Product]\r\nKey=" + std::string(keyPath) +
                                           "\r\nValue=Install Path\r\nPath=C:\\Program Files\\Prod\\Prod.exe\r\n"));

    // The current directory is deliberately not the folder holding setup.exe and setup.ini, so the
    // value only appears if the installer looks beside its own program.
    Program installer(files.Path("setup.exe"), "C:\\cdtools-test");
    ASSERT_TRUE(installer.WaitForExit(10000));
    EXPECT_EQ(installer.ExitCode(), 0u);
    EXPECT_EQ(ReadValue("Install Path"), "C:\\Program Files\\Prod\\Prod.exe");
    const auto starts = log.Starts();
    ASSERT_EQ(starts.size(), 1u) << log.Describe();
    EXPECT_EQ(starts[0].program, files.Path("setup.exe"));
    EXPECT_EQ(starts[0].processId, installer.Id());
    EXPECT_EQ(starts[0].commandLine, "\"" + files.Path("setup.exe") + "\"");
    EXPECT_EQ(starts[0].currentDir, "C:\\cdtools-test");
    // The next test uses the same key and expects to find no values in it.
    key.Remove("Install Path");
}

TEST(StandIns, WithoutItsFileTheInstallerWritesNothing) {
    FileTree files("C:\\cdtools-test\\");
    UserKey key(keyPath);
    StandInLog log;
    ASSERT_TRUE(files.Copy(InstallerStandIn(), "setup.exe"));
    Program installer(files.Path("setup.exe"));
    ASSERT_TRUE(installer.WaitForExit(10000));
    EXPECT_EQ(installer.ExitCode(), 0u);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_USERS, keyPath, &opened), ERROR_SUCCESS);
    // Starts at 1 so that a query that fails and leaves it untouched cannot pass for an empty key.
    DWORD values = 1;
    RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(opened);
    EXPECT_EQ(values, 0u);
    // Shows that the installer did run, so the empty key is not merely the result of a failed
    // start.
    EXPECT_EQ(log.Starts().size(), 1u);
}

TEST(StandIns, TheProductHoldsItsMarkerInItsOwnNamesCaseWhileItRuns) {
    FileTree files("C:\\cdtools-test\\Prod\\");
    StandInLog log;
    // The two dots tell apart the ways of cutting the name: the marker must be "MyProd", up to the
    // first dot, and not "MyProd.v2".
    ASSERT_TRUE(files.Copy(ProductStandIn(), "MyProd.v2.exe"));
    // Without this check, a marker left held by another process would make the later checks pass
    // for the wrong reason.
    ASSERT_FALSE(MarkerHeld("MyProd"));
    {
        Program product(files.Path("MyProd.v2.exe"));
        ASSERT_TRUE(product.Started());
        // A created process may not have run any of its own code yet. Waiting for its log entry
        // gives the marker checks a point to start from, and they count on the marker being held
        // by then.
        const auto starts = log.WaitForStarts(1, 10000);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].currentDir, "C:\\cdtools-test\\Prod");
        EXPECT_TRUE(MarkerHeld("MyProd"));
        EXPECT_FALSE(MarkerHeld("myprod"));
        EXPECT_FALSE(MarkerHeld("MyProd.v2"));
        // Gives a product that would end by itself, or show a window late, time to be caught by
        // the two checks below.
        Sleep(300);
        EXPECT_TRUE(product.Running());
        EXPECT_TRUE(product.TopWindows().empty()) << "the product shows nothing";

        // Closed as a user's session would close it. Its window comes after
        // the start is told, so it is waited for, not taken on trust.
        HWND window = nullptr;
        // The lambda stores the handle in the outer variable, so the last successful poll leaves
        // it ready for the message below. FindWindowA also finds windows that are not visible.
        ASSERT_TRUE(WaitUntil([&] { return (window = FindWindowA("CdtoolsProductStandIn", "MyProd")) != nullptr; },
                              5000));
        PostMessageA(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(product.WaitForExit(5000));
        EXPECT_EQ(product.ExitCode(), 0u);
    }
    EXPECT_FALSE(MarkerHeld("MyProd"));
}

}  // namespace
