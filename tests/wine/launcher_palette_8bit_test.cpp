// The real Tapstart.exe on an 8-bit palette screen under Wine: the splash
// realises its picture's palette in the foreground, and again when another
// program changed the system palette. Wine's pixels there do not follow
// logical palettes, so what is checked is what the window answers and
// whether it paints again; a paint is seen by its title, which every paint
// sets back to "TapStart" after the test changed it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/launcher_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/own_window.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/spy.h"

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

// Another program's window, as far as the palette goes. Hidden: under Wine a
// foreground change between two threads' windows also moves the X input
// focus, and each thread takes up its X focus events in its own time; a
// focus-out that the launcher takes up late, once its window is back in
// front and the X focus not yet with it, makes Wine hand the foreground to
// the desktop (it cannot tell another thread's window from a foreign one),
// so the launcher's window would not come forward. A window that is never
// mapped takes the foreground, and realises its palette there, without the
// X focus ever leaving the launcher's window.
class OtherWindow : public OwnWindow {
public:
    OtherWindow() : OwnWindow(defaultPlace, Shown::Hidden) {}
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
        picture.bitCount = BitCount();
        ASSERT_FALSE(InstallProduct().empty());
        LayOutDisc(picture);
        ASSERT_TRUE(spy.HookEverywhere(WH_CALLWNDPROCRET, "SpyHook")) << GetLastError();
        splash = StartToSplash();
        ASSERT_NE(splash, nullptr) << "no splash; windows:\n" << DescribeTopWindows();
        ASSERT_FALSE((start = spy.TakeThrough("loaded")).empty()) << "the spy did not come into the launcher";
        ASSERT_TRUE(BringToFront(splash));
        Settle(300);
        const std::vector<std::string> rest = spy.TakeAll();
        start.insert(start.end(), rest.begin(), rest.end());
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

    virtual int BitCount() const { return 8; }

    // What the launcher's windows answered to the palette messages, and its
    // palette calls.
    Spy spy{"palette_spy.dll"};
    HWND splash = nullptr;
    std::vector<std::string> start;  // told until the splash was up and in front
};

class TrueColourPaletteTest : public PaletteTest {
protected:
    int BitCount() const override { return 24; }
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

TEST_F(PaletteTest, TheFirstPaintRealisesThePicturesPaletteInTheForeground) {
    // The first palette selected that is not the device context's own, and
    // the realisation after it (the messages its change sends come between).
    bool realised = false;
    std::string palette;
    int background = -1;
    for (const std::string& line : start) {
        char selected[32] = {};
        int flag = -1;
        unsigned changed = 0;
        if (palette.empty() && std::sscanf(line.c_str(), "select %31s background %d", selected, &flag) == 2 &&
            std::string(selected) != Hwnd(nullptr)) {
            palette = selected;
            background = flag;
        } else if (!palette.empty() && std::sscanf(line.c_str(), "realize %u", &changed) == 1) {
            EXPECT_EQ(background, 0) << Joined(start);
            EXPECT_GT(changed, 0u) << "the first realisation changed nothing:\n" << Joined(start);
            realised = true;
            break;
        }
    }
    EXPECT_TRUE(realised) << "no palette realised:\n" << Joined(start);
}

TEST_F(PaletteTest, ActivationRealisesThePicturesPaletteInTheForeground) {
    OtherWindow other;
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
        EXPECT_NE(step.palette, Hwnd(nullptr)) << "no palette of the picture's:\n" << Joined(lines);
        EXPECT_EQ(step.background, 0) << Joined(lines);
        ASSERT_GE(step.changed, 0) << "not realised:\n" << Joined(lines);
        // Repainted, and answered TRUE, exactly when entries changed.
        EXPECT_EQ(step.result, step.changed > 0 ? 1 : 0) << Joined(lines);
        EXPECT_EQ(step.invalidated, step.changed > 0) << Joined(lines);
        EXPECT_EQ(PaintedWithin(step.changed > 0 ? 3000 : 700), step.changed > 0) << Joined(lines);
    }
}

TEST_F(PaletteTest, AnotherProgramsPaletteChangeIsFollowedInTheBackground) {
    OtherWindow other;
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

// Every paint builds the palette anew and gives the one before back.
TEST_F(PaletteTest, RepaintingKeepsOnePalette) {
    for (int paint = 0; paint < 5; ++paint) {
        MarkTitle();
        RedrawWindow(splash, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        ASSERT_TRUE(PaintedWithin(3000)) << "no repaint " << paint;
    }
    std::vector<std::string> lines = start;
    const std::vector<std::string> rest = spy.TakeAll();
    lines.insert(lines.end(), rest.begin(), rest.end());
    int created = 0;
    int deleted = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 7, "create ") == 0) ++created;
        if (line.compare(0, 7, "delete ") == 0) ++deleted;
    }
    EXPECT_GE(created, 6) << "a palette built on every paint:\n" << Joined(lines);
    EXPECT_EQ(created - deleted, 1) << "palettes held:\n" << Joined(lines);
}

// A picture of 24 bits has no palette: the window keeps none, its palette
// steps change nothing, and nothing is repainted for them.
TEST_F(TrueColourPaletteTest, APictureWithoutAColourTableHasNoPaletteToRealise) {
    OtherWindow other;
    ASSERT_GT(RealiseOther(other, 1), 0u);
    std::vector<std::string> lines =
        spy.TakeThrough("message WM_PALETTECHANGED window " + Hwnd(splash) + " from " + Hwnd(other.Handle()));
    ASSERT_FALSE(lines.empty()) << "no WM_PALETTECHANGED from the other window";
    MarkTitle();
    ASSERT_TRUE(BringToFront(splash));
    const std::vector<std::string> activation = spy.TakeThrough("message WM_QUERYNEWPALETTE window " + Hwnd(splash));
    ASSERT_FALSE(activation.empty()) << "no WM_QUERYNEWPALETTE on activation";
    EXPECT_EQ(StepOf(activation).result, 0) << Joined(activation);
    lines.insert(lines.begin(), start.begin(), start.end());
    lines.insert(lines.end(), activation.begin(), activation.end());
    for (const std::string& line : lines) {
        char palette[32] = {};
        int background = 0;
        if (std::sscanf(line.c_str(), "select %31s background %d", palette, &background) == 2) {
            EXPECT_EQ(std::string(palette), Hwnd(nullptr)) << "a palette for a picture without colours:\n"
                                                         << Joined(lines);
        }
        EXPECT_NE(line.compare(0, 10, "invalidate"), 0) << Joined(lines);
    }
    EXPECT_FALSE(PaintedWithin(700));
}

}  // namespace
