/*
 * Ties the About box to its template and owner.
 */
#include "inspector/ui/about_dialog.h"

#include "inspector/res/resource.h"

AboutDialog::AboutDialog(Dialog* owner) : Dialog(IDD_ABOUTBOX, owner) {}
