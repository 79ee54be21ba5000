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

// A dark evening sky: a slow gradient through few levels of each channel,
// where a contour shows most, with a faint glow low on the right.
Raster DarkSky() {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double t = double(y) / (height - 1), u = double(x) / (width - 1);
            const double glow = std::exp(-std::hypot(u - 0.8, t - 1.1) * 3) * 40;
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

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Picture {
    std::string name;
    std::string file;  // the PNG every tool is given
    Raster raster;
    bool synthetic = false;
};

struct Judged {
    double psnr = 0, ssim = 0, banded = 0;
};

Judged Judge(const Raster& source, const Raster& shown) {
    return {quality::Psnr(source, shown), quality::Ssim(source, shown), quality::BandedPercent(source, shown)};
}

std::string Db(double psnr) { return std::isinf(psnr) ? "exact" : bench::Format("%.2f dB", psnr); }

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
                                 std::pair{"photograph-like scene", Scene()}, std::pair{"dark sky", DarkSky()}}) {
        const std::string file = folder.path + "/" + std::string(name).substr(0, std::string(name).find(' ')) + ".png";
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

    std::vector<double> ourPsnr, theirPsnr, ourSsim, theirSsim, ourBanded, theirBanded, plainBanded;
    double ourTime = 0, theirTime = 0;
    double worstSyntheticBanded = 0, worstSyntheticTheirs = 0;
    std::string table =
        "| picture | colours | tapdisc PSNR | pngquant PSNR | tapdisc SSIM | pngquant SSIM | tapdisc banded | "
        "pngquant banded | pngquant undithered PSNR, banded | ImageMagick PSNR | tapdisc time | pngquant time |\n"
        "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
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
        const std::string theirFile = result + "-pngquant.png", plainFile = result + "-pngquant-undithered.png";
        const std::string magickFile = result + "-imagemagick.bmp";
        const std::string command = std::string(pngquant) + " --speed 1 --force --output " + Quoted(theirFile) + " 256 " + Quoted(p.file);
        for (int run = 0; run < runs; ++run) theirTimes.push_back(bench::Seconds([&] { Run(command); }));
        Run(std::string(pngquant) + " --speed 1 --nofs --force --output " + Quoted(plainFile) + " 256 " + Quoted(p.file));
        Run(std::string(imageMagick) + " " + Quoted(p.file) + " -dither FloydSteinberg -colors 256 -type Palette " +
            Quoted("BMP3:" + magickFile));
        folder.Save(result.substr(folder.path.size() + 1) + "-tapdisc.bmp", std::string(ours.begin(), ours.end()));

        const Judged mine = Judge(p.raster, ReadResult(result + "-tapdisc.bmp"));
        const Judged theirs = Judge(p.raster, ReadResult(theirFile));
        const Judged plain = Judge(p.raster, ReadResult(plainFile));
        const Judged magick = Judge(p.raster, ReadResult(magickFile));
        const double mineTime = bench::Median(ourTimes), theirsTime = bench::Median(theirTimes);
        ourTime += mineTime, theirTime += theirsTime;
        if (!conversion.exact) {
            // Pictures kept exactly by both say nothing of a quantiser.
            ourPsnr.push_back(mine.psnr), theirPsnr.push_back(theirs.psnr);
        }
        ourSsim.push_back(mine.ssim), theirSsim.push_back(theirs.ssim);
        ourBanded.push_back(mine.banded), theirBanded.push_back(theirs.banded), plainBanded.push_back(plain.banded);
        if (p.synthetic) {
            worstSyntheticBanded = std::max(worstSyntheticBanded, mine.banded);
            worstSyntheticTheirs = std::max(worstSyntheticTheirs, theirs.banded);
        }
        char line[512];
        std::snprintf(line, sizeof line,
                      "| %s | %lu | %s | %s | %.4f | %.4f | %.2f %% | %.2f %% | %s, %.2f %% | %s | %.0f ms | %.0f ms |\n",
                      p.name.c_str(), conversion.colours, Db(mine.psnr).c_str(), Db(theirs.psnr).c_str(), mine.ssim,
                      theirs.ssim, mine.banded, theirs.banded, Db(plain.psnr).c_str(), plain.banded,
                      Db(magick.psnr).c_str(), mineTime * 1e3, theirsTime * 1e3);
        table += line;
        std::fprintf(stderr, "%s", line);
    }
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
    const double banded = Median(ourBanded), theirMedianBanded = Median(theirBanded);
    bench::Row("tapdisc picture, smooth blocks moved by a contour, median (" + set + "; undithered pngquant " +
                   bench::Format("%.2f %%", Median(plainBanded)) + ")",
               bench::Format("%.2f %%", banded), "pngquant " + bench::Format("%.2f %%", theirMedianBanded), "-",
               "<= pngquant's", banded <= theirMedianBanded);
    bench::Row("tapdisc picture, smooth blocks moved by a contour, worst of the drawn gradients",
               bench::Format("%.2f %%", worstSyntheticBanded), "pngquant " + bench::Format("%.2f %%", worstSyntheticTheirs),
               "-", "<= pngquant's", worstSyntheticBanded <= worstSyntheticTheirs);
    bench::Row("tapdisc picture against pngquant --speed 1 on one thread, time for all " + set,
               bench::Format("%.0f ms", ourTime * 1e3), "pngquant " + bench::Format("%.0f ms", theirTime * 1e3),
               ourTime / theirTime, "<= 1x pngquant's", ourTime <= theirTime);
    return 0;
}
