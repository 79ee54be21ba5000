/*
 * Reads a BMP file from memory by rewriting its header into one form, 40 bytes followed by masks
 * or a full colour table, and giving that to DecodeDib with the pixels. The checks come in a
 * needed order: the sides are limited before row sizes are computed, and offsets are compared with
 * the file's size before the bytes there are read. Two-bit pixels are widened before decoding.
 * Alpha is applied afterwards, from the file's own pixels, because the decoder gets only the
 * colour masks.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/authoring/picture/read/picture_read.h"

namespace {

// Little-endian whatever the host's order or the address's alignment: bytes 28 00 00 00 (hex) give
// 40. The caller has checked that the bytes exist.
uint32_t Get(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr size_t fileHeaderSize = 14;
constexpr uint32_t biRgb = 0, biRle8 = 1, biRle4 = 2, biBitfields = 3, biAlphaBitfields = 6;

// Alpha under `mask`, scaled to 0..255.
uint32_t Alpha(uint32_t pixel, uint32_t mask) {
    // The mask needs at least one bit set for the search to end; the caller tests for that.
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint64_t top = mask >> shift;
    // A two-bit mask 0xC0000000 has top 3, so a stored 2 becomes 2 * 255 / 3 = 170.
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

std::string Millions(int64_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(count) / 1e6);
    return text;
}

}  // namespace

std::string PictureSizeProblem(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return "the picture has no width or no height";
    // The sides are tested before the product, which is therefore formed only from sides of at
    // most 32767.
    if (width > maxPictureSide || height > maxPictureSide || width * height > maxPicturePixels) {
        return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; at most " + Millions(maxPicturePixels) + " million pixels and " +
               std::to_string(maxPictureSide) + " a side are read): scale it down first";
    }
    return {};
}

bool ReadBmpPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP picture";
        return false;
    }
    // Room for the file header and the four bytes giving the next header's size, both read below.
    if (size < fileHeaderSize + 4) {
        error = "the BMP file is truncated: it ends inside its header";
        return false;
    }
    const uint32_t offBits = Get(data + 10, 4);
    const uint32_t headerSize = Get(data + fileHeaderSize, 4);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124)) {
        error = "the BMP header of " + std::to_string(headerSize) + " bytes is of no known kind";
        return false;
    }
    if (size < fileHeaderSize + headerSize) {
        error = "the BMP file is truncated: it ends inside its header";
        return false;
    }
    const uint8_t* header = data + fileHeaderSize;
    const bool core = headerSize == 12;
    // Core headers hold unsigned 16-bit sides, later ones signed 32-bit. The cast to int32_t keeps
    // a negative number negative in 64 bits.
    const int64_t width = core ? int64_t{Get(header + 4, 2)} : int64_t{static_cast<int32_t>(Get(header + 4, 4))};
    int64_t storedHeight = core ? int64_t{Get(header + 6, 2)} : int64_t{static_cast<int32_t>(Get(header + 8, 4))};
    uint32_t bitCount = Get(header + (core ? 10 : 14), 2);
    const uint32_t compression = core ? biRgb : Get(header + 16, 4);
    const uint32_t clrUsed = core ? 0 : Get(header + 32, 4);
    // In 64 bits even the lowest 32-bit height can be negated without overflow.
    const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    if (const std::string problem = PictureSizeProblem(width, height); !problem.empty()) {
        error = problem;
        return false;
    }
    const bool masked = compression == biBitfields || compression == biAlphaBitfields;
    if (compression != biRgb && compression != biRle8 && compression != biRle4 && !masked) {
        error = "BMP compression " + std::to_string(compression) + " is not read; save the picture uncompressed";
        return false;
    }
    if ((compression == biRle8 && bitCount != 8) || (compression == biRle4 && bitCount != 4) ||
        (masked && bitCount != 16 && bitCount != 32)) {
        error = "BMP compression " + std::to_string(compression) + " does not go with " + std::to_string(bitCount) +
                " bits per pixel";
        return false;
    }
    if (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        error = std::to_string(bitCount) + " bits per pixel is no BMP layout";
        return false;
    }

    // The header the decoder takes: 40 bytes, then the masks or the colour
    // table. The masks follow the first 40 bytes of the header in every
    // version (inside the later ones), so they are read from there.
    std::vector<uint8_t> info(40, 0);
    // Nothing is copied from a core header, whose fields lie elsewhere; the lines below fill in
    // what is needed.
    std::memcpy(info.data(), header, core ? 0 : 40);
    Put32(&info[0], 40);
    Put32(&info[4], static_cast<uint32_t>(width));
    // The sign stays, since it tells top-down rows from bottom-up ones.
    Put32(&info[8], static_cast<uint32_t>(storedHeight));
    info[12] = 1;
    info[14] = static_cast<uint8_t>(bitCount);
    Put32(&info[16], compression);
    uint32_t alphaMask = 0;
    size_t tableAt = fileHeaderSize + headerSize;
    if (masked) {
        const size_t maskCount = compression == biAlphaBitfields ? 4 : 3;
        const size_t masksAt = fileHeaderSize + 40;
        if (size < masksAt + 4 * maskCount) {
            error = "the BMP file is truncated: it ends inside its colour masks";
            return false;
        }
        // Three masks go to the decoder even when the file has four; the alpha mask is kept apart
        // for the flattening at the end.
        info.insert(info.end(), data + masksAt, data + masksAt + 12);
        // A header of 56 bytes or more contains the fourth mask, so the header check above already
        // covers this read.
        if (compression == biAlphaBitfields || headerSize >= 56) alphaMask = Get(data + masksAt + 12, 4);
        if (headerSize == 40) tableAt += 4 * maskCount;
    } else if (bitCount <= 8) {
        const size_t entrySize = core ? 3 : 4;
        const uint32_t full = 1u << bitCount;
        // A count of 0 means a full table, and one beyond the bit count is cut: 200 colours at 4
        // bits become 16.
        uint32_t count = clrUsed != 0 && clrUsed < full ? clrUsed : full;
        // Writers that store fewer entries than the bit count allows put
        // the pixels right behind them.
        if (offBits > tableAt && (offBits - tableAt) / entrySize < count) {
            // With the table at 54 and the pixels at 94, four-byte entries leave 40 / 4 = 10 of
            // the 16 that 4 bits allow.
            count = static_cast<uint32_t>((offBits - tableAt) / entrySize);
        }
        if (count == 0 || size < tableAt + entrySize * count) {
            error = "the BMP file is truncated: it ends inside its colour table";
            return false;
        }
        // The table is filled up to its full size with black, so a pixel whose index lies past the
        // stored entries still finds one.
        for (uint32_t i = 0; i < full; ++i) {
            uint8_t entry[4] = {0, 0, 0, 0};
            if (i < count) std::memcpy(entry, data + tableAt + entrySize * i, 3);
            info.insert(info.end(), entry, entry + 4);
        }
        // Zero stands for a full table, which is what was just written, whatever count the file
        // gave.
        Put32(&info[32], 0);
    }
    Put32(&info[20], 0);

    // This also keeps the subtraction below from wrapping.
    if (offBits >= size) {
        error = "the BMP file is truncated: it ends before its pixels";
        return false;
    }
    const uint8_t* bits = data + offBits;
    size_t bitsSize = size - offBits;
    const bool runs = compression == biRle8 || compression == biRle4;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 =
    // 16 bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (!runs && stride * uint64_t(height) > bitsSize) {
        error = "the BMP file is truncated: it ends before the picture's last row";
        return false;
    }
    // Two bytes give at most 255 pixels of a run, so runs of fewer bytes
    // cannot draw the picture the header claims; only jumps over undrawn
    // pixels could, which no picture meant to be seen needs.
    if (runs && uint64_t(width) * uint64_t(height) > uint64_t(bitsSize) * 128) {
        error = "the BMP file is truncated: its run-length data (" + std::to_string(bitsSize) +
                " bytes) is too short for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    // The decoder has no 2-bit layout: each row widened to one byte a pixel.
    std::vector<uint8_t> widened;
    if (bitCount == 2) {
        const uint64_t wideStride = (uint64_t(width) + 3) / 4 * 4;
        widened.assign(wideStride * uint64_t(height), 0);
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                // The leftmost pixel is in the highest bits: 0x1B gives 0, 1, 2, 3. Rows keep
                // their stored order, so the height's sign still holds.
                widened[y * wideStride + x] = (bits[y * stride + x / 4] >> (6 - 2 * (x % 4))) & 3;
            }
        }
        info[14] = 8;
        // At 8 bits the table has 256 entries; those after the first four are zeros and no pixel
        // refers to them.
        info.resize(40 + 4 * 256, 0);
        bits = widened.data();
        bitsSize = widened.size();
    }

    DibDecode decoded = DecodeDib(info.data(), info.size(), bits, bitsSize);
    if (!decoded.decoded) {
        error = "the BMP picture cannot be read: " + decoded.why;
        return false;
    }
    raster = std::move(decoded.raster);

    // Alpha in the masks: flattened onto white, unless every pixel has none
    // at all, which writers that leave the byte unset give.
    if (bitCount == 32 && alphaMask != 0) {
        bool anyAlpha = false;
        for (int64_t y = 0; y < height && !anyAlpha; ++y) {
            // Row order does not matter here, and the search stops at the first pixel with alpha.
            for (int64_t x = 0; x < width && !anyAlpha; ++x) anyAlpha = (Get(bits + y * stride + 4 * x, 4) & alphaMask) != 0;
        }
        for (int64_t y = 0; anyAlpha && y < height; ++y) {
            // The raster is top-down, so in a bottom-up file of 480 rows the top row is stored row
            // 479.
            const int64_t row = storedHeight > 0 ? height - 1 - y : y;
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t alpha = Alpha(Get(bits + row * stride + 4 * x, 4), alphaMask);
                uint8_t* out = raster.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
                // Alpha 255 keeps the colour and 0 gives white; adding 127 rounds to the nearest
                // value.
                for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((out[c] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    }
    return true;
}
