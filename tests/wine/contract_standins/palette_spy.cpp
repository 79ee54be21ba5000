// A spy that a test hooks into a program's window thread (SetWindowsHookEx
// with this library and the thread): loaded into that program, it tells what
// its windows answer to the palette messages and which palette calls the
// program makes, one line each, appended to the file that CDTOOLS_SPY_LOG
// names:
//   message <WM_QUERYNEWPALETTE|WM_PALETTECHANGED> window <hwnd> from <hwnd> result <n>
//   select <palette> background <0|1>
//   realize <entries changed>
//   invalidate <hwnd> erase <0|1>
//   create <palette>
//   delete <palette>
// and "loaded" first, once its replacements are in place.
// The program's own calls are caught by replacing its import table entries;
// the program is the one whose file name CDTOOLS_SPY_PROGRAM holds.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "spy_log.h"

namespace {

using SelectPaletteCall = HPALETTE(WINAPI*)(HDC, HPALETTE, BOOL);
using RealizePaletteCall = UINT(WINAPI*)(HDC);
using InvalidateRectCall = BOOL(WINAPI*)(HWND, const RECT*, BOOL);
using CreatePaletteCall = HPALETTE(WINAPI*)(const LOGPALETTE*);
using DeleteObjectCall = BOOL(WINAPI*)(HGDIOBJ);

SelectPaletteCall realSelect = nullptr;
RealizePaletteCall realRealize = nullptr;
InvalidateRectCall realInvalidate = nullptr;
CreatePaletteCall realCreate = nullptr;
DeleteObjectCall realDelete = nullptr;

HPALETTE WINAPI SpySelect(HDC dc, HPALETTE palette, BOOL background) {
    char line[96];
    std::snprintf(line, sizeof(line), "select %p background %d\n", static_cast<void*>(palette), background ? 1 : 0);
    Tell(line);
    return realSelect(dc, palette, background);
}

UINT WINAPI SpyRealize(HDC dc) {
    const UINT changed = realRealize(dc);
    char line[64];
    std::snprintf(line, sizeof(line), "realize %u\n", changed);
    Tell(line);
    return changed;
}

BOOL WINAPI SpyInvalidate(HWND window, const RECT* rect, BOOL erase) {
    char line[96];
    std::snprintf(line, sizeof(line), "invalidate %p erase %d\n", static_cast<void*>(window), erase ? 1 : 0);
    Tell(line);
    return realInvalidate(window, rect, erase);
}

HPALETTE WINAPI SpyCreate(const LOGPALETTE* logical) {
    HPALETTE palette = realCreate(logical);
    char line[64];
    std::snprintf(line, sizeof(line), "create %p\n", static_cast<void*>(palette));
    Tell(line);
    return palette;
}

BOOL WINAPI SpyDelete(HGDIOBJ object) {
    if (GetObjectType(object) == OBJ_PAL) {
        char line[64];
        std::snprintf(line, sizeof(line), "delete %p\n", object);
        Tell(line);
    }
    return realDelete(object);
}

// Points the module's import of `name` from `dll` at `replacement`.
template <typename Call>
void Replace(HMODULE module, const char* dll, const char* name, Call replacement, Call& original) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), name) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection);
            original = reinterpret_cast<Call>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
        }
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SpyHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        const char* name = call->message == WM_QUERYNEWPALETTE  ? "WM_QUERYNEWPALETTE"
                           : call->message == WM_PALETTECHANGED ? "WM_PALETTECHANGED"
                                                                : nullptr;
        if (name) {
            char line[160];
            std::snprintf(line, sizeof(line), "message %s window %p from %p result %ld\n", name,
                          static_cast<void*>(call->hwnd), reinterpret_cast<void*>(call->wParam),
                          static_cast<long>(call->lResult));
            Tell(line);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Only in the spied-on program (its file name in CDTOOLS_SPY_PROGRAM),
    // not in the test that loads the library to hook with it.
    if (reason == DLL_PROCESS_ATTACH && IsSpiedOn()) {
        HMODULE program = GetModuleHandleA(nullptr);
        Replace(program, "gdi32.dll", "SelectPalette", &SpySelect, realSelect);
        Replace(program, "gdi32.dll", "RealizePalette", &SpyRealize, realRealize);
        Replace(program, "user32.dll", "InvalidateRect", &SpyInvalidate, realInvalidate);
        Replace(program, "gdi32.dll", "CreatePalette", &SpyCreate, realCreate);
        Replace(program, "gdi32.dll", "DeleteObject", &SpyDelete, realDelete);
        Tell("loaded\n");
    }
    return TRUE;
}
