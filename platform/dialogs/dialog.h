#pragma once
// The dialog framework's dialog: one class per dialog template, derived from
// Dialog. A dialog runs modally (DoModal, our own message loop) or as a
// modeless child page (Create). Messages reach virtual On... handlers; a
// handler that answers false leaves the message to the dialog manager's
// default processing.

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog_data_exchange.h"
#include "platform/dialogs/dialog_rules.h"
#include "platform/win32_types.h"

class Dialog {
public:
    // parent: the owner of a modal dialog, the parent window of a page.
    explicit Dialog(int templateId, Dialog* parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally and answers the code it ended with, or -1 when
    // its window could not be created.
    int DoModal();
    // Creates the dialog as a modeless child of its parent's window.
    bool Create();

    int TemplateId() const { return templateId; }
    Dialog* Parent() const { return parent; }
    WindowHandle Handle() const { return window; }
    bool IsModal() const { return modal; }

    // Data exchange: true reads the controls into the members, false copies
    // the members into the controls.
    bool UpdateData(bool saveAndValidate);

    // A modal dialog leaves its loop; a page is hidden until shown again.
    void EndDialog(int result);

    // The framework dialog that this window is, or null.
    static Dialog* FromHandle(WindowHandle handle);

    // A key pressed anywhere inside this dialog, before the control with the
    // focus or the dialog manager sees it; true takes it away from them.
    // Dialogs are asked innermost first.
    virtual bool PreTranslateKeyDown(unsigned virtualKey, const KeyState& modifiers);

protected:
    // Default: pushes the members to the controls; true lets the dialog
    // manager give the focus to the first control that takes it.
    virtual bool OnInitDialog();
    // Default: reads the controls back, then ends the dialog with 1 (IDOK).
    virtual void OnOK();
    // Default: ends the dialog with 2 (IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& exchange);

    // Handlers answer whether they handled the message. Where the message
    // has a result, a handler sets it with SetMessageResult.
    virtual bool OnCommand(unsigned id, unsigned notifyCode, WindowHandle control);
    virtual bool OnNotify(int controlId, const tagNMHDR& header);
    virtual bool OnPaint();
    virtual bool OnEraseBkgnd(DcHandle dc);
    virtual bool OnSysCommand(unsigned command, std::intptr_t lParam);
    // Called before the dialog manager's own activation handling (which
    // saves or restores the focus): a dialog procedure always runs first.
    // What a handler does here must not depend on that focus.
    virtual void OnActivate(unsigned state, WindowHandle other, bool minimised);
    // Default: a top-level dialog passes the message on to the framework
    // dialogs among its descendants, the pages.
    virtual void OnDevModeChange(const std::string& deviceName);
    // Null leaves the default drag icon.
    virtual IconHandle OnQueryDragIcon();
    virtual bool OnQueryNewPalette();
    virtual void OnPaletteChanged(WindowHandle changer);
    virtual bool OnLButtonDown(unsigned flags, int x, int y);
    virtual bool OnLButtonUp(unsigned flags, int x, int y);
    virtual bool OnKeyDown(unsigned virtualKey, std::uintptr_t flags);
    virtual void OnDestroy();

    void SetMessageResult(std::intptr_t result) { messageResult = result; }
    // From OnInitDialog: the dialog has placed itself, so it is not centred
    // even when the place it chose is the one it already had.
    void KeepPlacement() { placed = true; }

private:
    friend struct DialogProcedure;

    int templateId;
    Dialog* parent;
    WindowHandle window = nullptr;
    bool modal = false;
    bool ending = false;
    int result = 0;
    std::intptr_t messageResult = 0;
    bool placed = false;
};
