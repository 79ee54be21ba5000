// The running inspector's windows against the templates' numbers: each
// control's identifier, class, text and rectangle (dialog units converted
// with MapDialogRect for 8-point "MS Sans Serif"), in template order, and
// the styles that decide behaviour; and the program file's other resources.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/longest_report_values.h"
#include "inspector/core/system_info_lines.h"
#include "inspector/res/product.h"
#include "tests/wine/inspector_session.h"
#include "tests/wine/inspector_text_fit.h"
#include "tests/wine/support/dialog_template.h"
#include "tests/wine/support/dialog_units.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

using namespace wine_support;
using inspector_test::InspectorSession;

namespace {

// One expected control, in dialog units, as the helpers below compare it with a live window. A
// static without an identifier of its own has id -1. The value flag comes last with a default, so
// only rows whose text is read from the system have to write it.
struct Control {
    int id;
    const char* className;
    std::string text;
    int x, y, width, height;
    bool value = false;  // a report value: its text is the system's
};

// GetWindow walks the children in Z order, which in a dialog is the order the dialog manager made
// them from the template. That lets callers match children to expected rows by index alone.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// The dialog's first children are exactly the template's controls.
void ExpectControls(const DialogUnits& units, HWND dialog, const std::vector<Control>& expected,
                    bool checkSize = true) {
    const std::vector<HWND> children = Children(dialog);
    // A fatal check here leaves only this helper, so the calling test goes on. It guards the
    // indexing below. Extra children are allowed, because the main dialog has its page windows
    // after its own controls.
    ASSERT_GE(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& c = expected[i];
        HWND child = children[i];
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + c.text + "\"");
        // The dialog manager may report an identifier of -1 as 65535. Narrowing to short turns it
        // back into -1 and leaves numbers such as 1016 as they are.
        EXPECT_EQ(static_cast<int>(static_cast<short>(GetDlgCtrlID(child))), c.id);
        EXPECT_STRCASEEQ(ClassOf(child).c_str(), c.className);
        // A report value differs from machine to machine, so only its identifier, class and place
        // are compared. An icon static has a picture instead of a text.
        if (!c.value && !(std::string(c.className) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_ICON))) {
            EXPECT_EQ(WindowText(child), c.text);
        }
        RECT actual;
        GetWindowRect(child, &actual);
        // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings
        // both corners into the dialog's client area, where the template's positions are counted
        // from.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        // The right and bottom edges come from the converted rectangle, not from a converted width
        // added to a converted left. Rounding therefore falls the same way as for the real control
        // only if Pixels converts the whole rectangle at once.
        const RECT want = units.Pixels(c.x, c.y, c.width, c.height);
        EXPECT_EQ(actual.left, want.left) << Describe(actual) << " vs " << Describe(want);
        EXPECT_EQ(actual.top, want.top) << Describe(actual) << " vs " << Describe(want);
        if (checkSize) {
            EXPECT_EQ(actual.right, want.right) << Describe(actual) << " vs " << Describe(want);
            EXPECT_EQ(actual.bottom, want.bottom) << Describe(actual) << " vs " << Describe(want);
        }
    }
}

void ExpectClientSize(const DialogUnits& units, HWND dialog, int width, int height) {
    RECT client;
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height, and a
    // rectangle converted from the origin can be compared with them directly.
    const RECT want = units.Pixels(0, 0, width, height);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
}

// The templates as the interface numbers them: the resource numbers are
// written out here, not taken from resource.h, so a renumbering fails.
const std::vector<Control> systemInfo = {
    {-1, "Static", "CPU Type:", 15, 10, 36, 8},
    {-1, "Static", "CPU Speed:", 15, 25, 40, 8},
    {1000, "Static", "", 90, 10, 115, 8, true},
    {1001, "Static", "", 90, 25, 65, 8, true},
    {-1, "Static", "MMX Technology:", 15, 40, 59, 8},
    {1002, "Static", "", 90, 40, 35, 8, true},
    {1003, "ListBox", "", 90, 60, 125, 30},
    {-1, "Static", "Hard Drives:", 15, 60, 40, 8},
    {-1, "Static", "Physical Memory:", 15, 150, 56, 8},
    {1004, "Static", "", 85, 150, 85, 8, true},
    {-1, "Static", "Operating System:", 15, 165, 58, 8},
    {1009, "Static", "", 85, 165, 146, 8, true},
    {-1, "Static", "CDROM Drives:", 15, 105, 52, 8},
    {1010, "Static", "", 85, 105, 146, 8, true},
    {-1, "Static", "Audio Device:", 15, 135, 46, 8},
    {1011, "Static", "", 85, 135, 125, 15, true},
    {-1, "Static", "Display:", 15, 120, 26, 8},
    {1012, "Static", "", 85, 120, 125, 8, true},
};

// Texts are compared character for character, so spelling and double spaces, as after "11025,",
// belong to the expected value.
const std::vector<Control> troubleshooting = {
    {-1, "Static", "To change your screen resolution or color depth click here", 15, 10, 137, 20},
    {-1, "Static",
     "If you have a slower machine, and experiencing choppy video playback, you may need to change the sample "
     "rate to 11025,  Sample Depth to 8 bit, and Channels to Mono. Make these changes by clicking here.",
     15, 90, 135, 50},
    {-1, "Static", "If you are low on hardrive space and need to remove some programs, click here", 15, 50, 135, 20},
    {1005, "Button", ">>", 155, 15, 15, 10},
    {1006, "Button", ">>", 155, 55, 15, 10},
    {1007, "Button", ">>", 155, 105, 15, 10},
    {-1, "Static", "To view Windows online help click here", 15, 155, 126, 8},
    {1013, "Button", ">>", 155, 155, 15, 10},
};

// The address and telephone number come from product.h, so a change there moves this expectation
// along with it. The std::string around the first piece makes the + signs join strings. The runs
// of spaces inside items 3 and 5 are part of the text.
const std::vector<Control> techSupport = {
    {-1, "Static",
     std::string("If you have a technical support question or problem please e-mail us at ") +
         PRODUCT_SUPPORT_EMAIL + " or call us at " + PRODUCT_SUPPORT_PHONE + " with the following information:",
     10, 10, 170, 30},
    {-1, "Static", "1.  Program", 30, 45, 37, 8},
    {-1, "Static", "2.  Operating System", 30, 60, 66, 8},
    {-1, "Static", "3.  Total Hard Disk Space / Available Hard         Disk Space", 30, 75, 140, 15},
    {-1, "Static", "4.  Amount of RAM", 30, 100, 61, 8},
    {-1, "Static", "5.  As complete a description of the question /      problem as possible", 30, 115, 145, 20},
};

// Each test gets a fixture of its own and with it a separate inspector session, so a page turned
// or a box opened in one test does not carry over into the next.
class InspectorLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every expected rectangle comes from these units, so nothing can be measured without
        // them. A fatal failure in SetUp makes gtest skip the test's body.
        ASSERT_TRUE(units.Ready());
        ASSERT_NE(inspector.main(), nullptr);
        ASSERT_TRUE(BringToFront(inspector.main()));
    }
    DialogUnits units;
    InspectorSession inspector;
};

TEST_F(InspectorLayoutTest, MainDialog) {
    HWND main = inspector.main();
    ExpectClientSize(units, main, 267, 246);
    ExpectControls(units, main,
                   {{IDCANCEL, "Button", "Quit", 115, 225, 50, 14},
                    {1016, "SysTabControl32", "Tab1", 5, 5, 255, 215}});
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    // WS_CAPTION is made of two bits, so a plain non-zero test would pass with just one of them.
    // Comparing with the whole mask asks for every bit.
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(main, IDCANCEL), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(main, 1016), GWL_STYLE) & WS_TABSTOP);
    // Three page windows follow the template's controls.
    const std::vector<HWND> children = Children(main);
    // Two template controls and three pages make five. The count has to hold before children 2 to
    // 4 are indexed.
    ASSERT_EQ(children.size(), 5u);
    // "#32770" is the system's window class for dialogs, which shows that the pages are real child
    // dialogs.
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(ClassOf(children[i]), "#32770");
}

TEST_F(InspectorLayoutTest, PagesSizedByTheirTemplatesAndCentredInTheClientArea) {
    // The controls are held by pointer to the lists above, which live as long as the program, so
    // nothing is copied.
    struct Page {
        int tab;
        const std::vector<Control>* controls;
        int width, height;
    };
    const Page pages[] = {{0, &systemInfo, 232, 181}, {1, &troubleshooting, 186, 181}, {2, &techSupport, 186, 181}};
    RECT client;
    GetClientRect(inspector.main(), &client);
    for (const Page& p : pages) {
        SCOPED_TRACE("page " + std::to_string(p.tab));
        HWND page = inspector.Page(p.tab);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(GetWindowLongA(page, GWL_STYLE) & WS_CHILD);
        ExpectClientSize(units, page, p.width, p.height);
        ExpectControls(units, page, *p.controls);
        // ExpectControls accepts further children, so this count is what rules out a control the
        // list does not have.
        EXPECT_EQ(Children(page).size(), p.controls->size());
        RECT rect;
        GetWindowRect(page, &rect);
        MapWindowPoints(nullptr, inspector.main(), reinterpret_cast<POINT*>(&rect), 2);
        // Each half is rounded down by itself, and the order matters: a client 400 wide and a page
        // 301 wide give 200 - 150 = 50, while (400 - 301) / 2 would give 49.
        EXPECT_EQ(rect.left, client.right / 2 - (rect.right - rect.left) / 2);
        EXPECT_EQ(rect.top, client.bottom / 2 - (rect.bottom - rect.top) / 2);
    }
    const LONG listStyle = GetWindowLongA(GetDlgItem(inspector.Page(0), 1003), GWL_STYLE);
    // The list box takes WS_BORDER and WS_VSCROLL over itself (it draws its
    // own border and drops the bar while the lines fit), so those are not
    // looked for here.
    const LONG listWants = LBS_SORT | LBS_NOSEL | LBS_NOINTEGRALHEIGHT | WS_DISABLED;
    // All four bits must be set. Comparing with the mask, not with zero, makes a single lost style
    // fail.
    EXPECT_EQ(listStyle & listWants, listWants);
    for (int id : {1005, 1006, 1007, 1013}) {
        // The four ">>" buttons must be reachable with the Tab key.
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(inspector.Page(1), id), GWL_STYLE) & WS_TABSTOP) << id;
    }
}

// The size and place above are the templates'; this holds them to the tab
// control as it draws itself: each page inside the area the control leaves
// for a page (its client rectangle less its items' row and frame, as a tab
// control gives it), each control inside its page, where the page
// would cut it, and no two controls of a page on top of each other.
TEST_F(InspectorLayoutTest, EveryPageLiesInsideTheTabsDisplayAreaAndHoldsItsControls) {
    HWND main = inspector.main();
    // The area as a tab control computes it, asked of one made here from the
    // program's own template with the program's items (the control's
    // messages are not carried across processes): the running one has the
    // template's place and size and the same font, as MainDialog holds.
    const inspector_test::BuiltTemplate built(IDD_INSPECTOR);
    ASSERT_NE(built.dialog(), nullptr) << built.error;
    HWND tab = GetDlgItem(built.dialog(), IDC_TABS);
    ASSERT_NE(tab, nullptr);
    const char* const items[] = {"System Info", "Troubleshooting", "Tech Support"};
    for (int i = 0; i < 3; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(items[i]);
        ASSERT_EQ(SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), i);
    }
    RECT tabClient;
    GetClientRect(tab, &tabClient);
    RECT area = tabClient;
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    // The items' row is above the area.
    EXPECT_GT(area.top, tabClient.top) << Describe(area);
    MapWindowPoints(tab, built.dialog(), reinterpret_cast<POINT*>(&area), 2);
    const auto placeIn = [](HWND window, HWND dialog) {
        RECT rect;
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT builtTab = placeIn(tab, built.dialog());
    const RECT runningTab = placeIn(inspector.tabs(), main);
    EXPECT_TRUE(EqualRect(&builtTab, &runningTab)) << Describe(builtTab) << " vs " << Describe(runningTab);
    for (int tabIndex : {inspector_test::systemInfoTab, inspector_test::troubleshootingTab,
                         inspector_test::techSupportTab}) {
        SCOPED_TRACE("page " + std::to_string(tabIndex));
        HWND page = inspector.Page(tabIndex);
        ASSERT_NE(page, nullptr);
        RECT rect;
        GetWindowRect(page, &rect);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
        RECT inside;
        IntersectRect(&inside, &rect, &area);
        EXPECT_TRUE(EqualRect(&inside, &rect)) << Describe(rect) << " in the tab's display area " << Describe(area);

        RECT pageClient;
        GetClientRect(page, &pageClient);
        std::vector<RECT> placed;
        for (HWND child : Children(page)) {
            RECT control;
            GetWindowRect(child, &control);
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&control), 2);
            const std::string what = "\"" + WindowText(child) + "\" (" + std::to_string(GetDlgCtrlID(child)) + ") " +
                                     Describe(control);
            IntersectRect(&inside, &control, &pageClient);
            EXPECT_TRUE(EqualRect(&inside, &control)) << what << " in the page's " << Describe(pageClient);
            for (const RECT& other : placed) {
                RECT common;
                EXPECT_FALSE(IntersectRect(&common, &control, &other)) << what << " on " << Describe(other);
            }
            placed.push_back(control);
        }
    }
}

// Every value the running page shows (the system's own, with the prefix's
// Windows version) shows whole: each is measured in the same control of the
// page built here from the program's template, which has the font and the
// size of the one on the screen.
TEST_F(InspectorLayoutTest, EverySystemInfoValueShownFitsItsControl) {
    HWND page = inspector.Page(inspector_test::systemInfoTab);
    ASSERT_NE(page, nullptr);
    const CollectedReport shown = inspector_test::ShownReport(page);
    const inspector_test::BuiltTemplate built(IDD_SYSTEM_INFO);
    ASSERT_NE(built.dialog(), nullptr) << built.error;
    for (const SystemInfoLine& line : SystemInfoLines()) {
        SCOPED_TRACE(line.label);
        HWND onScreen = GetDlgItem(page, line.controlId);
        HWND here = GetDlgItem(built.dialog(), line.controlId);
        ASSERT_NE(onScreen, nullptr);
        ASSERT_NE(here, nullptr);
        const std::vector<std::string> values = longest_values::ShownValues(shown, line);
        if (!line.value) {
            for (const std::string& value : values) {
                SendMessageA(here, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
            }
        }
        RECT screenClient, hereClient;
        GetClientRect(onScreen, &screenClient);
        GetClientRect(here, &hereClient);
        EXPECT_TRUE(EqualRect(&screenClient, &hereClient)) << Describe(screenClient) << " vs " << Describe(hereClient);
        for (const std::string& value : values) {
            if (line.value) SetWindowTextA(here, value.c_str());
            const inspector_test::TextFit fit = inspector_test::FitOf(here, value);
            EXPECT_TRUE(fit.fits) << "\"" << value << "\" " << fit.layout;
        }
    }
}

// What the page's data exchange and the saved report take from the lines'
// table agrees with the template: each line's label is the static on its
// control's row, left of it.
TEST_F(InspectorLayoutTest, EachSystemInfoLabelStandsBeforeItsControl) {
    HWND page = inspector.Page(inspector_test::systemInfoTab);
    ASSERT_NE(page, nullptr);
    // Label and control are both brought into the page's client coordinates, so their edges can be
    // compared directly.
    const auto placeOf = [&](HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    // Goes through the program's own table, so a line added there is checked here without a change
    // to this test.
    for (const SystemInfoLine& line : SystemInfoLines()) {
        SCOPED_TRACE(line.label);
        HWND control = GetDlgItem(page, line.controlId);
        ASSERT_NE(control, nullptr);
        const RECT value = placeOf(control);
        HWND label = nullptr;
        for (HWND child : Children(page)) {
            // Here the identifier is compared unnarrowed, as 65535, the 16-bit form of -1. The
            // text is needed as well, since all the labels share that identifier.
            if (GetDlgCtrlID(child) == static_cast<int>(static_cast<WORD>(-1)) && WindowText(child) == line.label) {
                label = child;
            }
        }
        ASSERT_NE(label, nullptr) << "no static with the label";
        const RECT rect = placeOf(label);
        EXPECT_EQ(rect.top, value.top);
        // With the list above, "Hard Drives:" starts at 15 and is 40 wide, so it ends at 55, well
        // before the list box at 90. Touching edges would still pass.
        EXPECT_LE(rect.right, value.left);
    }
}

TEST_F(InspectorLayoutTest, AboutBox) {
    HWND about = inspector.OpenAbout();
    ASSERT_NE(about, nullptr);
    ExpectClientSize(units, about, 237, 55);
    // The icon static sizes itself to the icon: only its place is the template's.
    ExpectControls(units, about, {{-1, "Static", "", 11, 17, 20, 20}}, false);
    const std::vector<HWND> children = Children(about);
    // The icon, two texts and the button. The indexing below, up to children[3], relies on this
    // count.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_TRUE(GetWindowLongA(children[0], GWL_STYLE) & SS_ICON);
    std::vector<Control> rest = {{-1, "Static", "Kestrix Version 1.0", 40, 10, 119, 8},
                                 {-1, "Static", PRODUCT_NOTICE, 40, 25, 150, 8},
                                 {IDOK, "Button", "OK", 200, 10, 32, 14}};
    // Index i + 1 steps over the icon. ExpectControls starts at the first child, so it cannot take
    // this list, and the positions are compared here instead.
    for (size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(rest[i].text);
        RECT actual;
        GetWindowRect(children[i + 1], &actual);
        MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&actual), 2);
        const RECT want = units.Pixels(rest[i].x, rest[i].y, rest[i].width, rest[i].height);
        EXPECT_TRUE(EqualRect(&actual, &want)) << Describe(actual) << " vs " << Describe(want);
        EXPECT_EQ(WindowText(children[i + 1]), rest[i].text);
    }
    // With SS_NOPREFIX an ampersand in the text is drawn as it is and does not underline the next
    // letter.
    EXPECT_TRUE(GetWindowLongA(children[1], GWL_STYLE) & SS_NOPREFIX);
    // The low four bits of a button's style hold its kind, so they are compared as one number.
    EXPECT_EQ(GetWindowLongA(children[3], GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    // The dialog manager turns Escape into IDCANCEL even when no button has that identifier, so
    // the box closes although it offers only OK.
    PressKey(VK_ESCAPE);
    // The key is handled in another process, so the window may outlive the key press for a moment.
    // The wait allows it three seconds.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 3000));
}

// What the program file carries besides its templates, read from the file
// itself: the manifest that makes the version query truthful (no visual
// styles, no DPI awareness), icon 128's two 16-colour images and string 101.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading as a data file maps the program without running any of its code, which is enough
        // for the resource functions.
        module = LoadLibraryExA((BinDir() + "\\Kestrix.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        // TearDown also runs after SetUp has failed, when there is no module to free.
        if (module) FreeLibrary(module);
    }

    // The resource's bytes; empty when the file has no such resource.
    std::string Bytes(const char* type, int id) const {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (!found) return {};
        const void* data = LockResource(LoadResource(module, found));
        // LockResource points into the loaded module. The copy stays valid after the module is
        // freed, and its explicit length keeps zero bytes, which binary resources such as the icon
        // group contain.
        return data ? std::string(static_cast<const char*>(data), SizeofResource(module, found)) : std::string();
    }

    HMODULE module = nullptr;
};

// Its DPI awareness is checked, as the system reads it, by the DPI test.
TEST_F(ProgramResources, ManifestAsksForTheTruthAboutTheVersionAndNoVisualStyles) {
    // Number 1 is where the system looks for a program's own manifest.
    const std::string manifest = Bytes(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    const char* const systems[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    // Without the id for the running system, GetVersionEx on Windows 8.1 and later answers as if
    // it were Windows 8.
    for (const char* id : systems) EXPECT_NE(manifest.find(id), std::string::npos) << id;
    // A dependency on this assembly is how a manifest asks for version 6 of the common controls,
    // which brings the visual styles. Its absence keeps the classic ones.
    EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos) << "visual styles asked for";
}

TEST_F(ProgramResources, IconHas32And16PixelImagesOf16Colours) {
    // The group: three WORDs, then 14-byte entries (width, height, colour
    // count, reserved, planes, bits per pixel, size, image id).
    const std::string group = Bytes(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, 128);
    ASSERT_GE(group.size(), 6u) << "no icon 128";
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    // Two images make 6 + 28 = 34 bytes. The exact size also keeps the entry reads below inside
    // the string.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<std::pair<int, int>> sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const unsigned char*>(group.data() + 6 + 14 * i);
        WORD bitCount = 0;
        std::memcpy(&bitCount, entry + 6, sizeof bitCount);
        sizes.insert({entry[0], entry[1]});
        EXPECT_EQ(entry[2], 16) << "image " << i;
        EXPECT_EQ(bitCount, 4) << "image " << i;
    }
    // The set sorts the sizes, so the order of the images in the group does not matter.
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{16, 16}, {32, 32}}));
}

// The About box's template as built: the icon's size is there too, not
// only in the script (an ICON statement would lose it on the way).
TEST_F(ProgramResources, AboutTemplateHoldsEveryControlsPlaceAndSize) {
    const std::optional<DialogTemplate> about = ReadDialogTemplate(module, 100);
    ASSERT_TRUE(about.has_value()) << "no template 100, or it does not parse";
    EXPECT_EQ(about->caption, "About Kestrix");
    // These are the template's own dialog units, with no conversion to pixels, so the result does
    // not depend on font or DPI. Comparing as vectors shows all four numbers when one differs.
    EXPECT_EQ(std::vector<short>({about->x, about->y, about->width, about->height}),
              std::vector<short>({0, 0, 237, 55}));
    ASSERT_EQ(about->items.size(), 4u);

    const TemplateItem& icon = about->items[0];
    // The class by name as the script gave it; the dialog manager ignores case.
    EXPECT_STRCASEEQ(icon.className.c_str(), "Static");
    // The type is a number in the low bits of the style, so it is masked out and compared whole.
    EXPECT_EQ(icon.style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
    EXPECT_EQ(icon.textResource, std::optional<WORD>(128)) << "the icon static names icon 128";
    EXPECT_EQ(icon.id, -1);
    struct Expected {
        const char* className;
        std::string text;
        int id;
        short x, y, width, height;
    };
    const Expected expected[] = {{"Static", "", -1, 11, 17, 20, 20},
                                 {"Static", "Kestrix Version 1.0", -1, 40, 10, 119, 8},
                                 {"Static", PRODUCT_NOTICE, -1, 40, 25, 150, 8},
                                 {"Button", "OK", IDOK, 200, 10, 32, 14}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TemplateItem& item = about->items[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_STRCASEEQ(item.className.c_str(), want.className);
        // The icon's title is a resource number, already checked above, so only the items after it
        // have a text to compare.
        if (i > 0) {
            EXPECT_EQ(item.text, want.text);
        }
        EXPECT_EQ(item.id, want.id);
        // For item 0 this covers the 20 by 20 size that the running About box test leaves out.
        EXPECT_EQ(std::vector<short>({item.x, item.y, item.width, item.height}),
                  std::vector<short>({want.x, want.y, want.width, want.height}));
    }
}

TEST_F(ProgramResources, AboutMenuText) {
    char text[64] = {};
    // LoadString returns the length without the closing NUL: 1 for the ampersand, 5 for "About", 1
    // for the space, 7 for "Kestrix" and 3 for the dots make 17.
    EXPECT_EQ(LoadStringA(module, 101, text, sizeof text), 17);
    EXPECT_STREQ(text, "&About Kestrix...");
}

}  // namespace
