/*
 * Builds a dialog template without controls in memory and creates a window from it that is never
 * shown, because the style lacks WS_VISIBLE. That window then lets MapDialogRect convert units for
 * the chosen font.
 */
#include "tests/wine/support/dialog_units.h"

#include <vector>

namespace wine_support {

namespace {
INT_PTR CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

DialogUnits::DialogUnits(WORD pointSize, const char* face) {
    // DLGTEMPLATE, then menu, class, title, point size and face name.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    // Use this pointer only before the insert below, which may move the vector's storage.
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = DS_SETFONT | WS_POPUP;
    header->cx = 10;
    header->cy = 10;
    words.insert(words.end(), {0, 0, 0, pointSize});
    for (const char* c = face; *c; ++c) words.push_back(static_cast<WORD>(static_cast<unsigned char>(*c)));
    words.push_back(0);
    window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<DLGTEMPLATE*>(words.data()),
                                        nullptr, IgnoreAll, 0);
}

DialogUnits::~DialogUnits() {
    if (window) DestroyWindow(window);
}

RECT DialogUnits::Pixels(int x, int y, int width, int height) const {
    // The size travels in right and bottom, so it is rounded apart from the position. At 6 pixels
    // per 4 units, x 1 and width 1 each become 2, giving a right edge of 4, where converting edge
    // 2 would give 3.
    RECT units{x, y, width, height};
    MapDialogRect(window, &units);
    return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

}  // namespace wine_support
