/*
 * Turns key presses and tab indexes into decisions without touching a window: TabStepForKey gives
 * a step, SteppedTab can apply it to the current index, and TabChangeSteps lists the page actions
 * for a chosen one.
 */
#include "platform/dialogs/dialog_rules.h"

namespace {
constexpr unsigned virtualKeyF1 = 0x70;
constexpr unsigned virtualKeyTab = 0x09;
constexpr unsigned virtualKeyPageUp = 0x21;    // VK_PRIOR
constexpr unsigned virtualKeyPageDown = 0x22;  // VK_NEXT
}  // namespace

std::vector<PageStep> TabChangeSteps(int selected, int pageCount) {
    std::vector<PageStep> steps;
    if (selected < 0 || selected >= pageCount) return steps;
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

int TabStepForKey(unsigned virtualKey, const KeyState& modifiers) {
    if (!modifiers.control || modifiers.alt) return 0;
    switch (virtualKey) {
    case virtualKeyTab: return modifiers.shift ? -1 : 1;
    // Shift reverses Tab only; with either Page key it cancels the step.
    case virtualKeyPageDown: return modifiers.shift ? 0 : 1;
    case virtualKeyPageUp: return modifiers.shift ? 0 : -1;
    default: return 0;
    }
}

int SteppedTab(int current, int step, int count) {
    if (count <= 0) return -1;
    if (current < 0 || current >= count) return step < 0 ? count - 1 : 0;
    // The remainder takes the sign of the dividend: one step back from tab 0 of 4 gives -1 % 4 =
    // -1, and adding count makes it 3.
    const int moved = (current + step) % count;
    return moved < 0 ? moved + count : moved;
}
