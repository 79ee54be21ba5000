// The real Tapstart.exe on an 8-bit palette screen under Wine: the splash
// realises its picture's palette in the foreground, and again when another
// program changed the system palette. Wine's pixels there do not follow
// logical palettes, so what is checked is what the window answers and
// whether it paints again; a paint is seen by its title, which every paint
// sets back to "TapStart" after the test changed it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/launcher_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/own_window.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using namespace launcher_test;

namespace {

bool OnPaletteScreen() {
    HDC screen = GetDC(nullptr);
    const bool palette = GetDeviceCaps(screen, BITSPIXEL) == 8 && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(nullptr, screen);
    return palette;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

// A palette of 256 colours, none of them the picture's.
HPALETTE OtherPalette(int shift) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        logical->palPalEntry[i] = {static_cast<BYTE>((i * 7 + shift) & 0xFF), static_cast<BYTE>((i * 13 + shift) & 0xFF),
                                   static_cast<BYTE>((i * 29 + shift) & 0xFF), 0};
    }
    return CreatePalette(logical);
}

// The spy library hooked into the launcher's window thread: what the
// launcher's windows answered to the palette messages, and its palette
// calls. Set up before the launcher starts, which inherits where to write.
class PaletteSpy {
public:
    PaletteSpy() {
        path = dir.Path() + "\\spy.log";
        SetEnvironmentVariableA("CDTOOLS_SPY_LOG", path.c_str());
        SetEnvironmentVariableA("CDTOOLS_SPY_PROGRAM", "Tapstart.exe");
        library = LoadLibraryA((BinDir() + "\\palette_spy.dll").c_str());
    }
    ~PaletteSpy() {
        if (hook) UnhookWindowsHookEx(hook);
        if (library) FreeLibrary(library);
        SetEnvironmentVariableA("CDTOOLS_SPY_LOG", nullptr);
        SetEnvironmentVariableA("CDTOOLS_SPY_PROGRAM", nullptr);
    }
    bool Hook(HWND window) {
        auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, "SpyHook")));
        if (!proc) return false;
        hook = SetWindowsHookExA(WH_CALLWNDPROCRET, proc, library, GetWindowThreadProcessId(window, nullptr));
        return hook != nullptr;
    }
    // The lines told since the last call.
    std::vector<std::string> Lines() const { return CompleteLines(path); }
    // Forgets what was told so far.
    void Skip() { taken = Lines().size(); }
    // Waits until a line beginning with `head` comes after the ones taken
    // before; gives every line up to it and takes them.
    std::vector<std::string> TakeThrough(const std::string& head, DWORD timeoutMs = 5000) {
        std::vector<std::string> lines;
        WaitUntil(
            [&] {
                const std::vector<std::string> all = Lines();
                for (size_t i = taken; i < all.size(); ++i) {
                    if (all[i].compare(0, head.size(), head) == 0) {
                        lines.assign(all.begin() + static_cast<std::ptrdiff_t>(taken),
                                     all.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                        taken = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return lines;
    }

private:
    TempDir dir;
    std::string path;
    HMODULE library = nullptr;
    HHOOK hook = nullptr;
    size_t taken = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "    " + line + "\n";
    return text;
}

class PaletteTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OnPaletteScreen()) << "not an 8-bit palette screen";
        SplashPicture picture;
        picture.bitCount = 8;
        ASSERT_FALSE(InstallProduct().empty());
        LayOutDisc(picture);
        splash = StartToSplash();
        ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        ASSERT_TRUE(spy.Hook(splash)) << GetLastError();
        // The first message the hook sees brings the spy into the launcher.
        Send(splash, WM_NULL, 0);
        ASSERT_FALSE(spy.TakeThrough("loaded").empty()) << "the spy did not come into the launcher";
        ASSERT_TRUE(BringToFront(splash));
        Settle(300);
    }
    void TearDown() override {
        if (launcher && launcher->Running() && splash) {
            BringToFront(splash);
            PressKey(VK_ESCAPE);
            EXPECT_TRUE(launcher->WaitForExit(5000));
        }
    }

    // Marks the window so that its next paint shows.
    void MarkTitle() { SetWindowTextA(splash, "unpainted"); ASSERT_EQ(WindowText(splash), "unpainted"); }
    bool PaintedWithin(DWORD ms) { return WaitUntil([&] { return WindowText(splash) == "TapStart"; }, ms); }

    // Another program's window realises a palette of its own in the
    // foreground: the number of system palette entries that changed.
    UINT RealiseOther(OwnWindow& other, int shift) {
        UINT changed = 0;
        other.Run([&] {
            SetForegroundWindow(other.Handle());
            HDC dc = GetDC(other.Handle());
            HPALETTE palette = OtherPalette(shift);
            HPALETTE previous = SelectPalette(dc, palette, FALSE);
            changed = RealizePalette(dc);
            SelectPalette(dc, previous, TRUE);
            ReleaseDC(other.Handle(), dc);
            DeleteObject(palette);
        });
        return changed;
    }

    PaletteSpy spy;
    HWND splash = nullptr;
};

// The palette step as the spy tells it, for a message the window handled:
// the palette selected with the background flag, the entries realised, the
// previous palette back, and the message's answer.
struct PaletteStep {
    bool selected = false;
    std::string palette;
    int background = -1;
    int changed = -1;
    bool invalidated = false;
    long result = -1;
};

PaletteStep StepOf(const std::vector<std::string>& lines) {
    PaletteStep step;
    for (const std::string& line : lines) {
        char word[32] = {};
        char value[32] = {};
        int flag = 0;
        long number = 0;
        if (std::sscanf(line.c_str(), "select %31s background %d", value, &flag) == 2 && !step.selected) {
            step.selected = true;
            step.palette = value;
            step.background = flag;
        } else if (std::sscanf(line.c_str(), "realize %ld", &number) == 1) {
            step.changed = static_cast<int>(number);
        } else if (line.compare(0, 10, "invalidate") == 0) {
            step.invalidated = true;
        } else if (std::sscanf(line.c_str(), "message %31s window %*s from %*s result %ld", word, &number) == 2) {
            step.result = number;
        }
    }
    return step;
}

std::string Hwnd(HWND window) {
    char text[32];
    std::snprintf(text, sizeof(text), "%p", static_cast<void*>(window));
    return text;
}

TEST_F(PaletteTest, ActivationRealisesThePicturesPaletteInTheForeground) {
    OwnWindow other;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(BringToFront(other.Handle()));
        spy.Skip();
        MarkTitle();
        ASSERT_TRUE(BringToFront(splash));
        const std::vector<std::string> lines =
            spy.TakeThrough("message WM_QUERYNEWPALETTE window " + Hwnd(splash));
        ASSERT_FALSE(lines.empty()) << "no WM_QUERYNEWPALETTE on activation";
        const PaletteStep step = StepOf(lines);
        EXPECT_TRUE(step.selected) << Joined(lines);
        EXPECT_NE(step.palette, Hwnd(nullptr)) << "no palette of the picture's";
        EXPECT_EQ(step.background, 0) << Joined(lines);
        ASSERT_GE(step.changed, 0) << "not realised:\n" << Joined(lines);
        // Repainted, and answered TRUE, exactly when entries changed.
        EXPECT_EQ(step.result, step.changed > 0 ? 1 : 0) << Joined(lines);
        EXPECT_EQ(step.invalidated, step.changed > 0) << Joined(lines);
        EXPECT_EQ(PaintedWithin(step.changed > 0 ? 3000 : 700), step.changed > 0) << Joined(lines);
    }
}

TEST_F(PaletteTest, AnotherProgramsPaletteChangeIsFollowedInTheBackground) {
    OwnWindow other;
    for (int shift : {1, 50}) {
        spy.Skip();
        MarkTitle();
        ASSERT_GT(RealiseOther(other, shift), 0u) << "the other palette changed nothing";
        const std::vector<std::string> lines =
            spy.TakeThrough("message WM_PALETTECHANGED window " + Hwnd(splash) + " from " + Hwnd(other.Handle()));
        ASSERT_FALSE(lines.empty()) << "no WM_PALETTECHANGED from the other window";
        const PaletteStep step = StepOf(lines);
        EXPECT_TRUE(step.selected) << Joined(lines);
        EXPECT_NE(step.palette, Hwnd(nullptr));
        EXPECT_EQ(step.background, 1) << Joined(lines);
        ASSERT_GE(step.changed, 0) << "not realised:\n" << Joined(lines);
        EXPECT_EQ(step.invalidated, step.changed > 0) << Joined(lines);
        EXPECT_EQ(PaintedWithin(step.changed > 0 ? 3000 : 700), step.changed > 0) << Joined(lines);
    }
}

TEST_F(PaletteTest, ItsOwnPaletteChangeIsIgnored) {
    spy.Skip();
    MarkTitle();
    Send(splash, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(splash));
    const std::vector<std::string> lines = spy.TakeThrough("message WM_PALETTECHANGED window " + Hwnd(splash));
    ASSERT_FALSE(lines.empty());
    const PaletteStep step = StepOf(lines);
    EXPECT_FALSE(step.selected) << Joined(lines);
    EXPECT_EQ(step.changed, -1) << Joined(lines);
    EXPECT_FALSE(PaintedWithin(700));
}

}  // namespace
