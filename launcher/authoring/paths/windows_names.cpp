/*
 * Applies Windows' naming rules to UTF-8 names held as bytes. Names are compared through a key:
 * Decode reads a character, it is upper-cased, and AppendUtf8 writes it back, while bytes that do
 * not decode are copied unchanged. The checks for reserved characters, device names and name
 * endings stand apart from the key and from each other, so a caller combines those it needs.
 */
#include "launcher/authoring/paths/windows_names.h"

#include <cstdint>

#include "platform/files/name_case.h"
#include "platform/files/text_utils.h"

namespace {

// One UTF-8 character at `at` and where the next begins; none (the byte
// itself) where the bytes are not UTF-8.
struct Character {
    char32_t point;
    size_t next;
    bool valid;
};

Character Decode(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2, and a stray
    // continuation byte such as 0x80 gives -1. `at` must lie within the text.
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || at + extra >= text.size()) return {lead, at + 1, extra == 0};
    // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes. C3 A9
    // gives 3, then 3 << 6 | 0x29, which is 0xE9.
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        // Only the lead is skipped, so a character that starts at the offending byte is still read
        // whole.
        if ((next & 0xC0) != 0x80) return {lead, at + 1, false};
        point = point << 6 | (next & 0x3F);
    }
    static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses forms longer than needed: C0 AF would decode to 0x2F, a slash, which is below the
    // 0x80 two bytes must reach.
    if (point < least[extra] || point > 0x10FFFF) return {lead, at + 1, false};
    return {point, at + extra + 1, true};
}

}  // namespace

void AppendUtf8(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

namespace {


}  // namespace

bool IsReservedInNames(char32_t point) {
    return point < 0x20 || point == '<' || point == '>' || point == ':' || point == '"' || point == '/' ||
           point == '\\' || point == '|' || point == '?' || point == '*';
}

bool IsDeviceName(std::string_view name) {
    // Cut at the first dot, not the last, so "nul.tar.gz" is tested as "nul".
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = AsciiUpper(c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) return true;
    }
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    // Exactly one digit or superscript may follow: "COM1" is a device, "COM10" is not. The
    // superscripts are two bytes each in UTF-8, hence the string comparisons.
    const std::string number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool EndsInDotOrSpace(std::string_view name) { return !name.empty() && (name.back() == '.' || name.back() == ' '); }

// Strips any mixture, so "a. ." becomes "a"; a name of dots and spaces alone comes back empty.
std::string WithoutTrailingDotsAndSpaces(std::string name) {
    while (EndsInDotOrSpace(name)) name.pop_back();
    return name;
}

std::string WindowsNameKey(std::string_view utf8) {
    std::string key;
    for (size_t at = 0; at < utf8.size();) {
        const Character c = Decode(utf8, at);
        if (c.valid) {
            AppendUtf8(WindowsUpperCase(c.point), key);
        } else {
            key += utf8[at];
        }
        at = c.next;
    }
    return key;
}

// Dots and spaces at the end count here: "a" and "a." differ unless the caller strips them first.
bool SameWindowsName(std::string_view a, std::string_view b) { return WindowsNameKey(a) == WindowsNameKey(b); }
