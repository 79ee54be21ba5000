#pragma once
// Code pages for host tests, by their lead-byte ranges.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/files/code_page.h"

class FakeCodePage : public CodePage {
public:
    explicit FakeCodePage(std::vector<std::pair<uint8_t, uint8_t>> leadRanges)
        : ranges(std::move(leadRanges)) {}

    // Shift-JIS: lead bytes 0x81-0x9F and 0xE0-0xFC.
    static FakeCodePage Japanese() { return FakeCodePage({{0x81, 0x9F}, {0xE0, 0xFC}}); }

    bool IsLeadByte(uint8_t byte) const override {
        for (const auto& range : ranges) {
            if (byte >= range.first && byte <= range.second) return true;
        }
        return false;
    }

private:
    std::vector<std::pair<uint8_t, uint8_t>> ranges;
};
