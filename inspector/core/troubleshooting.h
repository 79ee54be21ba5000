#pragma once
// The Troubleshooting page's four shortcuts. Each starts its tool and returns
// at once; failures the user must know of go to showMessage.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/processes/shell_tools.h"

using ShowMessageFn = std::function<void(const std::string&)>;

void RunDisplaySettings(ShellTools& tools);
void RunInstalledPrograms(ShellTools& tools);
void RunQuickTimeSettings(ShellTools& tools, const ShowMessageFn& showMessage);
// owner: the page's window, which owns the help viewer.
void RunWindowsHelp(ShellTools& tools, std::uintptr_t owner, const ShowMessageFn& showMessage);
