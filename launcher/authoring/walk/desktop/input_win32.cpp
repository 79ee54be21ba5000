/*
 * Brings a window to the front, sends key presses and clicks through the system's input queue, and
 * saves pictures of the screen. Input is not addressed to a window: keys go to whatever has the
 * focus and clicks to whatever lies under the cursor, so the target must be in front first. The
 * pause after each press or click gives the target time to act before the caller looks at the
 * result.
 */
#include "launcher/authoring/walk/desktop/input_win32.h"

#include <cstdio>
#include <vector>

#include "launcher/authoring/walk/desktop/programs_win32.h"

namespace desktop {

// The request may be refused or take effect a little later, so the answer comes from watching the
// foreground window for up to 3 s.
bool BringToFront(HWND window) {
    SetForegroundWindow(window);
    return WaitUntil([&] { return GetForegroundWindow() == window; }, 3000);
}

void Settle(DWORD ms) { Sleep(ms); }

namespace {

INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT MouseInput(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

void PressKey(WORD virtualKey, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, false));
    // Modifiers go down first and come up last, in reverse: Ctrl+Shift+X is Ctrl, Shift and X
    // down, then X, Shift and Ctrl up. Sent in one call, the events are not mixed with other
    // input.
    inputs.push_back(KeyInput(virtualKey, false));
    inputs.push_back(KeyInput(virtualKey, true));
    for (auto it = modifiers.end(); it != modifiers.begin();) inputs.push_back(KeyInput(*--it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Settle();
}

void ClickAt(POINT screen) {
    // The button events carry no position and act where the cursor is, so it is moved first.
    SetCursorPos(screen.x, screen.y);
    Sleep(50);
    INPUT inputs[] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    SendInput(2, inputs, sizeof(INPUT));
    Settle();
}

void Click(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

std::string SaveScreenshot(const std::string& name) {
    const std::string folder = WindowsPathFromEnv("CDTOOLS_ARTIFACTS");
    if (folder.empty()) return {};
    CreateDirectoryA(folder.c_str(), nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // BMP rows are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes, stored as 4100.
    const int stride = (width * 3 + 3) & ~3;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    std::string path;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // GDI may still hold the copy in its batch; it must be finished before `bits` is read
        // directly.
        GdiFlush();
        SelectObject(memory, previous);

        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof(file) + sizeof(header);
        file.bfSize = file.bfOffBits + header.biSizeImage;
        const std::string target = folder + "\\" + name + ".bmp";
        if (FILE* out = std::fopen(target.c_str(), "wb")) {
            const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                                 std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                                 std::fwrite(bits, header.biSizeImage, 1, out) == 1;
            // Closing writes out what is still buffered, so the path is returned only if that
            // succeeded too.
            if (std::fclose(out) == 0 && written) path = target;
        }
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return path;
}

}  // namespace desktop
