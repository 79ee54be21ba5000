#pragma once
// The framework's decisions that do not need a window: which pages a tab
// change shows, hides and focuses, which dialogs see a message first, and
// which keys ask for help. Pure, so the host tests check them.

#include <vector>

enum class PageAction { Show, Focus, Hide };

struct PageStep {
    int page;
    PageAction action;
};

inline bool operator==(const PageStep& a, const PageStep& b) {
    return a.page == b.page && a.action == b.action;
}

// The steps for a tab change to `selected`, pages visited in index order: the
// selected page is shown and then focused, every other page hidden. An index
// outside [0, pageCount) gives no steps.
std::vector<PageStep> TabChangeSteps(int selected, int pageCount);

// The framework's dialogs that contain `start`, innermost first: `start`
// itself when it is one, then each framework dialog among its ancestors.
// A message goes through them in this order, so Enter and Escape act on the
// innermost dialog holding the focus. Windows that are not framework
// dialogs (controls, a tab control) are passed over.
template <typename Window, typename ParentOf, typename IsDialog>
std::vector<Window> DialogChain(Window start, ParentOf parentOf, IsDialog isDialog) {
    std::vector<Window> chain;
    for (Window w = start; w != Window{}; w = parentOf(w)) {
        if (isDialog(w)) chain.push_back(w);
    }
    return chain;
}

struct KeyState {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// F1 alone asks for help; with Shift, Ctrl or Alt it is an ordinary key.
bool IsHelpKey(unsigned virtualKey, const KeyState& modifiers);

// The keys of every tabbed dialog: Ctrl+Tab and Ctrl+Page Down go to the
// next tab (+1), Ctrl+Shift+Tab and Ctrl+Page Up to the previous one (-1).
// Any other key, and any of these with Alt, gives 0.
int TabStepForKey(unsigned virtualKey, const KeyState& modifiers);

// The tab `step` places from `current` among `count`, wrapping round at
// either end; with no tab selected (current outside the range) the first
// forwards and the last backwards. -1 when there are no tabs.
int SteppedTab(int current, int step, int count);
