/*
 * Tests the exchange of texts between variables and a dialog's controls, and the requests sent to
 * the help viewer. No window is needed: MapControls keeps the texts in a map and counts how often
 * each is set, while FakeShellTools logs its calls as strings that the tests compare in order. The
 * help tests steer that fake through helpSucceeds, and what QuitHelp sends depends on the requests
 * made before it, so the order of calls matters there.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/dialogs/dialog_data_exchange.h"
#include "platform/dialogs/help.h"
#include "fakes/fake_shell_tools.h"

namespace {

// Controls by id, counting the texts set, as a dialog's statics would.
class MapControls final : public ControlTexts {
public:
    // An id counts as a control exactly when it has an entry here, even one with an empty text.
    // Tests fill the map directly, which leaves setCount alone.
    std::map<int, std::string> texts;
    // Reading this with [] adds a zero entry, so a test that expects it to be empty must not index
    // it first.
    std::map<int, int> setCount;

    std::string Text(int id) const override {
        auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetText(int id, const std::string& text) override {
        texts[id] = text;
        ++setCount[id];
    }
    // Zero means no such control; otherwise the handle follows from the id, 1003 giving 0x1000 +
    // 1003 = 5099.
    std::uintptr_t Handle(int id) const override { return texts.count(id) ? 0x1000u + id : 0u; }
};

TEST(DataExchangeTest, ToControlsSetsOnlyTextsThatDiffer) {
    MapControls controls;
    controls.texts = {{1000, "Pentium"}, {1001, "old"}};
    std::string processor = "Pentium";
    std::string speed = "200 MHz";
    DataExchange exchange(controls, ExchangeDirection::ToControls);
    exchange.Text(1000, processor);
    exchange.Text(1001, speed);
    EXPECT_EQ(controls.setCount[1000], 0);
    EXPECT_EQ(controls.setCount[1001], 1);
    EXPECT_EQ(controls.texts[1001], "200 MHz");
    // A second push of the same values repaints nothing.
    exchange.Text(1001, speed);
    EXPECT_EQ(controls.setCount[1001], 1);
}

TEST(DataExchangeTest, FromControlsReadsTheTextsBack) {
    MapControls controls;
    controls.texts = {{1009, "Windows 98"}};
    std::string system = "stale";
    DataExchange(controls, ExchangeDirection::FromControls).Text(1009, system);
    EXPECT_EQ(system, "Windows 98");
    EXPECT_TRUE(controls.setCount.empty());
}

TEST(DataExchangeTest, ControlBindingGivesTheHandleOrTellsItIsMissing) {
    MapControls controls;
    controls.texts = {{1003, ""}};
    std::uintptr_t list = 0;
    DataExchange exchange(controls, ExchangeDirection::ToControls);
    EXPECT_TRUE(exchange.Control(1003, list));
    EXPECT_EQ(list, 0x1000u + 1003);
    // The handle bound above, 5099, is still in list, so the zero checked next shows that a failed
    // binding clears it.
    EXPECT_FALSE(exchange.Control(1016, list));
    EXPECT_EQ(list, 0u);
}

TEST(DialogHelpTest, AsksTheViewerForTheDialogsContext) {
    FakeShellTools tools;
    std::vector<std::string> messages;
    const auto show = [&](const std::string& text) { messages.push_back(text); };
    // Each template id is added to 0x20000 to form the context: 132 gives 0x20084, the value
    // HelpQuitTest passes directly.
    for (int templateId : {132, 102, 129, 131}) {
        EXPECT_TRUE(ShowDialogHelp(tools, 77, "C:\\CD\\Kestrix.HLP", templateId, show));
    }
    EXPECT_EQ(tools.calls, (std::vector<std::string>{
                               "WinHelp 77 C:\\CD\\Kestrix.HLP 1 " + std::to_string(0x20000 + 132),
                               "WinHelp 77 C:\\CD\\Kestrix.HLP 1 " + std::to_string(0x20000 + 102),
                               "WinHelp 77 C:\\CD\\Kestrix.HLP 1 " + std::to_string(0x20000 + 129),
                               "WinHelp 77 C:\\CD\\Kestrix.HLP 1 " + std::to_string(0x20000 + 131),
                           }));
    EXPECT_TRUE(messages.empty());
}

TEST(DialogHelpTest, ViewerThatCannotStartIsReportedOnce) {
    FakeShellTools tools;
    tools.helpSucceeds = false;
    std::vector<std::string> messages;
    EXPECT_FALSE(ShowDialogHelp(tools, 0, "C:\\Kestrix.HLP", 132,
                                [&](const std::string& text) { messages.push_back(text); }));
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to launch help."}));
    // The refused request is logged too, so a single entry means it was not tried again.
    EXPECT_EQ(tools.calls.size(), 1u);
}

// The viewer serves whoever asked until told it is no longer needed: each
// owner and file it took a request for gets one HELP_QUIT (command 2) when
// the program goes; a request it refused, or one already quit, gets none.
TEST(HelpQuitTest, EachServedOwnerAndFileIsToldOnce) {
    FakeShellTools tools;
    tools.WinHelp(1, "C:\\CD\\Kestrix.HLP", 1, 0x20084);
    tools.WinHelp(1, "C:\\CD\\Kestrix.HLP", 1, 0x20081);  // same owner and file again
    tools.WinHelp(2, "C:\\WINDOWS\\Help\\Windows.hlp", 11, 0);
    tools.helpSucceeds = false;
    tools.WinHelp(3, "C:\\CD\\Kestrix.HLP", 1, 0x20084);  // refused: no viewer for it
    tools.helpSucceeds = true;
    tools.WinHelp(4, "C:\\X.HLP", 1, 0);
    tools.WinHelp(4, "C:\\X.HLP", 2, 0);  // quit already by its caller
    // Empties the log alone: the fake still knows which owners and files it served, so whatever
    // appears in calls afterwards comes from QuitHelp.
    tools.calls.clear();

    tools.QuitHelp();
    EXPECT_EQ(tools.calls, (std::vector<std::string>{"WinHelp 1 C:\\CD\\Kestrix.HLP 2 0",
                                                     "WinHelp 2 C:\\WINDOWS\\Help\\Windows.hlp 2 0"}));
    tools.calls.clear();
    tools.QuitHelp();
    EXPECT_TRUE(tools.calls.empty()) << "told twice";
}

TEST(HelpQuitTest, NoRequestNoQuit) {
    FakeShellTools tools;
    tools.QuitHelp();
    EXPECT_TRUE(tools.calls.empty());
}

}  // namespace
