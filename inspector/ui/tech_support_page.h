#pragma once
// The Tech Support page (template 131): what to tell technical support.

#include "platform/dialogs/dialog.h"

class TechSupportPage final : public Dialog {
public:
    explicit TechSupportPage(Dialog& parent);

protected:
    bool OnInitDialog() override;
    // Enter reads the controls back (there are none bound) and the page stays.
    void OnOK() override;
};
