#pragma once
// The inspector's application object: owns the platform adapters the pages
// work through and runs the main dialog.

#include "platform/application.h"
#include "platform/cpu_library.h"
#include "platform/shell_tools.h"
#include "platform/system_queries.h"

class InspectorApp final : public Application {
public:
    bool InitInstance() override;

private:
    // The window, as without arguments.
    void RunDialog();

    Win32SystemQueries queries;
    Win32CpuLibraryLoader cpuLibrary;
    Win32ShellTools tools;
};
