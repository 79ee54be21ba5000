#pragma once
// Resource numbers of the launcher: the interface between its code and
// tapstart.rc. Plain macros, so the resource compiler reads them too.

#define IDD_TAPSTART_DIALOG 102
#define IDR_MAINFRAME 128
