#include "launcher/authoring/walk/wizard_page.h"

namespace {

constexpr int okId = 1;
constexpr int cancelId = 2;

const PageControl* Pressable(const WizardPage& page, int id) {
    for (const PageControl& control : page.controls) {
        if (control.id == id && control.pushButton && control.visible && control.enabled) return &control;
    }
    return nullptr;
}

// Enter on a page whose default is its Cancel button would abandon the
// installer: such a page needs its user.
std::optional<PageControl> Forward(const PageControl& control) {
    if (control.id == cancelId) return std::nullopt;
    return control;
}

}  // namespace

std::optional<PageControl> DefaultButton(const WizardPage& page) {
    // The focused push button is the one drawn as the default.
    for (const PageControl& control : page.controls) {
        if (control.defaultStyle && control.pushButton && control.visible && control.enabled) return Forward(control);
    }
    if (page.defaultId) {
        // A default id naming a disabled button presses nothing: Enter does
        // not fall through to another one.
        if (const PageControl* control = Pressable(page, *page.defaultId)) return Forward(*control);
        return std::nullopt;
    }
    if (const PageControl* ok = Pressable(page, okId)) return *ok;
    return std::nullopt;
}

std::string PageSignature(const WizardPage& page) {
    std::string signature = page.title;
    for (const PageControl& control : page.controls) {
        if (!control.visible) continue;
        signature += '\n';
        signature += control.className;
        signature += ':';
        signature += control.text;
    }
    return signature;
}

std::string ButtonCaption(const std::string& text) {
    std::string caption;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            caption += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            caption += '&';
            ++i;
        }
    }
    return caption;
}
