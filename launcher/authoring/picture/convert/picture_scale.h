#pragma once
// A picture brought to the size its author asks for, with a filter that
// keeps detail without ringing (Mitchell's when shrinking, Catmull-Rom's
// when enlarging), in linear light (host builds only: stb_image_resize).

#include <string>

#include "launcher/authoring/picture/dib_raster.h"

enum class PictureFit {
    fill,  // exactly the size, the picture's middle cut to its proportions
    fit,   // within the size, proportions kept: one side may come out shorter
};

// A splash picture larger than this fits no screen.
inline constexpr int maxScaledSide = 8192;

struct PictureSize {
    int width = 0;  // 0: the picture's own size
    int height = 0;
    PictureFit fit = PictureFit::fill;
};

// The size `fit` gives a picture of width x height.
void ScaledSize(int width, int height, const PictureSize& size, int& outWidth, int& outHeight);

// False with the reason when the library could not scale it (no memory).
bool ScalePicture(const Raster& picture, const PictureSize& size, Raster& scaled, std::string& error);
