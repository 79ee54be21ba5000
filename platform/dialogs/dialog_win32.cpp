#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/dialogs/dialog_host.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_rules.h"
#include "platform/dialogs/placement.h"
#include "platform/system/window_limits.h"

namespace {

// The framework dialogs that have a window, so a handle can be told to be
// one of ours without trusting window data another class might hold. One
// user-interface thread: no lock.
std::vector<Dialog*>& LiveDialogs() {
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

void Forget(Dialog* dialog) {
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), dialog), live.end());
}

// The parent of a child window; a popup's owner is not its container.
HWND ContainerOf(HWND window) {
    return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
}

PixelRect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

PixelRect WorkArea() {
    const ScreenArea area = SystemWorkArea();
    return {area.left, area.top, area.right, area.bottom};
}

// A popup whose initialisation left it where the template put it is centred:
// over a visible, not minimised owner, else on the work area.
void CentrePopup(HWND window) {
    RECT own;
    GetWindowRect(window, &own);
    const PixelRect workArea = WorkArea();
    HWND owner = GetWindow(window, GW_OWNER);
    PixelPoint at;
    RECT ownerRect;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &ownerRect)) {
        at = CentreOverOwner(ToRect(own), ToRect(ownerRect), workArea);
    } else {
        at = CentreOnWorkArea(ToRect(own), workArea);
    }
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Enter on a focused push button presses that button. The dialog manager
// does so only for the button it has marked as default, and a button that
// got the focus by a click or by SetFocus (a tab change) is not marked: Enter
// would reach its dialog as OK instead.
bool PressFocusedButton(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
    HWND focus = GetFocus();
    // A hidden button (its page ended) or a disabled one is not pressed.
    if (!focus || GetParent(focus) != dialog || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) return false;
    const LRESULT code = SendMessageA(focus, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return false;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                 reinterpret_cast<LPARAM>(focus));
    return true;
}

// Each message passes through the framework dialogs that contain its window,
// innermost first, so Enter and Escape reach the page that holds the focus.
bool PreTranslate(MSG& msg) {
    const bool keyDown = msg.message == WM_KEYDOWN;
    const KeyState modifiers =
        keyDown ? KeyState{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0}
                : KeyState{};
    if (DialogHost* host = CurrentDialogHost(); keyDown && host && host->HelpEnabled()) {
        if (IsHelpKey(static_cast<unsigned>(msg.wParam), modifiers)) {
            auto chain = DialogChain(GetFocus(), ContainerOf, Dialog::FromHandle);
            if (!chain.empty()) {
                host->ShowHelp(Dialog::FromHandle(chain.front())->TemplateId());
                return true;
            }
        }
    }
    if (!msg.hwnd) return false;
    const auto chain = DialogChain(msg.hwnd, ContainerOf, Dialog::FromHandle);
    if (keyDown) {
        for (HWND window : chain) {
            // Asked again: a dialog asked before may have ended another.
            Dialog* dialog = Dialog::FromHandle(window);
            if (dialog && dialog->PreTranslateKeyDown(static_cast<unsigned>(msg.wParam), modifiers)) return true;
        }
    }
    if (!chain.empty() && PressFocusedButton(chain.front(), msg)) return true;
    for (HWND dialog : chain) {
        if (IsDialogMessageA(dialog, &msg)) return true;
    }
    return false;
}

// The first control of the dialog that takes the focus by Tab, or the
// dialog itself when it has none. WM_NEXTDLGCTL also moves the default
// button's mark, as the dialog manager's own focus changes do.
void FocusFirstControl(HWND dialog) {
    if (!dialog) return;
    if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    } else {
        SetFocus(dialog);
    }
}

}  // namespace

struct DialogProcedure {
    static INT_PTR CALLBACK Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR Dispatch(Dialog& dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR InitDialog(Dialog& dialog, HWND window);
};

INT_PTR DialogProcedure::InitDialog(Dialog& dialog, HWND window) {
    dialog.window = window;
    LiveDialogs().push_back(&dialog);
    RECT before;
    GetWindowRect(window, &before);
    const bool focusDefault = dialog.OnInitDialog();
    if (!IsWindow(window)) return FALSE;
    RECT after;
    GetWindowRect(window, &after);
    const bool moved = !EqualRect(&before, &after);
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && !moved && !dialog.placed) CentrePopup(window);
    return focusDefault ? TRUE : FALSE;
}

INT_PTR CALLBACK DialogProcedure::Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return InitDialog(*dialog, window);
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;  // messages before WM_INITDIALOG
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        Forget(dialog);
        dialog->window = nullptr;
        return FALSE;
    }
    return Dispatch(*dialog, message, wParam, lParam);
}

INT_PTR DialogProcedure::Dispatch(Dialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = dialog.window;
    // A handler may send messages to its own dialog after setting its result
    // (RealizePalette sends WM_PALETTECHANGED at once): the nested message
    // must leave the outer one's result as it found it.
    struct KeepOuterResult {
        Dialog& dialog;
        std::intptr_t outer;
        ~KeepOuterResult() { dialog.messageResult = outer; }
    } keep{dialog, dialog.messageResult};
    dialog.messageResult = 0;
    bool handled = false;
    switch (message) {
    case WM_COMMAND: {
        const unsigned id = LOWORD(wParam);
        const unsigned code = HIWORD(wParam);
        handled = dialog.OnCommand(id, code, reinterpret_cast<HWND>(lParam));
        // Enter and Escape come as BN_CLICKED (0) from the dialog manager.
        if (!handled && code == BN_CLICKED && id == IDOK) {
            dialog.OnOK();
            handled = true;
        } else if (!handled && code == BN_CLICKED && id == IDCANCEL) {
            dialog.OnCancel();
            handled = true;
        }
        break;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        handled = dialog.OnNotify(static_cast<int>(wParam), *header);
        break;
    }
    case WM_PAINT:
        handled = dialog.OnPaint();
        break;
    case WM_ERASEBKGND:
        handled = dialog.OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        if (handled) dialog.messageResult = TRUE;
        break;
    case WM_SYSCOMMAND:
        handled = dialog.OnSysCommand(static_cast<unsigned>(wParam), lParam);
        break;
    case WM_ACTIVATE:
        // The dialog manager's own handling (keeping the focus) follows.
        dialog.OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam) != 0);
        return FALSE;
    case WM_DEVMODECHANGE:
        dialog.OnDevModeChange(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return FALSE;
    case WM_QUERYDRAGICON:
        // One of the messages whose answer is the dialog procedure's result.
        return reinterpret_cast<INT_PTR>(dialog.OnQueryDragIcon());
    case WM_QUERYNEWPALETTE:
        handled = dialog.OnQueryNewPalette();
        break;
    case WM_PALETTECHANGED:
        dialog.OnPaletteChanged(reinterpret_cast<HWND>(wParam));
        return FALSE;
    case WM_LBUTTONDOWN:
        handled = dialog.OnLButtonDown(static_cast<unsigned>(wParam), static_cast<short>(LOWORD(lParam)),
                                       static_cast<short>(HIWORD(lParam)));
        break;
    case WM_LBUTTONUP:
        handled = dialog.OnLButtonUp(static_cast<unsigned>(wParam), static_cast<short>(LOWORD(lParam)),
                                     static_cast<short>(HIWORD(lParam)));
        break;
    case WM_KEYDOWN:
        handled = dialog.OnKeyDown(static_cast<unsigned>(wParam), static_cast<std::uintptr_t>(lParam));
        break;
    case WM_DESTROY:
        if (DialogHost* host = CurrentDialogHost(); host && host->MainWindowHandle() == window) host->QuitHelp();
        dialog.OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
    if (handled && IsWindow(window)) SetWindowLongPtrA(window, DWLP_MSGRESULT, dialog.messageResult);
    return handled ? TRUE : FALSE;
}

Dialog::Dialog(int templateId, Dialog* parent) : templateId(templateId), parent(parent) {}

Dialog::~Dialog() {
    if (window) DestroyWindow(window);
    Forget(this);
}

Dialog* Dialog::FromHandle(WindowHandle handle) {
    if (!handle) return nullptr;
    for (Dialog* dialog : LiveDialogs()) {
        if (dialog->window == handle) return dialog;
    }
    return nullptr;
}

int Dialog::DoModal() {
    HWND owner = parent && parent->window ? GetAncestor(parent->window, GA_ROOT) : nullptr;
    // The owner stays disabled while the dialog runs, as any modal box does.
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);

    modal = true;
    ending = false;
    result = -1;
    HWND created = CreateDialogParamA(CurrentDialogHost()->Instance(), MAKEINTRESOURCEA(templateId),
                                      owner, &DialogProcedure::Run, reinterpret_cast<LPARAM>(this));
    bool quit = false;
    WPARAM quitCode = 0;
    if (created) {
        if (!ending) {
            ShowWindow(created, SW_SHOWNORMAL);
            UpdateWindow(created);
        }
        MSG msg;
        while (!ending) {
            const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            if (got == -1) break;
            if (!PreTranslate(msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    // Owner first, so it is the window activated when this one goes.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (created && IsWindow(created)) {
        if (owner && GetActiveWindow() == created) SetActiveWindow(owner);
        DestroyWindow(created);
    }
    modal = false;
    // A WM_QUIT taken out of the queue here belongs to the loop outside.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return created ? result : -1;
}

bool Dialog::Create() {
    modal = false;
    HWND parentWindow = parent ? parent->window : nullptr;
    HWND created = CreateDialogParamA(CurrentDialogHost()->Instance(), MAKEINTRESOURCEA(templateId),
                                      parentWindow, &DialogProcedure::Run, reinterpret_cast<LPARAM>(this));
    return created != nullptr;
}

namespace {

class WindowControlTexts final : public ControlTexts {
public:
    explicit WindowControlTexts(HWND dialog) : dialog(dialog) {}

    std::string Text(int controlId) const override {
        HWND control = GetDlgItem(dialog, controlId);
        if (!control) return {};
        const int length = GetWindowTextLengthA(control);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        const int copied = GetWindowTextA(control, &text[0], length + 1);
        text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
        return text;
    }
    void SetText(int controlId, const std::string& text) override {
        SetDlgItemTextA(dialog, controlId, text.c_str());
    }
    std::uintptr_t Handle(int controlId) const override {
        return reinterpret_cast<std::uintptr_t>(GetDlgItem(dialog, controlId));
    }

private:
    HWND dialog;
};

}  // namespace

bool Dialog::UpdateData(bool saveAndValidate) {
    if (!window) return false;
    WindowControlTexts controls(window);
    DataExchange exchange(controls, saveAndValidate ? ExchangeDirection::FromControls
                                                    : ExchangeDirection::ToControls);
    DoDataExchange(exchange);
    return true;
}

void Dialog::EndDialog(int code) {
    if (modal) {
        result = code;
        ending = true;
        // GetMessage may be waiting: wake it so the loop sees the end.
        if (window) PostMessageA(window, WM_NULL, 0, 0);
    } else if (window) {
        HWND focus = GetFocus();
        const bool focusInside = focus && (focus == window || IsChild(window, focus));
        ShowWindow(window, SW_HIDE);
        // Hiding leaves the focus where it was, on a window nobody sees and
        // whose keys still reach this page: give it to the containing
        // dialog's first control, as at that dialog's start.
        if (focusInside) FocusFirstControl(GetParent(window));
    }
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnCommand(unsigned, unsigned, WindowHandle) { return false; }
bool Dialog::OnNotify(int, const tagNMHDR&) { return false; }
bool Dialog::OnPaint() { return false; }
bool Dialog::OnEraseBkgnd(DcHandle) { return false; }
bool Dialog::OnSysCommand(unsigned, std::intptr_t) { return false; }
void Dialog::OnActivate(unsigned, WindowHandle, bool) {}

namespace {
BOOL CALLBACK PassDevModeChange(HWND child, LPARAM deviceName) {
    if (Dialog::FromHandle(child)) SendMessageA(child, WM_DEVMODECHANGE, 0, deviceName);
    return TRUE;
}
}  // namespace

void Dialog::OnDevModeChange(const std::string& deviceName) {
    // Only top-level windows get this message from the system; the pages
    // hear of it from their top-level dialog. EnumChildWindows reaches every
    // descendant, so nested pages are told once each.
    if (!window || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return;
    EnumChildWindows(window, PassDevModeChange, reinterpret_cast<LPARAM>(deviceName.c_str()));
}

IconHandle Dialog::OnQueryDragIcon() { return nullptr; }
bool Dialog::OnQueryNewPalette() { return false; }
void Dialog::OnPaletteChanged(WindowHandle) {}
bool Dialog::OnLButtonDown(unsigned, int, int) { return false; }
bool Dialog::OnLButtonUp(unsigned, int, int) { return false; }
bool Dialog::OnKeyDown(unsigned, std::uintptr_t) { return false; }
bool Dialog::PreTranslateKeyDown(unsigned, const KeyState&) { return false; }
void Dialog::OnDestroy() {}
