#pragma once
// Dialog units as the tests' own dialog manager converts them, for checking
// a program's windows against its templates' numbers.

#include <windows.h>

#include <string>

namespace wine_support {

// A hidden dialog of our own in the given font (the templates' 8-point
// "MS Sans Serif" by default), so MapDialogRect gives the base units the
// program's dialogs use.
class DialogUnits {
public:
    explicit DialogUnits(WORD pointSize = 8, const char* face = "MS Sans Serif");
    ~DialogUnits();
    DialogUnits(const DialogUnits&) = delete;
    DialogUnits& operator=(const DialogUnits&) = delete;

    bool Ready() const { return window != nullptr; }

    // x, y, width and height each converted on its own, as the dialog
    // manager places controls: the rectangle in pixels.
    RECT Pixels(int x, int y, int width, int height) const;

private:
    HWND window = nullptr;
};

// "(left, top, right, bottom)" for failure messages.
std::string Describe(const RECT& rect);

}  // namespace wine_support
