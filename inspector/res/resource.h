#pragma once
// Resource numbers of the inspector: the interface between its code and
// kestrix.rc. Plain macros, so the resource compiler reads them too.

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_SYSTEM_INFO 102
#define IDR_MAINFRAME 128
#define IDD_TROUBLESHOOTING 129
#define IDD_TECH_SUPPORT 131
#define IDD_INSPECTOR 132

#define IDC_PROCESSOR_TYPE 1000
#define IDC_PROCESSOR_SPEED 1001
#define IDC_MMX_SUPPORT 1002
#define IDC_HARD_DRIVES 1003
#define IDC_PHYSICAL_MEMORY 1004
#define IDC_DISPLAY_SETTINGS 1005
#define IDC_INSTALLED_PROGRAMS 1006
#define IDC_QUICKTIME_SETTINGS 1007
#define IDC_OPERATING_SYSTEM 1009
#define IDC_CDROM_DRIVES 1010
#define IDC_AUDIO_DEVICE 1011
#define IDC_DISPLAY 1012
#define IDC_WINDOWS_HELP 1013
#define IDC_TABS 1016

// System menu command for the About box; its low four bits stay clear, as
// the system keeps those for itself.
#define IDM_ABOUTBOX 0x0010
