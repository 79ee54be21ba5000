#include "inspector/core/troubleshooting.h"

#include <optional>

namespace {

// WinExec answers an error code below 32.
bool Started(unsigned runResult) { return runResult >= 32; }

constexpr unsigned helpFinder = 11;  // HELP_FINDER: contents and index

struct ControlPanel {
    const char* fileName;
    const char* commandLine;
};

// Tried in this order; the first file that opens decides. The command lines
// are fixed: the path probed is never handed to the tool.
const ControlPanel quickTimePanels[] = {
    {"\\quicktime.cpl", "rundll32.exe shell32.dll,Control_RunDLL quicktime.cpl,,3"},
    {"\\qtw16.cpl", "control.exe qtw16.cpl"},
};

// The tool is the system folder's program that the command line names
// first, started by its full path: a program of the same name in the folder
// the user started from (or beside the inspector) is never taken. The tool
// still sees the command line as it stands.
unsigned RunSystemTool(ShellTools& tools, const std::string& systemFolder, const std::string& commandLine) {
    const std::string program = commandLine.substr(0, commandLine.find(' '));
    return tools.StartProgram(systemFolder + "\\" + program, commandLine);
}

// Without a system folder there is no tool to start.
void RunSystemTool(ShellTools& tools, const std::string& commandLine) {
    if (const std::optional<std::string> folder = tools.SystemFolder()) RunSystemTool(tools, *folder, commandLine);
}

}  // namespace

void RunDisplaySettings(ShellTools& tools) {
    RunSystemTool(tools, "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,3");
}

void RunInstalledPrograms(ShellTools& tools) {
    RunSystemTool(tools, "rundll32.exe shell32.dll,Control_RunDLL AppWiz.cpl,,0");
}

void RunQuickTimeSettings(ShellTools& tools, const ShowMessageFn& showMessage) {
    // Without a system folder there is nowhere to look: nothing is installed.
    if (const std::optional<std::string> folder = tools.SystemFolder()) {
        for (const ControlPanel& panel : quickTimePanels) {
            if (!tools.CanOpenExclusively(*folder + panel.fileName)) continue;
            if (!Started(RunSystemTool(tools, *folder, panel.commandLine))) {
                showMessage("Error executing Quicktime control panel.");
            }
            return;
        }
    }
    showMessage("File not found. Quicktime must be installed to make these modifications.");
}

void RunWindowsHelp(ShellTools& tools, std::uintptr_t owner, const ShowMessageFn& showMessage) {
    // The file is not looked for: the viewer says itself when it is missing.
    const std::optional<std::string> folder = tools.WindowsFolder();
    if (!folder ||
        !tools.WinHelp(owner, *folder + "\\Help\\" + "Windows.hlp", helpFinder, 0)) {
        showMessage("Windows help file could not be loaded!");
    }
}
