#pragma once
// PNG files of a raster, through libpng (host builds only).

#include <string>

#include "launcher/authoring/picture/dib_raster.h"

#include <vector>

// The raster as a PNG file's bytes; false with the library's reason.
bool EncodePng(const Raster& raster, std::vector<unsigned char>& png, std::string& error);
// Written to a fresh name beside `path` and renamed over it (a link there is
// replaced, never written through); false, with the reason, when the file
// could not be written.
bool WritePng(const std::string& path, const Raster& raster, std::string& error);
// For tests: the file's pixels as RGB.
bool ReadPng(const std::string& path, Raster& raster, std::string& error);
