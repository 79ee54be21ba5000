/*
 * Pairs each borrowing GDI call with its return in a destructor, so guards nested in one scope
 * undo themselves in reverse order, selections before EndPaint.
 */
#include <windows.h>

#include "platform/graphics/gdi.h"

PaintContext::PaintContext(WindowHandle window) : window(window), paint(new PAINTSTRUCT{}) {
    dc = BeginPaint(window, paint.get());
}

PaintContext::~PaintContext() { EndPaint(window, paint.get()); }

SelectionGuard::SelectionGuard(DcHandle dc, void* object) : dc(dc), previous(SelectObject(dc, object)) {}

SelectionGuard::~SelectionGuard() {
    // Null and HGDI_ERROR both mean that nothing was replaced, so there is no object to put back.
    if (previous && previous != HGDI_ERROR) SelectObject(dc, previous);
}

PaletteSelection::PaletteSelection(DcHandle dc, PaletteHandle palette, bool background)
    : dc(dc), previous(SelectPalette(dc, palette, background ? TRUE : FALSE)), background(background) {}

PaletteSelection::~PaletteSelection() {
    if (previous) SelectPalette(dc, previous, background ? TRUE : FALSE);
}

void IconTraits::Close(Handle h) { DestroyIcon(h); }

void GdiObjectTraits::Close(Handle h) { DeleteObject(h); }
