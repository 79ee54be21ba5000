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

// Whether the frame is progressive (SOF2, SOF6, SOF10, SOF14), by its markers
// up to the first frame header: the decoder then holds every coefficient of
// the whole picture at its full size, whatever smaller size it gives.
bool IsProgressive(const uint8_t* data, size_t size) {
    size_t at = 2;  // after SOI
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // scan data or end before any frame
        at += 2 + (size_t{data[at + 2]} << 8 | data[at + 3]);
    }
    return false;
}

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
    // Refused before the decoder starts and allocates: a progressive file's
    // coefficients (two bytes for each sample of each component) are held at
    // full size, so its full size must be within the limit.
    if (IsProgressive(data, size)) {
        if (const std::string problem = PictureSizeProblem(width, height); !problem.empty()) {
            error = problem + " (a progressive JPEG is held whole at its full size while it is read)";
            return false;
        }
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
