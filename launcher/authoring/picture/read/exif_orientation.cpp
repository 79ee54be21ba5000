/*
 * Finds the orientation a JPEG records and rearranges decoded pixels to match. JpegOrientation
 * walks the segments and passes the first Exif payload to TiffOrientation, which looks up the tag
 * through TiffBytes. Missing or malformed data gives 1 instead of an error, and OrientRaster
 * leaves the pixels alone for that value.
 */
#include "launcher/authoring/picture/read/exif_orientation.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t shortType = 3;
constexpr size_t ifdEntryBytes = 12;

// A TIFF structure inside the segment, read in its own byte order; every
// read is checked against the segment's end.
class TiffBytes {
public:
    TiffBytes(const uint8_t* data, size_t size, bool bigEndian) : data(data), size(size), bigEndian(bigEndian) {}
    // Subtracting instead of adding at and length means that no sum can wrap past the end.
    bool Fits(uint64_t at, uint64_t length) const { return at <= size && length <= size - at; }
    // Checks nothing itself: the caller must have asked Fits or know the size, as with the eight
    // header bytes.
    uint32_t Get(size_t at, int bytes) const {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | data[at + (bigEndian ? i : bytes - 1 - i)];
        return v;
    }

private:
    const uint8_t* data;
    size_t size;
    bool bigEndian;
};

int TiffOrientation(const uint8_t* tiff, size_t size) {
    if (size < 8) return 1;
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (tiff[0] == 'I' && tiff[1] == 'I') {
        bigEndian = false;
    } else {
        return 1;
    }
    const TiffBytes bytes(tiff, size, bigEndian);
    if (bytes.Get(2, 2) != 42) return 1;
    const uint32_t ifd = bytes.Get(4, 4);
    if (!bytes.Fits(ifd, 2)) return 1;
    const uint32_t count = bytes.Get(ifd, 2);
    // Only IFD0's own entries: no offset is followed, so nothing can loop.
    for (uint32_t i = 0; i < count; ++i) {
        // In 64 bits, because a 32-bit offset near its limit would wrap. With the IFD at 8, entry
        // 1 is at 8 + 2 + 12 = 22.
        const uint64_t entry = uint64_t{ifd} + 2 + uint64_t{i} * ifdEntryBytes;
        if (!bytes.Fits(entry, ifdEntryBytes)) return 1;
        if (bytes.Get(size_t(entry), 2) != orientationTag) continue;
        if (bytes.Get(size_t(entry) + 2, 2) != shortType || bytes.Get(size_t(entry) + 4, 4) != 1) return 1;
        // A short sits in the first two bytes of the four-byte value field in either byte order.
        const uint32_t value = bytes.Get(size_t(entry) + 8, 2);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

}  // namespace

int JpegOrientation(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    size_t at = 2;
    // Each segment moves on by at least its two length bytes.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return 1;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;  // the picture data or its end: no Exif before
        const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
        // The length counts its own two bytes but not the marker's, so it is compared with what
        // follows the marker.
        if (length < 2 || length > size - at - 2) return 1;
        const uint8_t* payload = data + at + 4;
        const size_t payloadSize = length - 2;
        // APP1 segments also carry other data; one without this signature is passed over like any
        // other segment.
        if (marker == 0xE1 && payloadSize >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0) {
            return TiffOrientation(payload + 6, payloadSize - 6);
        }
        at += 2 + length;
    }
    return 1;
}

void OrientRaster(Raster& raster, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const int32_t w = raster.width, h = raster.height;
    const bool swaps = OrientationSwapsSides(orientation);
    // A separate raster, since moving pixels in place would overwrite some not yet read.
    Raster out(swaps ? h : w, swaps ? w : h);
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            // Where the pixel shown at (x, y) is stored.
            int32_t sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                // For a stored 4 x 3 picture, shown (0, 0) comes from (0, 2): the bottom-left
                // corner moves to the top left, a quarter turn clockwise.
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(out.At(x, y), raster.At(sx, sy), 3);
        }
    }
    raster = std::move(out);
}
