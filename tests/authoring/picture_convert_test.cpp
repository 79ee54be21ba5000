// The picture conversion as the disc kit uses it: PNG and BMP files made
// here in each layout, converted, and read back with the launcher's own
// loader; and the tapdisc picture command around it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <zlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/fake_files.h"
#include "launcher/authoring/picture/picture_convert.h"
#include "launcher/authoring/picture/read/exif_orientation.h"
#include "launcher/authoring/picture/read/picture_read.h"
#include "launcher/authoring/picture/preview.h"
#include "launcher/core/splash_image.h"
#include "tool_run.h"

namespace {

constexpr int32_t pictureWidth = 7, pictureHeight = 5;  // odd width: rows need padding

using Pixel = std::function<Rgb(int32_t x, int32_t y)>;

// Calls `pixel` once for each position, rows from the top down. It makes the sources for the
// encoders as well as the pictures expected back, so one formula can decide both sides of a
// comparison.
Raster Paint(int32_t width, int32_t height, const Pixel& pixel) {
    Raster r(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            uint8_t* p = r.At(x, y);
            p[0] = c.red, p[1] = c.green, p[2] = c.blue;
        }
    }
    return r;
}

// A PNG as libpng writes it; samples row by row at the file's bit depth.
struct PngLayout {
    int width = pictureWidth;
    int height = pictureHeight;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Written as a PLTE chunk when not empty. The samples are then indices, so each index used
    // needs an entry here.
    std::vector<png_color> palette;
    // Alpha for the palette's entries from the first on. The list may be shorter than the palette:
    // PNG takes the entries beyond it as opaque.
    std::vector<png_byte> paletteAlpha;
    // For layouts without an alpha channel: the one colour that counts as fully transparent, given
    // at the file's own bit depth.
    std::optional<png_color_16> transparentColour;
    // Which fields count depends on the colour type: the index for a palette, `gray` for the grey
    // types, red, green and blue for the colour types. The values are at the file's bit depth.
    std::optional<png_color_16> background;
    // One value per channel, pixels left to right and rows top to bottom without padding.
    // EncodePng reads width * height * channels of them and does not check the number, so a layout
    // must supply that many.
    std::vector<unsigned> samples;
};

// libpng's write callback. The pointer given to png_set_write_fn comes back through
// png_get_io_ptr, so the file grows in the caller's string instead of on disk.
void AppendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

// Writes the layout through libpng into a string. The chunks that describe the pixels are set
// before png_write_info, which puts them in front of the image data; the samples are then packed
// into rows and written as one image. When libpng reports an error the test is marked failed and
// the result is empty.
std::string EncodePng(PngLayout layout) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng refuses a palette image without PLTE, and the transparency of palette entries refers
    // to it, so the palette is set first.
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.paletteAlpha.empty()) {
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
    }
    // The second form of the same tRNS chunk. A layout sets either this or paletteAlpha, depending
    // on its colour type.
    if (layout.transparentColour) png_set_tRNS(png, info, nullptr, 0, &*layout.transparentColour);
    if (layout.background) png_set_bKGD(png, info, &*layout.background);
    png_write_info(png, info);
    // Asked of libpng rather than worked out here: 1 for palette and grey, 2 for grey with alpha,
    // 3 for RGB, 4 for RGBA.
    const int channels = png_get_channels(png, info);
    // Rounded up to whole bytes, since a PNG row starts on a byte: 7 palette pixels at 2 bits are
    // 14 bits, (14 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (size_t(layout.width) * channels * layout.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(layout.height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < layout.height; ++y) {
        for (int i = 0; i < layout.width * channels; ++i) {
            const unsigned v = layout.samples[size_t(y) * layout.width * channels + i];
            png_byte* row = rows[y].data();
            if (layout.bitDepth == 16) {
                // PNG stores 16-bit samples with the high byte first.
                row[2 * i] = png_byte(v >> 8), row[2 * i + 1] = png_byte(v);
            } else if (layout.bitDepth == 8) {
                row[i] = png_byte(v);
            } else {
                const int bit = i * layout.bitDepth;
                // Samples under 8 bits fill a byte from its high end. At 2 bits, sample 5 starts
                // at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4. The OR relies on the row
                // having been filled with zeros.
                row[bit / 8] |= png_byte(v << (8 - layout.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes the whole picture at once, because an Adam7 file goes over the rows in several passes;
    // png_write_image makes those passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Eight distinct colours in a pattern no transposition or flip keeps.
Rgb Swatch(int i) {
    // The order matters: low bit depths use the first 2 or 4 entries, and tests name entries by
    // number. Black is entry 3, white entry 4, and entry 7 lies close to black, so a converter
    // that merges near colours is noticed.
    static const Rgb swatches[8] = {{200, 30, 40}, {10, 120, 250}, {250, 250, 0}, {0, 0, 0},
                                    {255, 255, 255}, {90, 200, 90}, {128, 0, 128}, {1, 2, 3}};
    return swatches[i % 8];
}
// The product term breaks the regularity: (1, 0) gives 1 but (0, 1) gives 3, and (2, 1) gives (2 +
// 3 + 2) % 8 = 7. The result is 0 to 7 for the coordinates used here, which are not negative.
int SwatchAt(int32_t x, int32_t y) { return (x + 3 * y + (x * y) % 3) % 8; }

// One encoded file together with the pixels it must show once converted. The name goes into the
// failure trace, since all layouts run through the same loop.
struct Input {
    std::string name;
    std::string file;
    Raster want;
    int tolerance = 0;  // per channel, for pixels laid onto a background
};

// The same grid of colours in each PNG layout.
std::vector<Input> PngInputs() {
    // Its first entry has to stay the 1-bit palette picture: the command tests save PngInputs()[0]
    // and expect "7 x 5 pixels, 2 colours" in the output.
    std::vector<Input> inputs;
    const Raster swatches = Paint(pictureWidth, pictureHeight, [](int32_t x, int32_t y) { return Swatch(SwatchAt(x, y)); });

    for (int depth : {1, 2, 4, 8}) {
        PngLayout layout;
        layout.colourType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = depth;
        // At most 8 swatches exist, so depths 1, 2, 4 and 8 get palettes of 2, 4, 8 and 8 entries.
        // The indices are taken modulo this number, in the samples and in the wanted picture
        // alike, so none points past the palette.
        const int colours = std::min(1 << depth, 8);
        for (int i = 0; i < colours; ++i) layout.palette.push_back({Swatch(i).red, Swatch(i).green, Swatch(i).blue});
        for (int32_t y = 0; y < pictureHeight; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) layout.samples.push_back(SwatchAt(x, y) % colours);
        inputs.push_back({"palette, " + std::to_string(depth) + " bits", EncodePng(layout),
                          Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) { return Swatch(SwatchAt(x, y) % colours); })});
    }
    for (int depth : {1, 2, 4, 8, 16}) {
        PngLayout layout;
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        layout.bitDepth = depth;
        // The largest sample at this depth: 1, 3, 15 or 255 below 16 bits. Each divides 255, so
        // sample * 255 / top is exact; at 2 bits the samples 0 to 3 become 0, 85, 170 and 255.
        const unsigned top = (1u << depth) - 1;
        // 16 bits: 257 k + 100 is k in 8 bits.
        auto sample = [&](int32_t x, int32_t y) { return depth == 16 ? 257u * ((x * 40 + y * 9) % 256) + 100 : unsigned(x + 2 * y) % (top + 1); };
        // For 16 bits the wanted grey is k itself, not a value worked back from the sample. The
        // largest k in this grid is 249 (x = 6, y = 1), so 257 k + 100 stays within 65535; k = 255
        // would not.
        auto grey = [&](int32_t x, int32_t y) {
            const uint8_t v = depth == 16 ? uint8_t((x * 40 + y * 9) % 256) : uint8_t(sample(x, y) * 255 / top);
            return Rgb{v, v, v};
        };
        for (int32_t y = 0; y < pictureHeight; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) layout.samples.push_back(sample(x, y));
        inputs.push_back({"grey, " + std::to_string(depth) + " bits", EncodePng(layout), Paint(pictureWidth, pictureHeight, grey)});
    }
    for (bool interlaced : {false, true}) {
        for (int depth : {8, 16}) {
            PngLayout layout;
            layout.bitDepth = depth;
            layout.interlaced = interlaced;
            // Adding 127 stays just under half of a 257 step, so rounding gives v back while
            // dropping the low byte would not: v = 200 is stored as 51527, which is 200.49 steps
            // but 201 in its high byte. White would pass 65535 and is capped.
            for (int32_t y = 0; y < pictureHeight; ++y)
                for (int32_t x = 0; x < pictureWidth; ++x)
                    for (uint8_t v : {Swatch(SwatchAt(x, y)).red, Swatch(SwatchAt(x, y)).green, Swatch(SwatchAt(x, y)).blue})
                        layout.samples.push_back(depth == 16 ? std::min(257u * v + 127, 65535u) : v);
            inputs.push_back({std::string("RGB, ") + std::to_string(depth) + " bits" + (interlaced ? ", interlaced" : ""),
                              EncodePng(layout), swatches});
        }
    }

    // Alpha: 0 shows the background, 255 the colour, between them a blend.
    auto alphaAt = [](int32_t x, int32_t y) { return std::array<unsigned, 3>{0, 255, 128}[(x + y) % 3]; };
    // The colour expected where `c` with this pixel's alpha is laid onto `onto`, worked out in 8
    // bits whatever the file's depth.
    auto blend = [&](Rgb c, Rgb onto, int32_t x, int32_t y) {
        const double a = alphaAt(x, y) / 255.0;
        // Weighted mean, rounded once: 200 onto white at alpha 128 is 200 * 128 / 255 + 255 * 127
        // / 255 = 227.4, so 227. These inputs allow a difference of 1, as the converter may round
        // at another point.
        auto mix = [&](uint8_t v, uint8_t b) { return uint8_t(std::lround(v * a + b * (1 - a))); };
        return Rgb{mix(c.red, onto.red), mix(c.green, onto.green), mix(c.blue, onto.blue)};
    };
    const Rgb white{255, 255, 255}, named{20, 60, 180};
    for (int depth : {8, 16}) {
        for (bool withBackground : {false, true}) {
            PngLayout layout;
            layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
            layout.bitDepth = depth;
            const unsigned scale = depth == 16 ? 257 : 1;
            // bKGD holds samples at the file's depth, so a 16-bit file needs the colour scaled: 20
            // becomes 20 * 257 = 5140, and 255 becomes exactly 65535.
            if (withBackground) layout.background = png_color_16{0, png_uint_16(named.red * scale), png_uint_16(named.green * scale),
                                                               png_uint_16(named.blue * scale), 0};
            for (int32_t y = 0; y < pictureHeight; ++y)
                for (int32_t x = 0; x < pictureWidth; ++x) {
                    const Rgb c = Swatch(SwatchAt(x, y));
                    // Alpha is scaled like the colours, so 255 is full cover at either depth.
                    for (unsigned v : {unsigned(c.red), unsigned(c.green), unsigned(c.blue), alphaAt(x, y)}) layout.samples.push_back(v * scale);
                }
            // Without a bKGD chunk the converter is expected to lay the picture onto white.
            const Rgb onto = withBackground ? named : white;
            inputs.push_back({"RGBA, " + std::to_string(depth) + " bits, onto " + (withBackground ? "the named colour" : "white"),
                              EncodePng(layout),
                              Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) { return blend(Swatch(SwatchAt(x, y)), onto, x, y); }), 1});
        }
    }
    {
        PngLayout layout;
        layout.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        // For the grey types the last field, `gray`, is the one that counts; the wanted picture
        // blends onto the same 40 in all three channels.
        layout.background = png_color_16{0, 0, 0, 0, 40};
        for (int32_t y = 0; y < pictureHeight; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) layout.samples.insert(layout.samples.end(), {unsigned(x * 30), alphaAt(x, y)});
        inputs.push_back({"grey and alpha onto a named grey", EncodePng(layout),
                          Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) {
                              const uint8_t v = uint8_t(x * 30);
                              return blend({v, v, v}, {40, 40, 40}, x, y);
                          }), 1});
    }
    {
        // Entry 3 transparent, entry 6 half; the background named by index.
        PngLayout layout;
        layout.colourType = PNG_COLOR_TYPE_PALETTE;
        for (int i = 0; i < 8; ++i) layout.palette.push_back({Swatch(i).red, Swatch(i).green, Swatch(i).blue});
        // Seven alphas for eight entries: entry 7 has none and must come out opaque, which checks
        // that a short list is taken as the format means it.
        layout.paletteAlpha = {255, 255, 255, 0, 255, 255, 128};
        // For a palette picture the first field names the background as an index, here entry 1;
        // the colour fields are not used.
        layout.background = png_color_16{1, 0, 0, 0, 0};
        for (int32_t y = 0; y < pictureHeight; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) layout.samples.push_back(SwatchAt(x, y));
        inputs.push_back({"palette with transparent entries", EncodePng(layout),
                          Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) {
                              const int i = SwatchAt(x, y);
                              // Fully transparent, so the background entry shows and the entry's
                              // own black must not.
                              if (i == 3) return Swatch(1);
                              if (i != 6) return Swatch(i);
                              // Entry 6 has alpha 128, so it keeps 128 parts of 255 and takes 127
                              // from the background: red is 128 * 128 / 255 + 10 * 127 / 255 =
                              // 69.2, so 69.
                              auto mix = [](uint8_t v, uint8_t b) { return uint8_t(std::lround(v * 128 / 255.0 + b * 127 / 255.0)); };
                              return Rgb{mix(Swatch(6).red, Swatch(1).red), mix(Swatch(6).green, Swatch(1).green), mix(Swatch(6).blue, Swatch(1).blue)};
                          }), 1});
    }
    {
        PngLayout layout;
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        // Grey 60 is what column 2 holds (2 * 30). There is no bKGD, so that column must turn
        // white while its neighbours 30 and 90 stay as they are.
        layout.transparentColour = png_color_16{0, 0, 0, 0, 60};
        for (int32_t y = 0; y < pictureHeight; ++y)
            for (int32_t x = 0; x < pictureWidth; ++x) layout.samples.push_back(x * 30);
        inputs.push_back({"grey with a transparent value", EncodePng(layout), Paint(pictureWidth, pictureHeight, [](int32_t x, int32_t) {
                              const uint8_t v = x == 2 ? 255 : uint8_t(x * 30);
                              return Rgb{v, v, v};
                          })});
    }
    return inputs;
}

// BMP rows end on a multiple of 4 bytes; the gap is filled with zeros. The stride must not be less
// than the pixels' length, or the resize would cut pixels off.
std::string Row(const std::string& pixels, size_t stride) {
    std::string row = pixels;
    row.resize(stride, '\0');
    return row;
}

// Indexed BMP rows (bottom-up unless topDown) of SwatchAt, `bits` a pixel.
std::string IndexRows(int bits, bool topDown = false, int colours = 8) {
    // Bits rounded up to 32-bit units, then turned into bytes: 7 pixels at 4 bits are 28 bits, so
    // 4 bytes; at 8 bits they are 56 bits, so 8 bytes.
    const size_t stride = (size_t(pictureWidth) * bits + 31) / 32 * 4;
    std::string out;
    for (int32_t i = 0; i < pictureHeight; ++i) {
        // `i` counts rows as stored, `y` as seen: bottom-up, the first stored row is y = 4.
        const int32_t y = topDown ? i : pictureHeight - 1 - i;
        std::string row(stride, '\0');
        for (int32_t x = 0; x < pictureWidth; ++x) {
            const int bit = x * bits;
            // The leftmost pixel sits in the high bits, as in PNG: at 4 bits, x = 1 starts at bit
            // 4 and is shifted by 8 - 4 - 4 = 0. The row starts as zeros, so the OR adds the pixel
            // without disturbing its neighbour.
            row[bit / 8] = char(uint8_t(row[bit / 8]) | ((SwatchAt(x, y) % colours) << (8 - bits - bit % 8)));
        }
        out += row;
    }
    return out;
}

// Colours are stored blue first. The 12-byte core header goes with entries of 3 bytes, the later
// headers with 4, whose last byte is reserved. `count` may not pass 8 without repeating colours,
// since Swatch wraps around.
std::string ColourTable(int count, bool core = false) {
    std::string table;
    for (int i = 0; i < count; ++i) {
        const Rgb c = Swatch(i);
        table += core ? Bgr0(c.blue, c.green, c.red).substr(0, 3) : Bgr0(c.blue, c.green, c.red);
    }
    return table;
}

// Direct-colour rows: `put` appends one pixel's bytes.
std::string DirectRows(int bytesPerPixel, bool topDown, const std::function<void(std::string&, Rgb, int32_t, int32_t)>& put) {
    // Rounded up to 4 bytes: 7 pixels of 3 bytes are 21, so the stride is 24; of 2 bytes 14, so
    // 16; of 4 bytes 28, which needs no padding.
    const size_t stride = (size_t(pictureWidth) * bytesPerPixel + 3) / 4 * 4;
    std::string out;
    for (int32_t i = 0; i < pictureHeight; ++i) {
        const int32_t y = topDown ? i : pictureHeight - 1 - i;
        std::string row;
        // The position is passed along with the colour so that a writer can derive more from it,
        // as the masks with alpha do.
        for (int32_t x = 0; x < pictureWidth; ++x) put(row, Swatch(SwatchAt(x, y)), x, y);
        out += Row(row, stride);
    }
    return out;
}

void PutBgr(std::string& row, Rgb c, int32_t, int32_t) { row += Bgr0(c.blue, c.green, c.red).substr(0, 3); }

// A later header (108 or 124 bytes) with its masks in place.
std::string WithMasksInHeader(BmpFile bmp, const std::string& masks) {
    // The masks lie at offset 54: 14 bytes of file header and the 40 bytes of fields the headers
    // have in common. They overwrite bytes already there, so the length and the offset to the
    // pixels stay right. The header must be large enough to contain them, as 108 and 124 bytes
    // are.
    std::string file = bmp.Build();
    file.replace(14 + 40, masks.size(), masks);
    return file;
}

std::vector<Input> BmpInputs() {
    std::vector<Input> inputs;
    const Raster swatches = Paint(pictureWidth, pictureHeight, [](int32_t x, int32_t y) { return Swatch(SwatchAt(x, y)); });
    auto base = [](uint16_t bits) {
        BmpFile bmp;
        bmp.width = pictureWidth;
        bmp.height = pictureHeight;
        bmp.bitCount = bits;
        return bmp;
    };
    for (int bits : {1, 2, 4, 8}) {
        BmpFile bmp = base(uint16_t(bits));
        const int colours = std::min(1 << bits, 8);
        // The table has 2, 4, 8 or 8 colours; the two lines below settle the cases where that is
        // fewer than the bit count allows.
        bmp.colourTable = ColourTable(1 << bits > 8 ? 8 : 1 << bits);
        if (bits == 8) bmp.clrUsed = 8;  // a short table, the pixels right behind it
        // A 4-bit table has 16 entries unless the header says otherwise. This case leaves clrUsed
        // alone, so eight zero entries fill it up and the pixels begin where a reader expects
        // them.
        if (bits == 4) bmp.colourTable += std::string(4 * 8, '\0');
        bmp.pixels = IndexRows(bits, false, colours);
        inputs.push_back({std::to_string(bits) + "-bit BMP", bmp.Build(),
                          Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) { return Swatch(SwatchAt(x, y) % colours); })});
    }
    {
        BmpFile bmp = base(8);
        bmp.headerSize = 12;
        // The 12-byte header has no field for a shorter table, so all 256 entries of 3 bytes must
        // be there: 8 swatches and 248 zero ones.
        bmp.colourTable = ColourTable(8, true) + std::string(3 * 248, '\0');
        bmp.pixels = IndexRows(8);
        inputs.push_back({"8-bit BMP, 12-byte header", bmp.Build(), swatches});
    }
    {
        BmpFile bmp = base(24);
        bmp.pixels = DirectRows(3, false, PutBgr);
        inputs.push_back({"24-bit BMP", bmp.Build(), swatches});
        // A negative height marks rows stored from the top down. Height and row order change
        // together, so the same picture is wanted.
        bmp.height = -pictureHeight;
        bmp.pixels = DirectRows(3, true, PutBgr);
        inputs.push_back({"24-bit BMP, top-down", bmp.Build(), swatches});
    }
    {
        // 16 bits: 5 bits a channel by default, 5-6-5 by masks; colours
        // that survive the cut exactly.
        auto five = [](uint8_t v) { return uint8_t((v >> 3) * 255 / 31); };
        // A channel is cut to 5 or 6 bits in the file and widened again by whole-number division:
        // 200 is stored as 25 and wanted as 25 * 255 / 31 = 205. These inputs have no tolerance,
        // so the reader must arrive at the same cut value.
        auto six = [](uint8_t v) { return uint8_t((v >> 2) * 255 / 63); };
        BmpFile bmp = base(16);
        // Without masks a 16-bit pixel is 5-5-5: blue in bits 0 to 4, green in 5 to 9, red in 10
        // to 14, and the top bit unused.
        bmp.pixels = DirectRows(2, false, [&](std::string& row, Rgb c, int32_t, int32_t) {
            BmpFile::Put(row, ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3), 2);
        });
        inputs.push_back({"16-bit BMP", bmp.Build(), Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) {
                              const Rgb c = Swatch(SwatchAt(x, y));
                              return Rgb{five(c.red), five(c.green), five(c.blue)};
                          })});
        // Compression 3 means the channels are where the masks say. Green gains a bit, so red
        // moves up to bit 11 and the pixels have to be written anew.
        bmp.compression = 3;
        bmp.masks = ColourMasks(0xF800, 0x07E0, 0x001F);
        bmp.pixels = DirectRows(2, false, [&](std::string& row, Rgb c, int32_t, int32_t) {
            BmpFile::Put(row, ((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3), 2);
        });
        inputs.push_back({"16-bit BMP, 5-6-5 masks", bmp.Build(), Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) {
                              const Rgb c = Swatch(SwatchAt(x, y));
                              return Rgb{five(c.red), six(c.green), five(c.blue)};
                          })});
    }
    {
        BmpFile bmp = base(32);
        // Uncompressed 32-bit pixels carry no alpha: the fourth byte is unused. The plain swatches
        // are wanted, so a reader that took that byte for transparency would fail here.
        bmp.pixels = DirectRows(4, false, [](std::string& row, Rgb c, int32_t, int32_t) { row += Bgr0(c.blue, c.green, c.red); });
        inputs.push_back({"32-bit BMP", bmp.Build(), swatches});
    }
    for (uint32_t headerSize : {108u, 124u}) {
        // Alpha in the top byte, as image editors write it: onto white.
        BmpFile bmp = base(32);
        bmp.headerSize = headerSize;
        bmp.compression = 3;
        bmp.height = -pictureHeight;
        // Red is in the highest byte of the value and alpha in the lowest, matching the four masks
        // below. Alpha is 255 where x + y is odd and 0 where it is even, so the picture is a
        // chequerboard of swatches and background.
        bmp.pixels = DirectRows(4, true, [](std::string& row, Rgb c, int32_t x, int32_t y) {
            BmpFile::Put(row, (uint32_t{c.red} << 24) | (uint32_t{c.green} << 16) | (uint32_t{c.blue} << 8) | ((x + y) % 2 ? 255 : 0), 4);
        });
        // Three colour masks and then the alpha mask, 16 bytes in the order the larger headers
        // keep them.
        std::string masks = ColourMasks(0xFF000000, 0x00FF0000, 0x0000FF00);
        BmpFile::Put(masks, 0x000000FF, 4);
        inputs.push_back({std::to_string(headerSize) + "-byte header, masks with alpha", WithMasksInHeader(bmp, masks),
                          Paint(pictureWidth, pictureHeight, [](int32_t x, int32_t y) {
                              return (x + y) % 2 ? Swatch(SwatchAt(x, y)) : Rgb{255, 255, 255};
                          })});
    }
    {
        // Run-length coded: each row a run of its first colour then its
        // other pixels as they stand.
        for (int bits : {8, 4}) {
            // Compression 1 is run-length coding for 8 bits and 2 the one for 4 bits, so the two
            // go in step with the bit count. The table is filled with zero entries to its full 256
            // or 16.
            BmpFile bmp = base(uint16_t(bits));
            bmp.compression = bits == 8 ? 1 : 2;
            bmp.colourTable = ColourTable(8) + std::string(4 * ((1 << bits) - 8), '\0');
            std::string runs;
            auto index = [](int32_t x, int32_t y) { return char(SwatchAt(x, y)); };
            // Run-length coded rows are stored from the bottom up, hence the count down.
            for (int32_t y = pictureHeight - 1; y >= 0; --y) {
                // Two pixels as a run (4 bits: one byte of two indices), the rest absolute.
                runs += '\x02';
                // A run is a count and one byte. At 8 bits the byte is one index, so pixel 1
                // repeats pixel 0; at 4 bits the two halves alternate, so both pixels keep their
                // own colour. The wanted picture below makes the same distinction.
                runs += bits == 8 ? index(0, y) : char((index(0, y) << 4) | index(1, y));
                if (bits == 8) {
                    // Zero, then a count of 3 or more, announces pixels given one by one. The
                    // length is passed to std::string because the text begins with a zero byte,
                    // which would otherwise end it at once.
                    runs += std::string("\x00\x05", 2);
                    for (int32_t x = 2; x < 7; ++x) runs += index(x, y);
                    runs += '\0';  // to an even length
                } else {
                    // Five 4-bit pixels take two and a half bytes. The low half of the third is
                    // unused, and a fourth byte brings the group to the even length the format
                    // asks for.
                    runs += std::string("\x00\x05", 2);
                    runs += char((index(2, y) << 4) | index(3, y));
                    runs += char((index(4, y) << 4) | index(5, y));
                    runs += char(index(6, y) << 4);
                    runs += '\0';
                }
                // Zero zero ends the row; after the last row zero one ends the picture.
                runs += std::string("\x00\x00", 2);
            }
            runs += std::string("\x00\x01", 2);
            bmp.pixels = runs;
            // A compressed picture has no length that follows from its sides, so the header has to
            // give it.
            bmp.sizeImage = uint32_t(runs.size());
            inputs.push_back({std::to_string(bits) + "-bit BMP, run-length coded", bmp.Build(),
                              Paint(pictureWidth, pictureHeight, [&](int32_t x, int32_t y) {
                                  // At 8 bits the run of two shows the first pixel's colour twice,
                                  // so column 1 is expected to look like column 0.
                                  return Swatch(bits == 8 && x == 1 ? SwatchAt(0, y) : SwatchAt(x, y));
                              })});
        }
    }
    return inputs;
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The converted file as the launcher loads it, and its pixels as drawn.
struct Loaded {
    bool loaded = false;
    Raster shown;
    std::vector<uint8_t> header;
};

// Passes the converted bytes through the launcher's own loader and decoder, so a test compares
// what would be drawn rather than what the converter believes it wrote. A refused file gives
// loaded = false with an empty picture, which callers check before they look at pixels.
Loaded LoadAsTheLauncher(const std::vector<unsigned char>& bmp) {
    FakeFiles files;
    files.Add("splash.bmp", std::string(bmp.begin(), bmp.end()));
    SplashImage image;
    Loaded result;
    result.loaded = image.Load(files, "splash.bmp");
    if (!result.loaded) return result;
    const ByteView header = image.Header();
    result.header.assign(header.data, header.data + header.size);
    DibDecode decoded = DecodeSplash(image);
    // Marks the test failed without stopping it; `loaded` stays true, as it tells only of the
    // load.
    EXPECT_TRUE(decoded.decoded) << decoded.why;
    result.shown = std::move(decoded.raster);
    return result;
}

// Reads a little-endian number of up to 4 bytes, highest byte first: 42 4D at offset 0 gives
// 0x4D42. It does not check the range, so the caller must have checked the file's size.
uint32_t Get(const std::vector<unsigned char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// The sizes are asserted first because the loops index both pictures by the wanted size. A failed
// ASSERT here leaves this function but not the test that called it.
void ExpectSamePixels(const Raster& shown, const Raster& want, int tolerance) {
    ASSERT_EQ(shown.width, want.width);
    ASSERT_EQ(shown.height, want.height);
    for (int32_t y = 0; y < want.height; ++y) {
        for (int32_t x = 0; x < want.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(std::abs(int(shown.At(x, y)[c]) - int(want.At(x, y)[c])), tolerance)
                    << "pixel " << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(ConvertPicture, KeepsTheColoursOfEveryLayoutExactly) {
    std::vector<Input> inputs = PngInputs();
    // Moved, not copied, so that both families of files pass through the same checks.
    for (Input& input : BmpInputs()) inputs.push_back(std::move(input));
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        std::vector<unsigned char> bmp;
        std::string error;
        PictureConversion conversion;
        ASSERT_TRUE(ConvertPicture(Bytes(input.file), bmp, error, conversion)) << error;
        // The pictures have 35 pixels, so they cannot have more than 256 colours even after
        // blending; each must be kept exactly and never quantised.
        EXPECT_TRUE(conversion.exact);
        EXPECT_EQ(conversion.width, pictureWidth);
        EXPECT_EQ(conversion.height, pictureHeight);
        const Loaded loaded = LoadAsTheLauncher(bmp);
        ASSERT_TRUE(loaded.loaded);
        ExpectSamePixels(loaded.shown, input.want, input.tolerance);
    }
}

TEST(ConvertPicture, WritesThePlainHeaderAFullTableAndRowsBottomUp) {
    // 3 x 2: top row red, green, blue; bottom row white, dark grey, red.
    const Rgb top[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, bottom[3] = {{255, 255, 255}, {9, 9, 9}, {255, 0, 0}};
    // Rows are given from the top down (height -2), while the output must be bottom-up, so the
    // converter has to reverse them. A row is 9 bytes, padded to 12.
    BmpFile in;
    in.width = 3;
    in.height = -2;
    for (const Rgb* row : {top, bottom}) {
        std::string bytes;
        for (int x = 0; x < 3; ++x) PutBgr(bytes, row[x], x, 0);
        in.pixels += Row(bytes, 12);
    }
    std::vector<unsigned char> bmp;
    std::string error;
    PictureConversion conversion;
    ASSERT_TRUE(ConvertPicture(Bytes(in.Build()), bmp, error, conversion)) << error;
    // Six pixels but five colours, since red appears in both rows.
    EXPECT_EQ(conversion.colours, 5u);
    // Asserted before the fields are read, as Get and the lookups below index without checks.
    // Headers of 54 bytes, 256 entries of 4, and two rows of 3 pixels padded to 4 give 1086.
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 2 * 4);
    EXPECT_EQ(Get(bmp, 0, 2), 0x4D42u);
    EXPECT_EQ(Get(bmp, 2, 4), bmp.size());
    EXPECT_EQ(Get(bmp, 10, 4), 14u + 40 + 1024);
    EXPECT_EQ(Get(bmp, 14, 4), 40u);
    EXPECT_EQ(int32_t(Get(bmp, 18, 4)), 3);
    EXPECT_EQ(int32_t(Get(bmp, 22, 4)), 2) << "bottom-up: a positive height";
    EXPECT_EQ(Get(bmp, 26, 2), 1u);
    EXPECT_EQ(Get(bmp, 28, 2), 8u);
    EXPECT_EQ(Get(bmp, 30, 4), 0u) << "uncompressed";
    EXPECT_EQ(Get(bmp, 34, 4), 8u);
    // Zero means the full table for this bit count, so either value describes the same 256
    // entries.
    const uint32_t clrUsed = Get(bmp, 46, 4);
    EXPECT_TRUE(clrUsed == 0 || clrUsed == 256) << clrUsed;
    // Looks a pixel's index up in the written table, which starts at 54 and stores blue, green,
    // red and a reserved zero.
    auto entry = [&](uint8_t index) {
        const size_t at = 54 + 4 * size_t(index);
        EXPECT_EQ(bmp[at + 3], 0);
        return Rgb{bmp[at + 2], bmp[at + 1], bmp[at]};
    };
    auto same = [](Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    // The first stored row is the bottom one; each row padded with zeros to 4 bytes.
    const size_t pixels = 1078;
    for (int x = 0; x < 3; ++x) {
        // The stored index is free: the converter may order its table as it likes, so colours are
        // compared, not indices.
        EXPECT_TRUE(same(entry(bmp[pixels + x]), bottom[x])) << x;
        EXPECT_TRUE(same(entry(bmp[pixels + 4 + x]), top[x])) << x;
    }
    EXPECT_EQ(bmp[pixels + 3], 0);
    EXPECT_EQ(bmp[pixels + 7], 0);
    // Five colours, each once in the table; the rest of the table zero.
    for (const Rgb& c : {top[0], top[1], top[2], bottom[0], bottom[1]}) {
        int found = 0;
        for (int i = 0; i < 256; ++i) found += same(entry(uint8_t(i)), c);
        EXPECT_EQ(found, 1) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
    }
    // Counts the zero entries: 256 - 5 = 251. This works because black is not one of the picture's
    // colours; a black pixel would add a used entry to the count.
    int unused = 0;
    for (int i = 0; i < 256; ++i) unused += same(entry(uint8_t(i)), Rgb{0, 0, 0});
    EXPECT_EQ(unused, 251);
}

// Smooth colour: every pixel its own colour.
Raster Gradient(int32_t width, int32_t height) {
    // The sides must be at least 2, or the divisors would be zero. Pixels stay distinct up to 256
    // each way, because red follows x and green follows y; the top left corner is (0, 0, 255), the
    // bottom right one (255, 255, 0).
    return Paint(width, height, [&](int32_t x, int32_t y) {
        return Rgb{uint8_t(x * 255 / (width - 1)), uint8_t(y * 255 / (height - 1)), uint8_t(255 - (x + y) * 255 / (width + height - 2))};
    });
}

std::string RgbPng(const Raster& r) {
    PngLayout layout;
    layout.width = r.width;
    layout.height = r.height;
    // The raster's bytes are already one sample per channel in row order, which is what an 8-bit
    // RGB layout needs.
    layout.samples.assign(r.rgb.begin(), r.rgb.end());
    return EncodePng(layout);
}

// Peak signal-to-noise ratio in decibels over all channels: higher is closer, and an error of 1 in
// each value gives about 48.1. Both pictures must have the same size. Equal pictures have no error
// to divide by, so the tests use this where some loss is expected.
double Psnr(const Raster& a, const Raster& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::pow(double(a.rgb[i]) - b.rgb[i], 2);
    return 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / sum);
}

// A JPEG as libjpeg-turbo writes it.
std::string EncodeJpeg(const Raster& r, int subsampling, int flags = 0, int quality = 95) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> grey;
    const bool isGrey = subsampling == TJSAMP_GRAY;
    if (isGrey) {
        // A grey JPEG takes one byte per pixel, here the green channel; callers pass a raster
        // whose channels are equal or accept that red and blue are dropped.
        for (size_t i = 0; i < r.rgb.size(); i += 3) grey.push_back(r.rgb[i + 1]);
    }
    // A pitch of 0 means rows without padding. With `out` null and no flag against it, the library
    // allocates the buffer itself, which is why tjFree releases it after the bytes have been
    // copied.
    const int ok = tjCompress2(handle, isGrey ? grey.data() : r.rgb.data(), r.width, 0, r.height,
                               isGrey ? TJPF_GRAY : TJPF_RGB, &out, &size, subsampling, quality, flags);
    EXPECT_EQ(ok, 0) << tjGetErrorStr2(handle);
    std::string file(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(handle);
    return file;
}

TEST(ConvertPicture, QuantisesManyColoursWithErrorDiffusion) {
    // 256 x 128 pixels with a colour each: 32768 colours for 256 entries.
    const Raster source = Gradient(256, 128);
    std::vector<unsigned char> bmp;
    std::string error;
    PictureConversion conversion;
    ASSERT_TRUE(ConvertPicture(Bytes(RgbPng(source)), bmp, error, conversion)) << error;
    EXPECT_FALSE(conversion.exact);
    const Loaded loaded = LoadAsTheLauncher(bmp);
    ASSERT_TRUE(loaded.loaded);
    const double psnr = Psnr(source, loaded.shown);
    // The converter's own figure is compared with one measured from the loaded file, so it cannot
    // be a figure for some step before the writing.
    EXPECT_NEAR(conversion.psnr, psnr, 0.01) << "the figure reported is that of the file written";
    EXPECT_GT(psnr, 32.0);
    // Diffusion keeps each small area's mean colour where mapping each
    // pixel to its nearest entry would leave bands a palette step wide;
    // only at the edges, the most saturated colours, may it fall short.
    double worst = 0;
    // Compares the sums of 8 x 8 pixels, one channel at a time, and divides by 64 for the
    // difference of the means. The outer 8 pixels are left out on each side.
    for (int32_t by = 8; by < source.height - 8; by += 8) {
        for (int32_t bx = 8; bx < source.width - 8; bx += 8) {
            for (int c = 0; c < 3; ++c) {
                double want = 0, got = 0;
                for (int32_t y = by; y < by + 8; ++y)
                    for (int32_t x = bx; x < bx + 8; ++x) want += source.At(x, y)[c], got += loaded.shown.At(x, y)[c];
                worst = std::max(worst, std::abs(want - got) / 64);
            }
        }
    }
    // Under one and a half levels of 255, though single pixels may be much further off: diffusion
    // spreads their errors over the neighbours.
    EXPECT_LT(worst, 1.5);
}

TEST(ConvertPicture, KeepsUpTo256ColoursAndQuantisesMore) {
    for (int colours : {256, 257}) {
        SCOPED_TRACE(colours);
        // Red separates the columns 0 to 255. Column 256 wraps to red 0 and green 1792 % 256 = 0,
        // like column 0, and differs from it by blue 1 alone. So 256 columns give 256 colours and
        // one more column gives the 257th; the row plays no part.
        const Raster source = Paint(colours, 2, [](int32_t x, int32_t y) { return Rgb{uint8_t(x), uint8_t(x * 7), uint8_t(x > 255 ? 1 : y * 0)}; });
        std::vector<unsigned char> bmp;
        std::string error;
        PictureConversion conversion;
        ASSERT_TRUE(ConvertPicture(Bytes(RgbPng(source)), bmp, error, conversion)) << error;
        EXPECT_EQ(conversion.colours, unsigned(colours));
        EXPECT_EQ(conversion.exact, colours <= 256);
        const Loaded loaded = LoadAsTheLauncher(bmp);
        ASSERT_TRUE(loaded.loaded);
        if (colours <= 256) {
            ExpectSamePixels(loaded.shown, source, 0);
            // No error at all, so the ratio is infinite.
            EXPECT_TRUE(std::isinf(conversion.psnr));
        } else {
            EXPECT_GT(conversion.psnr, 40.0);
        }
    }
}

TEST(ConvertPicture, UsesEveryPaletteEntryTheColoursAllow) {
    // 600 colours close together, in a handful of the coarse histogram's
    // cells: box cuts alone place only a few entries among them.
    const Raster source = Paint(600, 4, [](int32_t x, int32_t) {
        // Red and green run through 8 neighbouring values each and blue steps by 4 every 64
        // columns, up to 36. Each of the 600 columns has its own colour, yet they fill a small
        // corner of the colour space.
        return Rgb{uint8_t(64 + x % 8), uint8_t(64 + x / 8 % 8), uint8_t(64 + x / 64 * 4)};
    });
    std::vector<unsigned char> bmp;
    std::string error;
    PictureConversion conversion;
    ASSERT_TRUE(ConvertPicture(Bytes(RgbPng(source)), bmp, error, conversion)) << error;
    ASSERT_FALSE(conversion.exact);
    const Loaded loaded = LoadAsTheLauncher(bmp);
    ASSERT_TRUE(loaded.loaded);
    // Packs each shown pixel into 24 bits and counts the distinct ones. This counts the entries
    // really used, which the size of the table would not tell.
    std::set<uint32_t> shown;
    for (size_t i = 0; i < loaded.shown.rgb.size(); i += 3) {
        shown.insert(uint32_t(loaded.shown.rgb[i]) << 16 | uint32_t(loaded.shown.rgb[i + 1]) << 8 | loaded.shown.rgb[i + 2]);
    }
    // A few of the 256 may go unused. The high ratio below holds because the entries lie within a
    // small range of colours.
    EXPECT_GE(shown.size(), 250u);
    EXPECT_GT(conversion.psnr, 50.0);
}

TEST(ConvertPicture, RefusesWhatIsNoPictureItCanConvert) {
    // A sound file of a single row: nothing but its width can be the reason for refusing it.
    PngLayout wide;
    wide.width = 40000;
    wide.height = 1;
    wide.colourType = PNG_COLOR_TYPE_GRAY;
    wide.samples.assign(40000, 7);
    const std::string png = RgbPng(Gradient(64, 64));
    // Has no pixels to match its sides, yet "too large" is the reason expected, not "truncated".
    // The sides must therefore be judged before the length of the pixels.
    BmpFile huge;
    huge.width = 40000;
    huge.height = 40000;
    BmpFile bmp;
    bmp.width = 64;
    bmp.height = 64;
    // Rows of 64 * 3 = 192 bytes need no padding, so this is a whole picture and the cases made
    // from it differ in one respect each.
    bmp.pixels = std::string(64 * 64 * 3, '\x33');
    const std::string good = bmp.Build();
    BmpFile jpeg = bmp;
    // Compression 4 is a JPEG stream inside a BMP, which the converter refuses by its number.
    jpeg.compression = 4;
    // Found by fuzzing: run-length coding announced at a bit count it has
    // none for was read as rows the file does not hold.
    BmpFile runsAt2Bits = bmp;
    // Compression 2 belongs to 4 bits. Table and runs are present and well formed for it, so the
    // mismatch with the 2-bit count is what must be caught.
    runsAt2Bits.bitCount = 2;
    runsAt2Bits.compression = 2;
    runsAt2Bits.colourTable = std::string(16, '\x40');
    runsAt2Bits.pixels = std::string("\x04\x12\0\1", 4);
    BmpFile v2 = bmp;
    v2.headerSize = 20;
    const std::string photo = EncodeJpeg(Gradient(64, 64), TJSAMP_420);
    struct Case {
        const char* name;
        std::string file;
        const char* why;
    };
    // Each reason is a part of the expected message, so a file refused for the wrong reason fails
    // too. The damaged PNG has four bytes replaced from offset 40, past the signature and the
    // header chunk (8 + 25 = 33 bytes), so the header itself still reads well.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"JPEG cut short", photo.substr(0, photo.size() / 2), "the JPEG picture is damaged"},
        {"JPEG header only", photo.substr(0, 20), "the JPEG picture cannot be read"},
        {"text", "just some words\n", "not a PNG, JPEG or BMP picture; save it as one"},
        {"PNG signature only", png.substr(0, 8), "cannot be read"},
        {"PNG cut in its pixels", png.substr(0, png.size() / 2), "truncated"},
        {"PNG with a damaged chunk", png.substr(0, 40) + "xxxx" + png.substr(44), "cannot be read"},
        {"PNG too wide", EncodePng(wide), "too large"},
        {"BMP too large", huge.Build(), "too large"},
        {"BMP cut in its pixels", good.substr(0, good.size() - 100), "truncated"},
        {"BMP cut in its header", good.substr(0, 30), "truncated"},
        {"BMP of an unknown header", v2.Build(), "header of 20 bytes"},
        {"BMP holding a JPEG", jpeg.Build(), "compression 4"},
        {"BMP run-length coded at 2 bits", runsAt2Bits.Build(), "does not go with 2 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value: it must still be there afterwards, which shows that the output is left
        // alone and not just emptied.
        std::vector<unsigned char> out = {42};
        std::string error;
        PictureConversion conversion;
        EXPECT_FALSE(ConvertPicture(Bytes(c.file), out, error, conversion));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(out, std::vector<unsigned char>{42}) << "nothing written on a refusal";
    }
}


TEST(ConvertPicture, RoundsSixteenBitSamplesAfterLayingThemOntoTheBackground) {
    // Levels where cutting and rounding part, laid at full and part cover.
    const unsigned levels[] = {0, 128, 200, 385, 32767, 32896, 40000, 65407, 65535};
    // Full cover, about half, and almost none, one row for each.
    const unsigned alphas[] = {65535, 32768, 1000};
    const png_color_16 background{0, 1000, 30000, 65000, 0};
    PngLayout layout;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.bitDepth = 16;
    // 9 x 3 pixels are at most 27 colours, so the conversion must be exact and the rounding is
    // seen undisturbed by quantising.
    layout.width = int(std::size(levels));
    layout.height = int(std::size(alphas));
    layout.background = background;
    Raster want(layout.width, layout.height);
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            // The three channels take different levels at once: one rising, one falling, one
            // shifted by three columns.
            const unsigned colour[3] = {levels[x], 65535 - levels[x], levels[(x + 3) % layout.width]};
            const unsigned onto[3] = {background.red, background.green, background.blue};
            for (int c = 0; c < 3; ++c) {
                layout.samples.push_back(colour[c]);
                // Blended at 16 bits and left unrounded. Reducing picture and background to 8 bits
                // first would add a rounding of its own before the last one.
                const double laid = (double(colour[c]) * alphas[y] + double(onto[c]) * (65535 - alphas[y])) / 65535;
                // The one rounding. Level 200 at full cover is 200 / 257 = 0.78, so 1, where
                // dropping the low byte gives 0. Level 0 at alpha 32768 over 1000 is about 500,
                // which is 1.95 steps, so 2.
                want.At(x, y)[c] = uint8_t(std::lround(laid * 255 / 65535));
            }
            layout.samples.push_back(alphas[y]);
        }
    }
    std::vector<unsigned char> bmp;
    std::string error;
    PictureConversion conversion;
    ASSERT_TRUE(ConvertPicture(Bytes(EncodePng(layout)), bmp, error, conversion)) << error;
    EXPECT_TRUE(conversion.exact);
    const Loaded loaded = LoadAsTheLauncher(bmp);
    ASSERT_TRUE(loaded.loaded);
    ExpectSamePixels(loaded.shown, want, 0);
}

TEST(ConvertPicture, ReadsJpegPhotographs) {
    // Many colours, each close to its neighbours, as a photograph has.
    const Raster source = Gradient(96, 64);
    Raster grey = source;
    // Copies green into red and blue, the same channel EncodeJpeg takes for a grey file, so the
    // wanted picture matches what was encoded.
    for (size_t i = 0; i < grey.rgb.size(); i += 3) grey.rgb[i] = grey.rgb[i + 2] = grey.rgb[i + 1];
    struct Case {
        const char* name;
        int subsampling;
        int flags;
        const Raster& want;
    };
    // Full and halved colour resolution, a progressive file, and one with a single channel: each
    // is decoded differently but must come close to its source.
    const Case cases[] = {
        {"4:4:4", TJSAMP_444, 0, source},
        {"4:2:0", TJSAMP_420, 0, source},
        {"progressive", TJSAMP_444, TJFLAG_PROGRESSIVE, source},
        {"grey", TJSAMP_GRAY, 0, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bmp;
        std::string error;
        PictureConversion conversion;
        ASSERT_TRUE(ConvertPicture(Bytes(EncodeJpeg(c.want, c.subsampling, c.flags)), bmp, error, conversion)) << error;
        EXPECT_EQ(conversion.width, 96);
        EXPECT_EQ(conversion.height, 64);
        const Loaded loaded = LoadAsTheLauncher(bmp);
        ASSERT_TRUE(loaded.loaded);
        // Compared with the picture before encoding, so the limit has to cover the loss of the
        // JPEG and that of the quantising together.
        EXPECT_GT(Psnr(c.want, loaded.shown), 30.0);
    }
}

// Three upright bands, red, green and blue, on a picture twice as wide as high.
Raster Bands(int32_t width, int32_t height) {
    return Paint(width, height, [&](int32_t x, int32_t) {
        // Whole-number division gives 0, 1 or 2: at width 300 the bands are columns 0 to 99, 100
        // to 199 and 200 to 299.
        const int band = x * 3 / width;
        return Rgb{uint8_t(band == 0 ? 220 : 0), uint8_t(band == 1 ? 220 : 0), uint8_t(band == 2 ? 220 : 0)};
    });
}

TEST(ConvertPicture, ScalesToTheSizeAskedFilledOrFitted) {
    const std::string png = RgbPng(Bands(300, 150));
    // Large enough for the JPEG decoder to shrink it first.
    const std::string jpeg = EncodeJpeg(Bands(1200, 600), TJSAMP_444);
    struct Case {
        const char* name;
        const std::string& file;
        PictureSize size;
        int width, height;
        // The colour at the middle of the left, centre and right thirds.
        Rgb left, centre, right;
    };
    const Rgb red{220, 0, 0}, green{0, 220, 0}, blue{0, 0, 220};
    // Filling scales by the larger ratio and cuts the rest: for 30 x 60, 300 x 150 becomes 120 x
    // 60, and its middle 30 columns lie wholly in the green band. Fitting takes the smaller ratio:
    // 60 x 60 becomes 60 x 30, and 600 x 600 becomes 600 x 300, so it may enlarge too.
    const Case cases[] = {
        {"fill takes the middle", png, {30, 60, PictureFit::fill}, 30, 60, green, green, green},
        {"fill, wider than the picture", png, {90, 30, PictureFit::fill}, 90, 30, red, green, blue},
        {"fit keeps all of it", png, {60, 60, PictureFit::fit}, 60, 30, red, green, blue},
        {"fit, enlarged", png, {600, 600, PictureFit::fit}, 600, 300, red, green, blue},
        {"a JPEG shrunk by its decoder first", jpeg, {100, 50, PictureFit::fill}, 100, 50, red, green, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bmp;
        std::string error;
        PictureConversion conversion;
        ASSERT_TRUE(ConvertPicture(Bytes(c.file), bmp, error, conversion, c.size)) << error;
        EXPECT_EQ(conversion.width, c.width);
        EXPECT_EQ(conversion.height, c.height);
        // A check of the ratio that suits both files, 300 x 150 and 1200 x 600. What matters is
        // that the sides reported are those of the file and not of the result.
        EXPECT_EQ(conversion.sourceWidth * 150, conversion.sourceHeight * 300) << "the file's own size";
        const Loaded loaded = LoadAsTheLauncher(bmp);
        ASSERT_TRUE(loaded.loaded);
        ASSERT_EQ(loaded.shown.width, c.width);
        const Rgb thirds[3] = {c.left, c.centre, c.right};
        for (int i = 0; i < 3; ++i) {
            // The middle of each third, at 1/6, 3/6 and 5/6 of the width: columns 5, 15 and 25 of
            // 30. Staying away from the band edges keeps the blending of the scaler out of the
            // samples.
            const uint8_t* got = loaded.shown.At(c.width * (2 * i + 1) / 6, c.height / 2);
            const Rgb& want = thirds[i];
            EXPECT_NEAR(got[0], want.red, 12) << "third " << i;
            EXPECT_NEAR(got[1], want.green, 12) << "third " << i;
            EXPECT_NEAR(got[2], want.blue, 12) << "third " << i;
        }
    }
}

// An Exif TIFF block as a camera writes it: the header, then IFD0 at 8 with
// a Make entry and the Orientation entry, and no next IFD.
class Tiff {
public:
    // The mark at the front tells a reader the byte order, and the same flag steers the numbers
    // appended after it, so the two agree unless a test changes the bytes later.
    explicit Tiff(bool bigEndian) : big(bigEndian) { bytes = big ? "MM" : "II"; }
    Tiff& U16(uint32_t v) { return Put(v, 2); }
    Tiff& U32(uint32_t v) { return Put(v, 4); }
    // Appends text as it stands, since byte order applies to numbers and not to characters.
    Tiff& Raw(const std::string& raw) {
        bytes += raw;
        return *this;
    }
    std::string bytes;

private:
    Tiff& Put(uint32_t v, int n) {
        // Big-endian starts with the highest byte, little-endian with the lowest: 0x0112 becomes
        // 01 12 or 12 01. Bits above n bytes are dropped.
        for (int i = 0; i < n; ++i) bytes += char((v >> (8 * (big ? n - 1 - i : i))) & 0xFF);
        return *this;
    }
    bool big;
};

// Where the orientation's value starts, 30: after the 8-byte header, the 2-byte entry count, the
// 12-byte Make entry, and the 8 bytes of tag, type and count in its own entry. The tests cut the
// block here; it must follow any change to CameraTiff.
constexpr size_t orientationValueAt = 8 + 2 + 12 + 8;  // in the TIFF block

std::string CameraTiff(bool bigEndian, uint32_t orientation) {
    Tiff t(bigEndian);
    // With the 2-byte order mark, 42 and the offset make up the 8-byte header, so the directory
    // follows at offset 8 directly. The 2 is its number of entries.
    t.U16(42).U32(8).U16(2);
    t.U16(0x010F).U16(2).U32(4).Raw(std::string("Cam\0", 4));  // Make, ASCII, inline
    t.U16(0x0112).U16(3).U32(1).U16(orientation).U16(0);       // Orientation, SHORT
    // No further directory. The block is 8 + 2 + 2 * 12 + 4 = 38 bytes long.
    t.U32(0);
    return t.bytes;
}

std::string App1(const std::string& payload) {
    // A JPEG segment's length counts its own two bytes but not the marker, high byte first: 44
    // bytes of payload give 46, written 00 2E. The payload may be at most 65533 bytes.
    const size_t length = payload.size() + 2;
    return std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// The six bytes in front tell an Exif segment from other uses of APP1. Offsets inside the TIFF
// block count from the byte after them.
std::string ExifApp1(const std::string& tiff) { return App1(std::string("Exif\0\0", 6) + tiff); }

// `segments` placed right after the JPEG's start-of-image marker.
std::string WithSegments(const std::string& jpeg, const std::string& segments) {
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

// Six flat 8 x 8 blocks, colours A B C over D E F: no two orientations show
// it alike, and JPEG keeps flat blocks on its own 8 x 8 grid.
const Rgb blockColours[6] = {{230, 20, 20}, {20, 230, 20}, {20, 20, 230}, {230, 230, 20}, {20, 230, 230}, {230, 20, 230}};
Raster Blocks() {
    return Paint(24, 16, [](int32_t x, int32_t y) { return blockColours[(y / 8) * 3 + x / 8]; });
}

TEST(ConvertPicture, TurnsAJpegAsItsCameraRecorded) {
    // Quality 100 without colour subsampling, so the blocks keep their colours and the edges
    // between them stay sharp.
    const std::string jpeg = EncodeJpeg(Blocks(), TJSAMP_444, 0, 100);
    // The blocks as shown, row by row.
    const std::vector<std::string> shown[9] = {
        {},           {"ABC", "DEF"},      {"CBA", "FED"},      {"FED", "CBA"},      {"DEF", "ABC"},
        {"AD", "BE", "CF"}, {"DA", "EB", "FC"}, {"FC", "EB", "DA"}, {"CF", "BE", "AD"},
    };
    // The table above is indexed by the orientation itself, so entry 0 stays empty. Value 6, for
    // example, turns ABC over DEF a quarter clockwise: the left column, read upwards, becomes the
    // top row DA.
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(bigEndian ? "MM" : "II") + " orientation " + std::to_string(orientation));
            const std::string file = WithSegments(jpeg, ExifApp1(CameraTiff(bigEndian, orientation)));
            std::vector<unsigned char> bmp;
            std::string error;
            PictureConversion conversion;
            ASSERT_TRUE(ConvertPicture(Bytes(file), bmp, error, conversion)) << error;
            const std::vector<std::string>& rows = shown[orientation];
            // Taken from the expected rows, so orientations 5 to 8, which swap the sides, ask for
            // 16 x 24 instead of 24 x 16. The converter has to report the sides as shown, not as
            // stored.
            const int32_t width = int32_t(rows[0].size()) * 8, height = int32_t(rows.size()) * 8;
            EXPECT_EQ(conversion.sourceWidth, width);
            EXPECT_EQ(conversion.sourceHeight, height);
            EXPECT_EQ(conversion.turned, orientation != 1);
            const Loaded loaded = LoadAsTheLauncher(bmp);
            ASSERT_TRUE(loaded.loaded);
            ASSERT_EQ(loaded.shown.width, width);
            ASSERT_EQ(loaded.shown.height, height);
            for (size_t by = 0; by < rows.size(); ++by) {
                for (size_t bx = 0; bx < rows[by].size(); ++bx) {
                    const Rgb want = blockColours[rows[by][bx] - 'A'];
                    // The centre of each block, 4 pixels in from its corner, clear of the edges
                    // where JPEG and diffusion may mix colours.
                    const uint8_t* got = loaded.shown.At(int32_t(bx) * 8 + 4, int32_t(by) * 8 + 4);
                    EXPECT_NEAR(got[0], want.red, 12) << "block " << rows[by][bx];
                    EXPECT_NEAR(got[1], want.green, 12) << "block " << rows[by][bx];
                    EXPECT_NEAR(got[2], want.blue, 12) << "block " << rows[by][bx];
                }
            }
        }
    }
}

TEST(ConvertPicture, ChoosesTheDecoderShrinkAndTheFillFromTheTurnedSides) {
    // Stored 1600 x 400, shown 400 x 1600 (a quarter turn clockwise).
    const std::string file = WithSegments(EncodeJpeg(Bands(1600, 400), TJSAMP_444), ExifApp1(CameraTiff(true, 6)));
    struct Case {
        int atLeastWidth, atLeastHeight;
        int width, height;  // as read
    };
    // The sides asked for are minimums for the picture as shown. The first case would fit a half
    // of the stored 1600 x 400, so a reader that compares before turning shrinks to 200 x 800 as
    // shown and falls short of the width of 800.
    const Case cases[] = {
        {800, 200, 400, 1600},  // wider than shown: the whole
        {200, 800, 200, 800},   // a half keeps both
        {100, 400, 100, 400},   // a quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atLeastWidth) + " x " + std::to_string(c.atLeastHeight));
        Raster raster;
        std::string error;
        PictureReadSize wanted;
        wanted.atLeastWidth = c.atLeastWidth, wanted.atLeastHeight = c.atLeastHeight;
        ASSERT_TRUE(ReadPicture(reinterpret_cast<const uint8_t*>(file.data()), file.size(), raster, error, wanted))
            << error;
        EXPECT_EQ(raster.width, c.width);
        EXPECT_EQ(raster.height, c.height);
        // The size of the file is reported as shown and is the same whatever shrinking the decoder
        // does.
        EXPECT_EQ(wanted.fileWidth, 400);
        EXPECT_EQ(wanted.fileHeight, 1600);
    }
    // Filled to a tall size: the upright bands now lie across, red on top.
    std::vector<unsigned char> bmp;
    std::string error;
    PictureConversion conversion;
    // Filling 60 x 120 from 400 x 1600 scales to 60 x 240 and keeps rows 60 to 179. Red ends at
    // row 80 there, so the result has about 20 rows of red, 80 of green and 20 of blue; the three
    // samples below lie well inside them.
    ASSERT_TRUE(ConvertPicture(Bytes(file), bmp, error, conversion, {60, 120, PictureFit::fill})) << error;
    const Loaded loaded = LoadAsTheLauncher(bmp);
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.shown.width, 60);
    ASSERT_EQ(loaded.shown.height, 120);
    EXPECT_GT(loaded.shown.At(30, 5)[0], 200);    // the top of the middle: red
    EXPECT_GT(loaded.shown.At(30, 60)[1], 200);   // green
    EXPECT_GT(loaded.shown.At(30, 114)[2], 200);  // blue
}

TEST(JpegOrientation, TakesOneForWhatCannotBeRead) {
    const std::string jpeg = EncodeJpeg(Blocks(), TJSAMP_444);
    const std::string good = CameraTiff(false, 6);
    // Overwrites bytes in a copy of the block without changing its length, so a case breaks one
    // field and the others keep their offsets.
    auto with = [&](std::string tiff, size_t at, const std::string& bytes) { return tiff.replace(at, bytes.size(), bytes); };
    const std::string other = App1("metadata of another kind");
    struct Case {
        const char* name;
        std::string file;
        int orientation;
    };
    // Offsets into the block: 4 is the directory's place, 8 its entry count, 22 the orientation's
    // tag, 24 its type, 26 its count. The huge count also changes the tag, so the search finds
    // nothing and has to stop at the end of the data. "Exif" is a separate literal after \xff
    // because E is a hex digit and would join the escape.
    const Case cases[] = {
        {"readable", WithSegments(jpeg, ExifApp1(good)), 6},
        {"after another APP1", WithSegments(jpeg, other + ExifApp1(good)), 6},
        {"only the first Exif segment", WithSegments(jpeg, ExifApp1(CameraTiff(false, 9)) + ExifApp1(good)), 1},
        {"none", jpeg, 1},
        {"after the picture data starts", jpeg.substr(0, jpeg.size() - 2) + ExifApp1(good) + "\xff\xd9", 1},
        {"a TIFF block cut short", WithSegments(jpeg, ExifApp1(good.substr(0, 7))), 1},
        {"cut inside its entry", WithSegments(jpeg, ExifApp1(good.substr(0, orientationValueAt))), 1},
        {"the file ends inside the segment", WithSegments(jpeg, ExifApp1(good)).substr(0, 40), 1},
        {"a segment length past the file's end", std::string("\xff\xd8\xff\xe1\xff\xff" "Exif\0\0", 12) + good, 1},
        {"a segment length under two", std::string("\xff\xd8\xff\xe1\x00\x01", 6) + good, 1},
        {"no byte order", WithSegments(jpeg, ExifApp1(with(good, 0, "IM"))), 1},
        {"not 42", WithSegments(jpeg, ExifApp1(with(good, 2, "\x2b"))), 1},
        {"IFD0 past the end", WithSegments(jpeg, ExifApp1(with(good, 4, "\xf0\xff\xff\xff"))), 1},
        {"IFD0 at the segment's last byte", WithSegments(jpeg, ExifApp1(with(good, 4, std::string{char(good.size() - 1)}))), 1},
        {"IFD0 on the header itself", WithSegments(jpeg, ExifApp1(with(good, 4, std::string("\0", 1)))), 1},
        {"a huge entry count", WithSegments(jpeg, ExifApp1(with(with(good, 8, "\xff\xff"), 22, "\x0f\x01"))), 1},
        {"a value of many counts", WithSegments(jpeg, ExifApp1(with(good, 26, "\xff\xff\xff\xff"))), 1},
        {"a value of the wrong type", WithSegments(jpeg, ExifApp1(with(good, 24, "\x04"))), 1},
        {"a value of 0", WithSegments(jpeg, ExifApp1(CameraTiff(false, 0))), 1},
        {"a value of 9", WithSegments(jpeg, ExifApp1(CameraTiff(true, 9))), 1},
        {"a huge value", WithSegments(jpeg, ExifApp1(CameraTiff(true, 0xFFFF))), 1},
        {"a file that ends inside the entry", "\xff\xd8" + ExifApp1(good.substr(0, orientationValueAt + 1)), 1},
        {"no JPEG at all", good, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the bytes, so a read past them is seen by the sanitiser.
        const std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
        // Asked directly, since the answer 1 for an unreadable block looks the same in a converted
        // picture as a recorded 1.
        EXPECT_EQ(JpegOrientation(bytes.data(), bytes.size()), c.orientation);
        // The rest of a whole JPEG is still read, as stored.
        if (c.file.size() > jpeg.size()) {
            std::vector<unsigned char> bmp;
            std::string error;
            PictureConversion conversion;
            EXPECT_TRUE(ConvertPicture(Bytes(c.file), bmp, error, conversion)) << error;
            // Two cases record a readable 6 and must be turned; the others are converted as
            // stored, so damaged metadata does not cost the author the picture.
            EXPECT_EQ(conversion.turned, c.orientation != 1);
        }
    }
}

// The command as authors run it.
ToolRun Tapdisc(const std::string& arguments) { return RunTool("TAPDISC", arguments); }

// A fresh folder for each test, removed with its contents when the object goes. Paths from Save
// are good only as long as it lives, so it is declared before the files a test makes.
class Scratch {
public:
    Scratch() {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X characters.
        char pattern[] = "/tmp/tapdisc-picture-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string Save(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the path is handed to the command.
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
        return path + "/" + name;
    }
    std::vector<unsigned char> Read(const std::string& name) const {
        // A file that cannot be opened reads as empty, so a missing output shows up as a picture
        // that does not load.
        std::ifstream in(path + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string path;
};

TEST(TapdiscPicture, WritesThePictureAndSaysHowItWent) {
    const Scratch scratch;
    const std::string few = scratch.Save("few.png", PngInputs()[0].file);
    // 64 x 32 pixels of a gradient are 2048 colours, the number expected in the output, and far
    // too many to keep.
    const std::string many = scratch.Save("many.png", RgbPng(Gradient(64, 32)));

    ToolRun run = Tapdisc("picture " + few + " " + scratch.path + "/few.bmp");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("7 x 5 pixels, 2 colours"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("kept exactly"), std::string::npos) << run.output;
    EXPECT_TRUE(LoadAsTheLauncher(scratch.Read("few.bmp")).loaded);

    run = Tapdisc("picture " + many + " " + scratch.path + "/many.bmp");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("64 x 32 pixels, 2048 colours"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("quantised"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" dB"), std::string::npos) << run.output;
    EXPECT_TRUE(LoadAsTheLauncher(scratch.Read("many.bmp")).loaded);

    // Orientation 8 is a quarter turn, so the 24 x 16 blocks must be reported as 16 x 24.
    const std::string turned =
        scratch.Save("turned.jpg", WithSegments(EncodeJpeg(Blocks(), TJSAMP_444), ExifApp1(CameraTiff(true, 8))));
    run = Tapdisc("picture " + turned + " " + scratch.path + "/turned.bmp");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("16 x 24 pixels, turned as its camera recorded, "), std::string::npos) << run.output;
}

// A PNG chunk: length, type, data, and the CRC over type and data.
std::string PngChunk(const std::string& type, const std::string& data) {
    std::string out;
    // The length comes first, high byte first, and counts the data alone, without type or CRC; the
    // closing IEND therefore has 0.
    for (int i = 3; i >= 0; --i) out += char((data.size() >> (8 * i)) & 0xFF);
    const std::string body = type + data;
    out += body;
    // The CRC has to be right, or the reader would refuse the chunk as damaged before it came to
    // the sides the tests are about.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    for (int i = 3; i >= 0; --i) out += char((crc >> (8 * i)) & 0xFF);
    return out;
}

// A PNG that claims far more rows than its few bytes could ever unpack to.
std::string OverclaimingPng(uint32_t width, uint32_t height) {
    std::string header;
    for (uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i) header += char((v >> (8 * i)) & 0xFF);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, not interlaced
    // Two rows of zeros, each a filter byte and 3 bytes a pixel: 2 * 12289 = 24578 bytes at a
    // width of 4096, where 4096 rows would need about 50 million. The data is sound as far as it
    // goes, and zeros pack very small.
    const std::string rows(2 * (size_t(width) * 3 + 1), '\0');
    std::string packed(compressBound(uLong(rows.size())), '\0');
    // On the way in the room available, sized by compressBound for the worst case; on the way out
    // the length used, to which the string is then cut.
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) + PngChunk("IEND", "");
}

TEST(TapdiscPicture, RefusesWhatWouldReadWithoutEndOrTakeMemoryBeforeLooking) {
    const Scratch scratch;
    const std::string fifo = scratch.path + "/pipe.png";
    // Opening a FIFO to read waits for a writer, and none ever comes, so a command that opened it
    // without looking first would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 5000 x 5000 run-length coded in a few hundred bytes: runs of 255
    // pixels cannot cover it, only the decoder's fill of what they skip.
    BmpFile runs;
    runs.width = runs.height = 5000;
    runs.bitCount = 8;
    runs.compression = 1;
    runs.colourTable = std::string(1024, '\x20');
    // 200 runs of 255 are 51,000 pixels, where 5000 x 5000 needs 25 million. The runs themselves
    // are valid, so the refusal must come from comparing the file's length with its sides.
    for (int i = 0; i < 200; ++i) runs.pixels += std::string("\xff\x01", 2);
    runs.pixels += std::string("\x00\x01", 2);
    struct Case {
        const char* name;
        std::string path;
        const char* says;
    };
    // The first three are refused for what the path is, before any picture is read; the last three
    // for what their headers claim, before memory for the pixels is taken.
    const std::vector<Case> cases = {
        {"a device that reads without end", "/dev/zero", "not a regular file"},
        {"a FIFO no one writes to", fifo, "not a regular file"},
        {"a folder", scratch.path, "a folder"},
        {"a PNG of 4096 x 4096 in a few hundred bytes", scratch.Save("claims.png", OverclaimingPng(4096, 4096)),
         "more than a file of"},
        {"a run-length BMP of 5000 x 5000 in 1 KB", scratch.Save("runs.bmp", runs.Build()), "too short for 5000 x 5000"},
        {"a PNG beyond the pixels read", scratch.Save("wide.png", OverclaimingPng(32000, 32000)), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Tapdisc("picture " + c.path + " " + scratch.path + "/out.bmp");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // All cases name the same output, so one look after the loop covers them.
    EXPECT_NE(access((scratch.path + "/out.bmp").c_str(), F_OK), 0) << "nothing written on a refusal";
}

TEST(TapdiscPicture, RefusesWithAReasonAndTellsUsage) {
    const Scratch scratch;
    const std::string text = scratch.Save("notes.png", "not a picture");
    const std::string good = scratch.Save("good.png", PngInputs()[0].file);
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    // Status 2 is for a command line that is wrong, 1 for a picture or path that fails, 0 for help
    // that was asked for. The names a.bmp and b.bmp can be relative because that call must end at
    // its arguments.
    const std::vector<Case> cases = {
        {"picture", 2, "usage: tapdisc picture [--size WIDTHxHEIGHT [--fit]] IN OUT.bmp"},
        {"picture " + good, 2, "usage:"},
        {"picture " + good + " a.bmp b.bmp", 2, "usage:"},
        {"picture --frobnicate " + good, 2, "usage:"},
        {"picture --help", 0, "bKGD"},
        {"picture " + text + " " + scratch.path + "/out.bmp", 1, "not a PNG, JPEG or BMP picture"},
        {"picture " + scratch.path + "/missing.png " + scratch.path + "/out.bmp", 1, "cannot read"},
        {"picture " + good + " " + scratch.path + "/no/such/folder/out.bmp", 1, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = Tapdisc(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // The help has to name the colour that transparent pixels get without a bKGD chunk, the same
    // white the conversion tests expect.
    EXPECT_NE(Tapdisc("picture --help").output.find("white"), std::string::npos);
    EXPECT_NE(access((scratch.path + "/out.bmp").c_str(), F_OK), 0) << "nothing written on a refusal";
}

}  // namespace
