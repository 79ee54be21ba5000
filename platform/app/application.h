#pragma once
// The application object: one static object per program, derived from
// Application. WinMain hands over to Run, which calls InitInstance; a
// dialog program runs its main dialog there and answers false, so no
// message loop follows and the program ends.

#include <string>

#include "platform/dialogs/common_controls.h"
#include "platform/dialogs/dialog_host.h"
#include "platform/system/library_search.h"
#include "platform/win32_types.h"

class Dialog;
class ShellTools;

// The dialogs' host too (dialog_host.h): made, it hands itself to them.
class Application : public DialogHost {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool InitInstance() = 0;

    // The one application object of the process.
    static Application* Current();

    // From WinMain: the program's exit code.
    int Run(InstanceHandle instance);

    InstanceHandle Instance() const override { return instance; }

    // The exit code when InitInstance answers false; 0 unless set.
    void SetExitCode(int code) { exitCode = code; }

    void SetMainWindow(Dialog* dialog) { mainWindow = dialog; }
    Dialog* MainWindow() const { return mainWindow; }
    WindowHandle MainWindowHandle() const override;

    std::string ExecutablePath() const;
    // The executable's file name without folder and extension.
    std::string ProgramName() const override;
    std::string HelpFilePath() const;

    // F1 then opens the program's help file through these tools; until
    // called, F1 is an ordinary key.
    void EnableHelp(ShellTools& tools) { helpTools = &tools; }
    bool HelpEnabled() const override { return helpTools != nullptr; }
    // Help for the dialog with this template; "Failed to launch help." when
    // the viewer can't be started.
    void ShowHelp(int templateId) override;
    // The main window is going: the help viewer opened through the help
    // tools is told it is no longer needed.
    void QuitHelp() override;

private:
    InstanceHandle instance = nullptr;
    int exitCode = 0;
    Dialog* mainWindow = nullptr;
    ShellTools* helpTools = nullptr;
};

// What a program's WinMain does: runs the one application object.
int RunApplication(InstanceHandle instance);

// The three-dimensional control look on systems that need it switched on
// (before Windows 95 and NT 4 it came from a separate library); elsewhere the
// look is built in and this does nothing. Its success is not reported.
void Enable3dControls();


