/*
 * Turns clicks on the page's buttons into calls that start system tools. The ShellTools object is
 * held by reference and must outlive the page. OnCommand returns true for a click it handled and
 * false for everything else.
 */
#include <windows.h>

#include "inspector/ui/troubleshooting_page.h"

#include "inspector/core/troubleshooting.h"
#include "inspector/res/resource.h"
#include "inspector/ui/page_placement.h"
#include "platform/dialogs/message_box.h"

TroubleshootingPage::TroubleshootingPage(Dialog& parent, ShellTools& tools)
    : Dialog(IDD_TROUBLESHOOTING, &parent), tools(tools) {}

bool TroubleshootingPage::OnInitDialog() {
    Dialog::OnInitDialog();
    CentreInParentClient(*this);
    return true;
}

bool TroubleshootingPage::OnCommand(unsigned id, unsigned notifyCode, WindowHandle) {
    // Controls send other notifications under the same id, so the id alone does not prove a click.
    if (notifyCode != BN_CLICKED) return false;
    switch (id) {
    case IDC_DISPLAY_SETTINGS:
        RunDisplaySettings(tools);
        return true;
    case IDC_INSTALLED_PROGRAMS:
        RunInstalledPrograms(tools);
        return true;
    case IDC_QUICKTIME_SETTINGS:
        RunQuickTimeSettings(tools, ShowProgramMessage);
        return true;
    case IDC_WINDOWS_HELP:
        RunWindowsHelp(tools, reinterpret_cast<std::uintptr_t>(Handle()), ShowProgramMessage);
        return true;
    default:
        return false;
    }
}
