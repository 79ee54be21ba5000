/*
 * Builds the whole file in one zero-filled buffer and then writes header fields, colour table and
 * rows at fixed offsets, so whatever is not written stays zero.
 */
#include "launcher/authoring/picture/convert/launcher_bmp.h"

#include <algorithm>

namespace {

// Lowest byte first, as BMP fields are stored: 2835 (0x0B13) in 4 bytes becomes 13 0B 00 00. The
// buffer must already reach at + bytes.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> LauncherBmp(const IndexedPicture& picture) {
    constexpr size_t tableAt = 14 + 40, pixelsAt = tableAt + 4 * 256;
    // BMP rows fill whole groups of 4 bytes: width 5 gives 8 / 4 * 4 = 8, with three bytes of
    // padding.
    const size_t stride = (size_t(picture.width) + 3) / 4 * 4;
    const size_t pixelBytes = stride * size_t(picture.height);
    std::vector<uint8_t> out(pixelsAt + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put(out, 2, static_cast<uint32_t>(out.size()), 4);
    Put(out, 10, pixelsAt, 4);
    Put(out, 14, 40, 4);
    Put(out, 18, static_cast<uint32_t>(picture.width), 4);
    Put(out, 22, static_cast<uint32_t>(picture.height), 4);
    Put(out, 26, 1, 2);
    Put(out, 28, 8, 2);
    Put(out, 34, static_cast<uint32_t>(pixelBytes), 4);
    Put(out, 38, 2835, 4);  // 72 dots an inch
    Put(out, 42, 2835, 4);
    Put(out, 46, 256, 4);
    for (size_t i = 0; i < std::min<size_t>(picture.palette.size(), 256); ++i) {
        out[tableAt + 4 * i] = picture.palette[i].blue;
        out[tableAt + 4 * i + 1] = picture.palette[i].green;
        out[tableAt + 4 * i + 2] = picture.palette[i].red;
    }
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = &picture.indices[size_t(y) * size_t(picture.width)];
        // Indices are top-down, so row 0 goes last in the file.
        std::copy(row, row + picture.width, &out[pixelsAt + stride * size_t(picture.height - 1 - y)]);
    }
    return out;
}
