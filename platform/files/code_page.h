#pragma once
// The system's 8-bit code page as far as searches need it: which bytes begin
// a double-byte character. A search for a single-byte character (space,
// backslash, dot) looks only where a character begins, so the second byte of
// a double-byte character is never taken for one. Pure header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class CodePage {
public:
    virtual ~CodePage() = default;
    virtual bool IsLeadByte(uint8_t byte) const = 0;
};

// A code page without double-byte characters (1252 and the like).
class SingleByteCodePage : public CodePage {
public:
    bool IsLeadByte(uint8_t) const override { return false; }
};

// Where the character that begins at `at` ends. A lead byte in the last
// position has no second byte and stands alone.
inline size_t NextCharacter(std::string_view text, size_t at, const CodePage& codePage) {
    if (codePage.IsLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size()) return at + 2;
    return at + 1;
}

// The first position at or after `from` where a character equal to `wanted`
// begins, or npos.
inline size_t FindCharacter(std::string_view text, char wanted, size_t from, const CodePage& codePage) {
    // Character boundaries are only known by walking from the start.
    for (size_t at = 0; at < text.size(); at = NextCharacter(text, at, codePage)) {
        if (at >= from && text[at] == wanted) return at;
    }
    return std::string_view::npos;
}

// The last position where a character equal to `wanted` begins, or npos.
inline size_t FindLastCharacter(std::string_view text, char wanted, const CodePage& codePage) {
    size_t found = std::string_view::npos;
    for (size_t at = 0; at < text.size(); at = NextCharacter(text, at, codePage)) {
        if (text[at] == wanted) found = at;
    }
    return found;
}

#ifdef _WIN32
// The system's ANSI code page (IsDBCSLeadByte).
const CodePage& SystemCodePage();
// A given code page by number (IsDBCSLeadByteEx), for tests that need a
// double-byte one on any system.
std::unique_ptr<CodePage> CodePageById(unsigned id);
#endif
