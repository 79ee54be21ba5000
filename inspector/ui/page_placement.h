#pragma once
// Pages centre themselves in their parent's client area.

#include "platform/dialogs/dialog.h"

void CentreInParentClient(Dialog& page);
