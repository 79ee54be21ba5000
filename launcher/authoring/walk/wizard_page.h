#pragma once
// An installer's page as the walk sees it, and the button its user's Enter
// key would press there, by the dialog manager's rule: the push button
// drawn as the default (the focused one), else the dialog's default id
// (nothing when that button is disabled), else OK. So the walk presses what
// a user who accepts every default would press; never Cancel, which would
// abandon the installer.

#include <optional>
#include <string>
#include <vector>

struct PageControl {
    int id = 0;
    std::string className;  // "Button", "Static", ...
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool pushButton = false;     // a push button (plain or default), not a check box or radio button
    bool defaultStyle = false;   // drawn as the default push button
};

struct WizardPage {
    std::string title;
    std::optional<int> defaultId;  // what the dialog answers for its default id, when it has one
    std::vector<PageControl> controls;
};

// The control Enter presses on this page; none when no enabled push button
// would be pressed.
std::optional<PageControl> DefaultButton(const WizardPage& page);

// What tells one page from the next: its title and the texts of its visible
// controls, in their order.
std::string PageSignature(const WizardPage& page);

// A button's text as its user reads it: the "&" that marks the access key
// gone ("&&" stands for one "&").
std::string ButtonCaption(const std::string& text);
