// The launcher's file, code-page and graphics adapters on the real system:
// the same file cases as the fake, the exclusive open against a handle held
// elsewhere, a real palette from BuildPalette and real pixels from Draw.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fakes/bmp_builder.h"
#include "fakes/fake_code_page.h"
#include "fakes/files_contract.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/splash_image.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"
#include "platform/graphics/graphics.h"
#include "support/files.h"
#include "support/program.h"

namespace {

using wine_support::HeldFile;
using wine_support::TempDir;

void SaveBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Another opener of the file, as another program reading it would be.
constexpr DWORD readerSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Changes the current directory for one test and puts it back.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) {
        GetCurrentDirectoryA(MAX_PATH, previous);
        SetCurrentDirectoryA(path.c_str());
    }
    ~CurrentDirectory() { SetCurrentDirectoryA(previous); }

private:
    char previous[MAX_PATH] = {};
};

TEST(Win32Files, KeepsTheFileContract) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    SaveBytes(dir.Path() + "\\ten.bin", "0123456789");
    Win32FileOpener opener;
    CheckFileContract(opener, dir.Path() + "\\ten.bin", dir.Path() + "\\absent.bin");
    // A missing folder is just as unavailable.
    EXPECT_EQ(opener.OpenExclusive(dir.Path() + "\\no\\such.bin").status, FileStatus::Unavailable);
}

TEST(Win32Files, ExclusiveOpenFailsWhileAnotherHandleHoldsTheFile) {
    TempDir dir;
    CurrentDirectory inDir(dir.Path());
    SaveBytes(dir.Path() + "\\tapstart.txt", "Software\\Acme\nPath\nsetup.exe\nsplash.bmp\n");
    BmpFile bmp;
    bmp.pixels = std::string(4, '\x40');
    SaveBytes(dir.Path() + "\\splash.bmp", bmp.Build());

    Win32FileOpener files;
    std::string key, value;
    SplashImage image;
    {
        HeldFile held(dir.Path() + "\\tapstart.txt", readerSharing);
        ASSERT_TRUE(held.Holding());
        EXPECT_EQ(files.OpenExclusive("tapstart.txt").status, FileStatus::Unavailable);
        EXPECT_FALSE(ReadParameterHead(files, key, value));
    }
    {
        HeldFile held(dir.Path() + "\\splash.bmp", readerSharing);
        ASSERT_TRUE(held.Holding());
        EXPECT_FALSE(image.Load(files, "splash.bmp"));
    }
    // Our own open shuts out others while it lasts.
    {
        OpenResult mine = files.OpenExclusive("tapstart.txt");
        ASSERT_EQ(mine.status, FileStatus::Ok);
        HeldFile other(dir.Path() + "\\tapstart.txt", readerSharing);
        EXPECT_FALSE(other.Holding());
    }
    // Once released, both read, by bare name from the current directory.
    EXPECT_TRUE(ReadParameterHead(files, key, value));
    EXPECT_EQ(key, "Software\\Acme");
    LaunchParameters params;
    EXPECT_TRUE(ReadLaunchParameters(files, SystemCodePage(), params));
    EXPECT_EQ(params.splashFile, "splash.bmp");
    EXPECT_TRUE(image.Load(files, params.splashFile));
    EXPECT_EQ(image.Width(), 1);
}

TEST(Win32CodePage, JapaneseLeadBytesAgreeWithTheFake) {
    const std::unique_ptr<CodePage> real = CodePageById(932);
    const FakeCodePage fake = FakeCodePage::Japanese();
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(real->IsLeadByte(static_cast<uint8_t>(byte)), fake.IsLeadByte(static_cast<uint8_t>(byte))) << byte;
    }
    EXPECT_FALSE(CodePageById(1252)->IsLeadByte(0x81));
}

std::string Palette16() {
    std::string table;
    for (int i = 0; i < 16; ++i) table += Bgr0(uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8 + 1));
    return table;
}

TEST(Win32Graphics, BuildPaletteMakesARealPaletteAndReplacesIt) {
    TempDir dir;
    BmpFile bmp;
    bmp.bitCount = 4;
    bmp.width = 2;
    bmp.colourTable = Palette16();
    bmp.pixels = std::string(4, '\0');
    SaveBytes(dir.Path() + "\\pic.bmp", bmp.Build());
    Win32FileOpener files;
    SplashImage image;
    ASSERT_TRUE(image.Load(files, dir.Path() + "\\pic.bmp"));

    GdiPalette palette;
    ASSERT_TRUE(image.BuildPalette(palette));
    HPALETTE first = palette.Get();
    ASSERT_NE(first, nullptr);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(GetPaletteEntries(first, 0, 256, entries), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peRed, i * 8 + 1) << i;
        EXPECT_EQ(entries[i].peGreen, 255 - i * 16) << i;
        EXPECT_EQ(entries[i].peBlue, i * 16) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
    }

    ASSERT_TRUE(image.BuildPalette(palette));
    EXPECT_NE(palette.Get(), nullptr);
    EXPECT_EQ(GetObjectType(palette.Get()), static_cast<DWORD>(OBJ_PAL));
    // The new palette is made while the first still exists, so it cannot
    // have the first one's handle.
    EXPECT_NE(palette.Get(), first);
    EXPECT_EQ(GetObjectType(first), 0u) << "the first palette was deleted";
    ASSERT_EQ(GetPaletteEntries(palette.Get(), 0, 256, entries), 16u);
    EXPECT_EQ(entries[15].peRed, 121);
}

// A 24-bit memory bitmap, filled with one colour, selected into a memory DC.
class MemorySurface {
public:
    MemorySurface(int width, int height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = SelectObject(dc, bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH grey = CreateSolidBrush(RGB(0x55, 0x66, 0x77));
        FillRect(dc, &all, grey);
        DeleteObject(grey);
    }
    ~MemorySurface() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC Dc() const { return dc; }

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

struct PixelCase {
    std::string what;
    BmpFile bmp;
    // Expected colours of the drawn picture, top row first.
    std::vector<std::vector<COLORREF>> rows;
    // How far each channel may lie from the expected one: 5 or 6 bits of a
    // channel widen to 8 by the platform's own rounding.
    int tolerance = 0;
};

bool Near(COLORREF got, COLORREF wanted, int tolerance) {
    auto off = [&](int shift) { return std::abs(int((got >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)); };
    return off(0) <= tolerance && off(8) <= tolerance && off(16) <= tolerance;
}

BmpFile MaskPicture(uint16_t bitCount, int32_t width, int32_t height, std::string masks) {
    BmpFile bmp;
    bmp.bitCount = bitCount;
    bmp.compression = 3;  // BI_BITFIELDS
    bmp.width = width;
    bmp.height = height;
    bmp.masks = std::move(masks);
    return bmp;
}

// One 5-6-5 pixel of an 8-bit-per-channel colour (bits dropped below).
std::string Pixel565(COLORREF colour) {
    const uint32_t value =
        ((GetRValue(colour) >> 3) << 11) | ((GetGValue(colour) >> 2) << 5) | (GetBValue(colour) >> 3);
    return {char(value & 0xFF), char(value >> 8)};
}

TEST(Win32Graphics, DrawPaintsThePictureAtItsPlace) {
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    const COLORREF black = RGB(0, 0, 0);
    std::vector<PixelCase> cases;
    {
        BmpFile bmp;  // 8 bits, bottom-up: the file's first row is the lowest
        bmp.bitCount = 8;
        bmp.width = 2;
        bmp.height = 2;
        bmp.colourTable = Bgr0(0, 0, 255) + Bgr0(0, 255, 0) + Bgr0(255, 0, 0) + Bgr0(255, 255, 255) +
                          std::string(4 * 252, '\0');
        bmp.pixels = std::string("\x00\x01\0\0\x02\x03\0\0", 8);
        cases.push_back({"8 bits", bmp, {{blue, white}, {red, green}}});
    }
    {
        BmpFile bmp;  // 24 bits, top-down
        bmp.width = 2;
        bmp.height = -2;
        bmp.pixels = std::string("\x00\x00\xFF\x00\xFF\x00\0\0\xFF\x00\x00\xFF\xFF\xFF\0\0", 16);
        cases.push_back({"24 bits top-down", bmp, {{red, green}, {blue, white}}});
    }
    {
        BmpFile bmp;  // core header, 1 bit, 3-byte entries
        bmp.headerSize = 12;
        bmp.bitCount = 1;
        bmp.width = 3;
        bmp.height = 1;
        bmp.colourTable = std::string("\x00\xFF\x00\xFF\x00\x00", 6);
        bmp.pixels = std::string("\x40\0\0\0", 4) + std::string(20, '\0');  // padded past 54 bytes
        cases.push_back({"core header", bmp, {{green, blue, green}}});
    }
    {
        BmpFile bmp;  // 24 bits with the upper row missing from the file
        bmp.width = 1;
        bmp.height = 2;
        bmp.pixels = std::string("\xFF\xFF\xFF\0", 4);
        cases.push_back({"rows cut short", bmp, {{black}, {white}}});
    }
    {
        // 5-6-5, the kind image editors write for 16 bits; read as 5-5-5 its
        // colours would be far off (f72829 would show as e75229).
        const COLORREF brick = RGB(0xF7, 0x28, 0x29), teal = RGB(0x10, 0x9C, 0x84), sky = RGB(0, 0x80, 0xFF);
        BmpFile bmp = MaskPicture(16, 2, 2, ColourMasks(0xF800, 0x07E0, 0x001F));
        bmp.pixels = Pixel565(teal) + Pixel565(white) + Pixel565(brick) + Pixel565(sky);
        cases.push_back({"5-6-5", bmp, {{brick, sky}, {teal, white}}, 7});
        // The same with a palette between masks and pixels, which plays no part.
        bmp.clrUsed = 2;
        bmp.colourTable = Bgr0(0x12, 0x34, 0x56) + Bgr0(0x65, 0x43, 0x21);
        cases.push_back({"5-6-5 with a palette", bmp, {{brick, sky}, {teal, white}}, 7});
    }
    {
        // 32 bits with red in the lowest byte and blue in the third: read with
        // the default masks, red and blue would trade places.
        const COLORREF orange = RGB(0xFF, 0x80, 0x10), violet = RGB(0x40, 0x00, 0xC0);
        BmpFile bmp = MaskPicture(32, 2, 1, ColourMasks(0x000000FF, 0x0000FF00, 0x00FF0000));
        bmp.pixels = std::string("\xFF\x80\x10\x00\x40\x00\xC0\x00", 8);
        cases.push_back({"32 bits, masks in another order", bmp, {{orange, violet}}});
    }

    TempDir dir;
    Win32FileOpener files;
    for (const PixelCase& c : cases) {
        SaveBytes(dir.Path() + "\\pic.bmp", c.bmp.Build());
        SplashImage image;
        ASSERT_TRUE(image.Load(files, dir.Path() + "\\pic.bmp")) << c.what;
        MemorySurface surface(8, 8);
        DcDibDrawer drawer(surface.Dc());
        EXPECT_NE(image.Draw(drawer, 3, 2), 0) << c.what;
        for (size_t y = 0; y < c.rows.size(); ++y) {
            for (size_t x = 0; x < c.rows[y].size(); ++x) {
                const COLORREF got = GetPixel(surface.Dc(), 3 + int(x), 2 + int(y));
                EXPECT_TRUE(Near(got, c.rows[y][x], c.tolerance))
                    << c.what << " at " << x << ", " << y << ": " << std::hex << got << " for " << c.rows[y][x];
            }
        }
        // Nothing around it was touched.
        EXPECT_EQ(GetPixel(surface.Dc(), 2, 2), RGB(0x55, 0x66, 0x77)) << c.what;
        EXPECT_EQ(GetPixel(surface.Dc(), 3, 1), RGB(0x55, 0x66, 0x77)) << c.what;
        EXPECT_EQ(GetPixel(surface.Dc(), 3 + image.Width(), 2), RGB(0x55, 0x66, 0x77)) << c.what;
        EXPECT_EQ(GetPixel(surface.Dc(), 3, 2 + image.Height()), RGB(0x55, 0x66, 0x77)) << c.what;
    }
}

}  // namespace
