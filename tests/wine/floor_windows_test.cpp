// The benchmark's floors draw the windows of the programs they stand for:
// the same windows, classes, identifiers, styles, places and sizes, and
// texts of the same lengths, seen from outside as the benchmark sees them.
// A change to either window that the other does not follow fails here, so
// the benchmark never compares a program with a floor that drifted away.
// Kestrix's floor is given the values the inspector showed, as the
// benchmark gives them, so this holds whatever the machine.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bench/kestrix_floor_values.h"
#include "tests/wine/inspector_session.h"
#include "tests/wine/launcher_session.h"
#include "tests/wine/support/program.h"

namespace {

using wine_support::BinDir;
using wine_support::Program;

// Two process windows are each reduced to plain values, and the values are compared once the
// processes are gone. FactsOf reads the top window and hands its children to Collect, which walks
// the tree into one flat list. ExpectSameWindows then pairs the two lists by index, so both walks
// must visit windows in the same order. Each test reads the facts while the windows still exist,
// then closes the program and does the same with its floor.
struct WindowFacts {
    int depth = 0;
    std::string className;
    int id = 0;
    LONG style = 0;
    LONG exStyle = 0;
    RECT place{};  // relative to the top window's client area
    size_t textLength = 0;
    std::vector<size_t> lineLengths;  // a list box's lines
    int tabItems = -1;                // a tab control's items
};

// The windows belong to another process, so the length is asked with a message and a time limit. A
// window that does not answer within 2000 ms counts as having length 0 instead of hanging the
// test.
size_t TextLength(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 2000, &length);
    return length;
}

// Goes depth first: a window is listed before its own children, and siblings follow in z-order. A
// child A holding A1, followed by a sibling B, gives A, A1, B with depths 0, 1, 0. Without the
// depth, A1 inside A and A1 beside it could look alike.
void Collect(HWND top, HWND window, int depth, std::vector<WindowFacts>& facts) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WindowFacts fact;
        fact.depth = depth;
        fact.className = wine_support::ClassOf(child);
        fact.id = GetDlgCtrlID(child);
        fact.style = GetWindowLongA(child, GWL_STYLE);
        fact.exStyle = GetWindowLongA(child, GWL_EXSTYLE);
        GetWindowRect(child, &fact.place);
        // A RECT is passed as its two corner points, hence the 2; the null source window means
        // screen coordinates.
        MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&fact.place), 2);
        fact.textLength = TextLength(child);
        if (fact.className == "ListBox") {
            // A failed count is LB_ERR, -1, so the loop does not run and the list stays empty.
            const LRESULT count = SendMessageA(child, LB_GETCOUNT, 0, 0);
            for (LRESULT line = 0; line < count; ++line) {
                fact.lineLengths.push_back(static_cast<size_t>(SendMessageA(child, LB_GETTEXTLEN, line, 0)));
            }
        }
        // This message carries no pointer, so it can be sent to a control of another process.
        // Windows of other classes keep -1, which tells them from a tab control with 0 items.
        if (fact.className == WC_TABCONTROLA) fact.tabItems = static_cast<int>(SendMessageA(child, TCM_GETITEMCOUNT, 0, 0));
        facts.push_back(fact);
        Collect(top, child, depth + 1, facts);
    }
}

struct TopFacts {
    std::string title;
    LONG style = 0;
    LONG exStyle = 0;
    RECT place{};
    std::vector<WindowFacts> children;
};

// The top window's place stays in screen coordinates, so a floor that opens elsewhere on the
// screen differs, while its children's places are not affected.
TopFacts FactsOf(HWND top) {
    TopFacts facts;
    facts.title = wine_support::WindowText(top);
    facts.style = GetWindowLongA(top, GWL_STYLE);
    facts.exStyle = GetWindowLongA(top, GWL_EXSTYLE);
    GetWindowRect(top, &facts.place);
    Collect(top, top, 0, facts.children);
    return facts;
}

// RECT has no equality operator; as text it can be compared, and a failure shows place and size.
// The corners 10,20 and 110,70 give "10,20 100x50".
std::string Describe(const RECT& r) {
    std::ostringstream text;
    text << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
    return text.str();
}

void ExpectSameWindows(const TopFacts& program, const TopFacts& floor) {
    EXPECT_EQ(floor.title, program.title);
    EXPECT_EQ(floor.style, program.style);
    EXPECT_EQ(floor.exStyle, program.exStyle);
    EXPECT_EQ(Describe(floor.place), Describe(program.place));
    // The loop indexes both lists by the program's count, so unequal counts must end the
    // comparison here.
    ASSERT_EQ(floor.children.size(), program.children.size()) << "windows inside the top window";
    for (size_t i = 0; i < program.children.size(); ++i) {
        const WindowFacts& want = program.children[i];
        const WindowFacts& got = floor.children[i];
        const std::string where = "window " + std::to_string(i) + " (" + want.className + " " + std::to_string(want.id) + ")";
        EXPECT_EQ(got.depth, want.depth) << where;
        EXPECT_EQ(got.className, want.className) << where;
        EXPECT_EQ(got.id, want.id) << where;
        EXPECT_EQ(got.style, want.style) << where;
        EXPECT_EQ(got.exStyle, want.exStyle) << where;
        EXPECT_EQ(Describe(got.place), Describe(want.place)) << where;
        EXPECT_EQ(got.textLength, want.textLength) << where << ": text length";
        EXPECT_EQ(got.lineLengths, want.lineLengths) << where << ": list lines' lengths";
        EXPECT_EQ(got.tabItems, want.tabItems) << where;
    }
}

TEST(FloorWindows, KestrixFloorDrawsTheInspectorsWindow) {
    TopFacts program, floor;
    std::string values;
    {
        inspector_test::InspectorSession kestrix;
        ASSERT_NE(kestrix.main(), nullptr) << wine_support::DescribeTopWindows();
        program = FactsOf(kestrix.main());
        // The values are read from the page's controls, so this comes before the close. It also
        // comes after FactsOf, because the floor's facts are taken without a call to Page.
        values = floor_values::KestrixFloorArguments(
            inspector_test::ShownReport(kestrix.Page(inspector_test::systemInfoTab)));
        PostMessageA(kestrix.main(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(kestrix.program().WaitForExit(10000));
    }
    {
        inspector_test::InspectorSession kestrixFloor(BinDir() + "\\kestrix_floor.exe", "", values);
        ASSERT_NE(kestrixFloor.main(), nullptr) << wine_support::DescribeTopWindows();
        floor = FactsOf(kestrixFloor.main());
        PostMessageA(kestrixFloor.main(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(kestrixFloor.program().WaitForExit(10000));
    }
    // The main dialog, the tab control, the three pages and their controls.
    ASSERT_GT(program.children.size(), 30u);
    // Two windows with hardly anything in them would also agree, so the count above has to hold
    // first.
    ExpectSameWindows(program, floor);
}

struct FloorPicture {
    const char* name;
    int width, height, bitCount;
    bool topDown;
};

// GoogleTest finds this by argument type and prints the picture's name in place of the struct's
// bytes.
void PrintTo(const FloorPicture& c, std::ostream* out) { *out << c.name; }

// The fixture brings its own test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class TapstartFloor : public launcher_test::LauncherTest, public ::testing::WithParamInterface<FloorPicture> {};

// A picture stored top-down too: the floor sizes its window by the
// launcher's rule, to the picture's rows.
TEST_P(TapstartFloor, DrawsTheLaunchersWindow) {
    wine_support::SplashPicture picture;
    picture.width = GetParam().width;
    picture.height = GetParam().height;
    picture.bitCount = GetParam().bitCount;
    picture.topDown = GetParam().topDown;
    ASSERT_FALSE(InstallProduct().empty());
    LayOutDisc(picture);
    HWND splash = StartToSplash();
    ASSERT_NE(splash, nullptr) << wine_support::DescribeTopWindows();
    const TopFacts program = FactsOf(splash);
    PostMessageA(splash, WM_CLOSE, 0, 0);
    ASSERT_TRUE(launcher->WaitForExit(10000));

    // The floor gets the folder of the same disc the test laid out for the launcher.
    Program floorProgram(BinDir() + "\\tapstart_floor.exe", disc.Folder());
    ASSERT_TRUE(floorProgram.Started());
    HWND floorWindow = floorProgram.WaitForWindow("TapStart");
    ASSERT_NE(floorWindow, nullptr) << wine_support::DescribeTopWindows();
    const TopFacts floor = FactsOf(floorWindow);
    PostMessageA(floorWindow, WM_CLOSE, 0, 0);
    // The facts are already held, so a floor that is slow to exit fails the test without skipping
    // the comparison.
    EXPECT_TRUE(floorProgram.WaitForExit(10000));

    // Holds the launcher itself to the picture, "0,0 250x130" for TopDown, so that both programs
    // being wrong in the same way does not pass.
    EXPECT_EQ(Describe(program.place),
              "0,0 " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
    ExpectSameWindows(program, floor);
}

// The two differ in row order, depth and padding: 320 pixels at 8 bits fill 320 bytes, while 250
// at 24 bits take 750, padded to 752 in a bitmap.
const FloorPicture floorPictures[] = {{"EightBit", 320, 200, 8, false}, {"TopDown", 250, 130, 24, true}};

INSTANTIATE_TEST_SUITE_P(Pictures, TapstartFloor, ::testing::ValuesIn(floorPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
