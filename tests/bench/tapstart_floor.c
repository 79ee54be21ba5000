/* Tapstart's start-up floor: the launcher's own window and nothing else.
   Built from the launcher's own resources, it shows the splash template at
   the screen's corner at the picture's size and paints the picture with its
   palette as the launcher does, setting the title at the first paint; it
   reads no parameter file, no registry and no marker.
     tapstart_floor [PICTURE]   (splash.bmp in the current folder by default) */
#include <windows.h>

#include "floor_window.h"
#include "launcher/core/splash_placement.h"
#include "launcher/res/resource.h"

/* Reads a BMP file into memory and shows it in a dialog sized to the picture, placed at the
   screen's corner. WinMain loads the file into one Picture and passes its address to the dialog,
   whose procedure keeps it as window data for later messages. Painting rebuilds the palette and
   draws the pixels, while the palette messages realize the existing palette and ask for a repaint.
   The header and pixel pointers point into the single file block, so that block must stay
   allocated as long as they are used. */
struct Picture {
    BYTE* file;
    const BITMAPINFO* info;
    const BYTE* pixels;
    LOGPALETTE* palette;
    HPALETTE object;
};

static BOOL ReadPicture(const char* name, struct Picture* picture) {
    HANDLE file = CreateFileA(name, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    DWORD size, got = 0;
    const BITMAPFILEHEADER* header;
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    size = GetFileSize(file, NULL);
    picture->file = (BYTE*)VirtualAlloc(NULL, size, MEM_COMMIT, PAGE_READWRITE);
    if (picture->file) ReadFile(file, picture->file, size, &got, NULL);
    CloseHandle(file);
    /* An empty file ends here too, since a zero-size allocation fails. The shortest file accepted
       is 14 + 40 = 54 bytes, so both headers can be read. */
    if (!picture->file || got != size || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return FALSE;
    header = (const BITMAPFILEHEADER*)picture->file;
    picture->info = (const BITMAPINFO*)(picture->file + sizeof(BITMAPFILEHEADER));
    picture->pixels = picture->file + header->bfOffBits;
    return header->bfOffBits < size;
}

/* A new palette from the colour table at every paint, the old one deleted,
   as the launcher builds it. */
static void BuildPalette(struct Picture* picture) {
    const BITMAPINFOHEADER* info = &picture->info->bmiHeader;
    /* An 8-bit picture gives 256 colours and a 4-bit one 16; a 24-bit one gives 0 and gets no
       palette. */
    const int count = info->biBitCount <= 8 ? 1 << info->biBitCount : 0;
    int i;
    if (count == 0) return;
    if (!picture->palette) {
        /* Two WORDs and 256 four-byte entries make 1028 bytes, enough for the largest count, so
           later paints reuse the block. */
        picture->palette = (LOGPALETTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4 + 4 * 256);
        if (!picture->palette) return;
    }
    picture->palette->palVersion = 0x300;
    picture->palette->palNumEntries = (WORD)count;
    for (i = 0; i < count; ++i) {
        const RGBQUAD* entry = &picture->info->bmiColors[i];
        picture->palette->palPalEntry[i].peRed = entry->rgbRed;
        picture->palette->palPalEntry[i].peGreen = entry->rgbGreen;
        picture->palette->palPalEntry[i].peBlue = entry->rgbBlue;
        picture->palette->palPalEntry[i].peFlags = 0;
    }
    /* The old palette is no longer selected by now, because each user puts the previous one back
       into its device context first. */
    if (picture->object) DeleteObject(picture->object);
    picture->object = CreatePalette(picture->palette);
}

static BOOL RealizeInWindow(HWND window, struct Picture* picture, BOOL background) {
    HDC dc = GetDC(window);
    HPALETTE previous;
    UINT changed;
    if (!dc) return FALSE;
    previous = SelectPalette(dc, picture->object, background);
    changed = RealizePalette(dc);
    if (previous) SelectPalette(dc, previous, TRUE);
    ReleaseDC(window, dc);
    /* Zero means no palette entry changed its mapping, so the pixels on screen still match and no
       repaint is needed. */
    if (changed == 0 || changed == GDI_ERROR) return FALSE;
    InvalidateRect(window, NULL, TRUE);
    return TRUE;
}

/* Asked for what the launcher asks, by its own rule; what the system keeps
   of it is the system's, so its limits are not measured here. */
static void PlaceAsTheLauncher(HWND dialog, const BITMAPINFOHEADER* info) {
    WindowScreen screen;
    SplashPlacement placed;
    ZeroMemory(&screen, sizeof screen);
    screen.screen.right = GetSystemMetrics(SM_CXSCREEN);
    screen.screen.bottom = GetSystemMetrics(SM_CYSCREEN);
    screen.workArea = screen.screen;
    placed = PlaceSplash(screen, info->biWidth, SplashPictureHeight(info->biHeight));
    MoveWindow(dialog, placed.x, placed.y, placed.width, placed.height, TRUE);
}

static INT_PTR CALLBACK SplashProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    struct Picture* picture = (struct Picture*)GetWindowLongPtrA(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        HICON icon = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAINFRAME));
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        picture = (struct Picture*)lParam;
        SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)icon);
        PlaceAsTheLauncher(dialog, &picture->info->bmiHeader);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const BITMAPINFOHEADER* info;
        HPALETTE previous;
        if (!picture) return FALSE;
        info = &picture->info->bmiHeader;
        BeginPaint(dialog, &paint);
        SetWindowTextA(dialog, "TapStart");
        BuildPalette(picture);
        previous = SelectPalette(paint.hdc, picture->object, FALSE);
        RealizePalette(paint.hdc);
        StretchDIBits(paint.hdc, 0, 0, info->biWidth, info->biHeight, 0, 0, info->biWidth, info->biHeight,
                      picture->pixels, picture->info, DIB_RGB_COLORS, SRCCOPY);
        if (previous) SelectPalette(paint.hdc, previous, FALSE);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_QUERYNEWPALETTE:
        if (!picture) return FALSE;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, RealizeInWindow(dialog, picture, FALSE));
        return TRUE;
    case WM_PALETTECHANGED:
        if (picture && (HWND)wParam != dialog) RealizeInWindow(dialog, picture, TRUE);
        return TRUE;
    case WM_COMMAND:
        return OnFloorCommand(dialog, wParam);
    default:
        return FALSE;
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    struct Picture picture;
    (void)instance, (void)previous, (void)show;
    /* BuildPalette takes null fields to mean that nothing has been made yet. */
    ZeroMemory(&picture, sizeof picture);
    /* The whole command line serves as the file name; an unreadable picture exits with 2 before
       any window appears. */
    if (!ReadPicture(commandLine && *commandLine ? commandLine : "splash.bmp", &picture)) return 2;
    return RunFloorDialog(IDD_TAPSTART_DIALOG, SplashProc, (LPARAM)&picture);
}
