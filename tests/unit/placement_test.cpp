/*
 * Feeds rectangles and sizes to the placement arithmetic and compares the returned points with
 * values worked out by hand. No window is created: PixelRect values or plain integers go in and a
 * PixelPoint comes out. The tests share no changing state, only a constant work area and a small
 * helper for sizes, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/placement.h"

namespace {

PixelRect Sized(int width, int height) { return {0, 0, width, height}; }

// A 1024 x 768 screen whose task bar takes the bottom 20 pixels.
const PixelRect workArea{0, 0, 1024, 748};

TEST(PlacementTest, CentresOnTheWorkAreaNotTheScreen) {
    // 406 x 400: (1024 - 406) / 2 = 309, (748 - 400) / 2 = 174.
    EXPECT_EQ(CentreOnWorkArea(Sized(406, 400), workArea), (PixelPoint{309, 174}));
    // A work area that does not start at the origin (task bar at the top).
    EXPECT_EQ(CentreOnWorkArea(Sized(400, 300), PixelRect{0, 30, 1024, 768}), (PixelPoint{312, 249}));
}

TEST(PlacementTest, WindowLargerThanWorkAreaKeepsItsTopLeftInside) {
    EXPECT_EQ(CentreOnWorkArea(Sized(1200, 900), workArea), (PixelPoint{0, 0}));
    // Plain centring would put x at 100 + (1024 - 1200) / 2 = 12, left of the area. The result is
    // held at the area's own corner, not at the origin.
    EXPECT_EQ(CentreOnWorkArea(Sized(1200, 900), PixelRect{100, 50, 1124, 798}), (PixelPoint{100, 50}));
}

TEST(PlacementTest, PopupCentresOverItsOwner) {
    const PixelRect owner{309, 174, 715, 574};  // centre 512, 374
    // 512 - 360 / 2 = 332 and 374 - 100 / 2 = 324; the popup fits there, so nothing is shifted.
    EXPECT_EQ(CentreOverOwner(Sized(360, 100), owner, workArea), (PixelPoint{332, 324}));
}

TEST(PlacementTest, PopupOverAnOwnerAtTheEdgeStaysInsideTheWorkArea) {
    struct Case {
        const char* where;
        PixelRect owner;
        PixelPoint expected;
    };
    // Each axis is limited by itself. In the last case the owner's centre is (500, 734): x = 500 -
    // 180 = 320 stays, while y = 734 - 50 = 684 is pulled up to 748 - 100 = 648.
    const Case cases[] = {
        {"owner off the left and top", {-300, -200, 100, 100}, {0, 0}},
        {"owner off the right and bottom", {900, 650, 1300, 1000}, {1024 - 360, 748 - 100}},
        {"owner below the work area, over the task bar", {300, 700, 700, 768}, {320, 648}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentreOverOwner(Sized(360, 100), c.owner, workArea), c.expected) << c.where;
    }
}

TEST(PlacementTest, PageCentresInClientAreaAndNeverLeavesIt) {
    struct Case {
        int pageWidth, pageHeight, clientWidth, clientHeight;
        PixelPoint expected;
    };
    const Case cases[] = {
        // middle minus half the page, divisions rounding towards zero
        {348, 294, 400, 400, {200 - 174, 200 - 147}},
        {349, 295, 401, 401, {200 - 174, 200 - 147}},
        {400, 400, 400, 400, {0, 0}},
        // larger than the client area: pinned to its top-left corner
        {500, 450, 400, 400, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentreInClient(c.pageWidth, c.pageHeight, c.clientWidth, c.clientHeight), c.expected)
            << c.pageWidth << "x" << c.pageHeight << " in " << c.clientWidth << "x" << c.clientHeight;
    }
}

TEST(PlacementTest, MinimisedIconPositionRoundsTowardsZero) {
    // On x, (160 - 32 + 1) / 2 = 64. On y, -7 / 2 must truncate to -3; an arithmetic shift would
    // give -4.
    EXPECT_EQ(MinimisedIconPosition(160, 24, 32, 32), (PixelPoint{64, -3}));   // (24 - 32 + 1) / 2 = -3
    EXPECT_EQ(MinimisedIconPosition(161, 33, 32, 32), (PixelPoint{65, 1}));
    EXPECT_EQ(MinimisedIconPosition(32, 32, 32, 32), (PixelPoint{0, 0}));
    EXPECT_EQ(MinimisedIconPosition(0, 0, 32, 32), (PixelPoint{-15, -15}));  // -31 / 2
}

}  // namespace
