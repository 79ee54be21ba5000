#include "launcher/authoring/check/code_pages.h"

namespace {

class LeadRanges : public CodePage {
public:
    LeadRanges(uint8_t from1, uint8_t to1, uint8_t from2, uint8_t to2)
        : a(from1), b(to1), c(from2), d(to2) {}
    bool IsLeadByte(uint8_t byte) const override { return (byte >= a && byte <= b) || (byte >= c && byte <= d); }

private:
    uint8_t a, b, c, d;
};

struct AnsiCodePage {
    unsigned long id;
    const char* name;
};

const AnsiCodePage ansiCodePages[] = {
    {874, "Thai"},      {932, "Japanese"},         {936, "Simplified Chinese"}, {949, "Korean"},
    {950, "Traditional Chinese"}, {1250, "Central European"}, {1251, "Cyrillic"},   {1252, "Western"},
    {1253, "Greek"},    {1254, "Turkish"},         {1255, "Hebrew"},            {1256, "Arabic"},
    {1257, "Baltic"},   {1258, "Vietnamese"},
};

}  // namespace

const char* const ansiCodePageList = "874, 932, 936, 949, 950 and 1250 to 1258";

const char* AnsiCodePageName(unsigned long id) {
    for (const AnsiCodePage& page : ansiCodePages) {
        if (page.id == id) return page.name;
    }
    return nullptr;
}

std::unique_ptr<CodePage> KnownCodePage(unsigned long id) {
    if (id == 0 || id > 65535) return nullptr;
    if (id == 932) return std::make_unique<LeadRanges>(0x81, 0x9F, 0xE0, 0xFC);
    if (id == 936 || id == 949 || id == 950) return std::make_unique<LeadRanges>(0x81, 0xFE, 0x81, 0xFE);
    return std::make_unique<SingleByteCodePage>();
}
