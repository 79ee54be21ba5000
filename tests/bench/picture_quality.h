#pragma once
// How close a converted picture comes to the picture it was made from, as
// the picture benchmark judges it: PSNR over the three channels, SSIM (the
// mean over red, green and blue of the usual 11 x 11 Gaussian-window index),
// and contour bands (below); butteraugli, the perceptual distance, is a
// program the benchmark runs.

#include <algorithm>
#include <cmath>
#include <vector>

#include "launcher/authoring/picture/dib_raster.h"

namespace quality {

inline double Psnr(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += (double(a.rgb[i]) - b.rgb[i]) * (double(a.rgb[i]) - b.rgb[i]);
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / sum);
}

// One channel blurred by the 11-tap Gaussian of sigma 1.5, only where the
// whole window lies inside: (width - 10) x (height - 10).
inline std::vector<float> Blur(const std::vector<float>& plane, int width, int height) {
    float taps[11];
    float total = 0;
    for (int i = 0; i < 11; ++i) total += taps[i] = float(std::exp(-(i - 5) * (i - 5) / (2 * 1.5 * 1.5)));
    for (float& t : taps) t /= total;
    const int w = width - 10, h = height - 10;
    std::vector<float> across(size_t(w) * height), out(size_t(w) * h);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = 0; i < 11; ++i) s += taps[i] * plane[size_t(y) * width + x + i];
            across[size_t(y) * w + x] = s;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = 0; i < 11; ++i) s += taps[i] * across[size_t(y + i) * w + x];
            out[size_t(y) * w + x] = s;
        }
    return out;
}

inline double Ssim(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height || a.width < 11 || a.height < 11) return 0;
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const size_t n = size_t(a.width) * a.height;
    double sum = 0;
    size_t count = 0;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> x(n), y(n), xx(n), yy(n), xy(n);
        for (size_t i = 0; i < n; ++i) {
            x[i] = a.rgb[3 * i + c], y[i] = b.rgb[3 * i + c];
            xx[i] = x[i] * x[i], yy[i] = y[i] * y[i], xy[i] = x[i] * y[i];
        }
        const auto mx = Blur(x, a.width, a.height), my = Blur(y, a.width, a.height);
        const auto sxx = Blur(xx, a.width, a.height), syy = Blur(yy, a.width, a.height), sxy = Blur(xy, a.width, a.height);
        for (size_t i = 0; i < mx.size(); ++i) {
            const double vx = sxx[i] - double(mx[i]) * mx[i], vy = syy[i] - double(my[i]) * my[i];
            const double cov = sxy[i] - double(mx[i]) * my[i];
            sum += ((2 * double(mx[i]) * my[i] + c1) * (2 * cov + c2)) /
                   ((double(mx[i]) * mx[i] + double(my[i]) * my[i] + c1) * (vx + vy + c2));
            ++count;
        }
    }
    return sum / double(count);
}

// One plane blurred by a Gaussian of `sigma`, the same size, the edges
// repeated.
inline std::vector<float> Gaussian(const std::vector<float>& plane, int width, int height, double sigma) {
    const int reach = int(std::ceil(3 * sigma));
    std::vector<float> taps(size_t(2 * reach + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i) total += taps[size_t(i + reach)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    for (float& t : taps) t /= total;
    std::vector<float> across(plane.size()), out(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float s = 0;
            for (int i = -reach; i <= reach; ++i) s += taps[size_t(i + reach)] * plane[size_t(y) * width + std::clamp(x + i, 0, width - 1)];
            across[size_t(y) * width + x] = s;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float s = 0;
            for (int i = -reach; i <= reach; ++i) s += taps[size_t(i + reach)] * across[size_t(std::clamp(y + i, 0, height - 1)) * width + x];
            out[size_t(y) * width + x] = s;
        }
    return out;
}

inline std::vector<float> Luma(const Raster& r) {
    std::vector<float> y(size_t(r.width) * r.height);
    for (size_t i = 0; i < y.size(); ++i) {
        y[i] = float(0.299 * r.rgb[3 * i] + 0.587 * r.rgb[3 * i + 1] + 0.114 * r.rgb[3 * i + 2]);
    }
    return y;
}

// Contour bands: what a person sees as a contour is a step in the
// brightness of a smooth area that the picture does not have there. The
// error in luma (shown less source) is low-passed (a Gaussian of sigma 2,
// which averages dithering's grain away but keeps a band's edge), and at
// each pixel of a smooth area the step is its largest difference between
// the points 4 pixels to either side (across, down, both diagonals), less
// what the grain of the error about it (dithering's) would give by chance.
// Smooth: the source's detail finer than a Gaussian of sigma 1.5 has an
// RMS of at most 1.5 levels over the surroundings (no edge, texture or more
// than a camera's grain nearby, where a step hides). A band is a connected
// run of at least 48 pixels that step by more than 1 level; diffused
// grain seldom lines up so. The figure: the share of the smooth area in
// bands, and the largest step in one.
struct Contours {
    double percent = 0;        // of the smooth pixels, in bands
    double largest = 0;        // levels of luma, the largest step in a band
    int bands = 0;
    int x = -1, y = -1;        // the largest step's place
    double smoothPercent = 0;  // of the picture, smooth
};

inline constexpr double contourStep = 1.0;
inline constexpr double contourBlur = 2.0;
inline constexpr int contourReach = 4;
inline constexpr size_t contourBandPixels = 48;

inline std::vector<uint8_t> SmoothArea(const Raster& source) {
    const int w = source.width, h = source.height;
    const std::vector<float> y = Luma(source);
    const std::vector<float> low = Gaussian(y, w, h, 1.5);
    std::vector<float> fine(y.size());
    for (size_t i = 0; i < y.size(); ++i) fine[i] = (y[i] - low[i]) * (y[i] - low[i]);
    const std::vector<float> energy = Gaussian(fine, w, h, 4);
    std::vector<uint8_t> smooth(y.size());
    for (size_t i = 0; i < y.size(); ++i) smooth[i] = energy[i] <= 1.5f * 1.5f;
    return smooth;
}

// The step at each pixel (0 outside the smooth area).
inline std::vector<float> ContourSteps(const Raster& source, const Raster& shown, const std::vector<uint8_t>& smooth) {
    const int w = source.width, h = source.height;
    const std::vector<float> a = Luma(source), b = Luma(shown);
    std::vector<float> error(a.size());
    for (size_t i = 0; i < a.size(); ++i) error[i] = b[i] - a[i];
    const std::vector<float> low = Gaussian(error, w, h, contourBlur);
    // The grain left in the low-passed error by chance: white noise of RMS
    // s leaves s / (2 sqrt(pi) sigma), and a difference of two such points
    // sqrt(2) times that; a step must stand three times above it.
    std::vector<float> grain(a.size());
    for (size_t i = 0; i < a.size(); ++i) grain[i] = (error[i] - low[i]) * (error[i] - low[i]);
    grain = Gaussian(grain, w, h, 4);
    const float chance = float(3 * std::sqrt(2.0) / (2 * std::sqrt(3.14159265358979) * contourBlur));
    std::vector<float> step(a.size(), 0.f);
    const int d = contourReach, e = (contourReach * 3 + 2) / 4;  // the diagonals' reach, about as far
    const int offsets[4][2] = {{d, 0}, {0, d}, {e, e}, {e, -e}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * w + x;
            if (!smooth[at]) continue;
            float most = 0;
            for (const auto& o : offsets) {
                const int x1 = x + o[0], y1 = y + o[1], x0 = x - o[0], y0 = y - o[1];
                if (std::min(x0, x1) < 0 || std::min(y0, y1) < 0 || std::max(x0, x1) >= w || std::max(y0, y1) >= h) continue;
                const size_t p = size_t(y1) * w + x1, q = size_t(y0) * w + x0;
                if (!smooth[p] || !smooth[q]) continue;
                most = std::max(most, std::abs(low[p] - low[q]));
            }
            // Only what stands above the grain counts, by that much.
            step[at] = std::max(0.f, most - std::max(0.f, chance * std::sqrt(grain[at]) - float(contourStep)));
        }
    return step;
}

inline Contours ContourBands(const Raster& source, const Raster& shown) {
    Contours out;
    if (source.width != shown.width || source.height != shown.height || source.width == 0) return out;
    const int w = source.width, h = source.height;
    const std::vector<uint8_t> smooth = SmoothArea(source);
    const std::vector<float> step = ContourSteps(source, shown, smooth);
    size_t smoothPixels = 0, banded = 0;
    for (uint8_t s : smooth) smoothPixels += s;
    std::vector<uint8_t> seen(step.size(), 0);
    std::vector<size_t> stack, members;
    for (size_t start = 0; start < step.size(); ++start) {
        if (seen[start] || step[start] <= contourStep) continue;
        members.clear();
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            members.push_back(at);
            const int x = int(at % size_t(w)), y = int(at / size_t(w));
            const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                const size_t next = size_t(n[1]) * w + n[0];
                if (!seen[next] && step[next] > contourStep) seen[next] = 1, stack.push_back(next);
            }
        }
        if (members.size() < contourBandPixels) continue;
        ++out.bands;
        banded += members.size();
        for (size_t m : members) {
            if (step[m] > out.largest) out.largest = step[m], out.x = int(m % size_t(w)), out.y = int(m / size_t(w));
        }
    }
    out.smoothPercent = 100.0 * double(smoothPixels) / double(step.size());
    out.percent = smoothPixels == 0 ? 0 : 100.0 * double(banded) / double(smoothPixels);
    return out;
}

}  // namespace quality
