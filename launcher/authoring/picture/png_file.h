#pragma once
// PNG files of a raster, through libpng (host builds only).

#include <string>

#include "launcher/authoring/picture/dib_raster.h"

// False, with the library's reason, when the file could not be written.
bool WritePng(const std::string& path, const Raster& raster, std::string& error);
// For tests: the file's pixels as RGB.
bool ReadPng(const std::string& path, Raster& raster, std::string& error);
