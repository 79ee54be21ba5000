#include "platform/dialogs/placement.h"

namespace {

// The start of a span of `length` centred on [low, high), kept inside it
// where it fits and at `low` where it does not.
int CentreSpan(int centre, int length, int low, int high) {
    int start = centre - length / 2;
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

}  // namespace

PixelPoint CentreOnWorkArea(const PixelRect& window, const PixelRect& workArea) {
    return CentreOverOwner(window, workArea, workArea);
}

PixelPoint CentreOverOwner(const PixelRect& window, const PixelRect& owner, const PixelRect& workArea) {
    const int centreX = (owner.left + owner.right) / 2;
    const int centreY = (owner.top + owner.bottom) / 2;
    return {CentreSpan(centreX, window.Width(), workArea.left, workArea.right),
            CentreSpan(centreY, window.Height(), workArea.top, workArea.bottom)};
}

PixelPoint CentreInClient(int pageWidth, int pageHeight, int clientWidth, int clientHeight) {
    return {CentreSpan(clientWidth / 2, pageWidth, 0, clientWidth),
            CentreSpan(clientHeight / 2, pageHeight, 0, clientHeight)};
}

PixelPoint MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}
