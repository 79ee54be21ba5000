/*
 * Lets the base class set the page up before centring it, and handles OK without calling the base
 * class.
 */
#include "inspector/ui/tech_support_page.h"

#include "inspector/res/resource.h"
#include "inspector/ui/page_placement.h"

TechSupportPage::TechSupportPage(Dialog& parent) : Dialog(IDD_TECH_SUPPORT, &parent) {}

bool TechSupportPage::OnInitDialog() {
    Dialog::OnInitDialog();
    CentreInParentClient(*this);
    return true;
}

void TechSupportPage::OnOK() { UpdateData(true); }
