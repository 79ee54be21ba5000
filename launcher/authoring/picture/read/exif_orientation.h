#pragma once
// How a camera says its photograph is to be shown: the Orientation tag of a
// JPEG's Exif segment, and the turn or flip that shows the pixels so.

#include <cstddef>
#include <cstdint>

#include "launcher/authoring/picture/dib_raster.h"

// 1 to 8 as the tag counts them: 1 as stored, 2 mirrored left to right,
// 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the
// top-left to bottom-right diagonal, 6 to be turned a quarter clockwise,
// 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise. From the first APP1 "Exif" segment before the picture data,
// IFD0 only; a file without one, or with one that cannot be read, gives 1.
int JpegOrientation(const uint8_t* data, size_t size);

// Orientations 5 to 8 show the picture with its width and height swapped.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The raster as the orientation says it is shown; 1 or an unknown value
// leaves it as it is.
void OrientRaster(Raster& raster, int orientation);
