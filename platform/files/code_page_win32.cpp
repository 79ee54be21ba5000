/*
 * Answers lead-byte questions by asking Windows, either for the system's ANSI code page or for one
 * chosen by number.
 */
#include "platform/files/code_page.h"

#include <windows.h>

namespace {

class AnsiCodePage : public CodePage {
public:
    bool IsLeadByte(uint8_t byte) const override { return IsDBCSLeadByte(byte) != 0; }
};

class NumberedCodePage : public CodePage {
public:
    explicit NumberedCodePage(unsigned codePageId) : id(codePageId) {}
    bool IsLeadByte(uint8_t byte) const override { return IsDBCSLeadByteEx(id, byte) != 0; }

private:
    unsigned id;
};

}  // namespace

const CodePage& SystemCodePage() {
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static const AnsiCodePage ansi;
    return ansi;
}

std::unique_ptr<CodePage> CodePageById(unsigned id) {
    return std::make_unique<NumberedCodePage>(id);
}
