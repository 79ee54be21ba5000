#pragma once
// The Troubleshooting page (template 129): four ">>" buttons that start the
// tools curing common problems.

#include "platform/dialogs/dialog.h"

class ShellTools;

class TroubleshootingPage final : public Dialog {
public:
    TroubleshootingPage(Dialog& parent, ShellTools& tools);

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned notifyCode, WindowHandle control) override;

private:
    ShellTools& tools;
};
