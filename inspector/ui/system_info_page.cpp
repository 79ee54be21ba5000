#include <windows.h>

#include "inspector/ui/system_info_page.h"

#include "inspector/core/report_readers.h"
#include "inspector/core/system_info_lines.h"
#include "inspector/res/resource.h"
#include "inspector/ui/report_reader_thread.h"
#include "inspector/ui/page_placement.h"
#include "platform/dialogs/message_box.h"

SystemInfoPage::SystemInfoPage(Dialog& parent, ReportReaderThread& reader)
    : Dialog(IDD_SYSTEM_INFO, &parent), reader(reader) {}

bool SystemInfoPage::OnInitDialog() {
    Dialog::OnInitDialog();
    // A missing library's message comes here, from this thread, before the
    // main window shows, as if the readers had run on the page.
    reader.Join().FillPage(*this);
    queries = &reader.Queries();
    CentreInParentClient(*this);
    return true;
}

void SystemInfoPage::DoDataExchange(DataExchange& exchange) {
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value) {
            exchange.Text(line.controlId, report.*line.value);
        } else {
            exchange.Control(line.controlId, driveList);
        }
    }
}

void SystemInfoPage::OnDevModeChange(const std::string& deviceName) {
    Dialog::OnDevModeChange(deviceName);
    RefreshDisplay();
}

void SystemInfoPage::RefreshDisplay() {
    // Without the page's window there are no controls to show the value in.
    if (Handle() && queries) ReadDisplayMode(*this, *queries);
}

void SystemInfoPage::PushValues() { UpdateData(false); }

void SystemInfoPage::AddDriveLine(const std::string& line) {
    if (driveList) {
        SendMessageA(reinterpret_cast<HWND>(driveList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

void SystemInfoPage::ShowMessage(const std::string& text) { ShowProgramMessage(text); }
