/*
 * Runs the main window: it builds the three pages, shows the one whose tab is selected and handles
 * the system menu, activation and the minimised icon. OnInitDialog makes the page objects, then
 * the tab items, then the page windows, and joins the reader thread before it returns. A tab
 * change by mouse or keyboard ends in ShowSelectedPage. The tab index links everything, so
 * tabTexts and PageAt must keep the same order.
 */
#include <windows.h>
#include <commctrl.h>

#include "inspector/ui/inspector_dialog.h"

#include <string>

#include "inspector/res/resource.h"
#include "inspector/ui/about_dialog.h"
#include "inspector/ui/report_reader_thread.h"
#include "inspector/ui/system_info_page.h"
#include "inspector/ui/tech_support_page.h"
#include "inspector/ui/troubleshooting_page.h"
#include "platform/app/application.h"
#include "platform/dialogs/dialog_rules.h"
#include "platform/graphics/gdi.h"
#include "platform/dialogs/placement.h"

namespace {

constexpr int pageCount = 3;
const char* const tabTexts[pageCount] = {"System Info", "Troubleshooting", "Tech Support"};

// LoadStringA returns the length it copied, or 0 for a missing string, which becomes an empty
// result. Text beyond 255 characters is cut.
std::string LoadResourceString(UINT id) {
    char text[256];
    const int length = LoadStringA(Application::Current()->Instance(), id, text, sizeof(text));
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

}  // namespace

// LoadIconA hands out a shared icon, so the destructor has nothing to free for it.
InspectorDialog::InspectorDialog(ReportReaderThread& reader, ShellTools& tools)
    : Dialog(IDD_INSPECTOR),
      reader(reader),
      tools(tools),
      icon(LoadIconA(Application::Current()->Instance(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

InspectorDialog::~InspectorDialog() {
    // In the order they were made.
    systemInfoPage.reset();
    troubleshootingPage.reset();
    techSupportPage.reset();
}

void InspectorDialog::DoDataExchange(DataExchange& exchange) { exchange.Control(IDC_TABS, tabs); }

bool InspectorDialog::OnInitDialog() {
    // The base class goes first because the tab control bound in DoDataExchange is used further
    // down.
    Dialog::OnInitDialog();
    HWND window = Handle();

    // FALSE asks for this window's own copy of the system menu, so the additions affect no other
    // window.
    if (HMENU systemMenu = GetSystemMenu(window, FALSE)) {
        const std::string aboutText = LoadResourceString(IDS_ABOUTBOX);
        // Without the text, the separator is left out along with the item.
        if (!aboutText.empty()) {
            AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
    }

    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    systemInfoPage = std::make_unique<SystemInfoPage>(*this, reader);
    troubleshootingPage = std::make_unique<TroubleshootingPage>(*this, tools);
    techSupportPage = std::make_unique<TechSupportPage>(*this);

    HWND tabControl = reinterpret_cast<HWND>(tabs);
    for (int index = 0; index < pageCount; ++index) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The structure's text pointer is not const, but inserting an item only reads through it.
        item.pszText = const_cast<char*>(tabTexts[index]);
        SendMessageA(tabControl, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
    }

    // True lets the dialog manager focus "Quit"; without all pages no
    // control is given the focus.
    const bool created = CreatePages();
    // The page has joined the readers; had it not been made, no thread may
    // still run once the window shows.
    reader.Join();
    return created;
}

bool InspectorDialog::CreatePages() {
    for (int index = 0; index < pageCount; ++index) {
        // Stops at the first failure; pages created before it keep their windows.
        if (!PageAt(index)->Create()) return false;
    }
    return true;
}

// The dialog keeps ownership. An index outside 0 to 2, such as the -1 the tab control gives when
// nothing is selected, yields null.
Dialog* InspectorDialog::PageAt(int index) const {
    switch (index) {
    case 0: return systemInfoPage.get();
    case 1: return troubleshootingPage.get();
    case 2: return techSupportPage.get();
    default: return nullptr;
    }
}

bool InspectorDialog::OnNotify(int controlId, const tagNMHDR& header) {
    if (controlId != IDC_TABS || header.code != static_cast<UINT>(TCN_SELCHANGE)) return false;
    ShowSelectedPage();
    SetMessageResult(0);
    return true;
}

bool InspectorDialog::PreTranslateKeyDown(unsigned virtualKey, const KeyState& modifiers) {
    const int step = TabStepForKey(virtualKey, modifiers);
    HWND tabControl = reinterpret_cast<HWND>(tabs);
    // False leaves the key unconsumed, here and where there is no tab to step to.
    if (step == 0 || !tabControl) return false;
    const int count = static_cast<int>(SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0));
    const int current = static_cast<int>(SendMessageA(tabControl, TCM_GETCURSEL, 0, 0));
    const int next = SteppedTab(current, step, count);
    if (next < 0) return false;
    // As a click on the item: the selection moves, and the control's
    // selection-changed notification does the rest.
    SendMessageA(tabControl, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    // TCM_SETCURSEL does not send TCN_SELCHANGE itself, so the notification is built by hand. It
    // is sent rather than posted, so the page has changed before the key counts as handled.
    NMHDR header{};
    header.hwndFrom = tabControl;
    header.idFrom = IDC_TABS;
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(Handle(), WM_NOTIFY, IDC_TABS, reinterpret_cast<LPARAM>(&header));
    return true;
}

void InspectorDialog::ShowSelectedPage() {
    const int selected = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(tabs), TCM_GETCURSEL, 0, 0));
    for (const PageStep& step : TabChangeSteps(selected, pageCount)) {
        Dialog* page = PageAt(step.page);
        // A page whose window was never made has nothing to show.
        HWND window = page ? page->Handle() : nullptr;
        // Skipping only this step lets the remaining pages still be shown or hidden.
        if (!window) continue;
        switch (step.action) {
        case PageAction::Show: ShowWindow(window, SW_SHOW); break;
        case PageAction::Focus: SetFocus(window); break;
        case PageAction::Hide: ShowWindow(window, SW_HIDE); break;
        }
    }
}

bool InspectorDialog::OnSysCommand(unsigned command, std::intptr_t) {
    // The system uses the low four bits of the command, so they are masked off first: 0x0012 still
    // matches 0x0010.
    if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
    AboutDialog about(this);
    about.DoModal();
    return true;
}

void InspectorDialog::OnActivate(unsigned, WindowHandle, bool) {
    // Activation can arrive before OnInitDialog has made the pages, hence the check. The state is
    // ignored, so losing activation refreshes the display line too.
    if (systemInfoPage) systemInfoPage->RefreshDisplay();
}

bool InspectorDialog::OnPaint() {
    HWND window = Handle();
    // Only a minimised window is painted here. The test precedes the PaintContext, so otherwise
    // painting is left to the default handling.
    if (!IsIconic(window)) return false;
    PaintContext paint(window);
    SendMessageA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Dc()), 0);
    RECT client;
    GetClientRect(window, &client);
    // DrawIcon draws at the system icon size, so the position is worked out from those same
    // metrics.
    const PixelPoint at = MinimisedIconPosition(client.right - client.left, client.bottom - client.top,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(paint.Dc(), at.x, at.y, icon);
    return true;
}

IconHandle InspectorDialog::OnQueryDragIcon() { return icon; }
