#pragma once
// Splash pictures for the launcher tests: BMP files of four coloured
// quarters, 8 bits per pixel (a colour table) or 24, and the colour each of
// their pixels should show on screen.

#include <windows.h>

#include <string>

namespace wine_support {

struct SplashPicture {
    int width = 240;
    int height = 120;
    int bitCount = 24;  // one File() writes: 8 or 24
    bool topDown = false;  // rows stored from the top, the height negative
    COLORREF topLeft = RGB(255, 0, 0);
    COLORREF topRight = RGB(0, 255, 0);
    COLORREF bottomLeft = RGB(0, 0, 255);
    COLORREF bottomRight = RGB(255, 255, 255);

    // The colour of pixel (x, y), y counted from the top.
    COLORREF ColourAt(int x, int y) const;
    // The BMP file, rows bottom-up as usual unless topDown.
    std::string File() const;
    // The bit counts File() writes; a case of another bit count must fail to
    // compile (static_assert where the cases are listed), not write a
    // picture of garbage.
    static constexpr bool Writes(int bits) { return bits == 8 || bits == 24; }
};

}  // namespace wine_support
