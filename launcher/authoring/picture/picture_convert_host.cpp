/*
 * Converts a picture file in memory to the launcher's BMP, choosing the reader by the file's
 * leading bytes and not by any name. ConvertPicture runs read, optional scaling, quantising and
 * writing in that order, each stage working on the raster left by the one before. PictureReadSize
 * travels both ways: it takes the least useful size to the reader and brings back the size of the
 * file's picture.
 */
#include "launcher/authoring/picture/picture_convert.h"

#include <cstring>

#include "launcher/authoring/picture/convert/launcher_bmp.h"
#include "launcher/authoring/picture/convert/palette_quantise.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

// The size is tested first, so a file shorter than the signature is not read past its end.
bool Starts(const uint8_t* data, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
}

}  // namespace

bool ReadPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error, PictureReadSize& wanted) {
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    bool read = false;
    // Returns at once because this reader is handed `wanted` itself; the assignment at the end,
    // which takes the raster's size for the file's, serves PNG and BMP only.
    if (Starts(data, size, "\xff\xd8\xff", 3)) return ReadJpegPicture(data, size, raster, error, wanted);
    if (Starts(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        read = ReadPngPicture(data, size, raster, error);
    } else if (Starts(data, size, "BM", 2)) {
        read = ReadBmpPicture(data, size, raster, error);
    } else {
        error = std::string("not a ") + pictureKinds +
                " picture; save it as one of those (in an image editor, or for instance with"
                " ImageMagick: convert IN.webp OUT.png)";
        return false;
    }
    if (read) wanted.fileWidth = raster.width, wanted.fileHeight = raster.height;
    return read;
}

bool ConvertPicture(const std::vector<unsigned char>& input, std::vector<unsigned char>& bmp, std::string& error,
                    PictureConversion& conversion, const PictureSize& size) {
    Raster raster;
    PictureReadSize wanted;
    // Scaling needs both dimensions; with either missing, the reader gets no minimum from here and
    // the picture keeps the size it was read at.
    if (size.width > 0 && size.height > 0) {
        // A decoder that shrinks leaves the filter at least twice the
        // pixels it makes, as many as it needs to keep fine detail.
        wanted.atLeastWidth = 2 * size.width, wanted.atLeastHeight = 2 * size.height;
    }
    if (!ReadPicture(input.data(), input.size(), raster, error, wanted)) return false;
    conversion.sourceWidth = wanted.fileWidth;
    conversion.sourceHeight = wanted.fileHeight;
    conversion.turned = wanted.orientation != 1;
    if (size.width > 0 && size.height > 0) {
        Raster scaled;
        if (!ScalePicture(raster, size, scaled, error)) return false;
        raster = std::move(scaled);
    }
    // Comes after scaling, so the colour count, `exact` and the PSNR all describe the scaled
    // picture.
    const IndexedPicture indexed = QuantisePicture(raster);
    // First write to `bmp`, after the last failure return, so a failed conversion leaves it
    // untouched.
    bmp = LauncherBmp(indexed);
    conversion.width = raster.width;
    conversion.height = raster.height;
    conversion.colours = static_cast<unsigned long>(indexed.sourceColours);
    conversion.exact = indexed.exact;
    conversion.psnr = PictureSnr(raster, indexed);
    return true;
}
