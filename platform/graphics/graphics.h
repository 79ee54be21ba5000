#pragma once
// The two graphics services the splash picture needs: a logical palette made
// from a LOGPALETTE block and held by its owner, and copying a device-
// independent bitmap to a device context. Pure header; the Win32 classes at
// the end only name the handle types, so it needs no <windows.h>.

#include <cstddef>
#include <cstdint>

// The owner's palette (the dialog's palette object).
class PaletteHolder {
public:
    virtual ~PaletteHolder() = default;
    // Creates a palette from a LOGPALETTE block of `size` bytes. On success
    // the holder holds the new palette and the one it held before is deleted;
    // on failure it keeps what it held.
    virtual bool CreateFrom(const uint8_t* logPalette, size_t size) = 0;
};

// StretchDIBits, unscaled: the picture's `width` x `height` pixels from the
// bitmap's origin to (x, y), colours as RGB values, SRCCOPY. `info` is a
// BITMAPINFO (header and colour entries) of `infoSize` bytes, `bits` the
// pixel block of `bitsSize` bytes. Gives the platform's result.
class DibDrawer {
public:
    virtual ~DibDrawer() = default;
    virtual int DrawDib(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* info,
                        size_t infoSize, const uint8_t* bits, size_t bitsSize) = 0;
};

#ifdef _WIN32
#include "platform/handles.h"

struct HDC__;
struct HPALETTE__;

struct PaletteTraits {
    using Handle = HPALETTE__*;
    static Handle None() { return nullptr; }
    static void Close(Handle h);  // DeleteObject
};

class GdiPalette : public PaletteHolder {
public:
    bool CreateFrom(const uint8_t* logPalette, size_t size) override;
    // Borrowed: for SelectPalette; stays owned by this object.
    HPALETTE__* Get() const { return palette.Get(); }

private:
    UniqueHandle<PaletteTraits> palette;
};

// Draws into a device context it borrows.
class DcDibDrawer : public DibDrawer {
public:
    explicit DcDibDrawer(HDC__* deviceContext) : dc(deviceContext) {}
    int DrawDib(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* info,
                size_t infoSize, const uint8_t* bits, size_t bitsSize) override;

private:
    HDC__* dc;
};
#endif
