#pragma once
// The program's own message box: the text, an OK button and the exclamation
// icon, captioned with the program's name, owned by the main window (or the
// popup most recently active over it), modal. Returns when OK was pressed.

#include <string>

void ShowProgramMessage(const std::string& text);

// A warning box that must be seen even when the program has no window of its
// own yet: owned by the active window (if any), brought to the foreground and
// kept above all other windows, with an OK button. Returns when OK was
// pressed.
void ShowTopmostWarning(const std::string& caption, const std::string& text);
