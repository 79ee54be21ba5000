// tapdisc picture's conversion against ImageMagick's
//   convert IN -dither FloydSteinberg -colors 256 -type Palette BMP3:OUT
// on the same pictures: the PSNR of each result against the picture, and
// the time each takes (ours in this process, from the file's bytes to the
// BMP's; ImageMagick as the program, start to end). Each time is the median
// of the runs.
//   picture_bench [RUNS] [FOLDER] [NAME=FILE ...]
// RUNS is at least 15 (the default). FOLDER receives the pictures and the
// results; by default a new folder under TMPDIR, removed afterwards. The
// benchmark draws three pictures of its own (smooth gradients, a hue wheel,
// a photograph-like scene); NAME=FILE adds a PNG or BMP of another's.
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
#include "launcher/authoring/picture/palette_quantise.h"
#include "launcher/authoring/picture/picture_convert.h"
#include "launcher/authoring/picture/read/picture_read.h"
#include "launcher/authoring/picture/png_file.h"

namespace {

const char* const imageMagick = "/usr/bin/convert";

constexpr int32_t width = 640, height = 480;

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v)))); }

void Put(Raster& r, int32_t x, int32_t y, double red, double green, double blue) {
    uint8_t* p = r.At(x, y);
    p[0] = Clamp(red), p[1] = Clamp(green), p[2] = Clamp(blue);
}

// Three gradients at once: red across, green down, blue along the diagonal.
Raster Gradients() {
    Raster r(width, height);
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
            const double hue = (std::atan2(dy, dx) / (2 * M_PI) + 0.5) * 6;
            const double saturation = std::fmin(1, std::sqrt(dx * dx + dy * dy) / (height / 2.0));
            const double value = 1 - 0.6 * y / height;
            double rgb[3];
            for (int c = 0; c < 3; ++c) {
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
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967295.0;
}

double Noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    const double top = Lattice(ix, iy, seed) * (1 - sx) + Lattice(ix + 1, iy, seed) * sx;
    const double bottom = Lattice(ix, iy + 1, seed) * (1 - sx) + Lattice(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

double Fractal(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, scale = 1;
    for (int i = 0; i < octaves; ++i, amplitude /= 2, scale *= 2) sum += amplitude * Noise(x * scale, y * scale, seed + i);
    return sum;
}

// A landscape as a camera would take it: sky with clouds and a sun, hills
// of grass and earth, a shaded red ball, and the sensor's noise.
Raster Scene() {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const double horizon = 0.55 + 0.12 * (Fractal(u * 3, 0.5, 11, 5) - 0.5);
            double red, green, blue;
            if (v < horizon) {
                const double t = v / horizon;
                red = 60 + 170 * t, green = 110 + 80 * t, blue = 200 - 40 * t;
                const double cloud = std::fmax(0, Fractal(u * 4, v * 8, 3, 6) - 0.45) * 2.2;
                red += (245 - red) * cloud, green += (245 - green) * cloud, blue += (250 - blue) * cloud;
                const double sun = std::hypot(u - 0.78, (v - 0.2) * 0.75);
                const double glow = std::exp(-sun * 9) * 160 + (sun < 0.05 ? 255 : 0);
                red += glow, green += glow * 0.8, blue += glow * 0.35;
            } else {
                const double depth = (v - horizon) / (1 - horizon);
                const double grass = Fractal(u * 12, v * 24, 7, 6);
                const double earth = Fractal(u * 40, v * 60, 9, 4);
                const double shade = 0.55 + 0.6 * depth;
                red = (50 + 90 * earth * (1 - grass)) * shade + 20 * (1 - depth);
                green = (90 + 90 * grass) * shade + 15 * (1 - depth);
                blue = (30 + 30 * earth) * shade + 40 * (1 - depth);
            }
            // Ball of radius 52 pixels, lit from the upper left.
            const double bx = (x - 190) / 52.0, by = (y - 340) / 52.0;
            if (bx * bx + by * by < 1) {
                const double bz = std::sqrt(1 - bx * bx - by * by);
                const double light = std::fmax(0, -0.5 * bx - 0.6 * by + 0.62 * bz);
                const double specular = std::pow(light, 40);
                red = 40 + 200 * light + 255 * specular, green = 10 + 30 * light + 255 * specular,
                blue = 15 + 35 * light + 255 * specular;
            }
            const double grain = (Lattice(x, y, 99) + Lattice(x, y, 98) - 1) * 6;
            Put(r, x, y, red + grain, green + grain, blue + grain);
        }
    }
    return r;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Psnr(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += (double(a.rgb[i]) - b.rgb[i]) * (double(a.rgb[i]) - b.rgb[i]);
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / sum);
}

Raster ReadBmp(const std::vector<unsigned char>& bytes) {
    Raster r;
    std::string error;
    if (!ReadBmpPicture(bytes.data(), bytes.size(), r, error)) std::fprintf(stderr, "cannot read a result: %s\n", error.c_str());
    return r;
}

std::string Db(double psnr) { return std::isinf(psnr) ? "exact" : bench::Format("%.2f dB", psnr); }

struct Picture {
    std::string name;
    std::string file;
    Raster raster;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::Runs(argc, argv);
    const bench::Folder folder(argc, argv);
    std::vector<Picture> pictures;
    for (auto& [name, raster] : {std::pair{"smooth gradients", Gradients()}, std::pair{"hue wheel", HueWheel()},
                                 std::pair{"photograph-like scene", Scene()}}) {
        const std::string file = folder.path + "/" + std::string(name).substr(0, std::string(name).find(' ')) + ".png";
        std::string error;
        if (!WritePng(file, raster, error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        pictures.push_back({name, file, raster});
    }
    for (int i = 3; i < argc; ++i) {
        const std::string given = argv[i];
        const size_t equals = given.find('=');
        Picture p{given.substr(0, equals), given.substr(equals + 1), {}};
        const std::vector<unsigned char> bytes = ReadFile(p.file);
        std::string error;
        if (!(bytes.size() > 2 && bytes[0] == 'B' ? ReadBmpPicture(bytes.data(), bytes.size(), p.raster, error)
                                                  : ReadPng(p.file, p.raster, error))) {
            std::fprintf(stderr, "cannot read %s: %s\n", p.file.c_str(), error.c_str());
            return 2;
        }
        pictures.push_back(std::move(p));
    }

    // What starting ImageMagick costs before it converts anything.
    const std::string dot = folder.path + "/dot.png";
    std::string ignored;
    WritePng(dot, Raster(1, 1), ignored);
    std::vector<double> startTimes;
    for (int run = 0; run < runs; ++run) {
        startTimes.push_back(bench::Seconds([&] {
            std::system((std::string(imageMagick) + " " + dot + " BMP3:" + folder.path + "/dot.bmp").c_str());
        }));
    }
    std::fprintf(stderr, "ImageMagick started on a 1 x 1 picture: %.1f ms (median), part of each of its times below\n",
                 bench::Median(startTimes) * 1e3);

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
        const std::string result = folder.path + "/" + std::to_string(&p - pictures.data() + 1);
        const std::string theirFile = result + "-imagemagick.bmp";
        const std::string command = std::string(imageMagick) + " '" + p.file +
                                    "' -dither FloydSteinberg -colors 256 -type Palette 'BMP3:" + theirFile + "'";
        for (int run = 0; run < runs; ++run) {
            theirTimes.push_back(bench::Seconds([&] {
                if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
            }));
        }
        folder.Save(result.substr(folder.path.size() + 1) + "-ours.bmp", std::string(ours.begin(), ours.end()));
        const double ourPsnr = Psnr(p.raster, ReadBmp(ours)), theirPsnr = Psnr(p.raster, ReadBmp(ReadFile(theirFile)));
        const std::string what = "tapdisc picture, " + p.name + " (" + std::to_string(p.raster.width) + " x " +
                                 std::to_string(p.raster.height) + ", " + std::to_string(conversion.colours) + " colours)";
        std::fprintf(stderr, "%s: %s, %s\n", what.c_str(), conversion.exact ? "colours kept" : "quantised",
                     Db(conversion.psnr).c_str());
        if (std::isinf(ourPsnr) || std::isinf(theirPsnr)) {
            // No ratio to an exact result.
            std::printf("ROW\t%s, PSNR\t%s\tImageMagick %s\t-\t>= ImageMagick's\t%s\n", what.c_str(), Db(ourPsnr).c_str(),
                        Db(theirPsnr).c_str(), ourPsnr >= theirPsnr ? "met" : "missed");
            std::fflush(stdout);
        } else {
            bench::Row(what + ", PSNR", Db(ourPsnr), "ImageMagick " + Db(theirPsnr), ourPsnr / theirPsnr,
                       ">= ImageMagick's", ourPsnr >= theirPsnr);
        }
        const double ourTime = bench::Median(ourTimes), theirTime = bench::Median(theirTimes);
        bench::Row(what + ", time", bench::Format("%.1f ms", ourTime * 1e3), "ImageMagick " + bench::Format("%.1f ms", theirTime * 1e3),
                   ourTime / theirTime, "<= 2x ImageMagick's (comparable)", ourTime <= 2 * theirTime);
    }
    return 0;
}
