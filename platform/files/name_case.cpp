#include "platform/files/name_case.h"

#ifdef _WIN32
#include <windows.h>

char32_t WindowsUpperCase(char32_t point) {
    if (point > 0xFFFF || (point >= 0xD800 && point <= 0xDFFF)) return point;
    WCHAR unit = static_cast<WCHAR>(point), upper = unit;
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &unit, 1, &upper, 1) != 1) return point;
    return upper;
}
#else
#include <locale.h>
#include <wctype.h>

#include <initializer_list>

namespace {

// The C library's character tables for Unicode: C.UTF-8 is built into the C
// library; a named UTF-8 locale is the fallback on an older one.
locale_t UnicodeLocale() {
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return found;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

}  // namespace

char32_t WindowsUpperCase(char32_t point) {
    if (point > 0xFFFF || (point >= 0xD800 && point <= 0xDFFF)) return point;
    const locale_t locale = UnicodeLocale();
    if (locale == nullptr) return point >= 'a' && point <= 'z' ? point - 0x20 : point;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(point), locale));
}
#endif
