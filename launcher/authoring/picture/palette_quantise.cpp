/*
 * Reduces an RGB picture to at most 256 colours and one byte a pixel, and measures the loss.
 * QuantisePicture first counts the distinct colours; if they fit, they become the palette
 * unchanged. Otherwise WuQuantiser cuts the colour space into boxes for a first palette, Refine
 * shifts its entries towards the exact colours, and Diffuse picks each pixel's index while
 * spreading the error. The order matters: both later steps search the palette through
 * NearestColour, which copies it when built, so a changed palette needs a new search object.
 * PictureSnr compares the finished result with its source.
 */
#include "launcher/authoring/picture/palette_quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The most that a one-byte index can address.
constexpr size_t paletteSize = 256;

// Red lands in the highest byte, so comparing packed values orders colours by red, then green,
// then blue.
uint32_t Pack(const uint8_t* rgb) { return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]; }

PaletteEntry Unpack(uint32_t colour) {
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

// Carrying the count lets later steps weigh a colour once instead of visiting each of its pixels.
struct ColourCount {
    uint32_t colour;
    uint32_t count;
};

// Every distinct colour with the number of its pixels, in colour order.
std::vector<ColourCount> CountColours(const Raster& picture) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    std::vector<uint32_t> packed(pixels);
    for (size_t i = 0; i < pixels; ++i) packed[i] = Pack(&picture.rgb[3 * i]);
    std::sort(packed.begin(), packed.end());
    std::vector<ColourCount> counts;
    // Sorting has put equal colours side by side, so j runs to the end of a group and i jumps
    // there. The ascending result is what the binary search in QuantisePicture depends on.
    for (size_t i = 0; i < pixels;) {
        size_t j = i;
        while (j < pixels && packed[j] == packed[i]) ++j;
        counts.push_back({packed[i], static_cast<uint32_t>(j - i)});
        i = j;
    }
    return counts;
}

// The nearest palette entry by squared RGB distance: entries sorted by
// green, searched outwards from the query's green until the green distance
// alone exceeds the best found.
class NearestColour {
public:
    // Each entry takes its palette position along before the sort reorders it, so Find can answer
    // in the caller's numbering. Positions are stored in a byte, which limits the palette to 256
    // entries.
    explicit NearestColour(const std::vector<PaletteEntry>& palette) {
        for (size_t i = 0; i < palette.size(); ++i) {
            entries.push_back({palette[i].red, palette[i].green, palette[i].blue, static_cast<uint8_t>(i)});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.green < b.green; });
        // start[g] becomes the first entry with green at or above g, or the entry count if there
        // is none. Greens 10, 20, 20 give start[15] = 1 and start[21] = 3. `at` need not go back,
        // as both g and the entries ascend.
        for (int g = 0, at = 0; g < 256; ++g) {
            while (at < int(entries.size()) && entries[at].green < g) ++at;
            start[g] = at;
        }
    }

    // The green must lie in 0..255, since it indexes `start`. An empty palette yields 0, which is
    // then no valid index.
    uint8_t Find(int red, int green, int blue) const {
        int best = std::numeric_limits<int>::max();
        uint8_t found = 0;
        const int n = static_cast<int>(entries.size());
        // `up` covers the greens at or above the query and `down` those below, so no entry is
        // visited twice.
        int up = start[green], down = up - 1;
        while (up < n || down >= 0) {
            if (up < n) {
                const Entry& e = entries[up];
                const int dg = e.green - green;
                // Entries further on this side are at least as far in green, so the side is
                // finished. Its position is set past the end, which is what the outer loop tests.
                if (dg * dg >= best) {
                    up = n;
                } else {
                    const int dr = e.red - red, db = e.blue - blue;
                    const int d = dr * dr + dg * dg + db * db;
                    // Only a strictly smaller distance replaces the best, so among equals the
                    // first one met wins.
                    if (d < best) best = d, found = e.index;
                    ++up;
                }
            }
            if (down >= 0) {
                const Entry& e = entries[down];
                const int dg = green - e.green;
                if (dg * dg >= best) {
                    down = -1;
                } else {
                    const int dr = e.red - red, db = e.blue - blue;
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < best) best = d, found = e.index;
                    --down;
                }
            }
        }
        return found;
    }

private:
    struct Entry {
        uint8_t red, green, blue, index;
    };
    std::vector<Entry> entries;
    std::array<int, 256> start{};
};

// Wu's quantiser: cumulative colour moments over a histogram of 2^bits
// levels a channel, and boxes cut where the sum of their variances drops
// most, always cutting the box of the largest variance next.
class WuQuantiser {
public:
    static constexpr int bits = 5;
    static constexpr int side = (1 << bits) + 1;  // index 0 stays empty, so sums start at zero

    // Builds the histogram, then turns it into running sums; Accumulate must come last, since
    // afterwards a cell no longer stands for itself alone. A red of 200 falls in level 200 >> 3 =
    // 25 and so in index 26. The sums take the full 8-bit values, so box means are not confined to
    // the 32 levels.
    explicit WuQuantiser(const std::vector<ColourCount>& colours)
        : weight(cells), red(cells), green(cells), blue(cells), square(cells) {
        for (const ColourCount& c : colours) {
            const PaletteEntry e = Unpack(c.colour);
            const size_t at = Cell((e.red >> (8 - bits)) + 1, (e.green >> (8 - bits)) + 1, (e.blue >> (8 - bits)) + 1);
            weight[at] += c.count;
            red[at] += int64_t{c.count} * e.red;
            green[at] += int64_t{c.count} * e.green;
            blue[at] += int64_t{c.count} * e.blue;
            square[at] += double(c.count) * (e.red * e.red + e.green * e.green + e.blue * e.blue);
        }
        Accumulate();
    }

    // Starts from one box over the whole cube and splits until `wanted` boxes exist or none is
    // worth cutting, so the palette may come out shorter. `boxes` and `variance` run in parallel
    // and must grow together.
    std::vector<PaletteEntry> Palette(size_t wanted) {
        std::vector<Box> boxes(1, Box{0, side - 1, 0, side - 1, 0, side - 1});
        std::vector<double> variance(1, Variance(boxes[0]));
        while (boxes.size() < wanted) {
            size_t next = 0;
            for (size_t i = 1; i < boxes.size(); ++i) {
                if (variance[i] > variance[next]) next = i;
            }
            if (variance[next] <= 0) break;
            Box upper;
            // No cut leaves pixels on both sides, so the box is marked as finished. Without this
            // the same box would be picked for ever.
            if (!Cut(boxes[next], upper)) {
                variance[next] = 0;
                continue;
            }
            boxes.push_back(upper);
            // The box has shrunk to its lower half, so its old variance no longer holds. A box of
            // a single cell cannot be divided and gets 0, whatever spread its colours have.
            variance[next] = Volume(boxes[next]) > 1 ? Variance(boxes[next]) : 0;
            variance.push_back(Volume(upper) > 1 ? Variance(upper) : 0);
        }
        std::vector<PaletteEntry> palette;
        for (const Box& box : boxes) {
            const double w = double(Sum(box, weight));
            // A box without pixels has no mean and would divide by zero.
            if (w <= 0) continue;
            palette.push_back({Round(Sum(box, red) / w), Round(Sum(box, green) / w), Round(Sum(box, blue) / w)});
        }
        return palette;
    }

private:
    // Lower bounds exclusive, upper inclusive.
    struct Box {
        int r0, r1, g0, g1, b0, b1;
    };

    static constexpr size_t cells = size_t(side) * side * side;
    static size_t Cell(int r, int g, int b) { return (size_t(r) * side + g) * side + b; }
    static uint8_t Round(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
    static int Volume(const Box& b) { return (b.r1 - b.r0) * (b.g1 - b.g0) * (b.b1 - b.b0); }

    // Turns each cell into the sum of all cells up to it on the three axes, in place. The three
    // neighbours one step back count their overlaps twice, so those are subtracted and the common
    // corner added again. Indices must rise, because the neighbours read have to be finished
    // already. Along one axis, 2, 3, 1 becomes 2, 5, 6.
    template <typename T>
    void AccumulateOne(std::vector<T>& m) {
        for (int r = 1; r < side; ++r)
            for (int g = 1; g < side; ++g)
                for (int b = 1; b < side; ++b) {
                    m[Cell(r, g, b)] += m[Cell(r - 1, g, b)] + m[Cell(r, g - 1, b)] + m[Cell(r, g, b - 1)] -
                                        m[Cell(r - 1, g - 1, b)] - m[Cell(r - 1, g, b - 1)] - m[Cell(r, g - 1, b - 1)] +
                                        m[Cell(r - 1, g - 1, b - 1)];
                }
    }

    void Accumulate() {
        AccumulateOne(weight);
        AccumulateOne(red);
        AccumulateOne(green);
        AccumulateOne(blue);
        AccumulateOne(square);
    }

    // The total within a box from its eight corners, at the same cost for any size. Along one
    // axis, with sums 2, 5, 6, the box from 1 (exclusive) to 3 gives 6 - 2 = 4, which is the
    // original 3 + 1.
    template <typename T>
    static T Sum(const Box& x, const std::vector<T>& m) {
        return m[Cell(x.r1, x.g1, x.b1)] - m[Cell(x.r1, x.g1, x.b0)] - m[Cell(x.r1, x.g0, x.b1)] +
               m[Cell(x.r1, x.g0, x.b0)] - m[Cell(x.r0, x.g1, x.b1)] + m[Cell(x.r0, x.g1, x.b0)] +
               m[Cell(x.r0, x.g0, x.b1)] - m[Cell(x.r0, x.g0, x.b0)];
    }

    // The squared distances from the box's mean, summed and not averaged, so populous boxes weigh
    // more when the next cut is chosen. Two pixels that differ only in red, 10 and 20, give 500 -
    // 30 * 30 / 2 = 50, which is 25 + 25.
    double Variance(const Box& box) const {
        const double w = double(Sum(box, weight));
        if (w <= 0) return 0;
        const double r = double(Sum(box, red)), g = double(Sum(box, green)), b = double(Sum(box, blue));
        return Sum(box, square) - (r * r + g * g + b * b) / w;
    }

    // The best cut of `box` along one axis (0 red, 1 green, 2 blue): the
    // position and the sum over both halves of squared colour sums by weight,
    // which is largest where the halves' variances are smallest.
    double BestCut(const Box& box, int axis, int& at) const {
        const double wholeW = double(Sum(box, weight));
        const double wholeR = double(Sum(box, red)), wholeG = double(Sum(box, green)), wholeB = double(Sum(box, blue));
        int first = axis == 0 ? box.r0 : axis == 1 ? box.g0 : box.b0;
        int last = axis == 0 ? box.r1 : axis == 1 ? box.g1 : box.b1;
        // Real scores are never negative, so -1 loses to any valid cut; `at` stays -1 when there
        // is none.
        double best = -1;
        at = -1;
        // Both ends are left out so that each half keeps at least one level.
        for (int i = first + 1; i < last; ++i) {
            Box lower = box;
            (axis == 0 ? lower.r1 : axis == 1 ? lower.g1 : lower.b1) = i;
            const double w = double(Sum(lower, weight));
            // One half would hold no pixels: nothing is separated, and a division below would be
            // by zero.
            if (w <= 0 || w >= wholeW) continue;
            const double r = double(Sum(lower, red)), g = double(Sum(lower, green)), b = double(Sum(lower, blue));
            const double rest = wholeW - w;
            const double score = (r * r + g * g + b * b) / w +
                                 ((wholeR - r) * (wholeR - r) + (wholeG - g) * (wholeG - g) + (wholeB - b) * (wholeB - b)) / rest;
            if (score > best) best = score, at = i;
        }
        return best;
    }

    // Shrinks `box` to the lower half and hands the rest to `upper`. The two share the cut
    // position, which belongs to the lower half because upper bounds are inclusive. On false
    // neither box is changed.
    bool Cut(Box& box, Box& upper) const {
        int at[3];
        double score[3];
        for (int axis = 0; axis < 3; ++axis) score[axis] = BestCut(box, axis, at[axis]);
        // Among equal scores the first axis wins, so a negative position here means that no axis
        // could be cut.
        const int axis = int(std::max_element(score, score + 3) - score);
        if (at[axis] < 0) return false;
        upper = box;
        if (axis == 0) box.r1 = upper.r0 = at[0];
        if (axis == 1) box.g1 = upper.g0 = at[1];
        if (axis == 2) box.b1 = upper.b0 = at[2];
        return true;
    }

    // Running sums after construction. Integers keep the corner differences exact, so an empty box
    // has a weight of exactly 0.
    std::vector<int64_t> weight, red, green, blue;
    std::vector<double> square;
};

// Lloyd's k-means passes over the exact colours, each entry moved to the
// mean of the colours nearest to it; an entry that wins none stays.
void Refine(std::vector<PaletteEntry>& palette, const std::vector<ColourCount>& colours, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Rebuilt in each pass, because the last one moved the entries. All colours of a pass are
        // assigned by the same palette, and the entries move only afterwards.
        const NearestColour nearest(palette);
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        for (const ColourCount& c : colours) {
            const PaletteEntry e = Unpack(c.colour);
            std::array<double, 4>& s = sums[nearest.Find(e.red, e.green, e.blue)];
            s[0] += double(c.count) * e.red;
            s[1] += double(c.count) * e.green;
            s[2] += double(c.count) * e.blue;
            // The fourth slot gathers the pixel count, the divisor for the means.
            s[3] += c.count;
        }
        bool moved = false;
        for (size_t i = 0; i < palette.size(); ++i) {
            if (sums[i][3] <= 0) continue;
            const PaletteEntry mean{static_cast<uint8_t>(std::lround(sums[i][0] / sums[i][3])),
                                    static_cast<uint8_t>(std::lround(sums[i][1] / sums[i][3])),
                                    static_cast<uint8_t>(std::lround(sums[i][2] / sums[i][3]))};
            moved = moved || !(mean == palette[i]);
            palette[i] = mean;
        }
        // An unchanged palette would lead to the same assignments and means again, so further
        // passes are pointless.
        if (!moved) break;
    }
}

// What a pixel takes on of its neighbours' error, in levels a channel:
// plenty for the palette's steps in smooth areas, while a colour beyond the
// palette's reach (a saturated edge) cannot pile up error that then bursts
// out as specks and streaks further on.
constexpr float errorLimit = 12.f;

// Floyd-Steinberg error diffusion, rows taken in alternate directions so
// that the error does not drift to one side.
void Diffuse(const Raster& picture, IndexedPicture& out) {
    const NearestColour nearest(out.palette);
    const int32_t w = picture.width;
    // Error rows for this line and the one below, with a spare cell at each end: pixel x lives at
    // x + 1, so the neighbours of edge pixels need no test. Error put in a spare cell is not used
    // by any pixel.
    std::vector<float> current(size_t(w + 2) * 3, 0.f), next(size_t(w + 2) * 3, 0.f);
    for (int32_t y = 0; y < picture.height; ++y) {
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        // After the swap `next` still holds the errors of a finished row, which must not leak into
        // the row below.
        std::fill(next.begin(), next.end(), 0.f);
        for (int32_t i = 0; i < w; ++i) {
            const int32_t x = leftToRight ? i : w - 1 - i;
            const uint8_t* source = picture.At(x, y);
            float* err = &current[size_t(x + 1) * 3];
            int want[3];
            for (int c = 0; c < 3; ++c) {
                // Clamped twice: the error to its limit, then the sum to the range Find accepts. A
                // source of 250 with an error of 20 takes on 12, making 262, and is cut to 255.
                want[c] = std::clamp(int(std::lround(source[c] + std::clamp(err[c], -errorLimit, errorLimit))), 0, 255);
            }
            const uint8_t index = nearest.Find(want[0], want[1], want[2]);
            out.indices[size_t(y) * w + x] = index;
            const PaletteEntry& got = out.palette[index];
            // Measured from the clamped wish, so whatever was cut off above is dropped and not
            // passed on.
            const float miss[3] = {float(want[0] - got.red), float(want[1] - got.green), float(want[2] - got.blue)};
            for (int c = 0; c < 3; ++c) {
                // The shares add up to 16/16: a miss of 16 gives 7 to the next pixel in the row,
                // and 3, 5 and 1 to the row below, from behind to ahead. `step` mirrors the
                // pattern on rows taken right to left.
                current[size_t(x + 1 + step) * 3 + c] += miss[c] * 7 / 16;
                next[size_t(x + 1 - step) * 3 + c] += miss[c] * 3 / 16;
                next[size_t(x + 1) * 3 + c] += miss[c] * 5 / 16;
                next[size_t(x + 1 + step) * 3 + c] += miss[c] * 1 / 16;
            }
        }
        std::swap(current, next);
    }
}

}  // namespace

IndexedPicture QuantisePicture(const Raster& picture) {
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    out.indices.assign(pixels, 0);
    const std::vector<ColourCount> colours = CountColours(picture);
    out.sourceColours = colours.size();
    // Few enough colours to keep: the palette follows the sorted colours, so a colour's position
    // in `colours` is also its index. The search below finds each pixel exactly, since the colours
    // were counted from the same picture.
    if (colours.size() <= paletteSize) {
        out.exact = true;
        for (const ColourCount& c : colours) out.palette.push_back(Unpack(c.colour));
        for (size_t i = 0; i < pixels; ++i) {
            const uint32_t packed = Pack(&picture.rgb[3 * i]);
            const auto at = std::lower_bound(colours.begin(), colours.end(), packed,
                                             [](const ColourCount& c, uint32_t v) { return c.colour < v; });
            out.indices[i] = static_cast<uint8_t>(at - colours.begin());
        }
        return out;
    }
    out.palette = WuQuantiser(colours).Palette(paletteSize);
    // The boxes followed a coarse grid; these passes, at most 8, use the exact colours. Diffuse
    // has to wait for the final palette, as its indices refer to it.
    Refine(out.palette, colours, 8);
    Diffuse(picture, out);
    return out;
}

// Needs indices that lie within the palette and a picture of the same size as `indexed`.
double PictureSnr(const Raster& picture, const IndexedPicture& indexed) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const PaletteEntry& e = indexed.palette[indexed.indices[i]];
        const double dr = double(picture.rgb[3 * i]) - e.red, dg = double(picture.rgb[3 * i + 1]) - e.green,
                     db = double(picture.rgb[3 * i + 2]) - e.blue;
        sum += dr * dr + dg * dg + db * db;
    }
    // No difference at all would mean dividing by zero below.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    // The squared error is averaged over three channels a pixel: a mean of 65.025 gives 65025 /
    // 65.025 = 1000, so 30 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * double(pixels))));
}
