#pragma once
// Fakes of the graphics services. The palette holder keeps the palettes it
// made as numbered objects and counts those alive; the drawer keeps a copy of
// what each draw handed over and works out, as the platform does, how many
// bytes the platform would read from the header and from the pixel block.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

class FakePalette : public PaletteHolder {
public:
    bool failCreate = false;
    int created = 0;
    int deleted = 0;
    int held = 0;  // number of the palette held, 0 for none
    std::vector<std::string> blocks;  // the LOGPALETTE of each creation

    int Alive() const { return created - deleted; }

    bool CreateFrom(const uint8_t* logPalette, size_t size) override {
        if (failCreate) return false;
        blocks.emplace_back(reinterpret_cast<const char*>(logPalette), size);
        if (held != 0) ++deleted;
        held = ++created;
        return true;
    }
};

class FakeDibDrawer : public DibDrawer {
public:
    struct Call {
        int32_t x, y, width, height;
        std::string info;
        std::string bits;
        // What the platform would read, from the header it was given.
        uint64_t infoRead;
        uint64_t bitsRead;
    };

    int result = 1;
    std::vector<Call> calls;

    int DrawDib(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* info, size_t infoSize,
                const uint8_t* bits, size_t bitsSize) override {
        Call call{x, y, width, height, std::string(reinterpret_cast<const char*>(info), infoSize),
                  std::string(reinterpret_cast<const char*>(bits), bitsSize), 0, 0};
        PlatformReads(call.info, call.infoRead, call.bitsRead);
        calls.push_back(call);
        return result;
    }

    // The platform's view of a BITMAPINFO: the header, 12 bytes of masks for
    // BI_BITFIELDS, then biClrUsed colours (2^bits when 0 at 8 bits or
    // fewer, at most 256); rows padded to 4 bytes for |height| rows when
    // uncompressed, biSizeImage bytes when compressed.
    static void PlatformReads(const std::string& info, uint64_t& infoRead, uint64_t& bitsRead) {
        auto u = [&](size_t at, int bytes) {
            uint64_t v = 0;
            for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(info[at + i]);
            return v;
        };
        const uint64_t headerBytes = u(0, 4);
        const int64_t width = static_cast<int32_t>(u(4, 4));
        const int64_t height = static_cast<int32_t>(u(8, 4));
        const uint64_t bitCount = u(14, 2);
        const uint64_t compression = u(16, 4);
        uint64_t colours = u(32, 4);
        if (colours == 0 && bitCount <= 8) colours = uint64_t{1} << bitCount;
        if (colours > 256) colours = 256;
        const bool masks = compression == 3 || compression == 6;
        infoRead = headerBytes + (masks ? (compression == 6 ? 16 : 12) : 0) + 4 * colours;
        if (compression == 0 || masks) {
            const uint64_t stride = (static_cast<uint64_t>(width < 0 ? -width : width) * bitCount + 31) / 32 * 4;
            bitsRead = stride * static_cast<uint64_t>(height < 0 ? -height : height);
        } else {
            bitsRead = u(20, 4);
        }
    }
};
