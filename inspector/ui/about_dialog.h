#pragma once
// The About box (template 100): the framework's dialog as it is.

#include "platform/dialogs/dialog.h"

class AboutDialog final : public Dialog {
public:
    explicit AboutDialog(Dialog* owner);
};
