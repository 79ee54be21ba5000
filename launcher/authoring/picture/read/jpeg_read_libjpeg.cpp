#include <turbojpeg.h>

#include <climits>

#include "launcher/authoring/picture/read/exif_orientation.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

class Decompressor {
public:
    Decompressor() : handle(tjInitDecompress()) {}
    ~Decompressor() {
        if (handle != nullptr) tjDestroy(handle);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle handle;
};

std::string Why(const Decompressor& d) { return tjGetErrorStr2(d.handle); }

}  // namespace

bool ReadJpegPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error, PictureReadSize& wanted) {
    const Decompressor decompressor;
    if (decompressor.handle == nullptr) {
        error = "not enough memory to read the JPEG picture";
        return false;
    }
    if (size > ULONG_MAX) {
        error = "the JPEG file is too large";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(decompressor.handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colourSpace) != 0) {
        error = "the JPEG picture cannot be read: " + Why(decompressor);
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "the JPEG picture cannot be read: it ends before its size (truncated)";
        return false;
    }
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK) {
        error = "the JPEG picture is in CMYK, for print; save it in RGB";
        return false;
    }
    // The size asked for is of the picture as shown: a turned one is stored
    // with its sides the other way round.
    const int orientation = JpegOrientation(data, size);
    const bool swaps = OrientationSwapsSides(orientation);
    wanted.orientation = orientation;
    wanted.fileWidth = swaps ? height : width, wanted.fileHeight = swaps ? width : height;
    const int atLeastWidth = swaps ? wanted.atLeastHeight : wanted.atLeastWidth;
    const int atLeastHeight = swaps ? wanted.atLeastWidth : wanted.atLeastHeight;
    // The smallest power-of-two scale that keeps the size asked for.
    int scaledWidth = width, scaledHeight = height;
    if (atLeastWidth > 0 && atLeastHeight > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; factors != nullptr && i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num != 1 || (f.denom & (f.denom - 1)) != 0) continue;
            const int w = TJSCALED(width, f), h = TJSCALED(height, f);
            if (w >= atLeastWidth && h >= atLeastHeight && w < scaledWidth) scaledWidth = w, scaledHeight = h;
        }
    }
    if (const std::string problem = PictureSizeProblem(scaledWidth, scaledHeight); !problem.empty()) {
        error = problem;
        return false;
    }
    Raster out(scaledWidth, scaledHeight);
    // Progressive files are read to at most a few hundred scans, which no
    // writer needs and which a hostile file would use to take minutes.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS;
    if (tjDecompress2(decompressor.handle, data, static_cast<unsigned long>(size), out.rgb.data(), scaledWidth,
                      scaledWidth * 3, scaledHeight, TJPF_RGB, flags) != 0) {
        // A warning still gives a whole picture, but one that is damaged
        // (truncated, most often): the author had better know.
        error = std::string(tjGetErrorCode(decompressor.handle) == TJERR_WARNING ? "the JPEG picture is damaged: "
                                                                                   : "the JPEG picture cannot be read: ") +
                Why(decompressor);
        return false;
    }
    OrientRaster(out, orientation);
    raster = std::move(out);
    return true;
}
