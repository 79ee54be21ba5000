/*
 * Converts a PNG or BMP held in memory to the launcher's BMP, reading PNG through libpng.
 * ReadPngPicture has libpng bring every colour type and depth to 8-bit RGBA, then blends the
 * result onto the background the file names. A PngSource serves as both the read position and the
 * place for an error message, as libpng hands it to the callbacks. ConvertPicture picks the reader
 * by signature, then quantises, writes and measures.
 */
#include "launcher/authoring/picture/picture_convert.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "launcher/authoring/picture/launcher_bmp.h"
#include "launcher/authoring/picture/palette_quantise.h"
#include "launcher/authoring/picture/picture_read.h"

namespace {

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Shared by the read and error callbacks. `at` never passes `size`, and `message` is a plain array
// so that it outlives the longjmp without a destructor.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[200];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compared with what is left, so the sum of position and count cannot overflow. png_error does
    // not return, so the copy is reached only when enough bytes remain.
    if (count > source->size - source->at) png_error(png, "the file ends early (truncated)");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// libpng requires that an error handler does not return. The text is copied before the jump, cut
// to 199 characters if longer.
void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// With no handler given, libpng would print its warnings itself.
void OnWarning(png_structp, png_const_charp) {}

// A sample of `depth` bits as 8 bits.
uint8_t To8Bits(unsigned value, int depth) {
    // Adding half the divisor rounds to nearest: 32768 becomes 128. The largest product, 65535 *
    // 255, still fits in 32 bits. Below 8 bits the full range is stretched: a 2-bit 2 becomes 2 *
    // 255 / 3 = 170.
    if (depth == 16) return static_cast<uint8_t>((value * 255u + 32767u) / 65535u);
    if (depth < 8) return static_cast<uint8_t>(value * 255u / ((1u << depth) - 1u));
    return static_cast<uint8_t>(value);
}

// The background the file names (bKGD), or white.
void Background(png_structp png, png_infop info, uint8_t rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 255;
    png_color_16p named = nullptr;
    if (!png_get_bKGD(png, info, &named) || named == nullptr) return;
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        // In a palette picture the background is an index; one beyond the palette leaves the white
        // set above.
        if (png_get_PLTE(png, info, &palette, &count) && named->index < count) {
            rgb[0] = palette[named->index].red;
            rgb[1] = palette[named->index].green;
            rgb[2] = palette[named->index].blue;
        }
    } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        rgb[0] = rgb[1] = rgb[2] = To8Bits(named->gray, depth);
    } else {
        rgb[0] = To8Bits(named->red, depth);
        rgb[1] = To8Bits(named->green, depth);
        rgb[2] = To8Bits(named->blue, depth);
    }
}

// Any PNG as 8-bit RGB, its transparency flattened onto its background.
bool ReadPngPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error) {
    PngSource source{data, size, 0, {}};
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    std::string problem;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Catches both failures, as `info` stays null when `png` could not be made.
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "not enough memory to read the PNG picture";
        return false;
    }
    // Everything with a destructor lives above: libpng leaves by longjmp.
    if (setjmp(png_jmpbuf(png))) {
        // Errors from the libpng calls below land here, with the text OnError saved in `source`.
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("the PNG picture cannot be read: ") + source.message;
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    // The size is judged below, with the same words as a BMP's.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    problem = PictureSizeProblem(width, height);
    if (!problem.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = problem;
        return false;
    }
    uint8_t background[3];
    // Must come before png_read_update_info, which changes the type and depth in `info` to those
    // after the conversions, while the background's samples are still in the file's own depth.
    Background(png, info, background);

    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // Together these requests turn any input into four bytes a pixel: palette and grey become RGB,
    // 16 bits become 8, and alpha comes from the file or from tRNS. Only when neither exists is an
    // opaque 0xFF added, so that the blend below has one layout to deal with.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer and row pointers below assume exactly four bytes a pixel; a longer row would be
    // written past its place.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

    rgba.resize(size_t(width) * height * 4);
    rows.resize(height);
    // The pointers lead into `rgba`, which must not be resized while libpng writes through them.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &rgba[size_t(y) * width * 4];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);

    raster = Raster(static_cast<int32_t>(width), static_cast<int32_t>(height));
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint32_t alpha = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c) {
            // Blends with 127 added for rounding. A sample of 100 with alpha 128 on white gives
            // (12800 + 32385 + 127) / 255 = 177; alpha 255 returns the sample itself and alpha 0
            // the background.
            raster.rgb[3 * i + c] = static_cast<uint8_t>((rgba[4 * i + c] * alpha + background[c] * (255 - alpha) + 127) / 255);
        }
    }
    return true;
}

}  // namespace

bool ConvertPicture(const std::vector<unsigned char>& input, std::vector<unsigned char>& bmp, std::string& error,
                    PictureConversion& conversion) {
    Raster raster;
    if (input.empty()) {
        error = "the file is empty";
        return false;
    }
    // Compares only the bytes present, so a PNG cut off within its signature still goes to the PNG
    // reader and gets its message. The empty file has to be refused before, as a comparison of no
    // bytes would match.
    const size_t signature = std::min(input.size(), sizeof pngSignature);
    if (std::memcmp(input.data(), pngSignature, signature) == 0) {
        if (!ReadPngPicture(input.data(), input.size(), raster, error)) return false;
    } else if (!ReadBmpPicture(input.data(), input.size(), raster, error)) {
        return false;
    }
    const IndexedPicture indexed = QuantisePicture(raster);
    // Written only after reading has succeeded, so the failure returns above leave `bmp` as it
    // was.
    bmp = LauncherBmp(indexed);
    conversion.width = raster.width;
    conversion.height = raster.height;
    conversion.colours = static_cast<unsigned long>(indexed.sourceColours);
    conversion.exact = indexed.exact;
    conversion.psnr = PictureSnr(raster, indexed);
    return true;
}

// For callers that do not need the figures; they are computed all the same and discarded.
bool ConvertPicture(const std::vector<unsigned char>& input, std::vector<unsigned char>& bmp, std::string& error) {
    PictureConversion ignored;
    return ConvertPicture(input, bmp, error, ignored);
}
