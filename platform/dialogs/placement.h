#pragma once
// Where the framework puts its windows. Pure arithmetic in pixels, so the
// rules are checked on the host; the Win32 side only measures and moves.

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

inline bool operator==(const PixelPoint& a, const PixelPoint& b) { return a.x == b.x && a.y == b.y; }

// Top-left of a window centred on the work area; a window larger than the
// area keeps its top-left corner inside it.
PixelPoint CentreOnWorkArea(const PixelRect& window, const PixelRect& workArea);

// Top-left of a popup centred over its owner's window rectangle, then moved
// back inside the work area (right and bottom first, so the top-left corner
// wins when the popup is larger than the area).
PixelPoint CentreOverOwner(const PixelRect& window, const PixelRect& owner, const PixelRect& workArea);

// A child page's top-left in its parent's client coordinates: the middle of
// the client area minus half the page, never left or above the client area
// and, where the page fits, never past its right or bottom edge.
PixelPoint CentreInClient(int pageWidth, int pageHeight, int clientWidth, int clientHeight);

// Where a minimised window draws its icon: (client - icon + 1) / 2 on each
// axis, rounding towards zero.
PixelPoint MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight);
