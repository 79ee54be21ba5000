/*
 * Answers questions about Windows code pages from fixed data. Name, locale and OEM lookups go
 * through Find over one table and give null or 0 for an unlisted number. KnownCodePage does not
 * consult that table, so 437 gets a CodePage although it has no name here.
 */
#include "launcher/authoring/check/code_pages.h"

namespace {

class LeadRanges : public CodePage {
public:
    LeadRanges(uint8_t from1, uint8_t to1, uint8_t from2, uint8_t to2)
        : a(from1), b(to1), c(from2), d(to2) {}
    // Both ends of each range count. Second bytes can fall in these ranges too, so a caller must
    // step through the text from a character's start.
    bool IsLeadByte(uint8_t byte) const override { return (byte >= a && byte <= b) || (byte >= c && byte <= d); }

private:
    uint8_t a, b, c, d;
};

struct AnsiCodePage {
    unsigned long id;
    const char* name;
    // A C library locale in which Wine takes this code page for the system's
    // (measured with Wine 8: GetACP() there).
    const char* locale;
    // The OEM code page that Windows' console, cmd.exe, uses beside it.
    unsigned long oem;
};

const AnsiCodePage ansiCodePages[] = {
    {874, "Thai", "th_TH", 874},
    {932, "Japanese", "ja_JP", 932},
    {936, "Simplified Chinese", "zh_CN", 936},
    {949, "Korean", "ko_KR", 949},
    {950, "Traditional Chinese", "zh_TW", 950},
    {1250, "Central European", "pl_PL", 852},
    {1251, "Cyrillic", "ru_RU", 866},
    {1252, "Western", "en_US", 850},
    {1253, "Greek", "el_GR", 737},
    {1254, "Turkish", "tr_TR", 857},
    {1255, "Hebrew", "he_IL", 862},
    {1256, "Arabic", "ar_EG", 720},
    {1257, "Baltic", "lt_LT", 775},
    {1258, "Vietnamese", "vi_VN", 1258},
};

const AnsiCodePage* Find(unsigned long id) {
    for (const AnsiCodePage& page : ansiCodePages) {
        if (page.id == id) return &page;
    }
    return nullptr;
}

}  // namespace

// Kept by hand: a row added to or removed from the table must be changed here too.
const char* const ansiCodePageList = "874, 932, 936, 949, 950 and 1250 to 1258";

const char* AnsiCodePageName(unsigned long id) {
    const AnsiCodePage* page = Find(id);
    return page ? page->name : nullptr;
}

const char* AnsiCodePageLocale(unsigned long id) {
    const AnsiCodePage* page = Find(id);
    return page ? page->locale : nullptr;
}

unsigned long OemCodePage(unsigned long id) {
    const AnsiCodePage* page = Find(id);
    return page ? page->oem : 0;
}

std::unique_ptr<CodePage> KnownCodePage(unsigned long id) {
    if (id == 0 || id > 65535) return nullptr;
    // The gap, 0xA0 to 0xDF, stays single-byte: 0xB1 is a whole half-width katakana character.
    if (id == 932) return std::make_unique<LeadRanges>(0x81, 0x9F, 0xE0, 0xFC);
    // One range is enough here, so it fills both pairs.
    if (id == 936 || id == 949 || id == 950) return std::make_unique<LeadRanges>(0x81, 0xFE, 0x81, 0xFE);
    return std::make_unique<SingleByteCodePage>();
}
