// Kestrix.exe copied into a folder without cpuinf32.dll: one message box,
// before the main window, and then every other line of the report.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/wine/inspector_session.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;

namespace {

TEST(InspectorWithoutCpuLibraryTest, OneMessageBeforeTheMainWindowThenTheOtherLines) {
    TempDir folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string copy = folder.Path() + "\\Kestrix.exe";
    ASSERT_TRUE(CopyFileA((BinDir() + "\\Kestrix.exe").c_str(), copy.c_str(), FALSE));
    {
        Program program(copy, folder.Path());
        ASSERT_TRUE(program.Started());

        HWND box = program.WaitForMessageBox(10000);
        ASSERT_NE(box, nullptr) << "no message; windows:\n" << DescribeTopWindows();
        EXPECT_EQ(MessageBoxText(box),
                  "CPUinf32.DLL could not be loaded! This file must be installed on your system "
                  "to retrieve CPU information.");
        EXPECT_EQ(WindowText(box), "Kestrix");
        // The box is the program's only visible window: the main one waits.
        EXPECT_EQ(program.TopWindows(), std::vector<HWND>{box});
        SaveScreenshot("inspector_cpu_library_missing");

        BringToFront(box);
        PressKey(VK_RETURN);
        HWND main = inspector_test::WaitForMainWindow(program);
        ASSERT_NE(main, nullptr) << "no main window after the message";
        EXPECT_FALSE(IsWindow(box) && IsWindowVisible(box));
        // Exactly one: no second box follows.
        EXPECT_EQ(program.WaitForMessageBox(1500), nullptr);

        HWND page = nullptr;
        for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgItem(child, IDC_PROCESSOR_TYPE)) page = child;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_THAT(inspector_test::LinesNotAsExpected(page, true), ::testing::IsEmpty());
        EXPECT_GE(SendDlgItemMessageA(page, IDC_HARD_DRIVES, LB_GETCOUNT, 0, 0), 2);

        BringToFront(main);
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(program.WaitForExit(5000));
    }
}

}  // namespace
