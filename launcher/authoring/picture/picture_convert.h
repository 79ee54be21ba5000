#pragma once
// A designed picture or a photograph (PNG, JPEG or BMP) as the splash
// picture the launcher shows in its own colours: 8 bits per pixel, the plain
// 40-byte header, a full 256-entry colour table, rows bottom-up and
// uncompressed, scaled first to the size its author asks for. Pictures of
// 256 colours or fewer keep them exactly; others are quantised to 256 with
// error diffusion. A JPEG is turned as its camera recorded. Transparency is flattened onto the background colour the
// PNG names (bKGD), else white. Host builds only (libpng, libjpeg-turbo).

#include <string>
#include <vector>

#include "launcher/authoring/picture/convert/picture_scale.h"

struct PictureConversion {
    int width = 0;  // as written
    int height = 0;
    int sourceWidth = 0;  // as read
    int sourceHeight = 0;
    // A photograph turned or mirrored as its camera recorded (Exif).
    bool turned = false;
    // Distinct colours in the picture as scaled (after flattening).
    unsigned long colours = 0;
    // True when every colour was kept; false when quantised.
    bool exact = false;
    // Against the picture as scaled, in dB; infinite when exact.
    double psnr = 0;
};

// `input` holds a PNG, JPEG or BMP file; `bmp` receives the launcher's BMP
// file. False with a reason an author understands (and `bmp` untouched).
bool ConvertPicture(const std::vector<unsigned char>& input, std::vector<unsigned char>& bmp, std::string& error,
                    PictureConversion& conversion, const PictureSize& size = {});
