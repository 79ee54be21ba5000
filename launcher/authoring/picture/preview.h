#pragma once
// The splash picture as the launcher's window shows it (what its border
// leaves of the picture), with the three click regions outlined and labelled
// in their colours. Where regions overlap, the one the launcher tries first
// is drawn on top.

#include <array>
#include <cstdint>

#include "launcher/authoring/picture/dib_raster.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/splash_image.h"

struct Rgb {
    uint8_t red, green, blue;
};

inline constexpr Rgb regionColours[regionCount] = {{0, 200, 0}, {220, 0, 0}, {0, 90, 255}};  // launch, exit, install
inline constexpr Rgb labelTextColour = {255, 255, 255};
inline constexpr int32_t outlineWidth = 2;

// The window's picture: its pixels as the system draws what Draw hands it,
// the window's background where it draws nothing (all of it, for a picture
// the system does not draw; the pixels run-length data skips).
DibDecode DecodeSplash(const SplashImage& image);

Raster ComposePreview(const Raster& picture, int32_t visibleWidth, int32_t visibleHeight,
                      const std::array<HotRect, regionCount>& regions);
