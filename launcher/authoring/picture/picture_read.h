#pragma once
// Pictures read for conversion: their pixels as top-down RGB, whatever the
// file's layout, with the limits both readers apply.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/picture/dib_raster.h"

// No window is wider or taller than the system's 16-bit coordinates, and a
// larger picture would only take memory to be refused later.
inline constexpr int64_t maxPictureSide = 32767;

// Empty when a picture of this size can be converted; otherwise why not.
std::string PictureSizeProblem(int64_t width, int64_t height);

// A BMP file (core, info and later headers; 1, 2, 4, 8, 16, 24 and 32 bits;
// colour masks; run-length coded 8 and 4 bits; top-down or bottom-up). A
// 32-bit picture whose masks include alpha is flattened onto white.
bool ReadBmpPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error);
