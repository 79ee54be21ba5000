/*
 * Asks the help viewer for a dialog's context (template 100 gives 0x20064); without a showMessage
 * callback a refusal stays silent.
 */
#include "platform/dialogs/help.h"

bool ShowDialogHelp(ShellTools& tools, std::uintptr_t owner, const std::string& helpPath,
                    int templateId, const std::function<void(const std::string&)>& showMessage) {
    if (tools.WinHelp(owner, helpPath, helpContextCommand, DialogHelpContext(templateId))) return true;
    if (showMessage) showMessage("Failed to launch help.");
    return false;
}
