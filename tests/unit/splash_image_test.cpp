/*
 * Checks how a BMP file turns into blocks in memory, a logical palette and a draw call, with the
 * file system, the palette and the drawing surface replaced by fakes. A test fills in a BmpFile,
 * builds its bytes, loads them through the fixture and compares the blocks the image keeps with
 * what the builder put in. BuildPalette and Draw work on the blocks of the last Load, so a test
 * loads before it calls them. Many tests load several pictures into the same image, so a Load
 * often runs over what the previous one left.
 */
#include "launcher/core/splash_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/fake_files.h"
#include "fakes/fake_graphics.h"

namespace {

// Copies the view by its size, so zero bytes inside it survive and two blocks compare by content
// rather than by address.
std::string Bytes(ByteView view) { return {reinterpret_cast<const char*>(view.data), view.size}; }

// Puts a little-endian number together from its last byte down to its first: for 2C 01, v becomes
// 1 and then 0x100 | 0x2C = 300. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the higher bits. A count above 4 would push the top bytes out of the result.
uint32_t Le(const std::string& bytes, size_t at, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// `count` entries of distinct colours, 4 bytes each.
std::string Palette(int count) {
    std::string table;
    for (int i = 0; i < count; ++i) {
        // The first byte is the index itself, so up to 256 entries stay distinct even though i * 3
        // wraps: entry 100 gets 300 - 256 = 44 there.
        table += Bgr0(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i));
    }
    return table;
}

// The factor 7 is odd, so the bytes (1, 8, 15, ...) run through all 256 values before they repeat.
// Data read from a place that is off by less than 256 bytes therefore does not compare equal.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

class SplashImageTest : public ::testing::Test {
protected:
    FakeFiles files;
    SplashImage image;

    // The open count is checked whether or not the load succeeds, so refused files also show that
    // the early ways out of Load close the file. It has to be an EXPECT: the ASSERT macros return
    // without a value and do not compile in a function returning bool.
    bool LoadBytes(const std::string& bytes) {
        files.Add("pic.bmp", bytes);
        const bool loaded = image.Load(files, "pic.bmp");
        EXPECT_EQ(files.openCount, 0) << "the file is closed again";
        return loaded;
    }
};

TEST_F(SplashImageTest, LoadsInfoHeaderPicturesOfEachDepth) {
    struct Case {
        uint16_t bitCount;
        int32_t width, height;
    };
    for (const Case& c : std::vector<Case>{{1, 9, 3}, {4, 5, 2}, {8, 3, 4}, {24, 3, 2}, {32, 2, 2}, {16, 3, 1}}) {
        BmpFile bmp;
        bmp.bitCount = c.bitCount;
        bmp.width = c.width;
        bmp.height = c.height;
        // Up to 8 bits the table has one entry for each possible pixel value, 1 << 4 = 16 for
        // instance. Deeper pictures hold their colours in the pixels and get no table here.
        const int colours = c.bitCount <= 8 ? 1 << c.bitCount : 0;
        bmp.colourTable = Palette(colours);
        // Rows are padded to whole groups of 4 bytes. Three pixels of 24 bits are 72 bits, (72 +
        // 31) / 32 = 3 groups or 12 bytes, and two such rows make 24 bytes.
        bmp.pixels = Pattern((c.width * c.bitCount + 31) / 32 * 4 * c.height);
        ASSERT_TRUE(LoadBytes(bmp.Build())) << c.bitCount;
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        const std::string header = Bytes(image.Header());
        EXPECT_EQ(header, bmp.Header() + bmp.colourTable) << "kept fields are copied unchanged";
        EXPECT_EQ(Bytes(image.Pixels()), bmp.pixels);
        if (colours > 0) {
            // The colour table is no block of its own: its view points into the header block,
            // right behind the 40 header bytes, so it is valid only as long as that block.
            EXPECT_EQ(image.ColourTable().data, image.Header().data + 40);
            EXPECT_EQ(Bytes(image.ColourTable()), bmp.colourTable);
        } else {
            EXPECT_FALSE(image.ColourTable());
        }
    }
}

// A 12-byte core header has to come out as a 40-byte info header and its 3-byte colours as 4-byte
// entries, so code that works on a loaded picture sees one layout only.
TEST_F(SplashImageTest, ConvertsACoreHeaderAndItsThreeByteEntries) {
    BmpFile bmp;
    bmp.headerSize = 12;
    // Read as a signed 16-bit number, 40000 would turn into -25536. At 4 bits a row takes 20000
    // bytes, which needs no padding.
    bmp.width = 40000;  // unsigned 16 bits in a core header
    bmp.height = 2;
    bmp.bitCount = 4;
    bmp.planes = 1;
    for (int i = 0; i < 16; ++i) bmp.colourTable += std::string{char(i), char(i + 16), char(i + 32)};
    bmp.pixels = Pattern(20000 * 2);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    const std::string header = Bytes(image.Header());
    // Sixteen entries grow from 48 bytes in the file to 64 in memory.
    ASSERT_EQ(header.size(), 40u + 64u);
    EXPECT_EQ(Le(header, 0, 4), 40u);
    EXPECT_EQ(Le(header, 4, 4), 40000u);
    EXPECT_EQ(Le(header, 8, 4), 2u);
    EXPECT_EQ(Le(header, 12, 2), 1u);
    EXPECT_EQ(Le(header, 14, 2), 4u);
    // The core header has no counterpart for the fields from offset 16 on, so these 24 bytes must
    // be zero and not left undefined.
    EXPECT_EQ(header.substr(16, 24), std::string(24, '\0'));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(header.substr(40 + 4 * i, 4), Bgr0(uint8_t(i), uint8_t(i + 16), uint8_t(i + 32))) << i;
    }
    EXPECT_EQ(Bytes(image.Pixels()), bmp.pixels) << "S is bfSize - bfOffBits";
}

TEST_F(SplashImageTest, CoreFileShorterThanFiftyFourBytesDoesNotLoad) {
    BmpFile bmp;
    bmp.headerSize = 12;
    bmp.bitCount = 1;
    bmp.colourTable = std::string(6, '\x7f');
    bmp.pixels = std::string(4, '\x01');
    const std::string bytes = bmp.Build();
    ASSERT_LT(bytes.size(), 54u);
    // The picture is complete with 14 + 12 + 6 + 4 = 36 bytes, yet the load asks for 54, the
    // length of a file header plus an info header, whichever header the file really has.
    EXPECT_FALSE(LoadBytes(bytes));
    // Padded to 54 bytes behind the pixels, the same picture loads.
    EXPECT_TRUE(LoadBytes(bytes + std::string(54 - bytes.size(), '\0')));
}

TEST_F(SplashImageTest, CoreColourTableCutShortKeepsWhatCame) {
    // bfOffBits points into the table, so the pixels are there although the
    // table runs past the end of the file.
    BmpFile bmp;
    bmp.headerSize = 12;
    bmp.bitCount = 8;
    // Thirteen whole entries of 3 bytes and two bytes of a fourteenth, where an 8-bit picture
    // calls for 256 entries or 768 bytes.
    bmp.colourTable = std::string(39, '\x11') + "\x22\x33";
    bmp.bfOffBits = 26;
    bmp.sizeImage = 0;
    std::string bytes = bmp.Build();
    // Writing the lowest byte is enough for a file this short: 14 + 12 + 41 = 67. The pixel size
    // then becomes 67 - 26 = 41 bytes, which the file does hold.
    bytes[2] = static_cast<char>(bytes.size());  // bfSize
    ASSERT_TRUE(LoadBytes(bytes));
    const std::string table = Bytes(image.ColourTable());
    // Entry 13 starts at 13 * 4 = 52 in the converted table. It gets the two bytes that were there
    // and zeros for the rest. The explicit length 4 is needed because the literal contains zero
    // bytes.
    EXPECT_EQ(table.substr(52, 4), std::string("\x22\x33\0\0", 4));
    EXPECT_EQ(table.substr(56), std::string(1024 - 56, '\0'));
}

TEST_F(SplashImageTest, EightBitsGetTwoHundredFiftySixEntriesWhateverClrUsedSays) {
    BmpFile bmp;
    bmp.bitCount = 8;
    bmp.width = 4;
    bmp.height = 300;
    // The file says 2 and stores 2 entries. The load goes by the bit count instead and takes 256 *
    // 4 = 1024 bytes from behind the header.
    bmp.clrUsed = 2;
    bmp.colourTable = Bgr0(1, 2, 3) + Bgr0(4, 5, 6);
    // The 1200 bytes are more than the 1016 the table takes beyond its own 8, so the table can be
    // filled without reaching the end of the file.
    bmp.pixels = Pattern(4 * 300);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    const std::string table = Bytes(image.ColourTable());
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_EQ(table.substr(8), bmp.pixels.substr(0, 1016)) << "the bytes that follow become entries";
    FakePalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    EXPECT_EQ(Le(palette.blocks.at(0), 2, 2), 256u);
}

TEST_F(SplashImageTest, RefusesWhatTheLoaderCannotRead) {
    BmpFile good;
    good.bitCount = 8;
    good.colourTable = Palette(256);
    good.pixels = Pattern(4);
    // The complete file has 14 + 40 + 1024 + 4 = 1082 bytes. The variants below start from it, so
    // a refusal comes from the one thing changed.
    const std::string goodBytes = good.Build();

    auto withHeaderSize = [&](uint32_t size) {
        BmpFile bmp = good;
        bmp.headerSize = size;
        return bmp.Build();
    };
    auto withSizeImage = [&](uint32_t sizeImage) {
        BmpFile bmp = good;
        bmp.sizeImage = sizeImage;
        return bmp.Build();
    };
    BmpFile offPast = good;
    offPast.bfSize = 1000;
    offPast.bfOffBits = 1001;  // biSizeImage 0: S wraps to 2^32 - 1
    std::string notBm = goodBytes;
    notBm[1] = 'A';

    // The cuts stop one byte before a part is complete: 13 of 14, 53 of 54, 1023 of 1024 table
    // bytes, and the last pixel byte. A biSizeImage of 5 likewise asks for one byte more than the
    // 4 there are. This pins the limits exactly and not just roughly.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"13 bytes", goodBytes.substr(0, 13)},
        {"not BM", notBm},
        {"header cut at 53 bytes", goodBytes.substr(0, 53)},
        {"108-byte header", withHeaderSize(108)},
        {"124-byte header", withHeaderSize(124)},
        {"64-byte header", withHeaderSize(64)},
        {"zero header size", withHeaderSize(0)},
        {"colour table cut short", goodBytes.substr(0, 54 + 1023)},
        {"pixels cut short", goodBytes.substr(0, goodBytes.size() - 1)},
        {"biSizeImage beyond the file", withSizeImage(5)},
        {"bfOffBits past bfSize", offPast.Build()},
        {"two gigabytes claimed", withSizeImage(0x80000000u)},
        {"four gigabytes claimed", withSizeImage(0xFFFFFFFFu)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(LoadBytes(bytes)) << what;
    }
    // The unchanged file loads after all the refusals, so the cases failed for their own defect,
    // and a failed load leaves the image usable for the next one.
    EXPECT_TRUE(LoadBytes(goodBytes));
}

TEST_F(SplashImageTest, FailedLoadKeepsItsBlocksUntilFreed) {
    BmpFile bmp;
    bmp.bitCount = 8;
    bmp.colourTable = Palette(100);  // cut short
    EXPECT_FALSE(LoadBytes(bmp.Build()));
    // The file holds 400 of the 1024 table bytes. The block has its full size all the same,
    // because it is made before the table is read. A header that is present is thus no sign of a
    // successful load; only the result of Load tells.
    EXPECT_EQ(image.Header().size, 40u + 1024u);
    EXPECT_FALSE(image.ColourTable()) << "set only once the table was read";
    EXPECT_FALSE(image.Pixels());
    image.Free();
    EXPECT_FALSE(image.Header());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

TEST_F(SplashImageTest, HugeClaimFailsWithoutAllocatingOrReadingThePixels) {
    BmpFile bmp;
    bmp.bitCount = 24;
    // This is 16 below 2^31, so it does not fall under the limit tried further down. Here the
    // claim fails against the 100 bytes the file is known to have.
    bmp.sizeImage = 0x7FFFFFF0u;
    bmp.pixels = Pattern(46);
    const std::string bytes = bmp.Build();
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_FALSE(LoadBytes(bytes));
    EXPECT_FALSE(image.Pixels());
    // A third read would be the pixels. The claim has to be turned down before that, and before a
    // block of nearly 2 GiB is requested.
    EXPECT_EQ(files.reads.size(), 2u) << "file header and info header only";

    // 2^31 bytes and more fail whether the file's size is unknown or large
    // enough to hold them.
    for (uint32_t claim : {0x80000000u, 0xFFFFFFFFu}) {
        BmpFile big = bmp;
        big.sizeImage = claim;
        files.Add("unknown.bmp", big.Build()).sizeKnown = false;
        // The sum is made in 64 bits, since 54 + 0xFFFFFFFF + 4096 does not fit in 32. The file
        // then claims room for the pixels, so comparing with the file size alone would let the
        // load go on.
        files.Add("large.bmp", big.Build()).claimedSize = uint64_t{54} + claim + 4096;
        for (const char* name : {"unknown.bmp", "large.bmp"}) {
            // Cleared for each load, so the count below covers this load and not the ones before
            // it.
            files.reads.clear();
            EXPECT_FALSE(image.Load(files, name)) << name << " " << claim;
            EXPECT_FALSE(image.Pixels()) << name << " " << claim;
            EXPECT_EQ(files.reads.size(), 2u) << name << " " << claim;
        }
    }
}

// The pixel block starts on a page, as a plain read's buffer does, for
// pictures of any size, and it is still zero where the file falls short.
TEST_F(SplashImageTest, PixelBlockStartsOnAPageAndIsZeroBeyondAShortFile) {
    // No bytes, less than a page, exactly one page, just over a page, and many pages.
    for (size_t size : {size_t{0}, size_t{3}, size_t{4096}, size_t{5000}, size_t{1} << 20}) {
        BmpFile bmp;
        bmp.bitCount = 24;
        bmp.pixels = Pattern(size);
        ASSERT_TRUE(LoadBytes(bmp.Build())) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Pixels().data) % 4096, 0u) << size;
        EXPECT_EQ(Bytes(image.Pixels()), bmp.pixels) << size;
    }

    // A file that does not tell its size and ends 100 bytes early: the load
    // fails, and the block it keeps holds what came and zeros after it.
    BmpFile bmp;
    bmp.bitCount = 24;
    bmp.pixels = Pattern(6000);
    const std::string bytes = bmp.Build();
    // With the size unknown the load cannot notice the missing bytes beforehand. It makes the
    // block, reads the pixels and fails only when the data ends.
    files.Add("short.bmp", bytes.substr(0, bytes.size() - 100)).sizeKnown = false;
    EXPECT_FALSE(image.Load(files, "short.bmp"));
    ASSERT_EQ(image.Pixels().size, 6000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Pixels().data) % 4096, 0u);
    // Of the 6000 bytes 5900 came. The other 100 must read as zeros, not as whatever the memory
    // held before.
    EXPECT_EQ(Bytes(image.Pixels()), bmp.pixels.substr(0, 5900) + std::string(100, '\0'));
}

TEST_F(SplashImageTest, SizeFromBfSizeWhenBiSizeImageIsZero) {
    BmpFile bmp;
    bmp.pixels = Pattern(12);
    bmp.bfSize = 54 + 8;  // the last 4 bytes lie beyond bfSize
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    // bfSize - bfOffBits is 62 - 54 = 8, so the last 4 of the 12 bytes in the file are left out.
    EXPECT_EQ(Bytes(image.Pixels()), bmp.pixels.substr(0, 8));
    // biSizeImage wins when set.
    bmp.sizeImage = 10;
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    EXPECT_EQ(image.Pixels().size, 10u);
    // Nothing at all: bfSize equal to bfOffBits.
    bmp.sizeImage = 0;
    bmp.bfSize = 54;
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    // A view is true when there is a block, even one of no bytes. An empty picture can so be told
    // from one whose pixels were not loaded.
    EXPECT_TRUE(image.Pixels());
    EXPECT_EQ(image.Pixels().size, 0u);
    // Nothing to read, so a bfOffBits past the end of the file does no harm.
    bmp.bfSize = 5000;
    bmp.bfOffBits = 5000;
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    EXPECT_EQ(image.Pixels().size, 0u);
}

TEST_F(SplashImageTest, MissingOrLockedFileDoesNotLoad) {
    EXPECT_FALSE(image.Load(files, "absent.bmp"));
    BmpFile bmp;
    bmp.pixels = Pattern(4);
    files.Add("locked.bmp", bmp.Build()).locked = true;
    EXPECT_FALSE(image.Load(files, "locked.bmp"));
    // One attempt for each name: a file that does not open is not tried again.
    EXPECT_EQ(files.opens, (std::vector<std::string>{"absent.bmp", "locked.bmp"}));
}

TEST_F(SplashImageTest, DeviceErrorsFailTheLoad) {
    BmpFile bmp;
    bmp.bitCount = 4;
    bmp.colourTable = Palette(16);
    bmp.pixels = Pattern(4);
    const std::string bytes = bmp.Build();
    // The offsets fall into one part of the file each: 5 into the 14-byte file header, 60 into the
    // colour table that starts at 54, and 120 into the pixels that start at 118.
    for (uint64_t at : {uint64_t{5}, uint64_t{60}, uint64_t{14 + 40 + 64 + 2}}) {
        files.Add("pic.bmp", bytes).readErrorAt = at;
        EXPECT_FALSE(image.Load(files, "pic.bmp")) << at;
    }
    files.Add("pic.bmp", bytes).seekFails = true;
    EXPECT_FALSE(image.Load(files, "pic.bmp"));
}

TEST_F(SplashImageTest, ReloadReleasesTheFirstPictureEvenWhenTheSecondFails) {
    BmpFile bmp;
    bmp.bitCount = 8;
    bmp.width = 2;
    bmp.colourTable = Palette(256);
    bmp.pixels = Pattern(4);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    FakePalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    ASSERT_TRUE(image.PaletteBlock());

    // The old picture goes even though the new file cannot be opened. After a failed Load a caller
    // cannot count on still having the previous picture, its size or its palette block.
    EXPECT_FALSE(image.Load(files, "absent.bmp"));
    EXPECT_FALSE(image.Header());
    EXPECT_FALSE(image.ColourTable());
    EXPECT_FALSE(image.Pixels());
    EXPECT_FALSE(image.PaletteBlock());
    EXPECT_EQ(image.Width(), 0);

    // Four bytes with the right signature: the file opens and the failure comes later, in reading
    // the header.
    files.Add("bad.bmp", "BMxx");
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    EXPECT_FALSE(image.Load(files, "bad.bmp"));
    EXPECT_FALSE(image.Header());
    EXPECT_FALSE(image.Pixels());
}

TEST_F(SplashImageTest, BuildsTheLogicalPaletteFromTheColourTable) {
    BmpFile bmp;
    bmp.bitCount = 1;
    bmp.colourTable = Bgr0(0x10, 0x20, 0x30) + Bgr0(0xA1, 0xB2, 0xC3);
    bmp.pixels = Pattern(4);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    FakePalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    // The block is 4 + 256 * 4 = 1028 bytes whatever the number of colours. Entries the picture
    // does not have stay zero.
    std::string expected(1028, '\0');
    expected[1] = 0x03;  // palVersion 0x300
    expected[2] = 2;     // palNumEntries
    // The table stores blue first and the palette wants red first, so 10 20 30 becomes 30 20 10.
    // The fourth byte is zero in both.
    expected.replace(4, 8, std::string("\x30\x20\x10\0\xC3\xB2\xA1\0", 8));
    EXPECT_EQ(palette.blocks.at(0), expected);
    EXPECT_EQ(Bytes(image.PaletteBlock()), expected);
}

TEST_F(SplashImageTest, BitCountZeroGivesOneEntry) {
    BmpFile bmp;
    bmp.bitCount = 0;
    bmp.colourTable = Bgr0(9, 8, 7);
    bmp.pixels = Pattern(4);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    // 1 << 0 is 1, so the header block is 40 bytes plus a single 4-byte entry.
    EXPECT_EQ(image.Header().size, 44u);
    FakePalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    EXPECT_EQ(Le(palette.blocks.at(0), 2, 2), 1u);
    EXPECT_EQ(palette.blocks.at(0).substr(4, 8), std::string("\x07\x08\x09\0\0\0\0\0", 8));
}

TEST_F(SplashImageTest, TwoBuildPaletteCallsHoldOnePalette) {
    BmpFile bmp;
    bmp.bitCount = 4;
    bmp.colourTable = Palette(16);
    bmp.pixels = Pattern(4);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    FakePalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    ASSERT_TRUE(image.BuildPalette(palette));
    EXPECT_EQ(palette.created, 2);
    // Building again has to delete the palette it replaces, or each further call would leave one
    // more behind.
    EXPECT_EQ(palette.Alive(), 1) << "the first palette was deleted";
    EXPECT_EQ(palette.held, 2);
    EXPECT_EQ(palette.blocks.at(0), palette.blocks.at(1));
    // The second build replaces the block; it does not append to the first.
    EXPECT_EQ(image.PaletteBlock().size, 1028u);
}

TEST_F(SplashImageTest, NoPaletteAboveEightBitsOrWhenCreationFails) {
    BmpFile bmp;
    bmp.bitCount = 24;
    bmp.pixels = Pattern(4);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    FakePalette palette;
    // A marker for a palette held before the call. It must still be there after both kinds of
    // failure, no colour table and a failed creation.
    palette.held = 42;
    EXPECT_FALSE(image.BuildPalette(palette));
    EXPECT_EQ(palette.held, 42);
    EXPECT_EQ(palette.created, 0);
    EXPECT_FALSE(image.PaletteBlock());

    bmp.bitCount = 8;
    bmp.colourTable = Palette(256);
    ASSERT_TRUE(LoadBytes(bmp.Build()));
    palette.failCreate = true;
    EXPECT_FALSE(image.BuildPalette(palette));
    EXPECT_EQ(palette.held, 42);

    SplashImage empty;
    EXPECT_FALSE(empty.BuildPalette(palette));
}

// One picture with the two header fields written into it, and what the drawer must receive in
// return. The cases fill the members by position, so their order here matters.
struct DrawCase {
    std::string what;
    BmpFile bmp;
    uint32_t compression;  // in the file
    uint32_t clrUsed;      // in the file
    // What the platform is handed: these two fields and the pixel block's size.
    uint32_t drawnCompression;
    // A count is passed on only if the table covers it: 7 of 256 stays 7, while 300 for a 16-entry
    // table and 200 without a table become 0. In a header, 0 stands for the full table of the bit
    // depth.
    uint32_t drawnClrUsed;
    size_t bitsSize;
};

// The number of pixel bytes is free and may be less than the rows need, which is how the cut-short
// cases are made.
BmpFile Picture(uint16_t bitCount, int32_t width, int32_t height, size_t pixelBytes) {
    BmpFile bmp;
    bmp.bitCount = bitCount;
    bmp.width = width;
    bmp.height = height;
    if (bitCount <= 8) bmp.colourTable = Palette(1 << bitCount);
    bmp.pixels = Pattern(pixelBytes);
    return bmp;
}

TEST_F(SplashImageTest, DrawNeverLetsThePlatformReadPastTheBlocks) {
    // For uncompressed pictures the last number is the padded row length times the rows. At 24
    // bits and 3 wide a row is 12 bytes, so 4 rows need 48 although 13 are stored; 33 pixels of 1
    // bit take 8 bytes, so 2 rows need 16. For RLE8 the size cannot be worked out this way, and
    // the 6 stored bytes stay as they are.
    const std::vector<DrawCase> cases = {
        {"8 bits, complete", Picture(8, 3, 2, 8), 0, 0, 0, 0, 8},
        {"24 bits, rows cut short", Picture(24, 3, 4, 13), 0, 0, 0, 0, 48},
        {"1 bit, no pixels at all", Picture(1, 33, 2, 0), 0, 0, 0, 0, 16},
        {"16 bits with colour masks", Picture(16, 2, 2, 8), 3, 0, 0, 0, 8},
        {"32 bits with alpha masks", Picture(32, 1, 1, 4), 6, 0, 0, 0, 4},
        {"24 bits announcing colours", Picture(24, 1, 1, 4), 0, 200, 0, 0, 4},
        {"4 bits announcing 300 colours", Picture(4, 8, 1, 4), 0, 300, 0, 0, 4},
        {"8 bits using 7 colours", Picture(8, 4, 1, 4), 0, 7, 0, 7, 4},
        {"RLE8, size from the file header", Picture(8, 4, 4, 6), 1, 0, 1, 0, 6},
        {"top-down, cut short", Picture(8, 4, -3, 5), 0, 0, 0, 0, 12},
    };
    for (DrawCase c : cases) {
        c.bmp.compression = c.compression;
        c.bmp.clrUsed = c.clrUsed;
        ASSERT_TRUE(LoadBytes(c.bmp.Build())) << c.what;
        FakeDibDrawer drawer;
        drawer.result = 17;
        EXPECT_EQ(image.Draw(drawer, 5, 6), 17) << c.what;
        ASSERT_EQ(drawer.calls.size(), 1u) << c.what;
        const FakeDibDrawer::Call& call = drawer.calls[0];
        // These two lines are the point of the test: whatever the header announces, the bytes read
        // from each block must lie within that block.
        EXPECT_LE(call.infoRead, call.info.size()) << c.what;
        EXPECT_LE(call.bitsRead, call.bits.size()) << c.what;
        EXPECT_EQ(call.x, 5);
        EXPECT_EQ(call.y, 6);
        EXPECT_EQ(call.width, c.bmp.width) << c.what;
        EXPECT_EQ(call.height, c.bmp.height < 0 ? -c.bmp.height : c.bmp.height) << c.what;
        // The header keeps -3 for a top-down picture, since the sign gives the row order, while
        // the height passed as an argument is the plain 3.
        EXPECT_EQ(Le(call.info, 8, 4), static_cast<uint32_t>(c.bmp.height)) << "sign kept: " << c.what;
        EXPECT_EQ(Le(call.info, 16, 4), c.drawnCompression) << c.what;
        EXPECT_EQ(Le(call.info, 32, 4), c.drawnClrUsed) << c.what;
        ASSERT_EQ(call.bits.size(), c.bitsSize) << c.what;
        EXPECT_EQ(call.bits.substr(0, c.bmp.pixels.size()), c.bmp.pixels) << c.what;
        EXPECT_EQ(call.bits.substr(c.bmp.pixels.size()), std::string(c.bitsSize - c.bmp.pixels.size(), '\0'))
            << "padded with zeros: " << c.what;
        EXPECT_EQ(call.info.substr(40), c.bmp.colourTable) << c.what;
    }
}

// Two by two pixels with compression 3, which announces masks behind the header. Two padded rows
// make 8 bytes at 16 bits and 16 bytes at 24 or 32.
BmpFile MaskPicture(uint16_t bitCount, std::string masks) {
    BmpFile bmp = Picture(bitCount, 2, 2, (2 * bitCount + 31) / 32 * 4 * 2);
    bmp.compression = 3;
    bmp.masks = std::move(masks);
    return bmp;
}

TEST_F(SplashImageTest, ColourMasksAreKeptBesideTheHeaderAndDrawnBehindItsCopy) {
    struct MaskCase {
        std::string what;
        BmpFile bmp;
        std::string kept;  // the masks kept, and drawn behind the header copy
    };
    const std::string rgb565 = ColourMasks(0xF800, 0x07E0, 0x001F);
    const std::string reversed = ColourMasks(0x000000FF, 0x0000FF00, 0x00FF0000);
    BmpFile withPalette = MaskPicture(16, rgb565);
    withPalette.clrUsed = 2;
    withPalette.colourTable = Bgr0(1, 2, 3) + Bgr0(4, 5, 6);
    // The file ends 4 bytes into the masks (and holds no pixels).
    BmpFile cut = MaskPicture(16, rgb565.substr(0, 4));
    cut.pixels.clear();
    // 66 = 14 + 40 + 12 is where the pixels would begin behind complete masks. With bfSize equal
    // to it there are no pixels to read, so the masks are the only part missing and the load still
    // succeeds.
    cut.bfOffBits = 66;
    cut.bfSize = 66;
    // Masks announced, but the pixels begin right behind the header.
    BmpFile noRoom = MaskPicture(16, "");
    noRoom.height = 4;
    // Taking masks here would use up the first 12 of these 16 bytes, three of the four rows.
    noRoom.pixels = Pattern(16);
    BmpFile plain16 = Picture(16, 2, 2, 8);
    plain16.masks = rgb565;  // bytes behind a BI_RGB header are no masks
    BmpFile masks24 = MaskPicture(24, rgb565);
    BmpFile alpha = MaskPicture(32, reversed + ColourMasks(0xFF000000, 0, 0).substr(0, 4));
    alpha.compression = 6;

    const std::vector<MaskCase> cases = {
        {"5-6-5", MaskPicture(16, rgb565), rgb565},
        {"5-6-5 with a palette", withPalette, rgb565},
        {"32 bits, masks in another order", MaskPicture(32, reversed), reversed},
        {"5-6-5, the file ends inside the masks", cut, ""},
        {"5-6-5, pixels where the masks would be", noRoom, ""},
        {"16 bits without masks", plain16, ""},
        {"24 bits announcing masks", masks24, ""},
        {"32 bits with four masks", alpha, ""},
    };
    for (const MaskCase& c : cases) {
        ASSERT_TRUE(LoadBytes(c.bmp.Build())) << c.what;
        // The kept header stays at its 40 bytes. Masks get a view of their own and are joined to
        // the header only in the copy made for drawing.
        EXPECT_EQ(Bytes(image.Header()), c.bmp.Header()) << "no colour table here: " << c.what;
        EXPECT_FALSE(image.ColourTable()) << c.what;
        EXPECT_EQ(bool(image.Masks()), !c.kept.empty()) << c.what;
        EXPECT_EQ(Bytes(image.Masks()), c.kept) << c.what;
        EXPECT_EQ(Bytes(image.Pixels()), c.bmp.pixels) << c.what;

        FakeDibDrawer drawer;
        ASSERT_NE(image.Draw(drawer, 0, 0), 0) << c.what;
        ASSERT_EQ(drawer.calls.size(), 1u) << c.what;
        const FakeDibDrawer::Call& call = drawer.calls[0];
        BmpFile drawn = c.bmp;
        // Without usable masks the picture is drawn as compression 0, since a header still saying
        // 3 would make the platform read 12 bytes that are not there.
        drawn.compression = c.kept.empty() ? 0 : 3;
        drawn.clrUsed = 0;  // the palette of a 5-6-5 picture is not asked for
        EXPECT_EQ(call.info, drawn.Header() + c.kept) << c.what;
        EXPECT_EQ(call.infoRead, call.info.size()) << c.what;
        EXPECT_LE(call.bitsRead, call.bits.size()) << c.what;
    }

    // Free releases the masks with the rest.
    ASSERT_TRUE(LoadBytes(MaskPicture(16, rgb565).Build()));
    image.Free();
    EXPECT_FALSE(image.Masks());
}

// Calls PlanDraw directly, because some of these inputs do not come out of the loads above: Load
// kept either the full 12 mask bytes or none, and none for a BI_RGB header.
TEST_F(SplashImageTest, PlanDrawUsesMasksOnlyWhereTheHeaderAsksForThem) {
    const std::string masks = ColourMasks(0x7C00, 0x03E0, 0x001F);
    const ByteView given{reinterpret_cast<const uint8_t*>(masks.data()), masks.size()};
    const ByteView tooShort{given.data, 8};
    const BmpFile rgb = Picture(16, 2, 2, 8);
    const BmpFile fields = MaskPicture(16, "");
    struct Case {
        std::string what;
        std::string header;
        ByteView masks;
        // 52 is the 40-byte header with 12 mask bytes behind it. In the other cases the header
        // stands alone.
        size_t infoSize;
    } cases[] = {
        {"BI_BITFIELDS with masks", fields.Header(), given, 52},
        {"BI_BITFIELDS with too few mask bytes", fields.Header(), tooShort, 40},
        {"BI_BITFIELDS without masks", fields.Header(), ByteView{}, 40},
        {"BI_RGB with masks", rgb.Header(), given, 40},
    };
    for (const Case& c : cases) {
        const ByteView header{reinterpret_cast<const uint8_t*>(c.header.data()), c.header.size()};
        const DrawPlan plan = PlanDraw(header, c.masks, 8);
        ASSERT_TRUE(plan.drawable) << c.what;
        EXPECT_EQ(plan.info.size(), c.infoSize) << c.what;
        EXPECT_EQ(plan.pixelBytes, 8u) << c.what;
    }
}

TEST_F(SplashImageTest, DeviceErrorInTheMasksFailsTheLoad) {
    const std::string bytes = MaskPicture(16, ColourMasks(0xF800, 0x07E0, 0x001F)).Build();
    // Byte 60 lies within the masks, which take bytes 54 to 65. A file that ends there merely
    // loses its masks, but a device error there fails the whole load.
    files.Add("pic.bmp", bytes).readErrorAt = 60;
    EXPECT_FALSE(image.Load(files, "pic.bmp"));
}

TEST_F(SplashImageTest, CompressedPictureIsReadNoFurtherThanItsBlock) {
    // biSizeImage 0 on a compressed picture: the platform would otherwise
    // take its size from nowhere.
    BmpFile rle = Picture(4, 8, 8, 10);
    rle.compression = 2;
    ASSERT_TRUE(LoadBytes(rle.Build()));
    FakeDibDrawer drawer;
    image.Draw(drawer, 0, 0);
    ASSERT_EQ(drawer.calls.size(), 1u);
    // The drawn header's biSizeImage, 0 in the file, is filled in with the size of the pixel
    // block.
    EXPECT_EQ(Le(drawer.calls[0].info, 20, 4), 10u);
    EXPECT_EQ(drawer.calls[0].bitsRead, 10u);
}

TEST_F(SplashImageTest, DrawRefusesWhatCannotBeShownSafely) {
    // 65536 x 65537 at 8 bits needs 2^32 + 2^16 bytes: a 32-bit product
    // would say 65536, which the block holds.
    BmpFile wraps = Picture(8, 65536, 65537, 65536);
    wraps.sizeImage = 65536;
    // 65 bits per pixel: stride 2^34 bytes, times 2^30 rows is 2^64, which a
    // 64-bit product takes for 0.
    const BmpFile wraps64 = Picture(65, 2114445438, 1 << 30, 4);
    // A compressed picture with no bytes at all would hand over biSizeImage
    // 0, which for a compressed picture says nothing about its size.
    BmpFile emptyRle = Picture(8, 4, 4, 0);
    emptyRle.compression = 1;
    // The first case has rows of 180000 bytes, and 60000 of them come to 10.8 billion bytes for 4
    // stored ones. The most negative height has no positive counterpart in 32 bits, so it cannot
    // be turned into a number of rows.
    const std::vector<std::pair<std::string, BmpFile>> cases = {
        {"needs more than 64 MiB of padding", Picture(24, 60000, 60000, 4)},
        {"32-bit product would wrap", wraps},
        {"64-bit product would wrap", wraps64},
        {"compressed, no pixel bytes", emptyRle},
        {"no width", Picture(8, 0, 4, 4)},
        {"negative width", Picture(8, -4, 4, 16)},
        {"no height", Picture(8, 4, 0, 4)},
        {"most negative height", Picture(8, 4, INT32_MIN, 4)},
    };
    for (const auto& [what, bmp] : cases) {
        // Loading succeeds for all of these. The refusal belongs to Draw, which must return 0
        // without calling the drawer at all.
        ASSERT_TRUE(LoadBytes(bmp.Build())) << what;
        FakeDibDrawer drawer;
        EXPECT_EQ(image.Draw(drawer, 0, 0), 0) << what;
        EXPECT_TRUE(drawer.calls.empty()) << what;
    }
    SplashImage empty;
    FakeDibDrawer drawer;
    EXPECT_EQ(empty.Draw(drawer, 0, 0), 0);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(SplashImageTest, TopDownPictureReportsItsHeightInPixels) {
    ASSERT_TRUE(LoadBytes(Picture(24, 2, -5, 40).Build()));
    EXPECT_EQ(image.Height(), 5);
    ASSERT_TRUE(LoadBytes(Picture(24, 1, INT32_MIN, 4).Build()));
    // 2^31 does not fit in an int32_t, so the height stops at the largest value, one less.
    EXPECT_EQ(image.Height(), INT32_MAX);
}

}  // namespace
