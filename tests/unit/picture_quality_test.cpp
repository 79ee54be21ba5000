// The picture benchmark's contour measure on small drawn ramps: what a
// person would call a band counts, dithering's grain and the picture's own
// edges do not.
#include "bench/picture_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int width = 120, height = 80;

Raster Grey(const std::function<double(int, int)>& level) {
    Raster r(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = r.At(x, y);
            p[0] = p[1] = p[2] = uint8_t(std::clamp(std::lround(level(x, y)), 0L, 255L));
        }
    return r;
}

// A slow ramp across, 60 to 90 levels: smooth everywhere.
double Ramp(int x, int) { return 60 + 30.0 * x / (width - 1); }

// The ramp in steps of `step` levels, each pixel to its nearest, or with
// Floyd-Steinberg's diffusion of what it misses.
Raster Stepped(double step, bool diffused) {
    Raster r(width, height);
    std::vector<double> error(size_t(width + 2) * (height + 1), 0.0);
    auto at = [&](int x, int y) -> double& { return error[size_t(y) * (width + 2) + x + 1]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double want = Ramp(x, y) + (diffused ? at(x, y) : 0);
            const double got = std::round(want / step) * step;
            const double miss = want - got;
            at(x + 1, y) += miss * 7 / 16, at(x - 1, y + 1) += miss * 3 / 16, at(x, y + 1) += miss * 5 / 16,
                at(x + 1, y + 1) += miss / 16;
            uint8_t* p = r.At(x, y);
            p[0] = p[1] = p[2] = uint8_t(std::lround(got));
        }
    return r;
}

TEST(ContourBands, CountsStepsOfTheLowPassedErrorAcrossSmoothAreasOnly) {
    const Raster ramp = Grey(Ramp);
    struct Case {
        const char* name;
        Raster source, shown;
        bool banded;
    };
    const Case cases[] = {
        {"the picture itself", ramp, ramp, false},
        {"posterised in steps of 5 levels", ramp, Stepped(5, false), true},
        {"those steps dithered", ramp, Stepped(5, true), false},
        {"a checkerboard of +-2 levels over it (grain)", ramp,
         Grey([](int x, int y) { return Ramp(x, y) + ((x + y) % 2 ? 2 : -2); }), false},
        {"the right half a level brighter (too faint to see)", ramp,
         Grey([](int x, int y) { return Ramp(x, y) + (x >= width / 2 ? 1 : 0); }), false},
        {"the right half 3 levels brighter", ramp,
         Grey([](int x, int y) { return Ramp(x, y) + (x >= width / 2 ? 3 : 0); }), true},
        {"a lone pixel 12 levels brighter (a speck, no band)", ramp,
         Grey([](int x, int y) { return Ramp(x, y) + (x == 60 && y == 40 ? 12 : 0); }), false},
        {"a patch of 9 x 9 pixels 4 levels brighter (a blotch)", ramp,
         Grey([](int x, int y) { return Ramp(x, y) + (std::abs(x - 60) <= 4 && std::abs(y - 40) <= 4 ? 4 : 0); }), true},
        // The picture's own edge, drawn a pixel to the right: a large error
        // where the picture is not smooth, which is no contour.
        {"the picture's edge a pixel off", Grey([](int x, int) { return x < 60 ? 40.0 : 160.0; }),
         Grey([](int x, int) { return x < 61 ? 40.0 : 160.0; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quality::Contours found = quality::ContourBands(c.source, c.shown);
        EXPECT_EQ(found.bands > 0, c.banded) << found.bands << " bands, largest step " << found.largest;
        EXPECT_EQ(found.percent > 0, c.banded);
        if (c.banded) {
            EXPECT_GT(found.largest, quality::contourStep);
            EXPECT_GE(found.x, 0);
        }
    }
}

TEST(ContourBands, MeasuresTheStepInLevels) {
    const Raster ramp = Grey(Ramp);
    for (int offset : {2, 4, 8}) {
        SCOPED_TRACE(offset);
        const Raster shown = Grey([&](int x, int y) { return Ramp(x, y) + (x >= width / 2 ? offset : 0); });
        const quality::Contours found = quality::ContourBands(ramp, shown);
        EXPECT_EQ(found.bands, 1);
        EXPECT_NEAR(found.largest, offset, 0.1 * offset + 0.2);
        EXPECT_NEAR(found.x, width / 2, 4) << "where the step is";
        EXPECT_NEAR(found.smoothPercent, 100, 0.01);
    }
}

}  // namespace
