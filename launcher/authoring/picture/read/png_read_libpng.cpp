#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "launcher/authoring/picture/read/picture_read.h"

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[200];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the file ends early (truncated)");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// A sample of `depth` bits as 16 bits, exactly (the levels spread over the
// whole range as the PNG format defines them).
unsigned To16Bits(unsigned value, int depth) {
    if (depth == 16) return value;
    return value * 65535u / ((1u << depth) - 1u);
}

// The background the file names (bKGD), or white, in 16-bit levels.
void Background(png_structp png, png_infop info, unsigned rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 65535;
    png_color_16p named = nullptr;
    if (!png_get_bKGD(png, info, &named) || named == nullptr) return;
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) && named->index < count) {
            rgb[0] = palette[named->index].red * 257u;
            rgb[1] = palette[named->index].green * 257u;
            rgb[2] = palette[named->index].blue * 257u;
        }
    } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        rgb[0] = rgb[1] = rgb[2] = To16Bits(named->gray, depth);
    } else {
        rgb[0] = To16Bits(named->red, depth);
        rgb[1] = To16Bits(named->green, depth);
        rgb[2] = To16Bits(named->blue, depth);
    }
}

// Deflate gives at most about 1032 bytes for one; the rows a PNG claims
// cannot come out of fewer bytes than that allows.
constexpr uint64_t deflateMostExpansion = 1032;

}  // namespace

bool ReadPngPicture(const uint8_t* data, size_t size, Raster& raster, std::string& error) {
    PngSource source{data, size, 0, {}};
    // Everything with a destructor lives here, above the jump: libpng
    // leaves by longjmp.
    std::vector<uint8_t> samples;
    std::vector<png_bytep> rows;
    Raster out;
    std::string problem;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "not enough memory to read the PNG picture";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = problem.empty() ? std::string("the PNG picture cannot be read: ") + source.message : problem;
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    // The size is judged below, with the same words as other kinds'.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Text, profiles and other ancillary chunks: none larger than this is kept.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    problem = PictureSizeProblem(width, height);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (problem.empty()) {
        const uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * uint64_t(depth);
        const uint64_t rawBytes = ((uint64_t(width) * bitsPerPixel + 7) / 8 + 1) * height;
        if (rawBytes > uint64_t(size) * deflateMostExpansion) {
            problem = "the PNG picture cannot be read: it claims " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels, more than a file of " + std::to_string(size) +
                      " bytes can hold (truncated or damaged)";
        }
    }
    if (!problem.empty()) png_error(png, problem.c_str());

    unsigned background[3];
    Background(png, info, background);
    // Every kind as RGBA at 8 or 16 bits; 16 bits stay 16 until the pixel
    // is laid onto its background, and only then is rounded.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, depth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    if (depth == 16) png_set_swap(png);  // host order: each sample one uint16_t
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t sampleBytes = depth == 16 ? 2 : 1;
    const size_t rowBytes = size_t(width) * 4 * sampleBytes;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");

    // A plain PNG one row at a time; an interlaced one needs all its rows
    // at once, since each pass fills some pixels of every row.
    const size_t heldRows = interlaced ? height : 1;
    samples.resize(rowBytes * heldRows);
    rows.resize(heldRows);
    for (size_t y = 0; y < heldRows; ++y) rows[y] = &samples[y * rowBytes];
    out = Raster(static_cast<int32_t>(width), static_cast<int32_t>(height));
    auto flatten = [&](const uint8_t* row, png_uint_32 y) {
        uint8_t* to = out.At(0, static_cast<int32_t>(y));
        for (png_uint_32 x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                uint64_t colour, alpha, top;
                if (sampleBytes == 2) {
                    uint16_t sample[4];
                    std::memcpy(sample, row + 8 * size_t(x), sizeof sample);
                    colour = sample[c], alpha = sample[3], top = 65535;
                } else {
                    colour = row[4 * size_t(x) + c], alpha = row[4 * size_t(x) + 3], top = 255;
                }
                // The laid level in units of 1/(top * 65535), then rounded
                // to the nearest of 255 steps.
                const uint64_t laid = colour * (65535 / top) * alpha + uint64_t(background[c]) * (top - alpha);
                const uint64_t whole = top * 65535;
                to[3 * size_t(x) + c] = static_cast<uint8_t>((laid * 255 + whole / 2) / whole);
            }
        }
    };
    if (interlaced) {
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y) flatten(rows[y], y);
    } else {
        (void)passes;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, rows[0], nullptr);
            flatten(rows[0], y);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    raster = std::move(out);
    return true;
}
