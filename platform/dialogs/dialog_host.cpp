/*
 * Stores one unowned, unlocked host pointer for the dialogs.
 */
#include "platform/dialogs/dialog_host.h"

namespace {
DialogHost* currentHost = nullptr;
}  // namespace

DialogHost* CurrentDialogHost() { return currentHost; }
// Replaces any earlier host; null clears it.
void SetDialogHost(DialogHost* host) { currentHost = host; }
