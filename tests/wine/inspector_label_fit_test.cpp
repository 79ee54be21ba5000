// Every label of the inspector's dialogs shows whole: each dialog is built
// here by the dialog manager from the program file's own template, so it
// gets the font the program gets, and each static's text, laid out as the
// static lays it out (word wrap unless it is a single-line style), must fit
// inside the static's client rectangle. A prefix without the dialogs' font
// falls back to a wider one and labels lose their last word.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "inspector/res/resource.h"
#include "tests/wine/support/dialog_units.h"
#include "tests/wine/support/program.h"

using namespace wine_support;

namespace {

INT_PTR CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

struct Template {
    int id;
    const char* name;
};

const Template templates[] = {
    {IDD_ABOUTBOX, "About"},
    {IDD_SYSTEM_INFO, "System Info"},
    {IDD_TROUBLESHOOTING, "Troubleshooting"},
    {IDD_TECH_SUPPORT, "Tech Support"},
    {IDD_INSPECTOR, "main"},
};

std::string FaceOf(HDC dc) {
    char face[LF_FACESIZE] = {};
    // Whether the count returned holds the NUL differs between systems.
    return GetTextFaceA(dc, sizeof face, face) > 0 ? std::string(face) : std::string();
}

// The DrawText flags a static of this style draws its text with; false for
// statics that show no text (icons, bitmaps, frames).
bool TextFormat(LONG style, UINT* format) {
    UINT flags = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT: flags |= DT_LEFT | DT_WORDBREAK; break;
    case SS_CENTER: flags |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: flags |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: flags |= DT_LEFT | DT_SINGLELINE; break;
    default: return false;
    }
    if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    *format = flags;
    return true;
}

// The inspector's manifest declares it system-DPI-aware; so is this
// program, so that at a scaled DPI it lays the templates out as the
// inspector does (the call is there from Vista on).
void MakeDpiAwareLikeTheInspector() {
    using AwareFunction = BOOL(WINAPI*)();
    const auto makeAware = reinterpret_cast<AwareFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware")));
    if (makeAware) makeAware();
}

class InspectorLabelFit : public ::testing::TestWithParam<Template> {
protected:
    static void SetUpTestSuite() {
        MakeDpiAwareLikeTheInspector();
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
    }

    void SetUp() override {
        module = LoadLibraryExA((BinDir() + "\\Kestrix.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
        // Page templates are child dialogs: they need a parent, hidden here.
        parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        if (parent) DestroyWindow(parent);
        if (module) FreeLibrary(module);
    }

    HMODULE module = nullptr;
    HWND parent = nullptr;
    HWND dialog = nullptr;
};

TEST_P(InspectorLabelFit, EveryStaticTextFitsItsControl) {
    const Template& t = GetParam();
    dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(t.id), parent, IgnoreAll, 0);
    ASSERT_NE(dialog, nullptr) << "template " << t.id << ": " << GetLastError();

    int measured = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) != "Static") continue;
        UINT format = 0;
        if (!TextFormat(GetWindowLongA(child, GWL_STYLE), &format)) continue;
        const std::string text = WindowText(child);
        if (text.empty()) continue;  // a value the program fills in from the system
        SCOPED_TRACE("\"" + text + "\"");
        ++measured;

        RECT client;
        GetClientRect(child, &client);
        HDC dc = GetDC(child);
        ASSERT_NE(dc, nullptr);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
        EXPECT_EQ(FaceOf(dc), "MS Sans Serif");
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // The text as the static lays it out in its own width: a word that
        // no longer fits goes to a line the control may have no room for.
        RECT needed{0, 0, client.right, 0};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &needed, format | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(child, dc);

        const std::string layout =
            "needs " + Describe(needed) + " in " + Describe(client) + "; on one line " + std::to_string(extent.cx) + " px";
        EXPECT_LE(needed.right, client.right) << layout;
        // Every line shows down to its baseline. Below it the templates give
        // some two-line statics less than a whole line's height (15 units
        // for 26 px), so their descenders are cut on any system.
        EXPECT_LE(needed.bottom - metrics.tmDescent, client.bottom) << layout;
    }
    // The main dialog's only texts are its button and tab control.
    if (t.id != IDD_INSPECTOR) {
        EXPECT_GT(measured, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, InspectorLabelFit, ::testing::ValuesIn(templates),
                         [](const ::testing::TestParamInfo<Template>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (*c != ' ') name += *c;
                             }
                             return name;
                         });

// Started by the DPI test with the DPI it set: the measurements above are
// taken at that DPI, not at the one the prefix had before.
TEST(ScreenDpi, IsTheOneAskedFor) {
    const char* expected = std::getenv("CDTOOLS_EXPECTED_DPI");
    if (!expected) GTEST_SKIP() << "no DPI asked for";
    MakeDpiAwareLikeTheInspector();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), std::atoi(expected));
    ReleaseDC(nullptr, screen);
}

// The caption buttons draw their glyphs from Marlett; without it they show
// letters ("r" for the close button).
TEST(PrefixFonts, CaptionGlyphFontIsThere) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, "Marlett", LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(found);
}

}  // namespace
