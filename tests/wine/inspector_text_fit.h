#pragma once
// Whether a text shows whole in one of the inspector's controls, measured
// in a dialog the dialog manager builds, in this process, from the program
// file's own template: its controls get the font and the size the
// program's get, and a text is laid out as the control lays it out.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/wine/support/dialog_units.h"
#include "tests/wine/support/program.h"

namespace inspector_test {

inline INT_PTR CALLBACK IgnoreAllMessages(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The program file's template `id` as a dialog of this process; page
// templates are child dialogs, so they get a hidden parent.
class BuiltTemplate {
public:
    explicit BuiltTemplate(int id) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        module = LoadLibraryExA((wine_support::BinDir() + "\\Kestrix.exe").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE);
        if (!module) {
            error = "the program file would not load: " + std::to_string(GetLastError());
            return;
        }
        parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        window = CreateDialogParamA(module, MAKEINTRESOURCEA(id), parent, IgnoreAllMessages, 0);
        if (!window) error = "template " + std::to_string(id) + " made no dialog: " + std::to_string(GetLastError());
    }
    ~BuiltTemplate() {
        if (window) DestroyWindow(window);
        if (parent) DestroyWindow(parent);
        if (module) FreeLibrary(module);
    }
    BuiltTemplate(const BuiltTemplate&) = delete;
    BuiltTemplate& operator=(const BuiltTemplate&) = delete;

    HWND dialog() const { return window; }
    // Why there is no dialog; empty when there is one.
    std::string error;

private:
    HMODULE module = nullptr;
    HWND parent = nullptr;
    HWND window = nullptr;
};

// The DrawText flags a static of this style draws its text with; false for
// statics that show no text (icons, bitmaps, frames).
inline bool StaticTextFormat(LONG style, UINT* format) {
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

inline std::string FaceOf(HDC dc) {
    char face[LF_FACESIZE] = {};
    // Whether the count returned holds the NUL differs between systems.
    return GetTextFaceA(dc, sizeof face, face) > 0 ? std::string(face) : std::string();
}

struct TextFit {
    bool fits = false;
    // The face of the control's font.
    std::string face;
    // What the text needs and what it has, for failure messages.
    std::string layout;
};

// `text` as `control` lays it out, in its own font and client rectangle: a
// static by its style, wrapped at words or on one line, every line down to
// its baseline (below it the templates give some two-line statics less
// than a whole line's height, so their descenders are cut on any system);
// a list box's item on one line, drawn a little in from the left edge (a
// pixel under Wine; two are asked for).
inline TextFit FitOf(HWND control, const std::string& text) {
    TextFit fit;
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    if (!dc) {
        fit.layout = "no device context";
        return fit;
    }
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    fit.face = FaceOf(dc);
    const int length = static_cast<int>(text.size());
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), length, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const std::string oneLine = "on one line " + std::to_string(extent.cx) + " px";
    UINT format = 0;
    if (wine_support::ClassOf(control) == "ListBox") {
        constexpr int indent = 2;
        fit.fits = extent.cx + indent <= client.right;
        fit.layout = oneLine + " and " + std::to_string(indent) + " in, in " + wine_support::Describe(client);
    } else if (StaticTextFormat(GetWindowLongA(control, GWL_STYLE), &format)) {
        RECT needed{0, 0, client.right, 0};
        DrawTextA(dc, text.c_str(), length, &needed, format | DT_CALCRECT);
        fit.fits = needed.right <= client.right && needed.bottom - metrics.tmDescent <= client.bottom;
        fit.layout = "needs " + wine_support::Describe(needed) + " in " + wine_support::Describe(client) + "; " + oneLine;
    } else {
        fit.layout = "a control that shows no text";
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return fit;
}

}  // namespace inspector_test
