/*
 * Builds the bytes of a four-colour test bitmap and answers which colour each pixel should have.
 * Both ColourAt() and File() pick the colour through QuarterOf(), with y counted from the top, so
 * the expected and the written picture agree whatever the row order or bit depth.
 */
#include "tests/wine/support/splash_picture.h"

#include "tests/fakes/bmp_builder.h"

namespace wine_support {

namespace {
// Numbers the quarters 0 to 3, left to right and then down. At 240 by 120, (119, 59) is 0, (120,
// 59) is 1 and (119, 60) is 2.
int QuarterOf(const SplashPicture& p, int x, int y) { return (y < p.height / 2 ? 0 : 2) + (x < p.width / 2 ? 0 : 1); }
}  // namespace

COLORREF SplashPicture::ColourAt(int x, int y) const {
    const COLORREF quarters[] = {topLeft, topRight, bottomLeft, bottomRight};
    return quarters[QuarterOf(*this, x, y)];
}

std::string SplashPicture::File() const {
    const COLORREF quarters[] = {topLeft, topRight, bottomLeft, bottomRight};
    BmpFile bmp;
    bmp.width = width;
    bmp.height = topDown ? -height : height;
    bmp.bitCount = static_cast<uint16_t>(bitCount);
    const int bytesPerPixel = bitCount / 8;
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, stored as
    // 12.
    const int stride = (width * bytesPerPixel + 3) & ~3;
    if (bitCount == 8) {
        // Four entries in use; the rest of the table a grey ramp.
        for (int i = 0; i < 256; ++i) {
            if (i < 4) {
                bmp.colourTable += Bgr0(GetBValue(quarters[i]), GetGValue(quarters[i]), GetRValue(quarters[i]));
            } else {
                bmp.colourTable += Bgr0(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
            }
        }
    }
    for (int i = 0; i < height; ++i) {
        // Bottom-up, the first row written is the picture's last: row 119 at a height of 120.
        const int row = topDown ? i : height - 1 - i;
        std::string line;
        for (int x = 0; x < width; ++x) {
            const int quarter = QuarterOf(*this, x, row);
            if (bitCount == 8) {
                // The quarter's number is itself the index into the table's first four entries.
                line += static_cast<char>(quarter);
            } else {
                const COLORREF c = quarters[quarter];
                line += {static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)),
                         static_cast<char>(GetRValue(c))};
            }
        }
        line.resize(static_cast<size_t>(stride), '\0');
        bmp.pixels += line;
    }
    return bmp.Build();
}

}  // namespace wine_support
