#pragma once
// The Win32 handle types the framework's headers name, declared the way the
// system headers declare them (strict handles), so those headers need not
// pull in <windows.h>. Implementation files include <windows.h> and get the
// very same types.

struct HWND__;
struct HDC__;
struct HICON__;
struct HINSTANCE__;
struct HPALETTE__;
struct HMENU__;
struct tagNMHDR;
struct tagPAINTSTRUCT;

using WindowHandle = HWND__*;
using DcHandle = HDC__*;
using IconHandle = HICON__*;
using InstanceHandle = HINSTANCE__*;
using PaletteHandle = HPALETTE__*;
