#pragma once
// The inspector's application object: owns the platform adapters the pages
// work through and runs the main dialog. The system queries are made where
// they are used (the window's on the readers' thread), so that the
// multimedia library they load is loaded there.

#include "platform/app/application.h"
#include "platform/system/cpu_library.h"
#include "platform/processes/shell_tools.h"

class InspectorApp final : public Application {
public:
    bool InitInstance() override;

private:
    // The window, as without arguments.
    void RunDialog();

    Win32CpuLibraryLoader cpuLibrary;
    Win32ShellTools tools;
};
