#pragma once
// How close a converted picture comes to the picture it was made from, as
// the picture benchmark judges it: PSNR over the three channels, SSIM (the
// mean over red, green and blue of the usual 11 x 11 Gaussian-window index),
// and banding: the share of smooth areas (flat or gradients) whose mean
// colour the conversion moved, which is what a contour looks like.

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

// Of the 8 x 8 blocks of `source` that are smooth, flat or gradients (no
// second difference across or down beyond 4 levels in any channel, so no
// texture, edge or noise), the percentage whose mean lightness (luma) in
// `shown` is more than 1 level away: where a palette step's contour runs,
// the nearest entries move a whole region's mean by up to half a step;
// diffusion keeps it.
inline double BandedPercent(const Raster& source, const Raster& shown) {
    const int w = source.width, h = source.height;
    std::vector<uint8_t> curved(size_t(w) * h, 0);
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = 2 * source.At(x, y)[c];
                if (std::abs(source.At(x - 1, y)[c] + source.At(x + 1, y)[c] - v) > 4 ||
                    std::abs(source.At(x, y - 1)[c] + source.At(x, y + 1)[c] - v) > 4) {
                    curved[size_t(y) * w + x] = 1;
                }
            }
    size_t smooth = 0, banded = 0;
    for (int by = 1; by + 9 <= h; by += 4) {
        for (int bx = 1; bx + 9 <= w; bx += 4) {
            bool flat = true;
            for (int y = by; y < by + 8 && flat; ++y)
                for (int x = bx; x < bx + 8 && flat; ++x) flat = curved[size_t(y) * w + x] == 0;
            if (!flat) continue;
            // In luma: a contour shows as a step in lightness; a level of
            // blue more or less in a saturated green does not.
            double want = 0, got = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const uint8_t *a = source.At(x, y), *b = shown.At(x, y);
                    want += 0.299 * a[0] + 0.587 * a[1] + 0.114 * a[2];
                    got += 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2];
                }
            const double moved = std::abs(want - got) / 64;
            ++smooth;
            banded += moved > 1.0;
        }
    }
    return smooth == 0 ? 0 : 100.0 * double(banded) / double(smooth);
}

}  // namespace quality
