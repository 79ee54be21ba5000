#pragma once
// A dialog template as the resource compiler built it into a program file,
// read back item by item, so a test checks what the dialog manager is given
// rather than the script it was made from.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace wine_support {

struct TemplateItem {
    DWORD style = 0;
    int id = 0;  // signed: -1 for "no identifier"
    // The class by name; the predefined ones stored as numbers are named
    // ("Button", "Static", ...), any other number as "#n".
    std::string className;
    // A text, or a resource number (an icon's) when the template holds one.
    std::string text;
    std::optional<WORD> textResource;
    short x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    short x = 0, y = 0, width = 0, height = 0;
    std::string caption;
    std::vector<TemplateItem> items;
};

// Template `id` of the module (a plain DLGTEMPLATE, as DIALOG statements
// give); nothing when it is missing or does not parse.
std::optional<DialogTemplate> ReadDialogTemplate(HMODULE module, int id);

}  // namespace wine_support
