// The description rewriter's scan on any text: it never crashes or runs
// away, an empty edit changes nothing, and where both it and the TOML parser
// read the text, the edited text reads as the original but for the values
// put, so the scan never misjudges where a value ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "launcher/authoring/design/toml_edit.h"

namespace {

bool Parse(const std::string& text, toml::table& table) {
    try {
        table = toml::parse(text);
        return true;
    } catch (const toml::parse_error&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Descriptions are refused beyond 64 KB before anything reads them.
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string same, error;
    if (!EditTomlTopTable(text, {}, same, error)) return 0;
    if (same != text) __builtin_trap();

    const std::vector<TomlEdit> edits = {{"start", {"1", "-2", "3", "4"}, "", true},
                                         {"picture_fit", {}, TomlQuoted("fit"), false}};
    std::string edited;
    if (!EditTomlTopTable(text, edits, edited, error)) return 0;
    TomlTopTable table;
    if (!ScanTomlTopTable(edited, table, error)) __builtin_trap();

    toml::table before, after;
    if (!Parse(text, before)) return 0;
    // A key that TOML holds but the top table's lines do not (a dotted key,
    // a table of that name) is added anew, which TOML refuses.
    TomlTopTable original;
    ScanTomlTopTable(text, original, error);
    for (const char* key : {"start", "picture_fit"}) {
        bool inTop = false;
        for (const TomlTopValue& value : original.values) inTop = inTop || (!value.dotted && value.key == key);
        if (before.contains(key) && !inTop) return 0;
    }
    if (!Parse(edited, after)) __builtin_trap();
    const auto* start = after["start"].as_array();
    if (start == nullptr || start->size() != 4 || (*start)[1].value<int64_t>() != -2) __builtin_trap();
    if (after["picture_fit"].value<std::string>() != "fit") __builtin_trap();
    before.erase("start");
    before.erase("picture_fit");
    after.erase("start");
    after.erase("picture_fit");
    if (before != after) __builtin_trap();
    return 0;
}
