#pragma once
// The inspector's main window (template 132): a tab control over three
// pages, of which one is shown at a time.

#include <cstdint>
#include <memory>

#include "platform/dialogs/dialog.h"

class ReportReaderThread;
class ShellTools;
class SystemInfoPage;
class TroubleshootingPage;
class TechSupportPage;

class InspectorDialog final : public Dialog {
public:
    InspectorDialog(ReportReaderThread& reader, ShellTools& tools);
    ~InspectorDialog() override;

    // Ctrl+Tab and its companions change the tab from wherever the focus is.
    bool PreTranslateKeyDown(unsigned virtualKey, const KeyState& modifiers) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    bool OnNotify(int controlId, const tagNMHDR& header) override;
    bool OnSysCommand(unsigned command, std::intptr_t lParam) override;
    void OnActivate(unsigned state, WindowHandle other, bool minimised) override;
    bool OnPaint() override;
    IconHandle OnQueryDragIcon() override;

private:
    bool CreatePages();
    void ShowSelectedPage();
    Dialog* PageAt(int index) const;

    ReportReaderThread& reader;
    ShellTools& tools;
    IconHandle icon;  // from LoadIcon: shared, never destroyed
    std::uintptr_t tabs = 0;
    std::unique_ptr<SystemInfoPage> systemInfoPage;
    std::unique_ptr<TroubleshootingPage> troubleshootingPage;
    std::unique_ptr<TechSupportPage> techSupportPage;
};
