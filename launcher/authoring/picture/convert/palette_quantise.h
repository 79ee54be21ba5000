#pragma once
// A picture as at most 256 colours and an index a pixel. Pictures of 256
// colours or fewer keep them exactly; others get a palette from Wu's
// variance-minimising box cuts, refined by k-means passes over the exact
// colours (each pixel weighed by how calm the picture is around it, so that
// flat areas and gradients get the entries their steps would show in), with
// every entry used that the colours allow; and are mapped with
// Floyd-Steinberg error diffusion where it pays: in calm areas that the
// nearest entries would turn into wide bands, fading out at edges and in
// texture and noise, which hide the steps and only gain speckle from it.
// Where that mapping still leaves a band (an error that does not average
// away over a few pixels), the palette is refined again with those colours
// weighing more, and the picture mapped anew.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "launcher/authoring/picture/dib_raster.h"

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

struct IndexedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> indices;        // top-down, one a pixel
    std::vector<PaletteEntry> palette;   // at most 256
    size_t sourceColours = 0;            // distinct colours of the picture given
    bool exact = false;                  // every pixel has its own colour
};

IndexedPicture QuantisePicture(const Raster& picture);

// Peak signal-to-noise ratio of `indexed` against `picture` over all three
// channels, in dB; infinity when they are equal.
double PictureSnr(const Raster& picture, const IndexedPicture& indexed);
