// A program that does nothing, carrying a version resource whose texts name
// it a setup program and no manifest: what installer detection looks at,
// written by the resource compiler the way product installers carry it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
