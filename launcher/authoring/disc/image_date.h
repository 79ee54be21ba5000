#pragma once
// The one time a disc image is dated with, so that the same description and
// inputs make the same image, byte for byte: every file, folder and volume
// date of the image is this time.

#include <cstdint>
#include <optional>
#include <string>

// Seconds since 1970-01-01 00:00 UTC that an image can carry: 1970 to 2155.
// A file's or folder's record holds its year as one byte counted from 1900,
// so a later date would be written as the end of 2155 while the build says
// another; the volume's own dates could go further, its files' not.
inline constexpr int64_t imageDateFirst = 0;
inline constexpr int64_t imageDateLast = 5869583999;  // 2155-12-31 23:59:59
// For messages: why no later date is taken.
inline constexpr const char* imageDateReach =
    "1970 to 2155 (an image's file and folder records hold the year as one byte counted from 1900)";

// SOURCE_DATE_EPOCH's text: whole seconds in decimal; none when it is not
// that or lies beyond what an image carries.
std::optional<int64_t> ParseSourceDateEpoch(const std::string& text);

// Seconds since 1970 of a UTC calendar time (proleptic Gregorian).
int64_t SecondsOfUtc(int year, int month, int day, int hour, int minute, int second);

// The time as xorriso's 16-digit timestring, YYYYMMDDhhmmsscc in UTC.
std::string XorrisoTimestring(int64_t seconds);

// The time as the author reads it: "2026-12-19 16:40:00 UTC".
std::string ReadableUtc(int64_t seconds);
