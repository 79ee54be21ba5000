/*
 * Checks the window a splash picture gets, worked out from the picture's size, the screen and the
 * system's window limits. PlaceSplash asks for the picture's size unchanged at the screen's
 * corner. The outer size is that request held between zero and the largest window, and the client
 * size is the outer size less a border on both sides, never below zero. The two verdicts follow
 * from these: the picture shows if the client area has a pixel both ways, and fits if the outer
 * size is within the screen.
 */
#include "launcher/core/splash_placement.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The work area is 30 rows shorter than the screen, so a placement measured against it would fail
// the cases where the picture is exactly as high as the screen.
WindowScreen Screen(int32_t width, int32_t height, WindowLimits limits = typicalWindowLimits) {
    return {{0, 0, width, height}, {0, 0, width, height - 30}, limits};
}

TEST(PlaceSplash, AsksForTheCornerAtThePicturesSizeAndKnowsWhatTheSystemKeeps) {
    // The borders differ by axis so that swapping them shows: a 5 by 6 window keeps 5 - 2*2 = 1
    // column and 6 - 2*3 = 0 rows.
    constexpr WindowLimits thickBorder{32767, 32767, 2, 3};
    constexpr WindowLimits small{1000, 500, 1, 1};
    // Filled by position in the table below, so a field added or moved here shifts the numbers of
    // each row.
    struct Want {
        int32_t x, y, width, height;  // asked
        int32_t outerWidth, outerHeight, clientWidth, clientHeight;
        bool shows, fits;
    };
    struct Case {
        const char* name;
        WindowScreen screen;
        int32_t width, height;
        Want want;
    };
    // A width of 70000 is asked as it is, kept as 32767 and leaves 32765 inside the border; at 3
    // high one row shows, at 1 high none does. The rows with INT32_MIN and with a border of
    // INT32_MAX guard the arithmetic: taking the border off before raising the size to zero, or
    // doubling the border in 32 bits, would overflow. Fitting goes by the size kept, not the size
    // asked: 1200 cut to 1000 fits a screen of 1024.
    const Case cases[] = {
        {"ordinary picture", Screen(1024, 768), 640, 480, {0, 0, 640, 480, 640, 480, 638, 478, true, true}},
        {"the screen's size exactly", Screen(1024, 768), 1024, 768,
         {0, 0, 1024, 768, 1024, 768, 1022, 766, true, true}},
        {"one column wider than the screen", Screen(1024, 768), 1025, 768,
         {0, 0, 1025, 768, 1025, 768, 1023, 766, true, false}},
        {"one row higher than the screen", Screen(1024, 768), 1024, 769,
         {0, 0, 1024, 769, 1024, 769, 1022, 767, true, false}},
        {"larger than the screen both ways", Screen(800, 600), 1300, 900,
         {0, 0, 1300, 900, 1300, 900, 1298, 898, true, false}},
        {"the work area does not cut the window", Screen(640, 480), 640, 480,
         {0, 0, 640, 480, 640, 480, 638, 478, true, true}},
        {"an odd screen", Screen(1366, 767), 1366, 768, {0, 0, 1366, 768, 1366, 768, 1364, 766, true, false}},
        {"a screen of one pixel", Screen(1, 1), 3, 3, {0, 0, 3, 3, 3, 3, 1, 1, true, false}},
        {"the corner of a screen that is not at the origin",
         {{-5, 7, 100, 100}, {-5, 7, 100, 100}, typicalWindowLimits}, 50, 40,
         {-5, 7, 50, 40, 50, 40, 48, 38, true, true}},
        {"zero wide", Screen(1024, 768), 0, 200, {0, 0, 0, 200, 0, 200, 0, 198, false, true}},
        {"zero high", Screen(1024, 768), 200, 0, {0, 0, 200, 0, 200, 0, 198, 0, false, true}},
        {"negative width is asked as it is and kept as none", Screen(1024, 768), -640, 480,
         {0, 0, -640, 480, 0, 480, 0, 478, false, true}},
        {"most negative width", Screen(1024, 768), INT32_MIN, 480, {0, 0, INT32_MIN, 480, 0, 480, 0, 478, false, true}},
        {"one pixel: the border covers it", Screen(1024, 768), 1, 1, {0, 0, 1, 1, 1, 1, 0, 0, false, true}},
        {"two by two: the border covers all", Screen(1024, 768), 2, 2, {0, 0, 2, 2, 2, 2, 0, 0, false, true}},
        {"three by three: one pixel shows", Screen(1024, 768), 3, 3, {0, 0, 3, 3, 3, 3, 1, 1, true, true}},
        {"one row under the border", Screen(1024, 768), 640, 1, {0, 0, 640, 1, 640, 1, 638, 0, false, true}},
        {"wider than a window is cut", Screen(1024, 768), 70000, 1, {0, 0, 70000, 1, 32767, 1, 32765, 0, false, false}},
        {"wider than a window still shows its left part", Screen(1024, 768), 70000, 3,
         {0, 0, 70000, 3, 32767, 3, 32765, 1, true, false}},
        {"largest size", Screen(1024, 768), INT32_MAX, INT32_MAX,
         {0, 0, INT32_MAX, INT32_MAX, 32767, 32767, 32765, 32765, true, false}},
        {"a screen as large as a window can be", Screen(32767, 32767), INT32_MAX, INT32_MAX,
         {0, 0, INT32_MAX, INT32_MAX, 32767, 32767, 32765, 32765, true, true}},
        {"each side's border on its own axis", Screen(1024, 768, thickBorder), 5, 6,
         {0, 0, 5, 6, 5, 6, 1, 0, false, true}},
        {"four wide leaves nothing inside borders of two", Screen(1024, 768, thickBorder), 4, 100,
         {0, 0, 4, 100, 4, 100, 0, 94, false, true}},
        {"a system of smaller windows", Screen(1024, 768, small), 1200, 400,
         {0, 0, 1200, 400, 1000, 400, 998, 398, true, true}},
        {"a border wider than the largest window", Screen(1024, 768, WindowLimits{100, 100, INT32_MAX, 1}), 100, 100,
         {0, 0, 100, 100, 100, 100, 0, 98, false, true}},
        {"no size the system keeps", Screen(1024, 768, WindowLimits{0, -1, 1, 1}), 100, 100,
         {0, 0, 100, 100, 0, 0, 0, 0, false, true}},
    };
    for (const Case& c : cases) {
        // Names the row in each failure below; the checks go on after one fails, so one run shows
        // all the wrong numbers of a row.
        SCOPED_TRACE(c.name);
        const SplashPlacement got = PlaceSplash(c.screen, c.width, c.height);
        const Want& w = c.want;
        EXPECT_EQ(got.x, w.x);
        EXPECT_EQ(got.y, w.y);
        EXPECT_EQ(got.width, w.width);
        EXPECT_EQ(got.height, w.height);
        EXPECT_EQ(got.outerWidth, w.outerWidth);
        EXPECT_EQ(got.outerHeight, w.outerHeight);
        EXPECT_EQ(got.clientWidth, w.clientWidth);
        EXPECT_EQ(got.clientHeight, w.clientHeight);
        EXPECT_EQ(got.showsPicture, w.shows);
        EXPECT_EQ(got.fitsScreen, w.fits);
    }
}

}  // namespace
