// The Windows rules the authoring check writes once for both of its builds,
// held against the real system: the full path the system makes of a name
// (GetFullPathNameA), the key a key path opens (RegOpenKeyA below
// HKEY_USERS), what the launcher's start call (WinExec) does with a DLL and
// a 64-bit image, and what StretchDIBits and SetDIBitsToDevice draw of each
// header the launcher's loader accepts, pixels included. Where Wine answers
// otherwise than Microsoft documents, the rule follows Microsoft and the case
// says what Wine does instead.

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/pe_builder.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/check/rooms/registry_names.h"
#include "launcher/authoring/picture/dib_raster.h"
#include "launcher/authoring/picture/system_draw.h"
#include "launcher/core/startup.h"
#include "platform/files/code_page.h"
#include "tests/wine/support/program.h"

using namespace wine_support;

namespace {

// ---- Path normalisation ------------------------------------------------------

TEST(PathRules, FullPathIsWhatTheSystemMakesOfAName) {
    TempDir folder;
    ASSERT_FALSE(folder.Path().empty());
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
    const std::string current = folder.Path() + "\\";
    const char* const names[] = {
        "splash.bmp", "pics \\splash.bmp", "install..\\setup.exe", "install.\\setup.exe", "install \\setup.exe",
        "setup.exe. . ", "a//b\\\\c.bmp", "a\\.\\b", "a\\..\\..\\..\\..\\b", "...\\x", "a\\", "a. \\", "a\\.",
        "a\\...", "a\\.. ", "v1.0/setup", "a.\\..\\b", "\\x.bmp", "C:\\x\\..\\y. ",
    };
    for (const char* name : names) {
        char full[MAX_PATH * 2] = {};
        const DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
        ASSERT_GT(length, 0u) << name;
        EXPECT_EQ(FullPath(current, name, SystemCodePage()), std::string(full, length)) << name;
    }
    SetCurrentDirectoryA(previous);
}

// A folder keeps the spaces after its name: "pics \" is not "pics".
TEST(PathRules, AFolderNameKeepsItsTrailingSpaceAndLosesOneDot) {
    TempDir folder;
    ASSERT_TRUE(CreateDirectoryA((folder.Path() + "\\pics").c_str(), nullptr));
    const std::string file = folder.Path() + "\\pics\\splash.bmp";
    HANDLE made = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    struct Case {
        const char* name;
        bool found;
    };
    for (const Case& c : {Case{"\\pics\\splash.bmp", true}, Case{"\\pics.\\splash.bmp. ", true},
                          Case{"\\pics \\splash.bmp", false}, Case{"\\pics..\\splash.bmp", false}}) {
        const std::string path = folder.Path() + c.name;
        EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.found) << c.name;
    }
    DeleteFileA(file.c_str());
    RemoveDirectoryA((folder.Path() + "\\pics").c_str());
}

// ---- The registry's key paths --------------------------------------------------

TEST(RegistryRules, AKeyPathOpensTheKeyItsNamesName) {
    const std::string base = ".DEFAULT\\Software\\CdtoolsRules";
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_USERS, (base + "\\A\\B").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                              nullptr),
              ERROR_SUCCESS);
    const char text[] = "found";
    RegSetValueExA(made, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(made);
    const std::vector<std::string> target = {".DEFAULT", "Software", "CdtoolsRules", "A", "B"};
    const char* const paths[] = {
        ".DEFAULT\\Software\\CdtoolsRules\\A\\B",     ".DEFAULT\\Software\\\\CdtoolsRules\\A\\\\\\B",
        ".DEFAULT\\Software\\CdtoolsRules\\A\\B\\",   ".DEFAULT\\Software\\CdtoolsRules\\A\\B\\\\",
        "\\.DEFAULT\\Software\\CdtoolsRules\\A\\B",   ".default\\SOFTWARE\\cdtoolsrules\\a\\b",
        ".DEFAULT\\Software\\CdtoolsRules\\A/B",
    };
    for (const char* path : paths) {
        // The rule's names, against the one key made: the path opens it
        // exactly when they are its names.
        const std::optional<std::vector<std::string>> names = RegistryKeyNames(path, SystemCodePage());
        bool same = names && names->size() == target.size();
        for (size_t i = 0; same && i < target.size(); ++i) same = _stricmp((*names)[i].c_str(), target[i].c_str()) == 0;
        HKEY key = nullptr;
        const LONG opened = RegOpenKeyA(HKEY_USERS, path, &key);
        bool read = false;
        char value[16] = {};
        if (opened == ERROR_SUCCESS) {
            DWORD size = sizeof value;
            read = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        EXPECT_EQ(read && std::string(value) == "found", same) << path << ": " << opened;
    }
    RegDeleteKeyA(HKEY_USERS, (base + "\\A\\B").c_str());
    RegDeleteKeyA(HKEY_USERS, (base + "\\A").c_str());
    RegDeleteKeyA(HKEY_USERS, base.c_str());
}

// ---- What the start call starts ------------------------------------------------

// This process's Windows, as tapcheck.exe asks it.
uint16_t NativeMachine() {
    BOOL guest = FALSE;
    return IsWow64Process(GetCurrentProcess(), &guest) && guest ? machineX64 : machineX86;
}

class FileProgram : public ReadableFile {
public:
    explicit FileProgram(std::string bytes) : data(std::move(bytes)) {}
    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        const uint32_t n = at < data.size() ? std::min<uint32_t>(count, static_cast<uint32_t>(data.size() - at)) : 0;
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        return {FileStatus::Ok, n};
    }
    bool Seek(uint32_t offset) override {
        at = offset;
        return true;
    }
    std::optional<uint64_t> Size() override { return data.size(); }

private:
    std::string data;
    size_t at = 0;
};

std::string FileBytes(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

TEST(ProgramRules, WinExecStartsWhatTheProgramFileRuleSaysItStarts) {
    TempDir folder;
    PeFile x64;
    x64.is64 = true;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a DLL named setup.exe", FileBytes(BinDir() + "\\cpuinf32.dll")},
        {"a 64-bit program", x64.Build()},
        {"text named setup.exe", "This is not a program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = folder.Path() + "\\setup.exe";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &written, nullptr);
        CloseHandle(file);
        FileProgram bytes(c.bytes);
        const ProgramFile program = ReadProgramFile(bytes, path);
        const bool foretold = program.kind == ProgramKind::Windows && StartsOn(program.machine, NativeMachine());
        const UINT result = WinExec(("\"" + path + "\"").c_str(), SW_SHOWDEFAULT);
        EXPECT_EQ(result > 31, foretold) << "WinExec answered " << result;
        DeleteFileA(path.c_str());
    }
}

// The start call adds ".exe" to a name without extension and looks for that
// file only (SearchPath adds the extension "only if the specified file name
// does not end with an extension"), so a folder named as the program without
// it changes nothing on Windows. Text named Disk1.exe tells the searches
// apart without starting anything: found, it is no program (11).
TEST(ProgramRules, TheStartCallAddsExeBesideAFolderOfTheBareName) {
    TempDir folder;
    const std::string name = folder.Path() + "\\Disk1";
    HANDLE file = CreateFileA((name + ".exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "This is not a program", 21, &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(ProgramFileName(name, SystemCodePage()), name + ".exe");
    const std::string command = "\"" + name + "\" /s";
    EXPECT_EQ(WinExec(command.c_str(), SW_SHOWDEFAULT), 11u);
    ASSERT_TRUE(CreateDirectoryA(name.c_str(), nullptr));
    const UINT beside = WinExec(command.c_str(), SW_SHOWDEFAULT);
    // Windows answers 11 again. Wine looks for the bare name first and takes
    // the folder (its launcher shows "File not found" for such a disc).
    EXPECT_NE(beside, 11u) << "Wine now finds Disk1.exe beside the folder, as Windows does: expect 11 here";
    RemoveDirectoryA(name.c_str());
    DeleteFileA((name + ".exe").c_str());
}

// ---- What the system draws -----------------------------------------------------

constexpr int side = 6;
constexpr DWORD grey = 0x00808080;  // what lies under the picture, in 0x00RRGGBB

// A 6 x 6 picture's BITMAPINFO: the header, then 256 colour entries (colour
// 1 red, 0x11 green) or, for masks, the three masks.
std::vector<uint8_t> Info(uint16_t planes, uint16_t bits, uint32_t compression, int32_t height, uint32_t sizeImage) {
    BmpFile bmp;
    bmp.width = side;
    bmp.height = height;
    bmp.planes = planes;
    bmp.bitCount = bits;
    bmp.compression = compression;
    bmp.sizeImage = sizeImage;
    std::string info = bmp.Header();
    if (compression == 3 || compression == 6) {
        info += bits == 16 ? ColourMasks(0x7C00, 0x03E0, 0x001F) : ColourMasks(0xFF0000, 0xFF00, 0xFF);
        info += std::string(4, '\0');
    } else {
        for (int i = 0; i < 256; ++i) info += i == 1 ? Bgr0(0, 0, 255) : i == 0x11 ? Bgr0(0, 255, 0) : Bgr0(0, 0, 0);
    }
    return std::vector<uint8_t>(info.begin(), info.end());
}

struct DrawCase {
    const char* name;
    uint16_t planes, bits;
    uint32_t compression;
    int32_t height;
    std::string pixels;
    // Where Wine draws otherwise than Microsoft documents: what it does;
    // else null. Such a case holds the launcher's StretchDIBits to Wine's
    // answer and leaves SetDIBitsToDevice out.
    const char* wine;
};

// Microsoft: biPlanes "must be set to 1". Wine's drawing into a DIB section
// ignores it, and its SetDIBitsToDevice then crashes the process.
constexpr char wineIgnoresPlanes[] =
    "Wine's StretchDIBits into a DIB section ignores biPlanes and draws the picture";

// Runs: row 0 (bottom) six of colour 1, row 1 two of them then the end of the
// row, a jump over row 2, two more on row 3, the end of the picture.
const std::string rle8 = std::string("\x06\x01\0\0\x02\x01\0\0\0\x02\0\x01\x02\x01\0\x01", 16);
const std::string rle4 = std::string("\x06\x11\0\0\x02\x11\0\0\0\x02\0\x01\x02\x11\0\x01", 16);
const std::string rows8(6 * 8, '\x01');

const DrawCase drawCases[] = {
    {"8 bits", 1, 8, 0, side, rows8, nullptr},
    {"8 bits, top-down", 1, 8, 0, -side, rows8, nullptr},
    {"two planes", 2, 8, 0, side, rows8, wineIgnoresPlanes},
    {"no planes", 0, 8, 0, side, rows8, nullptr},
    {"RLE8", 1, 8, 1, side, rle8, nullptr},
    {"RLE8 top-down", 1, 8, 1, -side, rle8, nullptr},
    {"RLE4", 1, 4, 2, side, rle4, nullptr},
    {"RLE4 top-down", 1, 4, 2, -side, rle4, nullptr},
    {"RLE4 at 8 bits", 1, 8, 2, side, rle8, nullptr},
    {"RLE8 at 4 bits", 1, 4, 1, side, rle4, nullptr},
    {"JPEG", 1, 8, 4, side, rows8, nullptr},
    {"PNG", 1, 8, 5, side, rows8, nullptr},
    {"alpha masks", 1, 32, 6, side, std::string(6 * 6 * 4, '\x7F'), nullptr},
    {"compression 7", 1, 8, 7, side, rows8, nullptr},
    {"2 bits", 1, 2, 0, side, rows8, nullptr},
    {"masks at 16 bits", 1, 16, 3, side, std::string(6 * 12, '\x1F'), nullptr},
    {"masks at 32 bits", 1, 32, 3, side, std::string(6 * 6 * 4, '\x7F'), nullptr},
    {"masks at 8 bits", 1, 8, 3, side, rows8, nullptr},
};

class DrawTest : public ::testing::TestWithParam<DrawCase> {};

void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

// Draws into a 32-bit picture that holds grey, both ways the system has;
// the drawn pixels, top row first, as 0x00RRGGBB.
struct Drawn {
    int result;
    std::vector<DWORD> pixels;
};

Drawn DrawInto(bool stretch, const std::vector<uint8_t>& info, const std::string& pixels) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof target.bmiHeader;
    target.bmiHeader.biWidth = side;
    target.bmiHeader.biHeight = -side;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, picture);
    DWORD* out = static_cast<DWORD*>(bits);
    for (int i = 0; i < side * side; ++i) out[i] = grey;
    GdiFlush();
    const auto* header = reinterpret_cast<const BITMAPINFO*>(info.data());
    const int rows = side;
    Drawn drawn;
    drawn.result = stretch ? StretchDIBits(dc, 0, 0, side, rows, 0, 0, side, rows, pixels.data(), header,
                                           DIB_RGB_COLORS, SRCCOPY)
                           : SetDIBitsToDevice(dc, 0, 0, side, rows, 0, 0, 0, rows, pixels.data(), header,
                                               DIB_RGB_COLORS);
    GdiFlush();
    drawn.pixels.assign(out, out + side * side);
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return drawn;
}

TEST_P(DrawTest, TheSystemDrawsWhatTheRuleSays) {
    const DrawCase& c = GetParam();
    const bool compressed = c.compression != 0 && c.compression != 3;
    const std::vector<uint8_t> info =
        Info(c.planes, c.bits, c.compression, c.height, compressed ? static_cast<uint32_t>(c.pixels.size()) : 0);
    const SystemDraw rule = WhatTheSystemDraws(info.data(), info.size());
    const uint8_t background[3] = {0x80, 0x80, 0x80};
    const DibDecode decoded = DecodeDib(info.data(), info.size(), reinterpret_cast<const uint8_t*>(c.pixels.data()),
                                        c.pixels.size(), background);
    for (const bool stretch : {true, false}) {
        if (c.wine && !stretch) continue;
        SCOPED_TRACE(stretch ? "StretchDIBits" : "SetDIBitsToDevice");
        const Drawn drawn = DrawInto(stretch, info, c.pixels);
        bool changed = false;
        for (DWORD p : drawn.pixels) changed = changed || p != grey;
        const bool systemDraws = drawn.result > 0 && changed;
        if (c.wine) {
            // Wine answers otherwise; the rule stays Microsoft's.
            EXPECT_NE(systemDraws, rule.draws) << c.wine << " (if Wine now agrees, drop the note)";
            continue;
        }
        EXPECT_EQ(systemDraws, rule.draws) << (rule.draws ? "the rule says it draws" : rule.why)
                                           << "; the system answered " << drawn.result;
        if (!rule.draws || !systemDraws) continue;
        // The pixels: the preview's decoding, skipped ones the background.
        // A 5-bit channel becomes 8 bits as the system chooses (Microsoft
        // documents no rounding; Wine gives 199 for 24 of 31, the preview
        // 198): within one step of it.
        const int slack = c.bits == 16 ? 7 : 0;
        ASSERT_TRUE(decoded.decoded) << decoded.why;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint8_t* p = decoded.raster.At(x, y);
                const DWORD seen = drawn.pixels[y * side + x];
                for (int channel = 0; channel < 3; ++channel) {
                    const int got = static_cast<int>(seen >> (16 - 8 * channel) & 0xFF);
                    EXPECT_LE(std::abs(got - p[channel]), slack)
                        << "pixel " << x << ", " << y << " channel " << channel << ": " << got << " where the "
                        << "preview has " << int{p[channel]};
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, DrawTest, ::testing::ValuesIn(drawCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
