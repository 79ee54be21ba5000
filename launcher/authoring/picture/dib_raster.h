#pragma once
// The pixels a device-independent bitmap stands for, as the platform draws
// it: rows in the order of biHeight's sign, colour entries as RGB values,
// masks for bitfields, the standard layouts otherwise. Uncompressed pictures
// of 1, 4, 8, 16, 24 and 32 bits per pixel, and run-length coded ones of 8
// and 4 bits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Top-down rows of red, green, blue bytes.
struct Raster {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    Raster() = default;
    Raster(int32_t w, int32_t h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {}
    uint8_t* At(int32_t x, int32_t y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const uint8_t* At(int32_t x, int32_t y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

struct DibDecode {
    bool decoded = false;
    Raster raster;
    std::string why;  // when not decoded
};

// Larger pictures are not decoded: no screen shows them whole.
inline constexpr int64_t maxDecodedPixels = int64_t{1} << 26;

// `info` is a BITMAPINFO: the 40-byte header, then for bitfields the masks,
// otherwise the colour entries (biClrUsed of them, or 2^biBitCount when 0).
// `bits` holds the rows, each padded to 4 bytes, or the runs.
// Only what the system draws is decoded (system_draw.h); pixels that
// run-length data skips show `background` (red, green, blue; black when none).
DibDecode DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                    const uint8_t background[3] = nullptr);
