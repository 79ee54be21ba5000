/*
 * Works out a window's outer and client size from its picture, width and height independently:
 * each is clamped to the limits, then loses a border on both sides.
 */
#include "launcher/core/splash_window_size.h"

#include <algorithm>

namespace {

struct Span {
    int32_t outer;
    int32_t client;
};

// In 64 bits: a border of any size must not wrap the subtraction.
Span SpanFor(int32_t picture, int32_t largest, int32_t border) {
    const int64_t outer = std::min<int64_t>(std::max<int32_t>(picture, 0), std::max<int32_t>(largest, 0));
    // A picture 640 wide with border 1 gives client 638; one 1 wide gives 0, not -1.
    const int64_t client = std::max<int64_t>(outer - 2 * int64_t{std::max<int32_t>(border, 0)}, 0);
    return {static_cast<int32_t>(outer), static_cast<int32_t>(client)};
}

}  // namespace

SplashWindowSize SplashWindowFor(int32_t pictureWidth, int32_t pictureHeight, const WindowLimits& limits) {
    const Span across = SpanFor(pictureWidth, limits.maxWidth, limits.borderWidth);
    const Span down = SpanFor(pictureHeight, limits.maxHeight, limits.borderHeight);
    return {across.outer, down.outer, across.client, down.client};
}
