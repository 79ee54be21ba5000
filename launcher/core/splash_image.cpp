#include "launcher/core/splash_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "launcher/core/splash_placement.h"

namespace {

constexpr size_t fileHeaderSize = bmpFileHeaderSize;
constexpr size_t infoHeaderSize = bmpInfoHeaderSize;
constexpr size_t coreHeaderSize = bmpCoreHeaderSize;
constexpr size_t logPaletteSize = 4 + 4 * 256;
constexpr uint32_t biRgb = 0;
constexpr uint32_t biBitfields = bmpBitfields;
constexpr uint32_t biAlphaBitfields = bmpAlphaBitfields;

// Info header field offsets.
constexpr size_t biSizeAt = 0;
constexpr size_t biWidthAt = 4;
constexpr size_t biHeightAt = 8;
constexpr size_t biPlanesAt = 12;
constexpr size_t biBitCountAt = 14;
constexpr size_t biCompressionAt = 16;
constexpr size_t biSizeImageAt = 20;
constexpr size_t biClrUsedAt = 32;

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t Get32(const uint8_t* at) {
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

int32_t GetSigned32(const uint8_t* at) {
    const uint32_t value = Get32(at);
    return value <= 0x7FFFFFFFu ? static_cast<int32_t>(value)
                                : static_cast<int32_t>(static_cast<int64_t>(value) - (int64_t{1} << 32));
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

// N: 2^biBitCount colour entries up to 8 bits per pixel, none above.
uint32_t ColourCount(uint16_t bitCount) { return bitCount <= 8 ? uint32_t{1} << bitCount : 0; }

// True only when all `count` bytes came.
bool ReadFully(ReadableFile& file, uint8_t* buffer, uint32_t count) {
    const ReadResult got = file.Read(buffer, count);
    return got.status == FileStatus::Ok && got.count == count;
}

// Masks that a platform draws with: BI_BITFIELDS, which only 16 and 32 bits
// per pixel have.
bool HasColourMasks(const uint8_t* info) {
    const uint16_t bitCount = Get16(info + biBitCountAt);
    return Get32(info + biCompressionAt) == biBitfields && (bitCount == 16 || bitCount == 32);
}

// The 12-byte core header as a 40-byte info header: sizes unsigned 16-bit,
// the fields the core header lacks 0.
void ConvertCoreHeader(const uint8_t* core, uint8_t* info) {
    std::memset(info, 0, infoHeaderSize);
    Put32(info + biSizeAt, infoHeaderSize);
    Put32(info + biWidthAt, Get16(core + 4));
    Put32(info + biHeightAt, Get16(core + 6));
    Put16(info + biPlanesAt, Get16(core + 8));
    Put16(info + biBitCountAt, Get16(core + 10));
}

}  // namespace

bool ByteBlock::Allocate(uint64_t newSize, size_t alignment) {
    Release();
    const uint64_t slack = alignment - 1;
    if (newSize > std::numeric_limits<size_t>::max() - slack) return false;
    // Never zero bytes, so an empty picture still has a block to point at.
    const size_t wanted = std::max<size_t>(static_cast<size_t>(newSize), 1) + static_cast<size_t>(slack);
    // calloc rather than clearing a block ourselves: a large block comes
    // fresh from the system, zero already, and clearing it would be one more
    // pass over a picture that the read then fills anyway. The slack before
    // the aligned start is never touched, so it costs no memory but the page
    // the allocator's own header lies on.
    bytes.reset(static_cast<uint8_t*>(std::calloc(wanted, 1)));
    if (!bytes) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(bytes.get());
    data = bytes.get() + ((alignment - start % alignment) % alignment);
    size = static_cast<size_t>(newSize);
    return true;
}

void ByteBlock::FreeBytes::operator()(uint8_t* data) const { std::free(data); }

void ByteBlock::Release() {
    bytes.reset();
    data = nullptr;
    size = 0;
}

bool SplashImage::Load(FileOpener& files, const std::string& fileName) {
    Free();
    OpenResult opened = files.OpenExclusive(fileName);
    if (opened.status != FileStatus::Ok) return false;
    ReadableFile& file = *opened.file;

    uint8_t fileHeader[fileHeaderSize];
    if (!ReadFully(file, fileHeader, fileHeaderSize) || Get16(fileHeader) != 0x4D42) return false;
    const uint32_t bfSize = Get32(fileHeader + 2);
    const uint32_t bfOffBits = Get32(fileHeader + 10);

    // Read whole for both kinds: a core-header file is at least 54 bytes too.
    uint8_t info[infoHeaderSize];
    if (!ReadFully(file, info, infoHeaderSize)) return false;
    const uint32_t headerKind = Get32(info + biSizeAt);
    if (headerKind == coreHeaderSize) {
        uint8_t core[coreHeaderSize];
        if (!file.Seek(fileHeaderSize) || !ReadFully(file, core, coreHeaderSize)) return false;
        ConvertCoreHeader(core, info);
    } else if (headerKind != infoHeaderSize) {
        return false;
    }

    const uint32_t colours = ColourCount(Get16(info + biBitCountAt));
    if (!header.Allocate(infoHeaderSize + 4 * uint64_t{colours})) return false;
    std::memcpy(header.Data(), info, infoHeaderSize);
    uint8_t* table = header.Data() + infoHeaderSize;
    if (colours > 0) {
        if (headerKind == infoHeaderSize) {
            if (!ReadFully(file, table, 4 * colours)) return false;
        } else {
            // Entry by entry, counts unchecked: an entry past the file's end
            // keeps what came of it and zeros for the rest.
            for (uint32_t i = 0; i < colours; ++i) {
                uint8_t entry[3] = {};
                if (file.Read(entry, 3).status != FileStatus::Ok) return false;
                std::memcpy(table + 4 * i, entry, 3);
            }
        }
        colourTable = table;
    }
    // Right behind the header (no colour entries at these bit counts), where
    // the file leaves room for them before its pixels: some writers announce
    // masks and put the pixels there instead.
    constexpr uint32_t masksEnd = fileHeaderSize + infoHeaderSize + colourMaskBytes;
    if (headerKind == infoHeaderSize && HasColourMasks(info) && bfOffBits >= masksEnd) {
        uint8_t fileMasks[colourMaskBytes];
        const ReadResult got = file.Read(fileMasks, colourMaskBytes);
        if (got.status != FileStatus::Ok) return false;
        if (got.count == colourMaskBytes) {
            if (!masks.Allocate(colourMaskBytes)) return false;
            std::memcpy(masks.Data(), fileMasks, colourMaskBytes);
        }
    }

    const uint32_t sizeImage = Get32(info + biSizeImageAt);
    const uint32_t pixelCount = sizeImage != 0 ? sizeImage : bfSize - bfOffBits;
    // 2^31 bytes and more are never read in full, whatever the file holds.
    if (pixelCount >= 0x80000000u) return false;
    // What the file cannot supply is not allocated; no pixels at all read
    // fine wherever bfOffBits points.
    const std::optional<uint64_t> fileSize = file.Size();
    if (fileSize && pixelCount > 0 && uint64_t{bfOffBits} + pixelCount > *fileSize) return false;
    if (!pixels.Allocate(pixelCount, pixelAlignment)) return false;
    return file.Seek(bfOffBits) && ReadFully(file, pixels.Data(), pixelCount);
}

void SplashImage::Free() {
    header.Release();
    masks.Release();
    pixels.Release();
    paletteBlock.Release();
    colourTable = nullptr;
}

int32_t SplashImage::Width() const { return header ? GetSigned32(header.Data() + biWidthAt) : 0; }

int32_t SplashImage::Height() const {
    if (!header) return 0;
    return SplashPictureHeight(GetSigned32(header.Data() + biHeightAt));
}

bool SplashImage::BuildPalette(PaletteHolder& palette) {
    if (!header) return false;
    const uint16_t bitCount = Get16(header.Data() + biBitCountAt);
    if (bitCount > 8) return false;
    if (!paletteBlock.Allocate(logPaletteSize)) return false;
    const uint32_t colours = ColourCount(bitCount);
    uint8_t* block = paletteBlock.Data();
    Put16(block, 0x300);
    Put16(block + 2, colours);
    const uint8_t* table = header.Data() + infoHeaderSize;
    for (uint32_t i = 0; i < colours; ++i) {
        // Blue, green, red in the table; red, green, blue, flags in the palette.
        block[4 + 4 * i] = table[4 * i + 2];
        block[5 + 4 * i] = table[4 * i + 1];
        block[6 + 4 * i] = table[4 * i];
    }
    return palette.CreateFrom(block, logPaletteSize);
}

InfoHeader ReadInfoHeader(ByteView header) {
    InfoHeader fields;
    if (!header || header.size < infoHeaderSize) return fields;
    const uint8_t* info = header.data;
    fields.size = Get32(info + biSizeAt);
    fields.width = GetSigned32(info + biWidthAt);
    fields.height = GetSigned32(info + biHeightAt);
    fields.planes = Get16(info + biPlanesAt);
    fields.bitCount = Get16(info + biBitCountAt);
    fields.compression = Get32(info + biCompressionAt);
    fields.sizeImage = Get32(info + biSizeImageAt);
    fields.clrUsed = Get32(info + biClrUsedAt);
    return fields;
}

DrawPlan PlanDraw(ByteView header, ByteView masks, size_t pixelsSize) {
    DrawPlan plan;
    if (!header || header.size < infoHeaderSize) return plan;
    const int32_t width = GetSigned32(header.data + biWidthAt);
    const int32_t height = GetSigned32(header.data + biHeightAt);
    if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return plan;
    const uint16_t bitCount = Get16(header.data + biBitCountAt);
    const uint32_t colours = ColourCount(bitCount);
    if (header.size < infoHeaderSize + 4 * size_t{colours}) return plan;

    const bool withMasks = HasColourMasks(header.data) && masks && masks.size >= colourMaskBytes;
    plan.info.assign(header.data, header.data + infoHeaderSize + 4 * size_t{colours});
    // The platform takes the masks from where the colour table would begin;
    // at 16 and 32 bits there are no colour entries, so that is the end.
    if (withMasks) plan.info.insert(plan.info.end(), masks.data, masks.data + colourMaskBytes);
    uint8_t* info = plan.info.data();
    const uint32_t clrUsed = Get32(info + biClrUsedAt);
    if (bitCount > 8 || clrUsed > colours) Put32(info + biClrUsedAt, 0);
    uint32_t compression = Get32(info + biCompressionAt);
    if (!withMasks && (compression == biBitfields || compression == biAlphaBitfields)) {
        compression = biRgb;
        Put32(info + biCompressionAt, biRgb);
    }

    plan.width = width;
    plan.height = height < 0 ? -height : height;
    if (compression == biRgb || compression == biBitfields) {
        const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
        // Even 64 bits wrap for a bit count no platform draws (65 bits by
        // 2^30 rows is 2^64 bytes).
        if (stride != 0 && uint64_t(plan.height) > std::numeric_limits<uint64_t>::max() / stride) return plan;
        plan.pixelBytes = stride * uint64_t(plan.height);
        if (plan.pixelBytes > pixelsSize && plan.pixelBytes > maxPaddedPixels) return plan;
    } else {
        // A compressed picture is read no further than biSizeImage says; 0
        // there would leave its size open, and with no bytes there is nothing
        // to draw anyway.
        if (pixelsSize == 0) return plan;
        Put32(info + biSizeImageAt, static_cast<uint32_t>(std::min<uint64_t>(pixelsSize, 0xFFFFFFFFu)));
        plan.pixelBytes = pixelsSize;
    }
    plan.drawable = true;
    return plan;
}

int SplashImage::Draw(DibDrawer& drawer, int32_t x, int32_t y) const {
    if (!header || !pixels) return 0;
    const DrawPlan plan = PlanDraw(Header(), Masks(), pixels.Size());
    if (!plan.drawable) return 0;
    const uint8_t* bits = pixels.Data();
    size_t bitsSize = pixels.Size();
    ByteBlock padded;
    if (plan.pixelBytes > bitsSize) {
        if (!padded.Allocate(plan.pixelBytes)) return 0;
        std::memcpy(padded.Data(), bits, bitsSize);
        bits = padded.Data();
        bitsSize = padded.Size();
    }
    return drawer.DrawDib(x, y, plan.width, plan.height, plan.info.data(), plan.info.size(), bits, bitsSize);
}
