// The inspector on a scaled display. Its manifest, as built into the
// program, declares it system-DPI-aware (the system's own manifest reader
// is asked); and at 120, 144 and 192 DPI (the prefix's LogPixels, read by
// each program as it starts) every label, and the longest value of each
// System Info line, still fits its control and the Display line gives the
// screen's real mode. Wine does not scale programs that are unaware, so
// under Wine the Display line would be right either way: what the
// awareness changes on Windows is shown by the manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/wine/inspector_session.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;

namespace {

const wchar_t kWindowsSettings[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t kWindowsSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::string Kestrix() { return BinDir() + "\\Kestrix.exe"; }

// A setting of the program's manifest as the system reads it; empty when
// the manifest does not have it.
class ManifestSettings {
public:
    explicit ManifestSettings(const std::string& program) {
        ACTCTXA context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = program.c_str();
        context.lpResourceName = MAKEINTRESOURCEA(1);
        handle = CreateActCtxA(&context);
    }
    ~ManifestSettings() {
        if (handle != INVALID_HANDLE_VALUE) ReleaseActCtx(handle);
    }
    ManifestSettings(const ManifestSettings&) = delete;
    ManifestSettings& operator=(const ManifestSettings&) = delete;

    bool Read() const { return handle != INVALID_HANDLE_VALUE; }
    std::wstring Setting(const wchar_t* space, const wchar_t* name) const {
        // Declared by the headers for Vista and later only.
        using QueryFunction = BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
        const auto query = reinterpret_cast<QueryFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
        wchar_t value[64] = {};
        SIZE_T written = 0;
        if (!query || !query(0, handle, space, name, value, 64, &written)) return L"";
        return value;
    }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

TEST(InspectorDpiTest, ManifestDeclaresSystemDpiAwareness) {
    const ManifestSettings manifest(Kestrix());
    ASSERT_TRUE(manifest.Read()) << "no manifest the system can read: " << GetLastError();
    EXPECT_EQ(manifest.Setting(kWindowsSettings, L"dpiAware"), L"true");
    // System-aware, not per monitor: the dialogs take one scale at start.
    EXPECT_EQ(manifest.Setting(kWindowsSettings2016, L"dpiAwareness"), L"");
}

// The launcher is left to the system's scaling: its picture keeps its size.
TEST(InspectorDpiTest, LauncherManifestStaysDpiUnaware) {
    const ManifestSettings manifest(BinDir() + "\\Tapstart.exe");
    ASSERT_TRUE(manifest.Read()) << GetLastError();
    EXPECT_EQ(manifest.Setting(kWindowsSettings, L"dpiAware"), L"");
    EXPECT_EQ(manifest.Setting(kWindowsSettings2016, L"dpiAwareness"), L"");
}

// The DPI that programs started from now on get; the prefix's own again
// when this goes.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD dpi) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS) {
            key = nullptr;
            return;
        }
        DWORD old = 0, type = 0, size = sizeof old;
        if (RegQueryValueExA(key, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD) {
            previous = old;
        }
        set = RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
              ERROR_SUCCESS;
    }
    ~ScopedLogPixels() {
        if (!key) return;
        if (previous) {
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*previous), sizeof *previous);
        } else {
            RegDeleteValueA(key, "LogPixels");
        }
        RegCloseKey(key);
    }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

    bool Set() const { return set; }

private:
    HKEY key = nullptr;
    std::optional<DWORD> previous;
    bool set = false;
};

// What the inspector shows when started at this DPI: its Display line and
// the width of that line's control, in pixels.
struct Shown {
    std::string displayLine;
    int displayWidth = 0;
};

Shown StartInspectorAt(int dpi) {
    Shown shown;
    const ScopedLogPixels logPixels(dpi);
    EXPECT_TRUE(logPixels.Set());
    inspector_test::InspectorSession session;
    EXPECT_NE(session.main(), nullptr) << "no main window; windows:\n" << DescribeTopWindows();
    HWND page = session.Page(inspector_test::systemInfoTab);
    if (!page) return shown;
    shown.displayLine = ControlText(page, IDC_DISPLAY);
    const RECT display = ControlRect(page, IDC_DISPLAY);
    shown.displayWidth = display.right - display.left;
    SaveScreenshot("inspector_dpi_" + std::to_string(dpi));
    BringToFront(session.main());
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(session.program().WaitForExit(5000));
    return shown;
}

class InspectorAtDpi : public ::testing::TestWithParam<int> {};

TEST_P(InspectorAtDpi, LabelsFitAndTheDisplayLineIsTheRealMode) {
    const int dpi = GetParam();
    {
        // The label measurements, taken by the program that builds the
        // inspector's own templates, started anew so that it gets this DPI.
        const ScopedLogPixels logPixels(dpi);
        ASSERT_TRUE(logPixels.Set());
        SetEnvironmentVariableA("CDTOOLS_EXPECTED_DPI", std::to_string(dpi).c_str());
        const CapturedRun fit = RunCapturingOutput(BinDir() + "\\inspector_label_fit_test.exe",
                                                   "--gtest_filter=Templates/*:InspectorValueFit.*:ScreenDpi.*", "", 60000);
        SetEnvironmentVariableA("CDTOOLS_EXPECTED_DPI", nullptr);
        ASSERT_TRUE(fit.ended);
        EXPECT_EQ(fit.exitCode, 0u) << fit.standardOutput;
        // It measured at this DPI, and measured the templates.
        EXPECT_NE(fit.standardOutput.find("[       OK ] ScreenDpi.IsTheOneAskedFor"), std::string::npos)
            << fit.standardOutput;
        EXPECT_NE(fit.standardOutput.find("[       OK ] Templates/InspectorLabelFit.EveryStaticTextFitsItsControl/"),
                  std::string::npos)
            << fit.standardOutput;
        EXPECT_NE(fit.standardOutput.find("[       OK ] InspectorValueFit.LongestValueOfEachLineFitsItsControl"),
                  std::string::npos)
            << fit.standardOutput;
    }

    const Shown unscaled = StartInspectorAt(96);
    const Shown scaled = StartInspectorAt(dpi);
    EXPECT_EQ(scaled.displayLine, inspector_test::RealDisplayLine());
    // The dialog grew with its font, in dialog units: the DPI reached it.
    EXPECT_GT(scaled.displayWidth, unscaled.displayWidth);
}

INSTANTIATE_TEST_SUITE_P(ScaledDisplays, InspectorAtDpi, ::testing::Values(120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
