// Every label of the inspector's dialogs shows whole: each dialog is built
// here by the dialog manager from the program file's own template, so it
// gets the font the program gets, and each static's text, laid out as the
// static lays it out (word wrap unless it is a single-line style), must fit
// inside the static's client rectangle. A prefix without the dialogs' font
// falls back to a wider one and labels lose their last word. And the
// longest value each System Info line can carry fits that line's control.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/longest_report_values.h"
#include "inspector/res/resource.h"
#include "tests/wine/inspector_text_fit.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using inspector_test::BuiltTemplate;
using inspector_test::FitOf;
using inspector_test::StaticTextFormat;
using inspector_test::TextFit;

namespace {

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
    static void SetUpTestSuite() { MakeDpiAwareLikeTheInspector(); }
};

TEST_P(InspectorLabelFit, EveryStaticTextFitsItsControl) {
    const Template& t = GetParam();
    const BuiltTemplate built(t.id);
    ASSERT_NE(built.dialog(), nullptr) << built.error;

    int measured = 0;
    for (HWND child = GetWindow(built.dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        UINT format = 0;
        if (ClassOf(child) != "Static" || !StaticTextFormat(GetWindowLongA(child, GWL_STYLE), &format)) continue;
        const std::string text = WindowText(child);
        if (text.empty()) continue;  // a value the program fills in from the system
        SCOPED_TRACE("\"" + text + "\"");
        ++measured;
        // The text as the static lays it out in its own width: a word that
        // no longer fits goes to a line the control may have no room for.
        const TextFit fit = FitOf(child, text);
        EXPECT_EQ(fit.face, "MS Sans Serif");
        EXPECT_TRUE(fit.fits) << fit.layout;
    }
    // The main dialog's only texts are its button and tab control.
    if (t.id != IDD_INSPECTOR) {
        EXPECT_GT(measured, 0);
    }
}

// The page cuts no value the system gives: the longest each line can carry
// (made by the readers, see longest_report_values.h) shows whole in the
// line's control of the program's own page, one after the other; the hard
// drives' lines all at once in their list, whose scroll bar then shows.
TEST(InspectorValueFit, LongestValueOfEachLineFitsItsControl) {
    MakeDpiAwareLikeTheInspector();
    const BuiltTemplate page(IDD_SYSTEM_INFO);
    ASSERT_NE(page.dialog(), nullptr) << page.error;
    for (const longest_values::LineValues& line : longest_values::LongestValues()) {
        SCOPED_TRACE(line.line.label);
        HWND control = GetDlgItem(page.dialog(), line.line.controlId);
        ASSERT_NE(control, nullptr);
        if (!line.line.value) {
            for (const std::string& value : line.values) {
                SendMessageA(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
            }
        }
        for (const std::string& value : line.values) {
            if (line.line.value) SetWindowTextA(control, value.c_str());
            const TextFit fit = FitOf(control, value);
            EXPECT_EQ(fit.face, "MS Sans Serif");
            EXPECT_TRUE(fit.fits) << "\"" << value << "\" " << fit.layout;
        }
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
