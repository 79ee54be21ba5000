#pragma once
// What the dialogs need of the program they run in: the module that holds
// their templates, its main window, its name for a message box's caption,
// and the help F1 opens. The application object (platform/app) hands itself
// over as the host when it is made, so the dialogs call nothing above them.

#include <string>

#include "platform/win32_types.h"

class DialogHost {
public:
    virtual InstanceHandle Instance() const = 0;
    virtual WindowHandle MainWindowHandle() const = 0;
    virtual std::string ProgramName() const = 0;
    // False until F1 opens help; then the help for a dialog's template, and
    // its viewer told it is no longer needed when the main window goes.
    virtual bool HelpEnabled() const = 0;
    virtual void ShowHelp(int templateId) = 0;
    virtual void QuitHelp() = 0;

protected:
    ~DialogHost() = default;
};

// The process's host; none before the application object is made.
DialogHost* CurrentDialogHost();
void SetDialogHost(DialogHost* host);
