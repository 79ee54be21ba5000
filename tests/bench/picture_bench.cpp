// tapdisc picture's conversion against pngquant's (--speed 1, dithered, one
// thread), the best of the free quantisers, on the same pictures: PSNR,
// SSIM and banding of each result against the picture, and the time each
// takes (ours in this process, from the PNG file's bytes to the BMP's;
// pngquant as the program, start to end, each time the median of the
// runs). pngquant without dithering and ImageMagick's Floyd-Steinberg
// (convert IN -dither FloydSteinberg -colors 256) are measured for context.
//   picture_bench [RUNS] [FOLDER] [NAME=FILE ...]
// RUNS is at least 15 (the default). FOLDER receives the pictures and the
// results; by default a new folder under TMPDIR, removed afterwards. The
// benchmark draws four pictures of its own (smooth gradients, a hue wheel,
// a photograph-like scene, a dark sky); NAME=FILE adds a PNG, JPEG or BMP
// of another's, scaled as picture_size = [640, 480] scales it when larger.
// Each picture's figures go to FOLDER/pictures.md as a table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/host_bench.h"
#include "bench/picture_quality.h"
#include "launcher/authoring/picture/picture_convert.h"
#include "launcher/authoring/picture/png_file.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

const char* const imageMagick = "/usr/bin/convert";
const char* const pngquant = "/usr/bin/pngquant";
const char* const butteraugli = "/usr/bin/butteraugli";

constexpr int32_t width = 640, height = 480;

// Limits before rounding, because the drawing code goes past the range on purpose, as with the sun
// or a highlight: 300 gives 255, -3 gives 0, 99.6 gives 100.
uint8_t Clamp(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v)))); }

void Put(Raster& r, int32_t x, int32_t y, double red, double green, double blue) {
    uint8_t* p = r.At(x, y);
    p[0] = Clamp(red), p[1] = Clamp(green), p[2] = Clamp(blue);
}

// Three gradients at once: red across, green down, blue along the diagonal.
Raster Gradients() {
    Raster r(width, height);
    // Dividing by width - 1 and height - 1 lets the last column and row reach exactly 255. Blue
    // runs the other way: 255 at the top left, and 0 at the bottom right, where x + y = 639 + 479
    // = 1118 = width + height - 2.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            Put(r, x, y, 255.0 * x / (width - 1), 255.0 * y / (height - 1), 255.0 * (1 - double(x + y) / (width + height - 2)));
    return r;
}

// Every hue round the centre, saturation growing outwards, light falling
// from top to bottom.
Raster HueWheel() {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            // The angle, from -pi to pi, becomes a hue from 0 to 6, one unit for a sixth of a
            // turn. Straight right of the centre is 3; straight left is 0 or 6, which give the
            // same colour.
            const double hue = (std::atan2(dy, dx) / (2 * M_PI) + 0.5) * 6;
            // Full saturation is reached 240 pixels from the centre; the corners lie further out
            // and stay at 1.
            const double saturation = std::fmin(1, std::sqrt(dx * dx + dy * dy) / (height / 2.0));
            const double value = 1 - 0.6 * y / height;
            double rgb[3];
            for (int c = 0; c < 3; ++c) {
                // The offsets 5, 3 and 1 shift one curve for red, green and blue. At hue 0 red has
                // k = 5, so its channel term is 0 and it keeps full light, while green (k = 3) and
                // blue (k = 1) get 1 and fade as saturation grows: pure red.
                const double k = std::fmod(hue + (c == 0 ? 5 : c == 1 ? 3 : 1), 6);
                const double channel = std::max(0.0, std::min({k, 4 - k, 1.0}));
                rgb[c] = 255 * value * (1 - saturation * channel);
            }
            Put(r, x, y, rgb[0], rgb[1], rgb[2]);
        }
    }
    return r;
}

// Smooth value noise: a lattice of pseudo-random values, interpolated.
double Lattice(int64_t x, int64_t y, uint32_t seed) {
    // Hashes the lattice point and seed in unsigned arithmetic, which wraps by definition, so the
    // same point gives the same value in each run and the drawn pictures stay comparable between
    // runs.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The divisor is 2^32 - 1, so the result spans 0 to 1 with both ends included.
    return double(h ^ (h >> 16)) / 4294967295.0;
}

double Noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    // Smoothed weights in place of straight ones: 0.25 becomes 0.15625 and 0.5 stays 0.5. Their
    // slope is zero at both ends of a cell, so no crease shows along the lattice lines.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    // Blends across on the cell's upper and lower edges first, then between those two down the
    // cell.
    const double top = Lattice(ix, iy, seed) * (1 - sx) + Lattice(ix + 1, iy, seed) * sx;
    const double bottom = Lattice(ix, iy + 1, seed) * (1 - sx) + Lattice(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

double Fractal(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, scale = 1;
    // Each octave halves the weight and doubles the detail, and takes its own seed so that the
    // layers don't repeat one another. The weights 0.5, 0.25 and so on add up to less than 1: five
    // octaves reach 0.96875 at most.
    for (int i = 0; i < octaves; ++i, amplitude /= 2, scale *= 2) sum += amplitude * Noise(x * scale, y * scale, seed + i);
    return sum;
}

// A dark evening sky: a slow gradient through few levels of each channel,
// where a contour shows most, with a faint glow low on the right.
Raster DarkSky() {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double t = double(y) / (height - 1), u = double(x) / (width - 1);
            // The glow's centre lies just below the picture, at t = 1.1, so only its outer part is
            // seen; on the bottom row under it the distance is 0.1 and the glow about 29.6.
            const double glow = std::exp(-std::hypot(u - 0.8, t - 1.1) * 3) * 40;
            // Without the glow, red climbs 30 levels over 480 rows, about 16 rows to a level.
            // Steps that wide are what makes a contour visible.
            Put(r, x, y, 12 + 30 * t + glow, 18 + 22 * t + glow * 0.6, 40 + 30 * (1 - t) + 10 * u);
        }
    }
    return r;
}

// A landscape as a camera would take it: sky with clouds and a sun, hills
// of grass and earth, a shaded red ball, and the sensor's noise.
Raster Scene() {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // The noise's second coordinate is fixed, so the horizon depends on the column alone.
            // It stays between 0.49 and about 0.61, which keeps both divisions by its distance to
            // an edge away from zero.
            const double horizon = 0.55 + 0.12 * (Fractal(u * 3, 0.5, 11, 5) - 0.5);
            double red, green, blue;
            if (v < horizon) {
                const double t = v / horizon;
                red = 60 + 170 * t, green = 110 + 80 * t, blue = 200 - 40 * t;
                // Noise up to 0.45 leaves the sky clear; 0.65 moves the colour 0.44 of the way to
                // the cloud's near white.
                const double cloud = std::fmax(0, Fractal(u * 4, v * 8, 3, 6) - 0.45) * 2.2;
                red += (245 - red) * cloud, green += (245 - green) * cloud, blue += (250 - blue) * cloud;
                // The factor 0.75 is height over width, so the sun is round in pixels: 0.05 is 32
                // pixels both across and down.
                const double sun = std::hypot(u - 0.78, (v - 0.2) * 0.75);
                const double glow = std::exp(-sun * 9) * 160 + (sun < 0.05 ? 255 : 0);
                red += glow, green += glow * 0.8, blue += glow * 0.35;
            } else {
                const double depth = (v - horizon) / (1 - horizon);
                const double grass = Fractal(u * 12, v * 24, 7, 6);
                const double earth = Fractal(u * 40, v * 60, 9, 4);
                const double shade = 0.55 + 0.6 * depth;
                // The last term in each channel is a haze that fades with depth. It is strongest
                // in blue, so the ground turns bluish towards the horizon.
                red = (50 + 90 * earth * (1 - grass)) * shade + 20 * (1 - depth);
                green = (90 + 90 * grass) * shade + 15 * (1 - depth);
                blue = (30 + 30 * earth) * shade + 40 * (1 - depth);
            }
            // Ball of radius 52 pixels, lit from the upper left.
            const double bx = (x - 190) / 52.0, by = (y - 340) / 52.0;
            // Inside the circle the sum of squares is below 1, so the root that gives the ball's
            // surface height is real.
            if (bx * bx + by * by < 1) {
                const double bz = std::sqrt(1 - bx * bx - by * by);
                // Product of the surface direction with a light direction of almost unit length,
                // cut off at 0 on the side turned away. The 40th power below keeps the highlight
                // small: light 0.9 leaves about 0.015 of it.
                const double light = std::fmax(0, -0.5 * bx - 0.6 * by + 0.62 * bz);
                const double specular = std::pow(light, 40);
                red = 40 + 200 * light + 255 * specular, green = 10 + 30 * light + 255 * specular,
                blue = 15 + 35 * light + 255 * specular;
            }
            // Two independent values less 1 lie between -1 and 1 and gather round 0, so the grain
            // is at most 6 levels either way. All three channels get the same amount: it changes
            // lightness, not hue.
            const double grain = (Lattice(x, y, 99) + Lattice(x, y, 98) - 1) * 6;
            Put(r, x, y, red + grain, green + grain, blue + grain);
        }
    }
    return r;
}

// A camera's grain, up to `level` levels either way, each channel its own.
double Grain(int32_t x, int32_t y, double level, uint32_t channel) {
    return (Lattice(x, y, 99 + 2 * channel) + Lattice(x, y, 98 + 2 * channel) - 1) * level;
}

void PutGrained(Raster& r, int32_t x, int32_t y, double red, double green, double blue, double level) {
    Put(r, x, y, red + Grain(x, y, level, 0), green + Grain(x, y, level, 1), blue + Grain(x, y, level, 2));
}

// A picture of the benchmark's size, each pixel's red, green and blue from
// `paint`, with a camera's grain of up to `grain` levels.
template <typename Paint>
Raster Drawn(double grain, Paint&& paint) {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            double c[3];
            paint(x, y, c);
            PutGrained(r, x, y, c[0], c[1], c[2], grain);
        }
    return r;
}

double Smooth(double edge0, double edge1, double v) {
    const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A face-like oval lit from the upper left, skin from highlight through
// half-shade to its shadow side, before a dark warm backdrop: the smooth
// skin ramps where a palette's steps show as contours.
Raster SkinLitAndShaded() {
    return Drawn(1.6, [&](int32_t x, int32_t y, double* c) {
        const double u = (x - 330) / 170.0, v = (y - 250) / 215.0;
        const double back = 0.5 + 0.5 * double(y) / height;
        double red = 38 + 30 * back, green = 28 + 22 * back, blue = 26 + 18 * back;
        const double d = u * u + v * v;
        if (d < 1.05) {
            const double z = std::sqrt(std::max(0.0, 1 - std::min(d, 1.0)));
            const double light = std::max(0.0, -0.55 * u - 0.45 * v + 0.70 * z);
            const double lit = 0.12 + 0.88 * light;
            // The shadow side warmer, as light through skin is.
            const double sr = 236 * std::pow(lit, 0.55), sg = 182 * std::pow(lit, 0.68), sb = 150 * std::pow(lit, 0.75);
            const double a = 1 - Smooth(0.97, 1.05, d);
            red = red * (1 - a) + sr * a, green = green * (1 - a) + sg * a, blue = blue * (1 - a) + sb * a;
        }
        c[0] = red, c[1] = green, c[2] = blue;
    });
}

// Skin filling the frame, close up: a cheek's slow ramp from its light to
// its shade, with the faintest grain.
Raster SkinCloseUp() {
    return Drawn(1.0, [&](int32_t x, int32_t y, double* c) {
        const double u = double(x) / width, v = double(y) / height;
        const double t = Smooth(0, 1, 0.65 * u + 0.35 * v + 0.08 * std::sin(3 * v + 1.3 * u));
        c[0] = 238 - 110 * t, c[1] = 196 - 120 * t, c[2] = 170 - 112 * t;
    });
}

// A dark vignette: a dim middle falling off to black at the corners.
Raster DarkVignette() {
    return Drawn(0.8, [&](int32_t x, int32_t y, double* c) {
        const double u = (x - width / 2.0) / (width / 2.0), v = (y - height / 2.0) / (height / 2.0);
        const double fall = std::pow(std::cos(std::min(1.4, 0.95 * std::hypot(u, v))), 3);
        c[0] = 6 + 70 * fall, c[1] = 5 + 58 * fall, c[2] = 8 + 50 * fall;
    });
}

// A clear sky at dusk: deep blue above through violet to a warm horizon,
// soft clouds, dark hills' edge below.
Raster DuskSky() {
    return Drawn(1.2, [&](int32_t x, int32_t y, double* c) {
        const double u = double(x) / width, t = double(y) / height;
        double red = 30 + 210 * std::pow(t, 1.6), green = 40 + 110 * std::pow(t, 2.2), blue = 110 + 40 * t - 50 * std::pow(t, 3);
        const double cloud = std::max(0.0, Fractal(u * 3, t * 9, 21, 5) - 0.55) * 1.6 * (1 - t);
        red += (200 - red) * cloud, green += (140 - green) * cloud, blue += (170 - blue) * cloud;
        const double hill = 0.86 + 0.05 * std::sin(u * 7) + 0.03 * Fractal(u * 10, 0.3, 5, 4);
        if (t > hill) red = 18, green = 16, blue = 24;
        c[0] = red, c[1] = green, c[2] = blue;
    });
}

// A studio backdrop: a sweep of grey-blue lit in the middle, darker to the
// edges, and a product's soft shadow on the floor.
Raster StudioGradient() {
    return Drawn(1.0, [&](int32_t x, int32_t y, double* c) {
        const double u = (x - width / 2.0) / width, v = (y - height * 0.4) / height;
        const double light = std::exp(-(u * u * 3 + v * v * 4));
        const double shadow = 1 - 0.45 * std::exp(-(std::pow((x - 330) / 150.0, 2) + std::pow((y - 400) / 28.0, 2)));
        c[0] = (48 + 132 * light) * shadow, c[1] = (52 + 136 * light) * shadow, c[2] = (62 + 140 * light) * shadow;
    });
}

// An out-of-focus background: soft discs of light (bokeh) over a blurred
// green and brown, as behind a portrait taken wide open.
Raster Bokeh() {
    struct Disc {
        double x, y, radius, red, green, blue;
    };
    std::vector<Disc> discs;
    for (int i = 0; i < 36; ++i) {
        const double a = Lattice(i, 1, 7), b = Lattice(i, 2, 7), c = Lattice(i, 3, 7), d = Lattice(i, 4, 7);
        discs.push_back({a * width, b * height, 14 + 46 * c, 40 + 120 * d, 60 + 100 * c, 10 + 40 * a});
    }
    return Drawn(1.2, [&](int32_t x, int32_t y, double* c) {
        const double u = double(x) / width, v = double(y) / height;
        const double n = Fractal(u * 2, v * 2, 31, 3);
        double red = 30 + 60 * n + 30 * v, green = 50 + 80 * n, blue = 20 + 25 * n;
        for (const Disc& disc : discs) {
            const double dist = std::hypot(x - disc.x, y - disc.y);
            const double a = (1 - Smooth(disc.radius - 3, disc.radius + 1, dist)) * 0.35;
            red += disc.red * a, green += disc.green * a, blue += disc.blue * a;
        }
        c[0] = red, c[1] = green, c[2] = blue;
    });
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Raster ReadResult(const std::string& path) {
    const std::vector<unsigned char> bytes = ReadFile(path);
    Raster r;
    std::string error;
    PictureReadSize wanted;
    if (!ReadPicture(bytes.data(), bytes.size(), r, error, wanted)) {
        std::fprintf(stderr, "cannot read the result %s: %s\n", path.c_str(), error.c_str());
    }
    return r;
}

// The command goes through the shell. A nonzero status is reported on stderr and the benchmark
// carries on.
void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Picture {
    std::string name;
    std::string file;  // the PNG every tool is given
    // The pixels the PNG was written from, and the reference for judging the results.
    Raster raster;
    // Set for the pictures drawn here; they alone count in the worst-case banding row.
    bool synthetic = false;
};

struct Judged {
    double psnr = 0, ssim = 0, butteraugli = 0;
    quality::Contours contours;
};

// butteraugli's distance between two PNG files (0: alike; about 1: a
// difference a viewer begins to see), or -1 when it could not say.
double Butteraugli(const std::string& a, const std::string& b) {
    FILE* pipe = popen((std::string(butteraugli) + " " + Quoted(a) + " " + Quoted(b) + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return -1;
    double distance = -1;
    if (std::fscanf(pipe, "%lf", &distance) != 1) distance = -1;
    pclose(pipe);
    return distance;
}

Judged Judge(const Picture& p, const std::string& file) {
    const Raster shown = ReadResult(file);
    std::string png = file;
    if (file.size() > 4 && file.substr(file.size() - 4) == ".bmp") {
        png = file.substr(0, file.size() - 4) + "-as.png";
        std::string error;
        WritePng(png, shown, error);
    }
    return {quality::Psnr(p.raster, shown), quality::Ssim(p.raster, shown), Butteraugli(p.file, png),
            quality::ContourBands(p.raster, shown)};
}

// Side by side for a person to look at: the picture, ours and pngquant's,
// a 100 x 75 crop of each at 3x, about each place given (a row each); a
// dark crop also with its levels stretched, so that its steps can be seen.
void WriteCrops(const std::string& file, const std::vector<const Raster*>& shown, const std::vector<std::pair<int, int>>& places) {
    constexpr int cw = 100, ch = 75, zoom = 3, gap = 6;
    std::vector<std::pair<std::pair<int, int>, bool>> rows;
    const Raster& source = *shown[0];
    for (auto [cx, cy] : places) {
        const int x0 = std::clamp(cx - cw / 2, 0, std::max(0, source.width - cw));
        const int y0 = std::clamp(cy - ch / 2, 0, std::max(0, source.height - ch));
        double sum = 0;
        for (int y = y0; y < y0 + ch && y < source.height; ++y)
            for (int x = x0; x < x0 + cw && x < source.width; ++x) sum += source.At(x, y)[1];
        rows.push_back({{x0, y0}, false});
        if (sum / (cw * ch) < 70) rows.push_back({{x0, y0}, true});
    }
    Raster out(int(shown.size()) * (cw * zoom + gap) - gap, int(rows.size()) * (ch * zoom + gap) - gap);
    std::fill(out.rgb.begin(), out.rgb.end(), uint8_t(255));
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto [at, stretched] = rows[row];
        int brightest = 1;
        if (stretched) {
            for (int y = at.second; y < at.second + ch && y < source.height; ++y)
                for (int x = at.first; x < at.first + cw && x < source.width; ++x)
                    for (int c = 0; c < 3; ++c) brightest = std::max<int>(brightest, source.At(x, y)[c]);
        }
        for (size_t col = 0; col < shown.size(); ++col) {
            const Raster& r = *shown[col];
            for (int y = 0; y < ch * zoom; ++y)
                for (int x = 0; x < cw * zoom; ++x) {
                    const int sx = std::min(at.first + x / zoom, r.width - 1), sy = std::min(at.second + y / zoom, r.height - 1);
                    const uint8_t* from = r.At(sx, sy);
                    uint8_t* to = out.At(int(col) * (cw * zoom + gap) + x, int(row) * (ch * zoom + gap) + y);
                    for (int c = 0; c < 3; ++c) to[c] = stretched ? uint8_t(std::min(255, from[c] * 230 / brightest)) : from[c];
                }
        }
    }
    std::string error;
    if (!WritePng(file, out, error)) std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
}

// Identical pictures have no error and so an infinite PSNR, which is shown as a word.
std::string Db(double psnr) { return std::isinf(psnr) ? "exact" : bench::Format("%.2f dB", psnr); }

// Adds an answer for an empty list, which bench::Median can't take. The PSNR lists are empty when
// the conversion kept each picture exactly.
double Median(std::vector<double> values) { return values.empty() ? 0 : bench::Median(std::move(values)); }

// The middle of `picture` in the benchmark's proportions, whole pixels, so
// that every scaler is given the same pixels and only scales.
Raster CutToShape(const Raster& picture) {
    int32_t w = picture.width, h = picture.height;
    if (int64_t{w} * height > int64_t{h} * width) {
        w = int32_t(int64_t{h} * width / height);
    } else {
        h = int32_t(int64_t{w} * height / width);
    }
    Raster cut(w, h);
    const int32_t x0 = (picture.width - w) / 2, y0 = (picture.height - h) / 2;
    for (int32_t y = 0; y < h; ++y) std::copy_n(picture.At(x0, y0 + y), size_t(w) * 3, cut.At(0, y));
    return cut;
}

double MeanLevel(const Raster& r) {
    double sum = 0;
    for (uint8_t v : r.rgb) sum += v;
    return r.rgb.empty() ? 0 : sum / double(r.rgb.size());
}

// picture_size's reduction against ImageMagick's Lanczos (convert -filter
// Lanczos -resize, written at 16 bits and rounded when read: its own 8-bit
// output truncates, half a level darker), in linear light (-colorspace RGB
// before, sRGB after) as ours scales, and on the sRGB codes for context:
// PSNR against each, and how much brighter than the picture on average.
bool MeasureScaling(const bench::Folder& where, const std::vector<std::pair<std::string, Raster>>& scaling) {
    const std::string& folder = where.path;
    if (scaling.empty()) return true;
    std::vector<double> linearPsnr, codePsnr, linearMean, codeMean;
    std::string table = "| picture | size | ours against linear-light Lanczos, mean level against the picture | ours against sRGB-code Lanczos, its mean level |\n| --- | --- | --- | --- |\n";
    for (size_t i = 0; i < scaling.size(); ++i) {
        const auto& [name, cut] = scaling[i];
        const std::string base = folder + "/scale-" + std::to_string(i + 1);
        std::string error;
        Raster ours;
        if (!WritePng(base + ".png", cut, error) || !ScalePicture(cut, {width, height, PictureFit::fill}, ours, error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return false;
        }
        const std::string size = " -filter Lanczos -resize " + std::to_string(width) + "x" + std::to_string(height) + "! ";
        Run(std::string(imageMagick) + " " + Quoted(base + ".png") + " -colorspace RGB" + size + "-colorspace sRGB " +
            Quoted("PNG48:" + base + "-lanczos-linear.png"));
        Run(std::string(imageMagick) + " " + Quoted(base + ".png") + size + Quoted("PNG48:" + base + "-lanczos-codes.png"));
        const Raster linear = ReadResult(base + "-lanczos-linear.png"), codes = ReadResult(base + "-lanczos-codes.png");
        linearPsnr.push_back(quality::Psnr(linear, ours)), codePsnr.push_back(quality::Psnr(codes, ours));
        linearMean.push_back(MeanLevel(ours) - MeanLevel(cut)), codeMean.push_back(MeanLevel(codes) - MeanLevel(cut));
        char line[256];
        std::snprintf(line, sizeof line, "| %s | %d x %d | %.2f dB, %+.2f levels | %.2f dB, %+.2f levels |\n", name.c_str(),
                      cut.width, cut.height, linearPsnr.back(), linearMean.back(), codePsnr.back(), codeMean.back());
        table += line;
        std::fprintf(stderr, "%s", line);
    }
    where.Save("scaling.md", table);
    const double psnr = Median(linearPsnr);
    bench::Row("picture_size's reduction against ImageMagick's Lanczos in linear light, median PSNR (" +
                   std::to_string(scaling.size()) + " photographs; mean level " +
                   bench::Format("%+.2f", Median(linearMean)) + " against the picture)",
               Db(psnr), "-", "-", ">= 40 dB (the same filter)", psnr >= 40);
    std::printf("ROW\tpicture_size's reduction against ImageMagick's Lanczos on sRGB codes (context), median PSNR, its mean level against the picture"
                "\t%s, %+.2f levels\t-\t-\t-\t-\n", Db(Median(codePsnr)).c_str(), Median(codeMean));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::Runs(argc, argv);
    const bench::Folder folder(argc, argv);
    // pngquant's one thread, as ours is.
    setenv("OMP_NUM_THREADS", "1", 1);
    std::vector<Picture> pictures;
    std::vector<std::pair<std::string, Raster>> scaling;
    for (auto& [name, raster] : {std::pair{"smooth gradients", Gradients()}, std::pair{"hue wheel", HueWheel()},
                                 std::pair{"photograph-like scene", Scene()}, std::pair{"dark sky", DarkSky()},
                                 std::pair{"skin, light and shade", SkinLitAndShaded()}, std::pair{"skin close up", SkinCloseUp()},
                                 std::pair{"dark vignette", DarkVignette()}, std::pair{"dusk sky", DuskSky()},
                                 std::pair{"studio gradient", StudioGradient()}, std::pair{"out-of-focus lights", Bokeh()}}) {
        const std::string file = folder.path + "/drawn-" + std::to_string(pictures.size() + 1) + ".png";
        std::string error;
        if (!WritePng(file, raster, error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        pictures.push_back({name, file, raster, true});
    }
    for (int i = 3; i < argc; ++i) {
        const std::string given = argv[i];
        const size_t equals = given.find('=');
        Picture p{given.substr(0, equals), folder.path + "/" + std::to_string(pictures.size() + 1) + ".png", {}};
        const std::vector<unsigned char> bytes = ReadFile(given.substr(equals + 1));
        Raster read;
        std::string error;
        PictureReadSize wanted;
        if (!ReadPicture(bytes.data(), bytes.size(), read, error, wanted)) {
            std::fprintf(stderr, "cannot read %s: %s\n", given.c_str(), error.c_str());
            return 2;
        }
        if (read.width > 2 * width && read.height > 2 * height) scaling.push_back({p.name, CutToShape(read)});
        if (read.width > width || read.height > height) {
            if (!ScalePicture(read, {width, height, PictureFit::fill}, p.raster, error)) {
                std::fprintf(stderr, "cannot scale %s: %s\n", given.c_str(), error.c_str());
                return 2;
            }
        } else {
            p.raster = std::move(read);
        }
        if (!WritePng(p.file, p.raster, error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", p.file.c_str(), error.c_str());
            return 2;
        }
        pictures.push_back(std::move(p));
    }

    if (!MeasureScaling(folder, scaling)) return 2;

    // What starting pngquant costs before it converts anything.
    const std::string dot = folder.path + "/dot.png";
    std::string ignored;
    WritePng(dot, Raster(1, 1), ignored);
    std::vector<double> startTimes;
    for (int run = 0; run < runs; ++run) {
        startTimes.push_back(bench::Seconds([&] { Run(std::string(pngquant) + " --force --output " + folder.path + "/dot-q.png 256 " + dot); }));
    }
    std::fprintf(stderr, "pngquant started on a 1 x 1 picture: %.1f ms (median), part of each of its times below\n",
                 bench::Median(startTimes) * 1e3);

    std::vector<double> ourPsnr, theirPsnr, ourSsim, theirSsim, ourButter, theirButter;
    double ourTime = 0, theirTime = 0;
    int moreBanded = 0, ourBandedPictures = 0, theirBandedPictures = 0, plainBandedPictures = 0;
    struct Worst {
        double by;
        std::string line;
    };
    std::vector<Worst> worst;
    std::string table =
        "| picture | colours | smooth | tapdisc PSNR | pngquant PSNR | tapdisc SSIM | pngquant SSIM | tapdisc butteraugli | "
        "pngquant butteraugli | tapdisc contours | pngquant contours | pngquant undithered: PSNR, butteraugli, contours | "
        "ImageMagick PSNR | tapdisc time | pngquant time |\n"
        "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    auto contours = [](const quality::Contours& c) {
        return c.bands == 0 ? std::string("none") : bench::Format("%.2f %%", c.percent) + bench::Format(", step %.1f", c.largest);
    };
    for (const Picture& p : pictures) {
        const std::vector<unsigned char> input = ReadFile(p.file);
        std::vector<unsigned char> ours;
        PictureConversion conversion;
        std::vector<double> ourTimes, theirTimes;
        for (int run = 0; run < runs; ++run) {
            std::string error;
            ourTimes.push_back(bench::Seconds([&] { ConvertPicture(input, ours, error, conversion); }));
            if (!error.empty()) {
                std::fprintf(stderr, "%s: %s\n", p.file.c_str(), error.c_str());
                return 2;
            }
        }
        const std::string number = std::to_string(&p - pictures.data() + 1);
        const std::string result = folder.path + "/" + number;
        const std::string theirFile = result + "-pngquant.png", plainFile = result + "-pngquant-undithered.png";
        const std::string magickFile = result + "-imagemagick.bmp";
        const std::string command = std::string(pngquant) + " --speed 1 --force --output " + Quoted(theirFile) + " 256 " + Quoted(p.file);
        for (int run = 0; run < runs; ++run) theirTimes.push_back(bench::Seconds([&] { Run(command); }));
        Run(std::string(pngquant) + " --speed 1 --nofs --force --output " + Quoted(plainFile) + " 256 " + Quoted(p.file));
        Run(std::string(imageMagick) + " " + Quoted(p.file) + " -dither FloydSteinberg -colors 256 -type Palette " +
            Quoted("BMP3:" + magickFile));
        folder.Save(number + "-tapdisc.bmp", std::string(ours.begin(), ours.end()));

        const Judged mine = Judge(p, result + "-tapdisc.bmp");
        const Judged theirs = Judge(p, theirFile);
        const Judged plain = Judge(p, plainFile);
        const double magick = quality::Psnr(p.raster, ReadResult(magickFile));
        const double mineTime = bench::Median(ourTimes), theirsTime = bench::Median(theirTimes);
        ourTime += mineTime, theirTime += theirsTime;
        if (!conversion.exact) {
            // Pictures kept exactly by both say nothing of a quantiser.
            ourPsnr.push_back(mine.psnr), theirPsnr.push_back(theirs.psnr);
        }
        ourSsim.push_back(mine.ssim), theirSsim.push_back(theirs.ssim);
        ourButter.push_back(mine.butteraugli), theirButter.push_back(theirs.butteraugli);
        moreBanded += mine.contours.percent > theirs.contours.percent;
        ourBandedPictures += mine.contours.bands > 0, theirBandedPictures += theirs.contours.bands > 0;
        plainBandedPictures += plain.contours.bands > 0;

        // Where each output strays most: its largest band, else the middle.
        const Raster ourRaster = ReadResult(result + "-tapdisc.bmp"), theirRaster = ReadResult(theirFile);
        std::vector<std::pair<int, int>> places;
        for (const Judged* j : {&mine, &theirs}) {
            if (j->contours.x >= 0) places.push_back({j->contours.x, j->contours.y});
        }
        if (places.empty()) places.push_back({p.raster.width / 2, p.raster.height / 2});
        WriteCrops(result + "-crops.png", {&p.raster, &ourRaster, &theirRaster}, places);

        char line[768];
        std::snprintf(line, sizeof line,
                      "| %s | %lu | %.0f %% | %s | %s | %.4f | %.4f | %.2f | %.2f | %s | %s | %s, %.2f, %s | %s | %.0f ms | %.0f ms |\n",
                      p.name.c_str(), conversion.colours, mine.contours.smoothPercent, Db(mine.psnr).c_str(),
                      Db(theirs.psnr).c_str(), mine.ssim, theirs.ssim, mine.butteraugli, theirs.butteraugli,
                      contours(mine.contours).c_str(), contours(theirs.contours).c_str(), Db(plain.psnr).c_str(),
                      plain.butteraugli, contours(plain.contours).c_str(), Db(magick).c_str(), mineTime * 1e3,
                      theirsTime * 1e3);
        table += line;
        std::fprintf(stderr, "%s", line);
        // The worst for a person to look at: contours beyond pngquant's
        // first, then butteraugli's distance against pngquant's.
        worst.push_back({(mine.contours.percent - theirs.contours.percent) * 10 + mine.butteraugli / std::max(0.01, theirs.butteraugli),
                         "| " + p.name + " | " + number + "-crops.png | " + contours(mine.contours) + " | " +
                             contours(theirs.contours) + bench::Format(" | %.2f", mine.butteraugli) +
                             bench::Format(" | %.2f |\n", theirs.butteraugli)});
    }
    std::sort(worst.begin(), worst.end(), [](const Worst& a, const Worst& b) { return a.by > b.by; });
    table += "\nThe worst for tapdisc against pngquant, crops side by side (picture, tapdisc, pngquant; at 3x):\n\n"
             "| picture | crops | tapdisc contours | pngquant contours | tapdisc butteraugli | pngquant butteraugli |\n"
             "| --- | --- | --- | --- | --- | --- |\n";
    for (size_t i = 0; i < worst.size() && i < 8; ++i) table += worst[i].line;
    folder.Save("pictures.md", table);

    const std::string set = std::to_string(pictures.size()) + " pictures";
    const double psnr = Median(ourPsnr), theirMedianPsnr = Median(theirPsnr);
    bench::Row("tapdisc picture against pngquant --speed 1, median PSNR (" + std::to_string(ourPsnr.size()) +
                   " pictures quantised)",
               Db(psnr), "pngquant " + Db(theirMedianPsnr), bench::Format("%+.2f dB", psnr - theirMedianPsnr),
               ">= pngquant's", psnr >= theirMedianPsnr);
    const double ssim = Median(ourSsim), theirMedianSsim = Median(theirSsim);
    bench::Row("tapdisc picture against pngquant --speed 1, median SSIM (" + set + ")", bench::Format("%.4f", ssim),
               "pngquant " + bench::Format("%.4f", theirMedianSsim), bench::Format("%+.4f", ssim - theirMedianSsim),
               ">= pngquant's", ssim >= theirMedianSsim);
    const double butter = Median(ourButter), theirMedianButter = Median(theirButter);
    bench::Row("tapdisc picture against pngquant --speed 1, median butteraugli distance (" + set + ")",
               bench::Format("%.3f", butter), "pngquant " + bench::Format("%.3f", theirMedianButter),
               bench::Format("%+.3f", butter - theirMedianButter), "<= pngquant's", butter <= theirMedianButter);
    bench::Row("tapdisc picture, pictures with more of their smooth area in contour bands than pngquant's (" + set +
                   "; with bands: tapdisc " + std::to_string(ourBandedPictures) + ", pngquant " +
                   std::to_string(theirBandedPictures) + ", undithered pngquant " + std::to_string(plainBandedPictures) + ")",
               std::to_string(moreBanded), "-", "-", "none", moreBanded == 0);
    bench::Row("tapdisc picture against pngquant --speed 1 on one thread, time for all " + set,
               bench::Format("%.0f ms", ourTime * 1e3), "pngquant " + bench::Format("%.0f ms", theirTime * 1e3),
               ourTime / theirTime, "<= 1x pngquant's", ourTime <= theirTime);
    return 0;
}
