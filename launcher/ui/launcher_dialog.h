#pragma once
// The splash window (template 102): the picture at the screen's top-left
// corner, painted with its own palette, with three click regions; Enter
// starts the installed product, Escape and a close request end it.

#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/splash_image.h"
#include "platform/dialogs/dialog.h"
#include "platform/graphics/graphics.h"

class LauncherDialog final : public Dialog, private SplashWindow {
public:
    LauncherDialog(LauncherServices& services, Win32ShellStart& shellStart);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnPaint() override;
    bool OnQueryNewPalette() override;
    void OnPaletteChanged(WindowHandle changer) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    IconHandle OnQueryDragIcon() override;

private:
    // SplashWindow
    WindowScreen Screen() override;
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Hide() override;
    void Show() override;
    void Close() override;

    // Realises the palette in a DC of the window; true, with the window
    // invalidated, when system palette entries changed.
    bool RealizeInWindow(bool background);

    LauncherServices& services;
    Win32ShellStart& shellStart;
    LaunchParameters params;
    SplashImage image;
    GdiPalette palette;
    IconHandle icon;  // from LoadIcon: shared, never destroyed
};
