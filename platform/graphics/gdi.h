#pragma once
// Owners for what painting borrows and must give back.

#include <memory>

#include "platform/handles.h"
#include "platform/win32_types.h"

// BeginPaint .. EndPaint for one WM_PAINT.
class PaintContext {
public:
    explicit PaintContext(WindowHandle window);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    DcHandle Dc() const { return dc; }

private:
    WindowHandle window;
    std::unique_ptr<tagPAINTSTRUCT> paint;
    DcHandle dc;
};

// A GDI object selected into a DC for a while; the previous one goes back.
class SelectionGuard {
public:
    SelectionGuard(DcHandle dc, void* object);
    ~SelectionGuard();
    SelectionGuard(const SelectionGuard&) = delete;
    SelectionGuard& operator=(const SelectionGuard&) = delete;

private:
    DcHandle dc;
    void* previous;
};

// A palette selected into a DC (as background or foreground palette); the
// previous palette goes back the same way.
class PaletteSelection {
public:
    PaletteSelection(DcHandle dc, PaletteHandle palette, bool background);
    ~PaletteSelection();
    PaletteSelection(const PaletteSelection&) = delete;
    PaletteSelection& operator=(const PaletteSelection&) = delete;

private:
    DcHandle dc;
    PaletteHandle previous;
    bool background;
};

struct IconTraits {
    using Handle = IconHandle;
    static Handle None() { return nullptr; }
    static void Close(Handle h);
};
// An icon we created (LoadImage without LR_SHARED, CreateIcon...). Icons from
// LoadIcon are shared and stay plain.
using OwnedIcon = UniqueHandle<IconTraits>;

struct GdiObjectTraits {
    using Handle = void*;
    static Handle None() { return nullptr; }
    static void Close(Handle h);
};
// A pen, brush, bitmap, palette... that DeleteObject releases.
using OwnedGdiObject = UniqueHandle<GdiObjectTraits>;
