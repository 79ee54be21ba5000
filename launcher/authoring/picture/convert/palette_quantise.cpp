#include "launcher/authoring/picture/convert/palette_quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr size_t paletteSize = 256;
constexpr size_t mostColours = size_t{1} << 20;

uint32_t Pack(const uint8_t* rgb) { return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]; }

PaletteEntry Unpack(uint32_t colour) {
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

struct ColourCount {
    uint32_t colour;
    float count;  // its pixels, each weighed by how much its error would show
};

// Every distinct colour with the number of its pixels, in colour order.
std::vector<ColourCount> CountColours(const Raster& picture) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    std::vector<uint32_t> packed(pixels);
    for (size_t i = 0; i < pixels; ++i) packed[i] = Pack(&picture.rgb[3 * i]);
    std::sort(packed.begin(), packed.end());
    std::vector<ColourCount> counts;
    for (size_t i = 0; i < pixels;) {
        size_t j = i;
        while (j < pixels && packed[j] == packed[i]) ++j;
        counts.push_back({packed[i], float(j - i)});
        i = j;
    }
    return counts;
}

// Where `colour`, one of the picture's, stands among them.
size_t ColourAt(const std::vector<ColourCount>& colours, uint32_t colour) {
    return size_t(std::lower_bound(colours.begin(), colours.end(), colour,
                                   [](const ColourCount& c, uint32_t v) { return c.colour < v; }) -
                  colours.begin());
}

// The nearest palette entry by squared RGB distance: entries sorted by
// green, searched outwards from the query's green until the green distance
// alone exceeds the best found.
class NearestColour {
public:
    explicit NearestColour(const std::vector<PaletteEntry>& palette) {
        for (size_t i = 0; i < palette.size(); ++i) {
            entries.push_back({palette[i].red, palette[i].green, palette[i].blue, static_cast<uint8_t>(i)});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.green < b.green; });
        for (int g = 0, at = 0; g < 256; ++g) {
            while (at < int(entries.size()) && entries[at].green < g) ++at;
            start[g] = at;
        }
    }

    uint8_t Find(int red, int green, int blue) const {
        int best = std::numeric_limits<int>::max();
        uint8_t found = 0;
        const int n = static_cast<int>(entries.size());
        int up = start[green], down = up - 1;
        while (up < n || down >= 0) {
            if (up < n) {
                const Entry& e = entries[up];
                const int dg = e.green - green;
                if (dg * dg >= best) {
                    up = n;
                } else {
                    const int dr = e.red - red, db = e.blue - blue;
                    const int d = dr * dr + dg * dg + db * db;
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
    WuQuantiser(const std::vector<ColourCount>& colours, int bits)
        : bits(bits), side((1 << bits) + 1), cells(size_t(side) * side * side), weight(cells), red(cells), green(cells),
          blue(cells), square(cells) {
        for (const ColourCount& c : colours) {
            const PaletteEntry e = Unpack(c.colour);
            const size_t at = Cell((e.red >> (8 - bits)) + 1, (e.green >> (8 - bits)) + 1, (e.blue >> (8 - bits)) + 1);
            weight[at] += c.count;
            red[at] += c.count * e.red;
            green[at] += c.count * e.green;
            blue[at] += c.count * e.blue;
            square[at] += double(c.count) * (e.red * e.red + e.green * e.green + e.blue * e.blue);
        }
        Accumulate();
    }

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
            if (!Cut(boxes[next], upper)) {
                variance[next] = 0;
                continue;
            }
            boxes.push_back(upper);
            variance[next] = Volume(boxes[next]) > 1 ? Variance(boxes[next]) : 0;
            variance.push_back(Volume(upper) > 1 ? Variance(upper) : 0);
        }
        std::vector<PaletteEntry> palette;
        for (const Box& box : boxes) {
            const double w = double(Sum(box, weight));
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

    size_t Cell(int r, int g, int b) const { return (size_t(r) * side + g) * side + b; }
    static uint8_t Round(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
    static int Volume(const Box& b) { return (b.r1 - b.r0) * (b.g1 - b.g0) * (b.b1 - b.b0); }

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

    template <typename T>
    T Sum(const Box& x, const std::vector<T>& m) const {
        return m[Cell(x.r1, x.g1, x.b1)] - m[Cell(x.r1, x.g1, x.b0)] - m[Cell(x.r1, x.g0, x.b1)] +
               m[Cell(x.r1, x.g0, x.b0)] - m[Cell(x.r0, x.g1, x.b1)] + m[Cell(x.r0, x.g1, x.b0)] +
               m[Cell(x.r0, x.g0, x.b1)] - m[Cell(x.r0, x.g0, x.b0)];
    }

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
        double best = -1;
        at = -1;
        for (int i = first + 1; i < last; ++i) {
            Box lower = box;
            (axis == 0 ? lower.r1 : axis == 1 ? lower.g1 : lower.b1) = i;
            const double w = double(Sum(lower, weight));
            if (w <= 0 || w >= wholeW) continue;
            const double r = double(Sum(lower, red)), g = double(Sum(lower, green)), b = double(Sum(lower, blue));
            const double rest = wholeW - w;
            const double score = (r * r + g * g + b * b) / w +
                                 ((wholeR - r) * (wholeR - r) + (wholeG - g) * (wholeG - g) + (wholeB - b) * (wholeB - b)) / rest;
            if (score > best) best = score, at = i;
        }
        return best;
    }

    bool Cut(Box& box, Box& upper) const {
        int at[3];
        double score[3];
        for (int axis = 0; axis < 3; ++axis) score[axis] = BestCut(box, axis, at[axis]);
        const int axis = int(std::max_element(score, score + 3) - score);
        if (at[axis] < 0) return false;
        upper = box;
        if (axis == 0) box.r1 = upper.r0 = at[0];
        if (axis == 1) box.g1 = upper.g0 = at[1];
        if (axis == 2) box.b1 = upper.b0 = at[2];
        return true;
    }

    const int bits;
    const int side;  // 2^bits + 1: index 0 stays empty, so sums start at zero
    const size_t cells;
    std::vector<double> weight, red, green, blue, square;
};

// Lloyd's k-means passes over the exact colours, each entry moved to the
// mean of the colours nearest to it; an entry that wins none stays.
void Refine(std::vector<PaletteEntry>& palette, const std::vector<ColourCount>& colours, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        const NearestColour nearest(palette);
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        for (const ColourCount& c : colours) {
            const PaletteEntry e = Unpack(c.colour);
            std::array<double, 4>& s = sums[nearest.Find(e.red, e.green, e.blue)];
            s[0] += double(c.count) * e.red;
            s[1] += double(c.count) * e.green;
            s[2] += double(c.count) * e.blue;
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
        if (!moved) break;
    }
}

// Entries that Wu's cuts could not place (its histogram has 32 levels a
// channel, so close colours share a cell) go where they help most: each new
// one at the colour that the palette serves worst, weighed by its pixels,
// then all of them moved to their colours' means again.
void FillPalette(std::vector<PaletteEntry>& palette, const std::vector<ColourCount>& colours) {
    while (palette.size() < paletteSize && palette.size() < colours.size()) {
        const NearestColour nearest(palette);
        double worst = 0;
        uint32_t at = 0;
        for (const ColourCount& c : colours) {
            const PaletteEntry e = Unpack(c.colour);
            const PaletteEntry& p = palette[nearest.Find(e.red, e.green, e.blue)];
            const int dr = e.red - p.red, dg = e.green - p.green, db = e.blue - p.blue;
            const double cost = double(c.count) * (dr * dr + dg * dg + db * db);
            if (cost > worst) worst = cost, at = c.colour;
        }
        if (worst <= 0) return;
        // A few at a time: each pass over the colours costs as much as one
        // refinement, and the worst colours of one pass lie far apart.
        palette.push_back(Unpack(at));
        if (palette.size() % 8 == 0 || palette.size() == paletteSize) Refine(palette, colours, 2);
    }
}

// The squared error of each colour's pixels mapped to their nearest entry.
double PaletteError(const std::vector<PaletteEntry>& palette, const std::vector<ColourCount>& colours) {
    const NearestColour nearest(palette);
    double sum = 0;
    for (const ColourCount& c : colours) {
        const PaletteEntry e = Unpack(c.colour);
        const PaletteEntry& p = palette[nearest.Find(e.red, e.green, e.blue)];
        const int dr = e.red - p.red, dg = e.green - p.green, db = e.blue - p.blue;
        sum += c.count * double(dr * dr + dg * dg + db * db);
    }
    return sum;
}

// How calm the picture is about each pixel, 0 to 255: low at edges and in
// texture and noise, whose own detail hides a palette's steps and where
// diffused error only adds speckle; high in flat areas and gradients.
struct Calm {
    std::vector<uint8_t> noise;  // areas of texture or noise low
    std::vector<uint8_t> edges;  // edges low too
};

Calm CalmMap(const Raster& picture) {
    const int32_t w = picture.width, h = picture.height;
    // Per pixel, the largest second difference across and down, any channel,
    // in 0 to 1 of the full range.
    const size_t n = size_t(w) * h;
    std::vector<uint8_t> edge(n), noise(n);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int across = 0, down = 0;
            const uint8_t* p = picture.At(x, y);
            for (int c = 0; c < 3; ++c) {
                const int left = picture.At(std::max(x - 1, 0), y)[c], right = picture.At(std::min(x + 1, w - 1), y)[c];
                const int up = picture.At(x, std::max(y - 1, 0))[c], below = picture.At(x, std::min(y + 1, h - 1))[c];
                across = std::max(across, std::abs(left + right - 2 * p[c]));
                down = std::max(down, std::abs(up + below - 2 * p[c]));
            }
            const float hz = float(across) / 255.f, vt = float(down) / 255.f;
            const float e = std::max(hz, vt);
            // Noise changes in both directions at once; an edge in one.
            float z = 1.f - std::max(e - std::abs(hz - vt) * .5f, std::min(hz, vt));
            z = std::max(z, 0.f);
            z *= z;
            z *= z;
            noise[size_t(y) * w + x] = uint8_t(std::lround(80 + 175 * z));
            edge[size_t(y) * w + x] = uint8_t(std::lround(255 * std::max(0.f, 1.f - e)));
        }
    }
    auto filter = [&](std::vector<uint8_t>& plane, bool least) {
        std::vector<uint8_t> out(plane.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t v = plane[size_t(y) * w + x];
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const uint8_t o = plane[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
                        v = least ? std::min(v, o) : std::max(v, o);
                    }
                out[size_t(y) * w + x] = v;
            }
        plane.swap(out);
    };
    // Thin lines of noise are closed over, so the map keeps areas, not
    // single pixels; edges are opened the same way.
    filter(noise, false);
    filter(noise, false);
    filter(noise, true);
    filter(noise, true);
    filter(noise, true);
    filter(edge, true);
    filter(edge, false);
    return {std::move(noise), std::move(edge)};
}

// How much of the error from its neighbours a pixel takes on, 0 to 255 for
// none to all (a byte a pixel, as large pictures need): diffusion pays only
// where the nearest entries would leave a contour, in calm areas that map to
// wide regions of one entry.
std::vector<uint8_t> DitherWeights(const Calm& calm, int32_t w, int32_t h, const std::vector<uint8_t>& nearest) {
    std::vector<uint8_t> weight(size_t(w) * h);
    for (size_t i = 0; i < weight.size(); ++i) {
        weight[i] = uint8_t((std::min(calm.noise[i], calm.edges[i]) + 128) * 255 / 383);
    }
    // Runs of one entry in the nearest mapping, with the rows above and
    // below that agree: the wider, the more a band would show.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = &nearest[size_t(y) * w];
        for (int32_t start = 0; start < w;) {
            int32_t end = start;
            while (end < w && row[end] == row[start]) ++end;
            float neighbours = 10.f + float(end - start);
            for (int32_t x = start; x < end; ++x) {
                if (y > 0 && nearest[size_t(y - 1) * w + x] == row[start]) neighbours += 15.f;
                if (y + 1 < h && nearest[size_t(y + 1) * w + x] == row[start]) neighbours += 15.f;
            }
            const float wide = 1.f - 20.f / (20.f + neighbours);
            for (int32_t x = start; x < end; ++x) {
                uint8_t& at = weight[size_t(y) * w + x];
                at = uint8_t(std::lround(at * wide));
            }
            start = end;
        }
    }
    return weight;
}

// What a pixel takes on of its neighbours' error, in levels a channel:
// plenty for the palette's steps in smooth areas, while a colour beyond the
// palette's reach (a saturated edge) cannot pile up error that then bursts
// out as specks and streaks further on.
constexpr float errorLimit = 24.f;

// Floyd-Steinberg error diffusion, rows taken in alternate directions so
// that the error does not drift to one side, each pixel taking the share of
// the error its weight allows. All of it is passed on, however small or
// large: an error dropped or damped is a shift of the area's mean colour,
// which shows as a contour where it starts.
void Diffuse(const Raster& picture, const Calm& calm, IndexedPicture& out) {
    const NearestColour nearest(out.palette);
    const int32_t w = picture.width;
    const size_t pixels = size_t(w) * size_t(picture.height);
    std::vector<uint8_t> plain(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* source = &picture.rgb[3 * i];
        plain[i] = nearest.Find(source[0], source[1], source[2]);
    }
    const std::vector<uint8_t> weights = DitherWeights(calm, w, picture.height, plain);
    constexpr float strength = 15.f / 16.f;

    std::vector<float> current(size_t(w + 2) * 3, 0.f), next(size_t(w + 2) * 3, 0.f);
    for (int32_t y = 0; y < picture.height; ++y) {
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        std::fill(next.begin(), next.end(), 0.f);
        for (int32_t i = 0; i < w; ++i) {
            const int32_t x = leftToRight ? i : w - 1 - i;
            const size_t at = size_t(y) * w + x;
            const uint8_t* source = picture.At(x, y);
            float* err = &current[size_t(x + 1) * 3];
            const float share = strength / 255.f * weights[at];
            int want[3];
            for (int c = 0; c < 3; ++c) {
                want[c] = std::clamp(int(std::lround(source[c] + std::clamp(err[c] * share, -errorLimit, errorLimit))), 0, 255);
            }
            const uint8_t index = nearest.Find(want[0], want[1], want[2]);
            out.indices[at] = index;
            const PaletteEntry& got = out.palette[index];
            const float miss[3] = {float(want[0] - got.red), float(want[1] - got.green), float(want[2] - got.blue)};
            for (int c = 0; c < 3; ++c) {
                current[size_t(x + 1 + step) * 3 + c] += miss[c] * 7 / 16;
                next[size_t(x + 1 - step) * 3 + c] += miss[c] * 3 / 16;
                next[size_t(x + 1) * 3 + c] += miss[c] * 5 / 16;
                next[size_t(x + 1 + step) * 3 + c] += miss[c] * 1 / 16;
            }
        }
        std::swap(current, next);
    }
}

// How much a colour's weight grows with the band about its pixels (the
// squared length of the mapping's error, levels a channel, averaged over
// 7 x 7 pixels: what diffusion could not average away, a band's mark).
constexpr float bandWeight = 0.5f;

// Each pixel's calm weight, grown by the band about it, added to its
// colour's count; row by row, holding 7 rows of sums across, so that large
// pictures take no more memory.
template <typename Add>
void WeighBands(const Raster& picture, const IndexedPicture& out, Add&& add) {
    const int32_t w = picture.width, h = picture.height;
    constexpr int reach = 3, rows = 2 * reach + 1;
    std::vector<float> across(size_t(rows) * w * 3), error(size_t(w) * 3);
    std::array<int32_t, rows> held;
    held.fill(-1);
    auto row = [&](int32_t y) -> const float* {
        float* sums = &across[size_t(y % rows) * w * 3];
        if (held[size_t(y % rows)] == y) return sums;
        held[size_t(y % rows)] = y;
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const PaletteEntry& e = out.palette[out.indices[i]];
            error[3 * x] = float(e.red) - picture.rgb[3 * i];
            error[3 * x + 1] = float(e.green) - picture.rgb[3 * i + 1];
            error[3 * x + 2] = float(e.blue) - picture.rgb[3 * i + 2];
        }
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int d = -reach; d <= reach; ++d) sum += error[size_t(std::clamp(x + d, 0, w - 1)) * 3 + c];
                sums[3 * x + c] = sum;
            }
        return sums;
    };
    constexpr float scale = 1.f / (rows * rows);
    std::array<const float*, rows> near{};
    for (int32_t y = 0; y < h; ++y) {
        for (int d = -reach; d <= reach; ++d) near[size_t(d + reach)] = row(std::clamp(y + d, 0, h - 1));
        for (int32_t x = 0; x < w; ++x) {
            float length = 0;
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (const float* r : near) sum += r[3 * x + c];
                sum *= scale;
                length += sum * sum;
            }
            add(size_t(y) * w + x, 1.f + bandWeight * length);
        }
    }
}

}  // namespace

IndexedPicture QuantisePicture(const Raster& picture) {
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    out.indices.assign(pixels, 0);
    std::vector<ColourCount> colours = CountColours(picture);
    out.sourceColours = colours.size();
    if (colours.size() <= paletteSize) {
        out.exact = true;
        for (const ColourCount& c : colours) out.palette.push_back(Unpack(c.colour));
        for (size_t i = 0; i < pixels; ++i) out.indices[i] = static_cast<uint8_t>(ColourAt(colours, Pack(&picture.rgb[3 * i])));
        return out;
    }
    // A picture of very many colours (noise, a large photograph) is served
    // as well by its colours with each channel's lowest bit set alike, which
    // bounds the memory and the time of the passes over them.
    uint32_t lowBits = 0;
    if (colours.size() > mostColours) {
        lowBits = 0x010101;
        for (ColourCount& c : colours) c.colour |= lowBits;
        std::sort(colours.begin(), colours.end(), [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });
        size_t kept = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (kept > 0 && colours[kept - 1].colour == colours[i].colour) {
                colours[kept - 1].count += colours[i].count;
            } else {
                colours[kept++] = colours[i];
            }
        }
        colours.resize(kept);
        colours.shrink_to_fit();
    }
    // The palette serves calm areas first: errors in busy ones hide in
    // their own detail.
    const Calm calm = CalmMap(picture);
    std::vector<ColourCount> weighed = colours;
    for (ColourCount& c : weighed) c.count = 0;
    // (The fourth power: a busy pixel counts for a hundredth of a calm one.)
    for (size_t i = 0; i < pixels; ++i) {
        const float calmness = float(calm.noise[i]) / 255.f, squared = calmness * calmness;
        weighed[ColourAt(colours, Pack(&picture.rgb[3 * i]) | lowBits)].count += squared * squared;
    }
    // Histograms of 32 and of 64 levels a channel: the coarse one suits
    // pictures of few, far-apart colours, the fine one those of many close
    // ones (a narrow range of browns); the palette that serves the pixels
    // better is kept.
    double best = std::numeric_limits<double>::infinity();
    for (int bits : {5, 6}) {
        std::vector<PaletteEntry> palette = WuQuantiser(weighed, bits).Palette(paletteSize);
        Refine(palette, weighed, 8);
        FillPalette(palette, weighed);
        const double error = PaletteError(palette, colours);
        if (error < best) best = error, out.palette = std::move(palette);
    }
    Diffuse(picture, calm, out);
    // Where the mapping left a band, an error that the diffusion could not
    // average away (the area's colours beyond the palette's reach, or
    // between entries too far apart), those colours weigh more and the
    // palette is moved towards them, and the picture mapped again.
    for (ColourCount& c : weighed) c.count = 0;
    WeighBands(picture, out, [&](size_t i, float grown) {
        const float calmness = float(calm.noise[i]) / 255.f, squared = calmness * calmness;
        weighed[ColourAt(colours, Pack(&picture.rgb[3 * i]) | lowBits)].count += squared * squared * grown;
    });
    Refine(out.palette, weighed, 3);
    Diffuse(picture, calm, out);
    return out;
}

double PictureSnr(const Raster& picture, const IndexedPicture& indexed) {
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const PaletteEntry& e = indexed.palette[indexed.indices[i]];
        const double dr = double(picture.rgb[3 * i]) - e.red, dg = double(picture.rgb[3 * i + 1]) - e.green,
                     db = double(picture.rgb[3 * i + 2]) - e.blue;
        sum += dr * dr + dg * dg + db * db;
    }
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * double(pixels))));
}
