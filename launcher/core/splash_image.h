#pragma once
// The launcher's splash picture: one device-independent bitmap read from a
// BMP file with a 40-byte info header or a 12-byte core header.
//
// Choices where the file format leaves the platform room to misbehave:
// - Load allocates nothing larger than the file can still supply: pixel data
//   claimed beyond the file's end, or of 2^31 bytes or more (even where a
//   file is that large), fails at once, without the allocation.
// - A 16- or 32-bit picture with colour masks (BI_BITFIELDS) keeps the three
//   masks that follow its 40-byte header in a block of their own, beside
//   `header`, which stays the info header and its colour entries. A file
//   that ends inside them, or whose pixels begin where they would be, loads
//   without them.
// - Draw never lets the platform read beyond `header`, the masks or
//   `pixels`. It hands over a copy of the header that asks for nothing it
//   lacks: with the masks kept they follow the copy and the picture shows in
//   its own colours; masks announced but not kept (not in the file, four
//   masks, or a bit count that has none) give the default masks (BI_RGB);
//   more than 8 bits per pixel draw with biClrUsed 0, so a colour table such
//   a picture carries is never asked for; a biClrUsed above the entries held
//   is taken as 0 (all of them); a compressed picture's biSizeImage is the
//   block's size. An uncompressed pixel block shorter than its rows need is
//   drawn from a zero-padded copy (the missing rows show black), up to
//   64 MiB; a picture that would need more, or has no width or no height, or
//   is compressed with no pixel bytes at all, is not drawn (0).
// - A top-down picture (negative biHeight) is shown upright: Height() gives
//   the height in pixels, |biHeight|, so the window is sized to it, and the
//   platform is asked for that many rows with the header's sign kept.
// All sizes are worked out in 64 bits: on the 32-bit target a 32-bit product
// wraps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/graphics/graphics.h"

// A zero-filled block owned by its holder.
class ByteBlock {
public:
    // False, and the block empty, when memory is short. The data starts on
    // a multiple of `alignment`, a power of two.
    bool Allocate(uint64_t size, size_t alignment = 1);
    void Release();
    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    size_t Size() const { return size; }
    explicit operator bool() const { return data != nullptr; }

private:
    struct FreeBytes {
        void operator()(uint8_t* data) const;
    };
    std::unique_ptr<uint8_t, FreeBytes> bytes;  // as allocated
    uint8_t* data = nullptr;                    // inside bytes, aligned
    size_t size = 0;
};

// Where the pixel block starts: a page, as a plain read's buffer would. The
// system copies a file into a block 16 bytes past a page (where a large
// calloc block starts) markedly slower on some machines.
inline constexpr size_t pixelAlignment = 4096;

struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// The BMP file's layout: its file header, then a 40-byte info header or a
// 12-byte core header.
inline constexpr size_t bmpFileHeaderSize = 14;
inline constexpr size_t bmpInfoHeaderSize = 40;
inline constexpr size_t bmpCoreHeaderSize = 12;
// biCompression values with colour masks.
inline constexpr uint32_t bmpBitfields = 3;
inline constexpr uint32_t bmpAlphaBitfields = 6;

// The info header's fields, as the loader and Draw read them.
struct InfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: stored top-down
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};
// The fields of the 40 bytes at `header`; all 0 when fewer are there.
InfoHeader ReadInfoHeader(ByteView header);

// How Draw hands a picture to the platform.
struct DrawPlan {
    bool drawable = false;
    int32_t width = 0;
    int32_t height = 0;  // rows, always positive
    std::vector<uint8_t> info;  // the header copy: 40 + 4N bytes, then the masks if drawn with them
    uint64_t pixelBytes = 0;    // what the platform reads from the pixel block
};

inline constexpr uint64_t maxPaddedPixels = uint64_t{64} << 20;

inline constexpr size_t colourMaskBytes = 12;  // red, green, blue

// `header` is 40 + 4N bytes (the info header and N colour entries); `masks`
// the picture's colour masks, or none.
DrawPlan PlanDraw(ByteView header, ByteView masks, size_t pixelsSize);

class SplashImage {
public:
    SplashImage() = default;
    virtual ~SplashImage() { Free(); }
    SplashImage(const SplashImage&) = delete;
    SplashImage& operator=(const SplashImage&) = delete;

    // True when the whole picture was read. A failed load may leave blocks
    // with the image until the next Load or Free.
    bool Load(FileOpener& files, const std::string& fileName);
    void Free();
    int32_t Width() const;
    // |biHeight| (a top-down picture has a negative one).
    int32_t Height() const;
    // False for more than 8 bits per pixel (the holder keeps what it held),
    // when the block cannot be allocated or the platform makes no palette.
    bool BuildPalette(PaletteHolder& palette);
    // The platform's result; 0 when there is nothing that can be drawn.
    int Draw(DibDrawer& drawer, int32_t x, int32_t y) const;

    ByteView Header() const { return {header.Data(), header.Size()}; }
    ByteView ColourTable() const { return {colourTable, colourTable ? header.Size() - 40 : 0}; }
    // The three colour masks read from the file, or none.
    ByteView Masks() const { return {masks.Data(), masks.Size()}; }
    ByteView Pixels() const { return {pixels.Data(), pixels.Size()}; }
    ByteView PaletteBlock() const { return {paletteBlock.Data(), paletteBlock.Size()}; }

private:
    ByteBlock header;
    const uint8_t* colourTable = nullptr;  // inside header, never freed by itself
    ByteBlock masks;
    ByteBlock pixels;
    ByteBlock paletteBlock;
};
