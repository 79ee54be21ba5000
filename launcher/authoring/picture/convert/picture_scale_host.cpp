#include "launcher/authoring/picture/convert/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double pi = 3.14159265358979323846;

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(pi * x) / (pi * x); }

// sRGB's curve, both ways: 8-bit codes to linear light by table, linear
// light to codes by a table of 65536 steps (a twentieth of the darkest
// code's width).
constexpr int lightSteps = 65536;
struct Light {
    float linear[256];
    uint8_t code[lightSteps + 1];
    Light() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            linear[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (int i = 0; i <= lightSteps; ++i) {
            const double l = double(i) / lightSteps;
            const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            code[i] = uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
        }
    }
};

}  // namespace

double LanczosKernel(double x) {
    x = std::abs(x);
    return x >= lanczosLobes ? 0.0 : Sinc(x) * Sinc(x / lanczosLobes);
}

ScaleTaps ScaleWeights(int to, double offset, double span, int limit) {
    ScaleTaps taps;
    const double scale = span / to;
    // Reducing, the kernel is stretched to the source's pixels per output
    // pixel, so that it averages all of them; enlarging, it interpolates.
    const double stretch = std::max(scale, 1.0);
    const double reach = lanczosLobes * stretch;
    taps.first.resize(size_t(to));
    taps.count.resize(size_t(to));
    taps.width = int(std::ceil(reach)) * 2 + 1;
    taps.weights.assign(size_t(to) * taps.width, 0.f);
    for (int i = 0; i < to; ++i) {
        const double centre = offset + (i + 0.5) * scale - 0.5;
        const int low = int(std::ceil(centre - reach)), high = int(std::floor(centre + reach));
        // Pixels beyond the picture's edge repeat its edge pixel.
        const int first = std::clamp(low, 0, limit - 1);
        const int last = std::clamp(high, 0, limit - 1);
        float* w = &taps.weights[size_t(i) * taps.width];
        double total = 0;
        for (int j = low; j <= high; ++j) {
            const double k = LanczosKernel((j - centre) / stretch);
            w[std::clamp(j, 0, limit - 1) - first] += float(k);
            total += k;
        }
        for (int j = 0; j <= last - first; ++j) w[j] = float(w[j] / total);
        taps.first[size_t(i)] = first;
        taps.count[size_t(i)] = last - first + 1;
    }
    return taps;
}

void ScaledSize(int width, int height, const PictureSize& size, int& outWidth, int& outHeight) {
    outWidth = width, outHeight = height;
    if (size.width <= 0 || size.height <= 0 || width <= 0 || height <= 0) return;
    outWidth = size.width, outHeight = size.height;
    if (size.fit == PictureFit::fill) return;
    // Fit: the side that limits keeps the size asked for.
    if (int64_t{width} * size.height > int64_t{height} * size.width) {
        outHeight = std::max(1, int(std::lround(double(height) * size.width / width)));
    } else {
        outWidth = std::max(1, int(std::lround(double(width) * size.height / height)));
    }
}

bool ScalePicture(const Raster& picture, const PictureSize& size, Raster& scaled, std::string& error) {
    int width = 0, height = 0;
    ScaledSize(picture.width, picture.height, size, width, height);
    // What of the picture is taken: all of it, or for fill its middle in
    // the proportions asked for (its exact share, so the middle stays the
    // middle; the filter may reach into what is cut off).
    double x0 = 0, y0 = 0, takenWidth = picture.width, takenHeight = picture.height;
    if (size.fit == PictureFit::fill && width > 0 && height > 0) {
        if (int64_t{picture.width} * height > int64_t{picture.height} * width) {
            takenWidth = double(picture.height) * width / height;
            x0 = (picture.width - takenWidth) / 2;
        } else {
            takenHeight = double(picture.width) * height / width;
            y0 = (picture.height - takenHeight) / 2;
        }
    }
    if (width == picture.width && height == picture.height) {
        scaled = picture;
        return true;
    }
    try {
        static const Light light;
        const ScaleTaps across = ScaleWeights(width, x0, takenWidth, picture.width);
        const ScaleTaps down = ScaleWeights(height, y0, takenHeight, picture.height);
        // Across first, on the rows that the second pass reads, in linear
        // light; then down, back to sRGB codes.
        const int rowFirst = down.first.empty() ? 0 : down.first.front();
        const int rowLast = down.first.empty() ? -1 : down.first.back() + down.count.back() - 1;
        const int rows = rowLast - rowFirst + 1;
        std::vector<float> half(size_t(rows) * width * 3);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* in = picture.At(0, rowFirst + y);
            float* out = &half[size_t(y) * width * 3];
            for (int x = 0; x < width; ++x) {
                const float* w = &across.weights[size_t(x) * across.width];
                const uint8_t* p = in + size_t(across.first[size_t(x)]) * 3;
                float r = 0, g = 0, b = 0;
                for (int k = 0; k < across.count[size_t(x)]; ++k, p += 3) {
                    r += w[k] * light.linear[p[0]];
                    g += w[k] * light.linear[p[1]];
                    b += w[k] * light.linear[p[2]];
                }
                out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = b;
            }
        }
        Raster result(width, height);
        std::vector<float> sum(size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            std::fill(sum.begin(), sum.end(), 0.f);
            const float* w = &down.weights[size_t(y) * down.width];
            for (int k = 0; k < down.count[size_t(y)]; ++k) {
                const float* row = &half[size_t(down.first[size_t(y)] - rowFirst + k) * width * 3];
                for (size_t i = 0; i < sum.size(); ++i) sum[i] += w[k] * row[i];
            }
            uint8_t* out = result.At(0, y);
            for (size_t i = 0; i < sum.size(); ++i) {
                out[i] = light.code[std::clamp(int(std::lround(sum[i] * lightSteps)), 0, lightSteps)];
            }
        }
        scaled = std::move(result);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to scale the picture";
        return false;
    }
    return true;
}
