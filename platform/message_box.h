#pragma once
// The program's own message box: the text, an OK button and the exclamation
// icon, captioned with the program's name, owned by the main window (or the
// popup most recently active over it), modal. Returns when OK was pressed.

#include <string>

void ShowProgramMessage(const std::string& text);
