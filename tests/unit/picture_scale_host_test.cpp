#include "launcher/authoring/picture/convert/picture_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

TEST(LanczosKernel, IsOneAtZeroNothingAtWholeNumbersAndEndsAtThreeLobes) {
    EXPECT_DOUBLE_EQ(LanczosKernel(0), 1.0);
    for (double x : {1.0, 2.0, 3.0, 3.5, 10.0}) {
        EXPECT_NEAR(LanczosKernel(x), 0.0, 1e-12) << x;
        EXPECT_NEAR(LanczosKernel(-x), 0.0, 1e-12) << -x;
    }
    for (double x : {0.3, 1.4, 2.6}) EXPECT_DOUBLE_EQ(LanczosKernel(x), LanczosKernel(-x)) << x;
    // The first side lobe is negative (what keeps edges sharp), the second
    // positive; the values are Lanczos' sinc(x) sinc(x / 3).
    EXPECT_LT(LanczosKernel(1.5), 0.0);
    EXPECT_GT(LanczosKernel(2.5), 0.0);
    EXPECT_NEAR(LanczosKernel(0.5), 0.6079271, 1e-6);
    EXPECT_NEAR(LanczosKernel(1.5), -0.1350949, 1e-6);
}

TEST(ScaleWeights, AverageOverTheKernelStretchedToTheReductionAndStayInside) {
    struct Case {
        const char* name;
        int to;
        double offset, span;
        int limit;
        int mostTaps;  // the kernel's reach: 3 lobes a side, stretched when reducing
    };
    const Case cases[] = {
        {"the same size", 40, 0, 40, 40, 7},
        {"reduced by 4", 10, 0, 40, 40, 24},
        {"reduced by 2.5, the middle of a wider row", 16, 5, 40, 50, 15},
        {"enlarged by 3", 30, 0, 10, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaleTaps taps = ScaleWeights(c.to, c.offset, c.span, c.limit);
        ASSERT_EQ(taps.first.size(), size_t(c.to));
        for (int i = 0; i < c.to; ++i) {
            const float* w = &taps.weights[size_t(i) * taps.width];
            EXPECT_GE(taps.first[i], 0);
            EXPECT_LE(taps.first[i] + taps.count[i], c.limit) << "pixels beyond the edge repeat it";
            EXPECT_LE(taps.count[i], c.mostTaps);
            EXPECT_NEAR(std::accumulate(w, w + taps.count[i], 0.0), 1.0, 1e-5) << i;
        }
        if (c.span == c.to) {
            // Each pixel is itself: the kernel is nothing at the others.
            for (int i = 0; i < c.to; ++i) {
                for (int k = 0; k < taps.count[i]; ++k) {
                    EXPECT_NEAR(taps.weights[size_t(i) * taps.width + k], taps.first[i] + k == i ? 1.f : 0.f, 1e-6);
                }
            }
        }
    }
    // Reduced by 4, an output pixel in the middle sits between source
    // pixels 4i + 1 and 4i + 2 and weighs them alike, symmetrically.
    const ScaleTaps taps = ScaleWeights(10, 0, 40, 40);
    const float* w = &taps.weights[size_t(5) * taps.width];
    const int first = taps.first[5];
    for (int k = 0; k < taps.count[5]; ++k) {
        const int mirrored = 2 * 21 + 1 - (first + k);  // 21.5 mirrored
        EXPECT_NEAR(w[k], w[mirrored - first], 1e-6) << k;
    }
    EXPECT_EQ(first, 21 - 11);
}

TEST(ScalePicture, KeepsFlatColoursAndTheLightOfFineDetail) {
    Raster scaled;
    std::string error;
    // Each code on a run of 16 pixels, reduced by 2: where the kernel
    // reaches no other, the code is kept.
    Raster runs(256 * 16, 4);
    for (int x = 0; x < runs.width; ++x)
        for (int y = 0; y < 4; ++y) runs.At(x, y)[0] = runs.At(x, y)[1] = runs.At(x, y)[2] = uint8_t(x / 16);
    ASSERT_TRUE(ScalePicture(runs, {256 * 8, 2, PictureFit::fill}, scaled, error)) << error;
    for (int code = 0; code < 256; ++code) EXPECT_EQ(scaled.At(code * 8 + 3, 1)[0], code) << code;

    // A fine pattern of black and white, reduced to a quarter, is the mean
    // of their light: half of white's, sRGB code 188, not code 128 (which
    // the mean of the codes would give, darker than the pattern looks).
    Raster pattern(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = pattern.At(x, y);
            p[0] = p[1] = p[2] = v;
        }
    ASSERT_TRUE(ScalePicture(pattern, {16, 16, PictureFit::fill}, scaled, error)) << error;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) EXPECT_NEAR(scaled.At(x, y)[1], 188, 1) << x << "," << y;
}

}  // namespace
