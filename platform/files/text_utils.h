#pragma once
// Small text helpers every layer shares, so that each is written once: case
// in ASCII only (what the rules compare; Windows' own case rules for names
// are name_case.h's), quoting, and bytes carried in UTF-8 text.

#include <string>

char AsciiUpper(char c);
char AsciiLower(char c);
std::string AsciiUpper(std::string text);
std::string AsciiLower(std::string text);

// Bytes as small hex digits, two a byte.
std::string LowerHex(const std::string& bytes);

// The text between double quotes, as it stands.
std::string InQuotes(const std::string& text);

// Bytes as UTF-8 text, each byte the character of that number (U+0000 to
// U+00FF), and back; false for text holding a character beyond U+00FF or
// not UTF-8.
std::string BytesAsUtf8(const std::string& bytes);
bool Utf8AsBytes(const std::string& text, std::string& bytes);
