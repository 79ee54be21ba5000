#include <windows.h>

#include "platform/dialogs/message_box.h"

#include "platform/dialogs/dialog_host.h"

void ShowProgramMessage(const std::string& text) {
    DialogHost* host = CurrentDialogHost();
    HWND owner = host ? host->MainWindowHandle() : nullptr;
    // A box over the About box must be owned by it, or the About box would
    // stay usable while the message waits.
    if (owner) owner = GetLastActivePopup(owner);
    const std::string caption = host ? host->ProgramName() : std::string();
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void ShowTopmostWarning(const std::string& caption, const std::string& text) {
    MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}
