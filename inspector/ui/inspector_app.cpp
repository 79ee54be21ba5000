#include <windows.h>

#include "inspector/ui/inspector_app.h"

#include "inspector/core/report_command.h"
#include "inspector/ui/inspector_dialog.h"
#include "inspector/ui/report_reader_thread.h"
#include "platform/files/code_page.h"
#include "platform/app/command_line.h"
#include "platform/files/files.h"
#include "platform/app/standard_error.h"
#include "platform/system/system_queries.h"

namespace {
// Built before WinMain runs; its name comes from the executable.
InspectorApp application;
}  // namespace

bool InspectorApp::InitInstance() {
    // Run from a downloads folder, the program's folder and the current one
    // may hold DLLs named like the system's.
    NarrowLibrarySearch();
    const InspectorRequest request =
        ReadInspectorRequest(SplitCommandLine(GetCommandLineA(), SystemCodePage()));
    if (request.mode == InspectorRequest::Mode::Window) {
        RunDialog();
    } else {
        // No window and no message box: the caller reads the file, or the
        // one line on the standard error, and the exit code.
        Win32FileWriter writer;
        const Win32SystemQueries queries;
        SetExitCode(SaveReport(request, queries, cpuLibrary, writer, ProgramName(), WriteStandardErrorLine));
    }
    // No message loop follows: the program ends here.
    return false;
}

void InspectorApp::RunDialog() {
    // Before any window, so the readers run while the windows are made. The
    // code page the processor library's path is read in was settled above,
    // on this thread.
    ReportReaderThread reader(cpuLibrary);
    Enable3dControls();
    InitTabControls();
    EnableHelp(tools);
    InspectorDialog dialog(reader, tools);
    SetMainWindow(&dialog);
    dialog.DoModal();
    SetMainWindow(nullptr);
}
