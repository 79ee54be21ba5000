// The launcher's file, code-page and graphics adapters on the real system:
// the same file cases as the fake, the exclusive open against a handle held
// elsewhere, a real palette from BuildPalette and real pixels from Draw.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fakes/bmp_builder.h"
#include "fakes/fake_code_page.h"
#include "fakes/files_contract.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/splash_image.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/graphics.h"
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
};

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
                EXPECT_EQ(GetPixel(surface.Dc(), 3 + int(x), 2 + int(y)), c.rows[y][x])
                    << c.what << " at " << x << ", " << y;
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
