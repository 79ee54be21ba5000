/*
 * Draws the splash picture in memory and returns it as the bytes of a complete 8-bit BMP file. The
 * canvas holds one palette index a pixel; letters and buttons are all made of filled rectangles.
 * Later fills cover earlier ones, so the band is drawn before its words and a button's edge before
 * its face. The headers, the palette and the rows are then appended in the order the file needs
 * them.
 */
#include "launcher/authoring/starter/starter_picture.h"

#include <string>

namespace {

// These values index `colours` and are also what the file's pixels hold, so both lists must keep
// the same order.
enum Colour : unsigned char { background, band, letters, startButton, exitButton, installButton, edge };

constexpr unsigned char colours[][3] = {
    {20, 40, 90}, {40, 70, 140}, {255, 255, 255}, {40, 140, 70}, {170, 50, 50}, {200, 140, 30}, {230, 230, 230}};

// 5 x 7 capitals, a row a byte, the leftmost column the highest of 5 bits.
struct Glyph {
    char letter;
    unsigned char rows[7];
};
constexpr Glyph glyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'I', {14, 4, 4, 4, 4, 4, 14}},      {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 25, 21, 19, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
    {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
};

class Canvas {
public:
    Canvas() : pixels(static_cast<size_t>(starterPictureWidth * starterPictureHeight), background) {}

    // `right` and `bottom` are excluded. Nothing is clipped, so the rectangle must lie within the
    // picture.
    void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, unsigned char colour) {
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) pixels[static_cast<size_t>(y * starterPictureWidth + x)] = colour;
        }
    }

    // Centred on `middle`, `scale` pixels a dot.
    void Text(const std::string& text, int32_t middle, int32_t top, int32_t scale) {
        // A letter takes 5 dots and a gap of 1, without the gap after the last: 7 letters at scale
        // 6 are 7 * 36 - 6 = 246 pixels wide, so around a middle of 240 they start at 117.
        const int32_t width = static_cast<int32_t>(text.size()) * 6 * scale - scale;
        int32_t x = middle - width / 2;
        for (char c : text) {
            for (const Glyph& g : glyphs) {
                // A character without a glyph, such as a space, draws nothing but still takes its
                // width.
                if (g.letter != c) continue;
                for (int32_t row = 0; row < 7; ++row) {
                    for (int32_t column = 0; column < 5; ++column) {
                        if (g.rows[row] & (16 >> column)) {
                            Fill(x + column * scale, top + row * scale, x + (column + 1) * scale,
                                 top + (row + 1) * scale, letters);
                        }
                    }
                }
            }
            x += 6 * scale;
        }
    }

    void Button(const HotRect& r, unsigned char colour, const std::string& label) {
        Fill(r.left, r.top, r.right, r.bottom, edge);
        Fill(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3, colour);
        // As large as fits, with a margin.
        const int32_t dots = static_cast<int32_t>(label.size()) * 6 - 1;
        // On buttons 130 pixels wide, START has 29 dots and gets 110 / 29 = 3, INSTALL has 41 and
        // gets 2, and EXIT's 110 / 23 = 4 is held to 3.
        int32_t scale = (r.right - r.left - 20) / dots;
        scale = scale < 1 ? 1 : scale > 3 ? 3 : scale;
        Text(label, (r.left + r.right) / 2, (r.top + r.bottom) / 2 - 7 * scale / 2, scale);
    }

    std::vector<unsigned char> pixels;  // top row first
};

// Lowest byte first, as BMP fields are stored: the pixel offset 1078 (0x436) in 4 bytes becomes
// 0x36, 0x04, 0, 0.
void Put(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> StarterPicture() {
    Canvas canvas;
    canvas.Fill(0, 40, starterPictureWidth, 160, band);
    canvas.Text("EXAMPLE", starterPictureWidth / 2, 56, 6);
    canvas.Text("PRODUCT", starterPictureWidth / 2, 108, 6);
    canvas.Button(starterRegions[0], startButton, "START");
    canvas.Button(starterRegions[1], exitButton, "EXIT");
    canvas.Button(starterRegions[2], installButton, "INSTALL");

    // The plain 40-byte header, 8 bits, a full table of 256, bottom-up.
    const uint32_t table = 256 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(starterPictureWidth * starterPictureHeight);
    const uint32_t offset = 14 + 40 + table;
    std::vector<unsigned char> bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    Put(bmp, offset + pixelBytes, 4);
    Put(bmp, 0, 4);
    Put(bmp, offset, 4);
    Put(bmp, 40, 4);
    Put(bmp, static_cast<uint32_t>(starterPictureWidth), 4);
    Put(bmp, static_cast<uint32_t>(starterPictureHeight), 4);
    Put(bmp, 1, 2);
    Put(bmp, 8, 2);
    Put(bmp, 0, 4);  // uncompressed
    Put(bmp, pixelBytes, 4);
    Put(bmp, 2835, 4);  // 72 dots an inch
    Put(bmp, 2835, 4);
    Put(bmp, 256, 4);
    Put(bmp, 0, 4);
    for (size_t i = 0; i < 256; ++i) {
        // Entries past the named colours repeat the background. A palette entry is stored blue,
        // green, red and a zero byte.
        const unsigned char* c = i < std::size(colours) ? colours[i] : colours[background];
        bmp.insert(bmp.end(), {c[2], c[1], c[0], 0});
    }
    // The width is a multiple of 4, so rows need no padding.
    for (int32_t y = starterPictureHeight - 1; y >= 0; --y) {
        const auto row = canvas.pixels.begin() + static_cast<ptrdiff_t>(y) * starterPictureWidth;
        bmp.insert(bmp.end(), row, row + starterPictureWidth);
    }
    return bmp;
}
