/*
 * Judges a bitmap header by its own fields and answers with a verdict and, on refusal, one clause
 * saying why. The fields are read byte by byte from fixed offsets, then planes and size are
 * checked before the compression value picks the rule for the bit depth. The first rule broken
 * gives the reason, so the order of the checks decides which message an author sees.
 */
#include "launcher/authoring/picture/system_draw.h"

namespace {

// Reads a little-endian number of up to 4 bytes, taking the highest byte first: 28 01 gives 0x01,
// then 0x0128. The address needs no alignment.
uint32_t Get(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

constexpr uint32_t biRgb = 0, biRle8 = 1, biRle4 = 2, biBitfields = 3, biJpeg = 4, biPng = 5;

SystemDraw Nothing(std::string why) { return {false, std::move(why)}; }

}  // namespace

SystemDraw WhatTheSystemDraws(const uint8_t* info, size_t infoSize) {
    // The reads below reach byte 19 at most, so 40 bytes keep them inside the buffer.
    if (info == nullptr || infoSize < 40) return Nothing("there is no header");
    const int32_t width = static_cast<int32_t>(Get(info + 4, 4));
    const int32_t height = static_cast<int32_t>(Get(info + 8, 4));
    const uint32_t planes = Get(info + 12, 2);
    const uint32_t bits = Get(info + 14, 2);
    const uint32_t compression = Get(info + 16, 4);
    if (planes != 1) return Nothing("its biPlanes is " + std::to_string(planes) + ", and the system draws only 1");
    // Both are signed: a width of 0xFFFFFFFF is -1 and refused, while a negative height passes
    // because it means top-down rows.
    if (width <= 0 || height == 0) return Nothing("it has no width or no height");
    const std::string bitText = std::to_string(bits) + " bits per pixel";
    switch (compression) {
    case biRgb:
        if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) return {true, ""};
        return Nothing("the system draws no pictures of " + bitText);
    case biRle8:
    case biRle4: {
        const uint32_t wanted = compression == biRle8 ? 8 : 4;
        const char* name = compression == biRle8 ? "RLE8" : "RLE4";
        if (bits != wanted) {
            return Nothing(std::string("it is run-length coded as ") + name + ", which the system takes at " +
                           std::to_string(wanted) + " bits per pixel only, not at " + bitText);
        }
        if (height < 0) {
            return Nothing("it is run-length coded and stored top-down, and the system draws no compressed "
                           "picture stored top-down");
        }
        return {true, ""};
    }
    case biBitfields:
        if (bits == 16 || bits == 32) return {true, ""};
        return Nothing("it has colour masks at " + bitText + ", and the system takes them at 16 or 32 only");
    case biJpeg:
    case biPng:
        return Nothing(std::string("it holds ") + (compression == biJpeg ? "JPEG" : "PNG") +
                       " data, which the system hands to printers only: a screen shows nothing of it");
    default:
        return Nothing("its compression " + std::to_string(compression) + " is none the system's screen drawing takes");
    }
}
