#pragma once
// The BMP file the launcher reads and draws in its own colours on any
// screen: 8 bits per pixel, the 40-byte info header, all 256 colour entries
// (those the picture does not use black), rows bottom-up and uncompressed.

#include <cstdint>
#include <vector>

#include "launcher/authoring/picture/convert/palette_quantise.h"

std::vector<uint8_t> LauncherBmp(const IndexedPicture& picture);
