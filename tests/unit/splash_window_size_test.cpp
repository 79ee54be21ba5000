/*
 * Runs SplashWindowFor over picture sizes and system limits. Each side is worked out on its own:
 * it is held between 0 and the largest window, and then the border is taken off twice, never going
 * below 0. With a border of 1, a width of 70000 becomes a window of 32767 and a client area of
 * 32765.
 */
#include "launcher/core/splash_window_size.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SplashWindowFor, TheClientAreaIsWhatTheSizeKeptLeavesInsideTheBorder) {
    constexpr WindowLimits typical = typicalWindowLimits;
    // The border is 2 on the sides and 3 at top and bottom, so 5 by 6 leaves 5 - 4 = 1 and 6 - 6 =
    // 0.
    constexpr WindowLimits thickBorder{32767, 32767, 2, 3};
    constexpr WindowLimits small{1000, 500, 1, 1};
    struct Case {
        const char* name;
        int32_t width, height;
        WindowLimits limits;
        SplashWindowSize expected;
        // True only if both client sides are above 0.
        bool shows;
    };
    // In the last case twice the border exceeds 32 bits, and the client width must still come out
    // as 0.
    const Case cases[] = {
        {"ordinary picture", 640, 480, typical, {640, 480, 638, 478}, true},
        {"zero wide", 0, 200, typical, {0, 200, 0, 198}, false},
        {"zero high", 200, 0, typical, {200, 0, 198, 0}, false},
        {"negative width becomes no width", -640, 480, typical, {0, 480, 0, 478}, false},
        {"most negative width", INT32_MIN, 480, typical, {0, 480, 0, 478}, false},
        {"two by two: the border covers all", 2, 2, typical, {2, 2, 0, 0}, false},
        {"three by three: one pixel shows", 3, 3, typical, {3, 3, 1, 1}, true},
        {"one row under the border", 640, 1, typical, {640, 1, 638, 0}, false},
        {"wider than a window is cut", 70000, 1, typical, {32767, 1, 32765, 0}, false},
        {"wider than a window still shows its left part", 70000, 3, typical, {32767, 3, 32765, 1}, true},
        {"largest width", INT32_MAX, INT32_MAX, typical, {32767, 32767, 32765, 32765}, true},
        {"each side's border on its own axis", 5, 6, thickBorder, {5, 6, 1, 0}, false},
        {"four wide leaves nothing inside borders of two", 4, 100, thickBorder, {4, 100, 0, 94}, false},
        {"a system of smaller windows", 1200, 400, small, {1000, 400, 998, 398}, true},
        {"a border wider than the largest window", 100, 100, WindowLimits{100, 100, INT32_MAX, 1}, {100, 100, 0, 98}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplashWindowSize got = SplashWindowFor(c.width, c.height, c.limits);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.clientWidth, c.expected.clientWidth);
        EXPECT_EQ(got.clientHeight, c.expected.clientHeight);
        EXPECT_EQ(got.ShowsPicture(), c.shows);
    }
}

}  // namespace
