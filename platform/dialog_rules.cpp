/*
 * Decides, without touching a window, which pages a tab change shows, focuses or hides, and
 * whether a key press asks for help.
 */
#include "platform/dialog_rules.h"

namespace {
constexpr unsigned virtualKeyF1 = 0x70;
}

std::vector<PageStep> TabChangeSteps(int selected, int pageCount) {
    std::vector<PageStep> steps;
    if (selected < 0 || selected >= pageCount) return steps;
    // With selected 1 of 3 pages the steps are Hide 0, Show 1, Focus 1, Hide 2.
    for (int page = 0; page < pageCount; ++page) {
        if (page == selected) {
            steps.push_back({page, PageAction::Show});
            steps.push_back({page, PageAction::Focus});
        } else {
            steps.push_back({page, PageAction::Hide});
        }
    }
    return steps;
}

bool IsHelpKey(unsigned virtualKey, const KeyState& modifiers) {
    return virtualKey == virtualKeyF1 && !modifiers.shift && !modifiers.control && !modifiers.alt;
}
