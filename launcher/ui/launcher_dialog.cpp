#include <windows.h>

#include "launcher/ui/launcher_dialog.h"

#include "launcher/core/splash_actions.h"
#include "launcher/core/startup.h"
#include "launcher/res/resource.h"
#include "platform/app/application.h"
#include "platform/graphics/gdi.h"

LauncherDialog::LauncherDialog(LauncherServices& services, Win32ShellStart& shellStart)
    : Dialog(IDD_TAPSTART_DIALOG),
      services(services),
      shellStart(shellStart),
      icon(LoadIconA(Application::Current()->Instance(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

bool LauncherDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // Windows' consent prompt for a program that needs elevation belongs to
    // this window, so it comes to the front.
    shellStart.SetOwner(Handle());
    // Every other outcome has ended the process.
    return InitializeSplash(services, *this, params, image) == SplashInit::Show;
}

void LauncherDialog::OnOK() {
    // Declined at Windows' consent prompt, the splash stays for another choice.
    if (RunInstalledProgram(services, *this, params)) return;
    Dialog::OnOK();
}

bool LauncherDialog::OnPaint() {
    HWND window = Handle();
    PaintContext paint(window);
    SetWindowTextA(window, splashWindowTitle);
    // Replaces the palette held, so repeated painting keeps one.
    image.BuildPalette(palette);
    // Given back before painting ends, so the next paint may delete it.
    PaletteSelection selection(paint.Dc(), palette.Get(), false);
    RealizePalette(paint.Dc());
    DcDibDrawer drawer(paint.Dc());
    image.Draw(drawer, 0, 0);
    return true;
}

bool LauncherDialog::RealizeInWindow(bool background) {
    HWND window = Handle();
    HDC dc = GetDC(window);
    if (!dc) return false;
    HPALETTE previous = SelectPalette(dc, palette.Get(), background ? TRUE : FALSE);
    const UINT changed = RealizePalette(dc);
    if (previous) SelectPalette(dc, previous, TRUE);
    ReleaseDC(window, dc);
    if (changed == 0 || changed == GDI_ERROR) return false;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool LauncherDialog::OnQueryNewPalette() {
    SetMessageResult(RealizeInWindow(false) ? TRUE : FALSE);
    return true;
}

void LauncherDialog::OnPaletteChanged(WindowHandle changer) {
    HWND window = Handle();
    if (changer == window || IsChild(window, changer)) return;
    RealizeInWindow(true);
}

bool LauncherDialog::OnLButtonDown(unsigned, int x, int y) {
    PressAt(services, *this, params, x, y);
    // The press is not passed on.
    return true;
}

IconHandle LauncherDialog::OnQueryDragIcon() { return icon; }

WindowScreen LauncherDialog::Screen() { return SystemWindowScreen(); }

void LauncherDialog::Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    MoveWindow(Handle(), x, y, width, height, TRUE);
    // Also a picture the template's size stays at the corner.
    KeepPlacement();
}

void LauncherDialog::Hide() { ShowWindow(Handle(), SW_HIDE); }

void LauncherDialog::Show() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
}

void LauncherDialog::Close() { OnCancel(); }
