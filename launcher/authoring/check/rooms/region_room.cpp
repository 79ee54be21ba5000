// The regions' room: how the region lines are written and read, and what of
// each region a click can reach in the window.

#include <algorithm>

#include "launcher/authoring/check/rooms/room.h"

namespace {

// True for "L T R B": four decimal numbers with optional signs, one space
// apart, nothing else, each within the signed 32-bit range.
bool IsCanonicalRect(const std::string& line, std::string& hint) {
    // The loop takes one number and one space at a time and stops at the first character that does
    // not fit. `at` then shows how far the line was readable and `numbers` how many numbers came
    // before, which the hints below use.
    int numbers = 0;
    size_t at = 0;
    bool outOfRange = false;
    while (at < line.size()) {
        size_t start = at;
        if (line[at] == '+' || line[at] == '-') ++at;
        const size_t digits = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        if (at == digits) break;
        const std::string number = line.substr(digits, at - digits);
        // Leading zeros must not count as length: "0012" becomes "12". For "000" the search finds
        // nothing, and the minimum keeps the last zero instead of running past the end.
        const std::string trimmed = number.substr(std::min(number.find_first_not_of('0'), number.size() - 1));
        const bool negative = line[start] == '-';
        // Ten digits against ten digits compare as text just as they do as numbers. The limit
        // depends on the sign: "-2147483648" is in range, "2147483648" is not.
        if (trimmed.size() > 10 || (trimmed.size() == 10 && trimmed > (negative ? "2147483648" : "2147483647"))) {
            // The scan goes on, so that a fault in the line's form can still be found and named
            // before the range.
            outOfRange = true;
        }
        ++numbers;
        if (at == line.size()) break;
        if (line[at] != ' ') break;
        ++at;
        if (at == line.size()) {
            // This value differs from the line's length, so "1 2 3 4 " does not pass as well
            // formed although it has four numbers.
            at = std::string::npos;  // a space at the end
            break;
        }
    }
    const bool wellFormed = at == line.size() && numbers == 4;
    if (wellFormed && !outOfRange) return true;
    // A line can have several faults, and the first that fits is named. Spacing comes first
    // because it is hard to see in the quoted line.
    if (line.find('\t') != std::string::npos) {
        hint = "it uses tabs; only single spaces separate the numbers";
    } else if (line.find("  ") != std::string::npos) {
        hint = "it has two spaces in a row";
    } else if (!line.empty() && line.front() == ' ') {
        hint = "it begins with a space";
    } else if (!line.empty() && line.back() == ' ') {
        hint = "it ends with a space";
    } else if (outOfRange && wellFormed) {
        hint = "a number lies beyond the signed 32-bit range and counts as the nearest limit";
    } else if (at == line.size() || at == std::string::npos) {
        hint = "it has " + std::to_string(numbers) + (numbers == 1 ? " number" : " numbers") + " instead of four";
    } else {
        hint = "it holds other characters than four numbers one space apart";
    }
    return false;
}

}  // namespace

// Right and bottom lie just outside the rectangle, so equal edges already leave no point: 10 0 10
// 20 is empty.
bool IsEmpty(const HotRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Window coordinates start at the picture's top left corner, so a region needs no shifting, just
// cutting. The result can be empty, and callers test it with IsEmpty.
HotRect ClickableArea(const HotRect& region, const PictureCheck& picture) {
    return Intersect(region, HotRect{0, 0, picture.visibleWidth, picture.visibleHeight});
}

// Rectangles that do not meet give crossed edges instead of a special value: 0 0 10 10 and 20 0 30
// 10 give 20 0 10 10, which IsEmpty recognises.
HotRect Intersect(const HotRect& a, const HotRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void CheckRegions(const DiscReport& report, Findings& findings) {
    const PictureCheck& pic = report.picture;
    const HotRect picture{0, 0, pic.width, pic.height};
    for (size_t i = 0; i < regionCount; ++i) {
        const int line = RegionLine(i).number;
        // Line numbers count from 1 and the list from 0. The report must already hold the lines up
        // to the last region's.
        const std::string& text = report.lines[line - 1];
        const HotRect& r = RegionAt(report.params, i);
        const std::string name = RegionLine(i).regionName;
        if (text.empty()) {
            findings.Add(Severity::Note, "no-region", line, "no " + name + " region: no click does this");
            continue;
        }
        std::string hint;
        if (!IsCanonicalRect(text, hint)) {
            findings.Add(Severity::Warning, "rect-format", line,
                         Quoted(text) + " is not four numbers one space apart (" + hint +
                             "); the launcher reads it as " + FormatHotRect(r));
        }
        // Tested before the picture is considered, so an empty region is reported even when no
        // window is shown.
        if (IsEmpty(r)) {
            findings.Add(Severity::Warning, "rect-empty", line,
                         "the " + name + " region " + FormatHotRect(r) +
                             " contains no point (right must exceed left, bottom must exceed top): no click hits it");
            continue;
        }
        // A window that is never shown has nothing to click.
        if (!pic.Shown()) continue;
        const HotRect clickable = ClickableArea(r, pic);
        if (IsEmpty(clickable)) {
            findings.Add(Severity::Warning, "rect-outside", line,
                         "the " + name + " region " + FormatHotRect(r) + " lies outside what the window shows (" +
                             std::to_string(pic.visibleWidth) + " x " + std::to_string(pic.visibleHeight) +
                             " of the picture): no click hits it");
        } else if (!(Intersect(r, picture) == r)) {
            findings.Add(Severity::Warning, "rect-outside", line,
                         "the " + name + " region " + FormatHotRect(r) + " reaches beyond the picture (" +
                             std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                             "); only " + FormatHotRect(clickable) + " can be clicked");
        } else if (!(clickable == r)) {
            findings.Add(Severity::Warning, "rect-border", line,
                         "the " + name + " region " + FormatHotRect(r) +
                             " reaches under the window's border, which hides the picture's last " +
                             std::to_string(2 * windowBorder) + " columns and rows; only " + FormatHotRect(clickable) +
                             " can be clicked");
        }
    }
    for (size_t a = 0; a < regionCount; ++a) {
        // Starting after `a` takes each pair once and never a region with itself. It also makes
        // `a` the earlier region, the one that wins the click.
        for (size_t b = a + 1; b < regionCount; ++b) {
            HotRect both = Intersect(RegionAt(report.params, a), RegionAt(report.params, b));
            // With a window, an overlap outside the visible part does not matter and drops out.
            // Without one, the regions are compared as written.
            if (pic.Shown()) both = ClickableArea(both, pic);
            if (IsEmpty(both)) continue;
            const char* first = RegionLine(a).regionName;
            // Reported at the later region's line, since that region loses the clicks. Regions 0 0
            // 100 50 and 90 0 200 50 overlap in 90 0 100 50.
            findings.Add(Severity::Warning, "rect-overlap", RegionLine(b).number,
                         std::string("the ") + first + " and " + RegionLine(b).regionName + " regions overlap in " +
                             FormatHotRect(both) + ": a click there acts as " + first +
                             " (the regions are tried in the order launch, exit, install)");
        }
    }
}
