#pragma once
// BMP files made in a test: the file header, an info header of any size (or
// a core header), colour masks, the colour table and the pixels, little-endian, with the
// file header's sizes worked out unless a test sets them.

#include <cstdint>
#include <optional>
#include <string>

struct BmpFile {
    uint32_t headerSize = 40;  // 12 writes a core header; others a 40-byte body padded out
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
    std::string masks;        // colour masks, right behind the header
    std::string colourTable;  // as stored: 4 bytes an entry, 3 after a core header
    std::string pixels;
    std::optional<uint32_t> bfSize;
    std::optional<uint32_t> bfOffBits;

    static void Put(std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    std::string Header() const {
        std::string out;
        Put(out, headerSize, 4);
        if (headerSize == 12) {
            Put(out, static_cast<uint32_t>(width), 2);
            Put(out, static_cast<uint32_t>(height), 2);
            Put(out, planes, 2);
            Put(out, bitCount, 2);
            return out;
        }
        Put(out, static_cast<uint32_t>(width), 4);
        Put(out, static_cast<uint32_t>(height), 4);
        Put(out, planes, 2);
        Put(out, bitCount, 2);
        Put(out, compression, 4);
        Put(out, sizeImage, 4);
        Put(out, 2835, 4);
        Put(out, 2835, 4);
        Put(out, clrUsed, 4);
        Put(out, 0, 4);
        if (out.size() < headerSize) out.resize(headerSize, '\0');
        return out;
    }

    std::string Build() const {
        const std::string body = Header() + masks + colourTable;
        const uint32_t offBits = bfOffBits.value_or(static_cast<uint32_t>(14 + body.size()));
        std::string out = "BM";
        Put(out, bfSize.value_or(static_cast<uint32_t>(14 + body.size() + pixels.size())), 4);
        Put(out, 0, 4);
        Put(out, offBits, 4);
        out += body;
        return out + pixels;
    }
};

// A 24-bit picture of whatever size its header claims, with a few bytes of
// pixels: for what its size does (the missing rows show black).
inline BmpFile SizedPicture(int32_t width, int32_t height, uint32_t headerSize = 40) {
    BmpFile bmp;
    bmp.headerSize = headerSize;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels = std::string(64, '\x40');
    return bmp;
}

// One colour entry as an info header stores it: blue, green, red, 0.
inline std::string Bgr0(uint8_t blue, uint8_t green, uint8_t red) {
    return {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red), '\0'};
}

// Red, green and blue colour masks as they follow an info header.
inline std::string ColourMasks(uint32_t red, uint32_t green, uint32_t blue) {
    std::string bytes;
    for (uint32_t mask : {red, green, blue}) BmpFile::Put(bytes, mask, 4);
    return bytes;
}
