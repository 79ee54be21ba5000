#pragma once
// The ANSI code pages a disc may be written in, by number, for checking a
// disc on a machine that does not have them: which bytes begin a double-byte
// character.

#include <memory>

#include "platform/files/code_page.h"

// Japanese 932, Simplified Chinese 936, Korean 949, Traditional Chinese 950;
// any other number is a single-byte code page. None for 0 or numbers above
// 65535.
std::unique_ptr<CodePage> KnownCodePage(unsigned long id);

// Windows' ANSI code pages, in which a disc's texts can be written, with the
// script each is for; none for any other number.
const char* AnsiCodePageName(unsigned long id);

// The OEM code page that goes with an ANSI one on Windows: the one the
// console and cmd.exe read a batch file in (850 for 1252, 852 for 1250,
// 932 for 932, ...; a US English Windows has 437 beside 1252); 0 for any
// other number.
unsigned long OemCodePage(unsigned long id);

// A C library locale (language and country) in which Wine's system code page
// is this one, for trying a disc under Wine as that system reads it; none
// for any other number.
const char* AnsiCodePageLocale(unsigned long id);

// "874, 932, 936, ... 1258", for messages.
extern const char* const ansiCodePageList;
