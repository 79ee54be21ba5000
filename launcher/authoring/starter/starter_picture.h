#pragma once
// The starter's splash picture: the product's name and its three regions
// drawn as buttons, as the launcher's 8-bit BMP, so that a new disc shows
// where to click before its author draws a picture of their own.

#include <array>
#include <cstdint>
#include <vector>

#include "launcher/core/launch_parameters.h"

inline constexpr int32_t starterPictureWidth = 480;
inline constexpr int32_t starterPictureHeight = 320;
// start, exit and install, as the starter's disc.toml places them.
inline constexpr std::array<HotRect, 3> starterRegions = {
    HotRect{25, 240, 155, 290}, HotRect{325, 240, 455, 290}, HotRect{175, 240, 305, 290}};

std::vector<unsigned char> StarterPicture();
