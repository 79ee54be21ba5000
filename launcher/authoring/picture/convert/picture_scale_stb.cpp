/*
 * Works out the target size, chooses which rectangle of the source to take, then copies or
 * resamples that rectangle into a new raster. The size comes first because the crop follows its
 * proportions. The caller's raster is replaced only at the end, so a failed resize leaves it
 * untouched.
 */
#include "launcher/authoring/picture/convert/picture_scale.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

// A zero or negative side, asked for or given, keeps the picture's own size.
void ScaledSize(int width, int height, const PictureSize& size, int& outWidth, int& outHeight) {
    outWidth = width, outHeight = height;
    if (size.width <= 0 || size.height <= 0 || width <= 0 || height <= 0) return;
    outWidth = size.width, outHeight = size.height;
    if (size.fit == PictureFit::fill) return;
    // Fit: the side that limits keeps the size asked for.
    if (int64_t{width} * size.height > int64_t{height} * size.width) {
        // 1000 x 500 within 400 x 400 keeps width 400 and gets height 500 * 400 / 1000 = 200; a
        // very flat picture still keeps one row.
        outHeight = std::max(1, int(std::lround(double(height) * size.width / width)));
    } else {
        outWidth = std::max(1, int(std::lround(double(width) * size.height / height)));
    }
}

bool ScalePicture(const Raster& picture, const PictureSize& size, Raster& scaled, std::string& error) {
    int width = 0, height = 0;
    ScaledSize(picture.width, picture.height, size, width, height);
    // What of the picture is taken: all of it, or for fill its middle in
    // the proportions asked for.
    int x0 = 0, y0 = 0, takenWidth = picture.width, takenHeight = picture.height;
    if (size.fit == PictureFit::fill && width > 0 && height > 0) {
        // Proportions are compared by cross-multiplying in 64 bits, which avoids both rounding and
        // int overflow. 1000 x 500 filling 400 x 400 takes the middle 500 columns, from x0 = 250.
        if (int64_t{picture.width} * height > int64_t{picture.height} * width) {
            takenWidth = std::max(1, int(std::lround(double(picture.height) * width / height)));
            x0 = (picture.width - takenWidth) / 2;
        } else {
            takenHeight = std::max(1, int(std::lround(double(picture.width) * height / width)));
            y0 = (picture.height - takenHeight) / 2;
        }
    }
    Raster out(width, height);
    // Without a change of size the pixels are copied exactly, row by row, since a cropped row is
    // shorter than the source's. The resize skips the cropped part through the full source stride,
    // picture.width * 3.
    if (width == takenWidth && height == takenHeight) {
        for (int y = 0; y < height; ++y) std::copy_n(picture.At(x0, y0 + y), size_t(width) * 3, out.At(0, y));
    } else if (!stbir_resize_uint8_generic(picture.At(x0, y0), takenWidth, takenHeight, picture.width * 3, out.rgb.data(),
                                           width, height, width * 3, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                           STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB, nullptr)) {
        error = "not enough memory to scale the picture";
        return false;
    }
    scaled = std::move(out);
    return true;
}
