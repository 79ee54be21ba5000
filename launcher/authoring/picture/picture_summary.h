#pragma once
// What a picture's conversion did, as the picture command and the disc build
// both tell it: its size, its colours, and kept exactly or the PSNR.

#include <string>

#include "launcher/authoring/picture/picture_convert.h"

// "IN: 800 x 600 pixels, scaled to 640 x 480, 4242 colours" (", turned as
// its camera recorded" after the pixels for a photograph turned) and then
// "colours kept exactly" or "quantised to 256 colours with error diffusion,
// PSNR 38.12 dB", each without a line end.
std::string ConversionSizeLine(const std::string& name, const PictureConversion& conversion);
std::string ConversionColourLine(const PictureConversion& conversion);
