#pragma once
// A picture brought to the size its author asks for, with Lanczos' filter
// of three lobes (the image tools' sharp one), in linear light.

#include <string>
#include <vector>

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

// Lanczos' windowed sinc of three lobes: 1 at 0, 0 at every other whole
// number, nothing from 3 on.
inline constexpr int lanczosLobes = 3;
double LanczosKernel(double x);

// The weights that make each of `to` pixels from a span of `span` source
// pixels starting at `offset` (of a row or column of `limit`): output
// pixel i takes count[i] pixels from first[i], weighed by
// weights[i * width ...], which sum to 1.
struct ScaleTaps {
    std::vector<int> first, count;
    std::vector<float> weights;
    int width = 0;
};
ScaleTaps ScaleWeights(int to, double offset, double span, int limit);

// False with the reason when there is no memory for it.
bool ScalePicture(const Raster& picture, const PictureSize& size, Raster& scaled, std::string& error);
