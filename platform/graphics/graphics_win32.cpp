#include "platform/graphics/graphics.h"

#include <windows.h>

void PaletteTraits::Close(Handle h) { DeleteObject(h); }

bool GdiPalette::CreateFrom(const uint8_t* logPalette, size_t size) {
    if (logPalette == nullptr || size < 4) return false;
    const size_t entries = logPalette[2] | (logPalette[3] << 8);
    if (size < 4 + 4 * entries) return false;
    // The block has LOGPALETTE's layout; CreatePalette copies it.
    HPALETTE created = CreatePalette(reinterpret_cast<const LOGPALETTE*>(logPalette));
    if (created == nullptr) return false;
    palette.Reset(created);
    return true;
}

int DcDibDrawer::DrawDib(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* info,
                         size_t /*infoSize*/, const uint8_t* bits, size_t /*bitsSize*/) {
    // The caller has shaped info and bits so that the platform reads nothing
    // beyond them.
    return StretchDIBits(dc, x, y, width, height, 0, 0, width, height, bits,
                         reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, SRCCOPY);
}
