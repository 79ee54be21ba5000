#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/dialogs/dialog_rules.h"

namespace {

using Steps = std::vector<PageStep>;
constexpr PageAction show = PageAction::Show;
constexpr PageAction focus = PageAction::Focus;
constexpr PageAction hide = PageAction::Hide;

TEST(TabChangeTest, SelectedPageIsShownThenFocusedOthersHiddenInIndexOrder) {
    EXPECT_EQ(TabChangeSteps(0, 3), (Steps{{0, show}, {0, focus}, {1, hide}, {2, hide}}));
    EXPECT_EQ(TabChangeSteps(1, 3), (Steps{{0, hide}, {1, show}, {1, focus}, {2, hide}}));
    EXPECT_EQ(TabChangeSteps(2, 3), (Steps{{0, hide}, {1, hide}, {2, show}, {2, focus}}));
}

TEST(TabChangeTest, AnyOtherIndexChangesNothing) {
    for (int index : {-1, 3, 4, 1000}) EXPECT_TRUE(TabChangeSteps(index, 3).empty()) << index;
    EXPECT_TRUE(TabChangeSteps(0, 0).empty());
}

// A small window tree: the main dialog 1 holds "Quit" 2 and the tab control
// 3; pages 10, 20 are children of 1; page 10 holds a static 11, page 20 a
// button 21. An About box 30 (a popup: no container) holds its OK button 31.
struct Tree {
    std::map<int, int> parent{{2, 1}, {3, 1}, {10, 1}, {20, 1}, {11, 10}, {21, 20}, {31, 30}};
    std::set<int> dialogs{1, 10, 20, 30};

    std::vector<int> Chain(int start) const {
        return DialogChain(
            start, [this](int w) { auto p = parent.find(w); return p == parent.end() ? 0 : p->second; },
            [this](int w) { return dialogs.count(w) != 0; });
    }
};

TEST(DialogChainTest, InnermostDialogHoldingTheFocusComesFirst) {
    const Tree tree;
    struct Case {
        int focus;
        std::vector<int> chain;
    };
    const Case cases[] = {
        {21, {20, 1}},  // a page's button: the page handles Enter first
        {20, {20, 1}},  // the page itself holds the focus (no control takes it)
        {11, {10, 1}},
        {2, {1}},       // "Quit" on the main dialog
        {3, {1}},       // the tab control is passed over
        {31, {30}},     // the About box is no child of the main dialog
        {0, {}},        // no focus at all
    };
    for (const Case& c : cases) EXPECT_EQ(tree.Chain(c.focus), c.chain) << "focus " << c.focus;
}

TEST(HelpKeyTest, OnlyF1WithoutModifiersAsksForHelp) {
    constexpr unsigned f1 = 0x70;
    EXPECT_TRUE(IsHelpKey(f1, {}));
    EXPECT_FALSE(IsHelpKey(f1, {true, false, false}));
    EXPECT_FALSE(IsHelpKey(f1, {false, true, false}));
    EXPECT_FALSE(IsHelpKey(f1, {false, false, true}));
    EXPECT_FALSE(IsHelpKey(0x71, {}));  // F2
    EXPECT_FALSE(IsHelpKey(0x0D, {}));  // Enter
}

TEST(TabKeyTest, CtrlTabAndCtrlPageKeysStepThroughTheTabs) {
    constexpr unsigned tab = 0x09, pageUp = 0x21, pageDown = 0x22, enter = 0x0D, left = 0x25;
    const KeyState ctrl{false, true, false};
    const KeyState ctrlShift{true, true, false};
    struct Case {
        unsigned key;
        KeyState modifiers;
        int step;
    };
    const Case cases[] = {
        {tab, ctrl, 1},
        {tab, ctrlShift, -1},
        {pageDown, ctrl, 1},
        {pageUp, ctrl, -1},
        // Tab alone and Shift+Tab stay the dialog manager's.
        {tab, {}, 0},
        {tab, {true, false, false}, 0},
        // With Alt they are the system's (task switching and the like).
        {tab, {false, true, true}, 0},
        {pageDown, {false, true, true}, 0},
        {pageDown, {}, 0},
        {pageUp, ctrlShift, 0},
        {pageDown, ctrlShift, 0},
        {enter, ctrl, 0},
        {left, ctrl, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabStepForKey(c.key, c.modifiers), c.step)
            << "key " << c.key << " shift " << c.modifiers.shift << " ctrl " << c.modifiers.control << " alt "
            << c.modifiers.alt;
    }
}

TEST(TabKeyTest, StepsWrapRoundAtBothEnds) {
    struct Case {
        int current, step, count, next;
    };
    const Case cases[] = {
        {0, 1, 3, 1}, {1, 1, 3, 2}, {2, 1, 3, 0},    // forwards, round to the first
        {0, -1, 3, 2}, {2, -1, 3, 1}, {1, -1, 3, 0},  // backwards, round to the last
        {0, 1, 1, 0}, {0, -1, 1, 0},                  // one tab stays selected
        {-1, 1, 3, 0}, {-1, -1, 3, 2}, {5, 1, 3, 0},  // nothing selected
        {0, 1, 0, -1}, {-1, -1, 0, -1},               // no tabs
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SteppedTab(c.current, c.step, c.count), c.next)
            << c.current << " by " << c.step << " of " << c.count;
    }
}

}  // namespace
