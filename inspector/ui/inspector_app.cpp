#include "inspector/ui/inspector_app.h"

#include "inspector/ui/inspector_dialog.h"

namespace {
// Built before WinMain runs; its name comes from the executable.
InspectorApp application;
}  // namespace

bool InspectorApp::InitInstance() {
    Enable3dControls();
    InitTabControls();
    EnableHelp(tools);
    {
        InspectorDialog dialog(queries, cpuLibrary, tools);
        SetMainWindow(&dialog);
        dialog.DoModal();
        SetMainWindow(nullptr);
    }
    // No message loop follows: the program ends here.
    return false;
}
