/*
 * Turns a bitmap header and its pixel block into a top-down RGB raster, or gives the reason it
 * cannot. DecodeDib checks sizes before it reads what depends on them and takes the masks or the
 * colour table from the header. It then follows one of two paths: DecodeRuns for run-length data,
 * over a raster first filled with the background, or a row-by-row loop for uncompressed pixels. A
 * failure returns a result without pixels, even when some runs were already decoded.
 */
#include "launcher/authoring/picture/dib_raster.h"

#include "launcher/authoring/picture/system_draw.h"

namespace {

// Reads little-endian from the highest byte down, so the data needs no alignment: bytes 34 12 give
// 0x1234. The caller must have checked that the bytes are there.
uint32_t Get(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// A colour channel under `mask`, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint32_t top = mask >> shift;
    // Widened to 64 bits because value * 255 can pass 32 bits under a wide mask. Under mask
    // 0x7C00, pixel 0x4000 gives value 16 with top 31, and so 131.
    const uint64_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(value * 255 / top);
}

// Run-length rows (8 or 4 bits a pixel), bottom-up: count and index pairs,
// or after a 0: end of row (0), end of picture (1), a jump (2, dx, dy), or
// that many indices as they stand, padded to two bytes. Pixels the runs skip
// keep what the raster held. False when the data ends before the end mark.
bool DecodeRuns(const uint8_t* bits, size_t size, uint32_t bitCount, const uint8_t* table, uint32_t colours,
                Raster& raster) {
    // Signed 64 bits, because jumps and row ends can take the position outside the picture; put
    // then drops the pixel instead of writing it.
    int64_t x = 0, y = raster.height - 1;
    auto put = [&](uint32_t index) {
        if (x >= 0 && x < raster.width && y >= 0 && y < raster.height && index < colours) {
            uint8_t* out = raster.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
            out[0] = table[4 * index + 2];
            out[1] = table[4 * index + 1];
            out[2] = table[4 * index];
        }
        // Moves on even when nothing was written, so later pixels keep their columns. A run past
        // the right edge does not wrap into the next row.
        ++x;
    };
    auto index = [&](uint8_t byte, uint32_t i) -> uint32_t {
        // With 4 bits the high half comes first: a count of 3 with byte 0x5A gives 5, 10, 5.
        return bitCount == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 15);
    };
    size_t at = 0;
    while (at + 1 < size) {
        const uint8_t count = bits[at], value = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i) put(index(value, i));
        } else if (value == 0) {
            x = 0;
            --y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 1 >= size) return false;
            x += bits[at];
            y -= bits[at + 1];
            at += 2;
        } else {
            // The size check counts the data without its padding, while the final step includes
            // it: 5 indices at 4 bits take 3 bytes and move the position by 4.
            const size_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
            if (at + bytes > size) return false;
            for (uint32_t i = 0; i < value; ++i) put(index(bits[at + (bitCount == 8 ? i : i / 2)], i));
            at += (bytes + 1) / 2 * 2;
        }
    }
    return false;
}

}  // namespace

DibDecode DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                    const uint8_t background[3]) {
    DibDecode result;
    if (info == nullptr || infoSize < 40) {
        result.why = "no header";
        return result;
    }
    // What the system draws nothing of, the preview shows nothing of.
    const SystemDraw system = WhatTheSystemDraws(info, infoSize);
    if (!system.draws) {
        result.why = system.why;
        return result;
    }
    const int32_t width = static_cast<int32_t>(Get(info + 4, 4));
    const int32_t rawHeight = static_cast<int32_t>(Get(info + 8, 4));
    const uint32_t bitCount = Get(info + 14, 2);
    const uint32_t compression = Get(info + 16, 4);
    const uint32_t clrUsed = Get(info + 32, 4);
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        result.why = "the picture has no width or no height";
        return result;
    }
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (int64_t{width} * height > maxDecodedPixels) {
        result.why = "the picture is too large to preview";
        return result;
    }
    const bool masked = compression == 3;
    const bool runs = compression == 1 || compression == 2;

    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    if (masked) {
        if (infoSize < 52) {
            result.why = "the colour masks are missing";
            return result;
        }
        for (int i = 0; i < 3; ++i) masks[i] = Get(info + 40 + 4 * i, 4);
    } else if (bitCount == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    uint32_t colours = 0;
    if (bitCount <= 8) {
        // A count of 0, or one beyond what the bits can index, means the full table: at 4 bits, 10
        // gives 10 entries and 300 gives 16.
        colours = clrUsed != 0 && clrUsed < (1u << bitCount) ? clrUsed : (1u << bitCount);
        if (infoSize < 40 + 4 * size_t{colours}) {
            result.why = "the colour table is missing";
            return result;
        }
    }
    if (runs) {
        Raster raster(width, height);
        // The pixels the runs skip keep what was there.
        for (size_t at = 0; at < raster.rgb.size(); at += 3) {
            for (int c = 0; c < 3; ++c) raster.rgb[at + c] = background ? background[c] : 0;
        }
        if (bits == nullptr || !DecodeRuns(bits, bitsSize, bitCount, info + 40, colours, raster)) {
            result.why = "the run-length data ends before its end mark";
            return result;
        }
        result.decoded = true;
        result.raster = std::move(raster);
        return result;
    }
    // Rows are rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (bits == nullptr || stride * uint64_t(height) > bitsSize) {
        result.why = "the pixel data is shorter than the picture's rows";
        return result;
    }

    Raster raster(width, height);
    const uint8_t* table = info + 40;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t stored = rawHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = bits + stride * uint64_t(stored);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = raster.At(x, y);
            if (bitCount <= 8) {
                const uint32_t bitPos = uint32_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bitPos 12,
                // so byte 1 shifted by 0, its low half.
                const uint32_t index = (row[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
                // An index past the table leaves the pixel black, as a new Raster is zeroed; the
                // background plays no part on this path.
                if (index < colours) {
                    out[0] = table[4 * index + 2];
                    out[1] = table[4 * index + 1];
                    out[2] = table[4 * index];
                }
            } else if (bitCount == 24) {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
            } else {
                const int bytes = static_cast<int>(bitCount / 8);
                const uint32_t pixel = Get(row + bytes * x, bytes);
                for (int c = 0; c < 3; ++c) out[c] = Channel(pixel, masks[c]);
            }
        }
    }
    result.decoded = true;
    result.raster = std::move(raster);
    return result;
}
