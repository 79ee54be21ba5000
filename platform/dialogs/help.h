#pragma once
// Context help on F1: the help viewer opens the program's own help file at
// the context of the dialog that holds the focus.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/processes/shell_tools.h"

constexpr unsigned helpContextCommand = 1;            // HELP_CONTEXT
constexpr std::uintptr_t dialogHelpContextBase = 0x20000;  // contexts of dialog templates

inline std::uintptr_t DialogHelpContext(int templateId) {
    return dialogHelpContextBase + static_cast<std::uintptr_t>(templateId);
}

// Asks the viewer for helpPath at the dialog's context; when the viewer
// can't be started, tells the user through showMessage. Returns whether the
// viewer took the request.
bool ShowDialogHelp(ShellTools& tools, std::uintptr_t owner, const std::string& helpPath,
                    int templateId, const std::function<void(const std::string&)>& showMessage);
