#pragma once
// Pictures read for conversion: their pixels as top-down RGB, whatever the
// file's layout, with the limits every reader applies before it allocates.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/picture/dib_raster.h"

// No window is wider or taller than the system's 16-bit coordinates, and a
// larger picture would only take memory to be refused later.
inline constexpr int64_t maxPictureSide = 32767;
// An 8K screen's worth (7680 x 4320) and a little more: what the conversion
// holds in memory is a few bytes a pixel of this (docs/benchmarks.md).
inline constexpr int64_t maxPicturePixels = int64_t{1} << 25;
// A 24-bit BMP of the most pixels read, with room for its headers.
inline constexpr uint64_t maxPictureFileBytes = uint64_t{maxPicturePixels} * 3 + (uint64_t{1} << 20);

// Empty when a picture of this size can be converted; otherwise why not.
std::string PictureSizeProblem(int64_t width, int64_t height);

// A BMP file (core, info and later headers; 1, 2, 4, 8, 16, 24 and 32 bits;
// colour masks; run-length coded 8 and 4 bits; top-down or bottom-up). A
// 32-bit picture whose masks include alpha is flattened onto white.
bool ReadBmpPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error);

// Host builds only (libpng): any PNG, transparency laid onto the background
// it names (bKGD) or white, 16-bit samples rounded to the nearest 8-bit level
// after the laying.
bool ReadPngPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error);

// How large a picture is wanted: a decoder that can may give a smaller one
// of at least this size (0: the file's own); and the file's own size, as
// shown (a photograph its camera recorded as turned: turned).
struct PictureReadSize {
    int atLeastWidth = 0, atLeastHeight = 0;
    int fileWidth = 0, fileHeight = 0;  // set by the reader
    int orientation = 1;                // set by the reader; 1: as stored
};

// Host builds only (libjpeg-turbo): a baseline or progressive JPEG, grey or
// colour. It may scale down by a power of two (1/2 to 1/8) as `size`
// allows, which a picture to be scaled anyway loses nothing by. Turned or
// flipped as its Exif Orientation tag says.
bool ReadJpegPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error, PictureReadSize& wanted);

// The kinds of picture read, for messages.
inline constexpr const char* pictureKinds = "PNG, JPEG or BMP";

// By its first bytes: PNG, JPEG or BMP; anything else is refused with the
// kinds read and how to convert to one.
bool ReadPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error, PictureReadSize& wanted);
