/*
 * Produces the picture of the splash window in two steps that the caller chains. DecodeSplash
 * turns the splash image into a raster, going through the same draw plan and system check that
 * decide whether anything is drawn at all, and falls back to plain background. ComposePreview
 * copies the visible part of such a raster and draws each region's outline and label over it. The
 * drawing helpers share one convention: right and bottom edges are exclusive, and pixels outside
 * the raster are dropped.
 */
#include "launcher/authoring/picture/preview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "launcher/authoring/picture/system_draw.h"

namespace {

// 5 x 7 capitals for the labels.
struct Glyph {
    char letter;
    // Each string must hold glyphWidth characters, as DrawLabel reads that many from every row;
    // '#' marks a pixel to draw.
    const char* rows[7];
};

// Holds just the letters of LAUNCH, EXIT and INSTALL. A letter without an entry here leaves a
// blank cell in the label, so a new region name may need new glyphs.
constexpr Glyph glyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
};
constexpr int32_t glyphWidth = 5;
constexpr int32_t glyphHeight = 7;
constexpr int32_t labelPadding = 2;

// A region's label: its name in capitals, as the glyphs have them.
std::string Label(size_t region) {
    std::string label = RegionLine(region).regionName;
    for (char& c : label) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return label;
}

void Put(Raster& r, int32_t x, int32_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    uint8_t* p = r.At(x, y);
    p[0] = c.red, p[1] = c.green, p[2] = c.blue;
}

// Bounds are clamped before the loops, so a rectangle far outside the raster costs no time, and
// one with right <= left or bottom <= top draws nothing.
void Fill(Raster& r, int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb c) {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, r.height); ++y) {
        for (int32_t x = std::max(left, 0); x < std::min(right, r.width); ++x) Put(r, x, y, c);
    }
}

void DrawLabel(Raster& r, const HotRect& area, const char* text, Rgb colour) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // Each letter takes its width plus a one-pixel gap, except that the last has no gap: "EXIT"
    // gives 4 * 6 - 1 + 4 = 27 wide, in a box 11 high.
    const int32_t boxWidth = length * (glyphWidth + 1) - 1 + 2 * labelPadding;
    const int32_t boxHeight = glyphHeight + 2 * labelPadding;
    // Inside the region's top-left corner when it fits, else above it, else below.
    int32_t x = area.left + outlineWidth;
    int32_t y = area.top + outlineWidth;
    // The outline on both sides counts too, so "EXIT" stays inside only a region at least 31 wide
    // and 15 high.
    if (area.right - area.left < boxWidth + 2 * outlineWidth || area.bottom - area.top < boxHeight + 2 * outlineWidth) {
        x = area.left;
        y = area.top >= boxHeight ? area.top - boxHeight : area.bottom;
    }
    // Kept whole inside the picture where it can be.
    x = std::max(0, std::min(x, r.width - boxWidth));
    // The outer max wins when the box is larger than the picture: the label then starts at 0 and
    // Put and Fill cut off its far end.
    y = std::max(0, std::min(y, r.height - boxHeight));
    Fill(r, x, y, x + boxWidth, y + boxHeight, colour);
    for (int32_t i = 0; i < length; ++i) {
        for (const Glyph& g : glyphs) {
            if (g.letter != text[i]) continue;
            for (int32_t row = 0; row < glyphHeight; ++row) {
                for (int32_t col = 0; col < glyphWidth; ++col) {
                    if (g.rows[row][col] == '#') {
                        Put(r, x + labelPadding + i * (glyphWidth + 1) + col, y + labelPadding + row, labelTextColour);
                    }
                }
            }
        }
    }
}

}  // namespace

DibDecode DecodeSplash(const SplashImage& image) {
    const ByteView header = image.Header();
    const ByteView pixels = image.Pixels();
    const DrawPlan plan = PlanDraw(header, image.Masks(), pixels.size);
    const uint8_t background[3] = {windowBackground.red, windowBackground.green, windowBackground.blue};
    // Tested here as well as in DecodeDib, because there an undrawable picture is a failure, while
    // here it becomes a window full of background.
    if (!plan.drawable || !WhatTheSystemDraws(plan.info.data(), plan.info.size()).draws) {
        // Nothing drawn: the window shows its background.
        DibDecode blank;
        const int32_t width = image.Width(), height = image.Height();
        if (width <= 0 || height <= 0 || int64_t{width} * height > maxDecodedPixels) {
            blank.why = "the launcher draws nothing of this picture";
            return blank;
        }
        blank.decoded = true;
        blank.raster = Raster(width, height);
        for (size_t at = 0; at < blank.raster.rgb.size(); at += 3) {
            for (int c = 0; c < 3; ++c) blank.raster.rgb[at + c] = background[c];
        }
        return blank;
    }
    // What Draw hands over: the plan's header, and the pixel block padded
    // with zeros when its rows are short.
    std::vector<uint8_t> bits(pixels.data, pixels.data + pixels.size);
    // Without the padding DecodeDib would refuse uncompressed pixels whose rows are short, and the
    // preview would fail instead of showing the missing part as zeros.
    if (plan.pixelBytes > bits.size()) bits.resize(plan.pixelBytes, 0);
    return DecodeDib(plan.info.data(), plan.info.size(), bits.data(), bits.size(), background);
}

Raster ComposePreview(const Raster& picture, int32_t visibleWidth, int32_t visibleHeight,
                      const std::array<HotRect, regionCount>& regions) {
    const int32_t width = std::max(0, std::min(visibleWidth, picture.width));
    const int32_t height = std::max(0, std::min(visibleHeight, picture.height));
    Raster out(width, height);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(out.At(0, y), picture.At(0, y), size_t(width) * 3);
    }
    const HotRect view{0, 0, width, height};
    // Counts down to 0, so the first region is painted last and ends up on top; the test comes
    // before the decrement because size_t cannot go below 0.
    for (size_t i = regionCount; i-- > 0;) {
        const HotRect& r = regions[i];
        // The outline follows the clipped rectangle, so a region that runs past the visible part
        // still gets a closed border along that edge.
        const HotRect a{std::max(r.left, view.left), std::max(r.top, view.top), std::min(r.right, view.right),
                        std::min(r.bottom, view.bottom)};
        if (a.right <= a.left || a.bottom <= a.top) continue;
        const Rgb c = regionColours[i];
        const int32_t w = outlineWidth;
        // The min and max keep each strip inside the region when it is thinner than the outline:
        // one pixel high, it gets a one-pixel line rather than two.
        Fill(out, a.left, a.top, a.right, std::min(a.top + w, a.bottom), c);
        Fill(out, a.left, std::max(a.bottom - w, a.top), a.right, a.bottom, c);
        Fill(out, a.left, a.top, std::min(a.left + w, a.right), a.bottom, c);
        Fill(out, std::max(a.right - w, a.left), a.top, a.right, a.bottom, c);
        DrawLabel(out, a, Label(i).c_str(), c);
    }
    return out;
}
