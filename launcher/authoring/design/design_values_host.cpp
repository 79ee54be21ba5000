/*
 * Turns the body of a page's request into DesignValues, or into a sentence saying what is wrong
 * with it. Length and nesting are bounded first, then the keys are checked, then each number, so
 * later steps can rely on the shape. Values are built in a local object and handed over only when
 * the whole request holds.
 */
#include "launcher/authoring/design/design_values.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Two absent regions are equal, an absent and a present one are not. The session uses this to tell
// changes and to confirm what it is about to save.
bool operator==(const DesignValues& a, const DesignValues& b) {
    return a.regions == b.regions && a.pictureSize.width == b.pictureSize.width &&
           a.pictureSize.height == b.pictureSize.height && a.pictureSize.fit == b.pictureSize.fit;
}

namespace {

// A whole number within [low, high]; JSON's 20.0 and 1e3 are no pixels.
bool Whole(const json& value, int64_t low, int64_t high, int32_t& out) {
    if (!value.is_number_integer()) return false;
    // Unsigned numbers are capped before the cast: 18446744073709551615 would otherwise turn into
    // -1 and pass as a coordinate. Capped, it is far above the upper limit and refused.
    const int64_t number = value.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                                                      : value.get<int64_t>();
    if (number < low || number > high) return false;
    out = static_cast<int32_t>(number);
    return true;
}

// Null is a valid answer and clears the region. Sides may be negative but not empty: [10, 20, 10,
// 60] is refused, since right does not exceed left.
bool Region(const json& value, const std::string& key, std::optional<HotRect>& out, std::string& why) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    int32_t n[4] = {};
    bool good = value.is_array() && value.size() == 4;
    for (size_t i = 0; good && i < 4; ++i) good = Whole(value[i], -designCoordinateLimit, designCoordinateLimit, n[i]);
    if (!good) {
        why = key + ": [left, top, right, bottom], four whole numbers from " + std::to_string(-designCoordinateLimit) +
              " to " + std::to_string(designCoordinateLimit);
        return false;
    }
    if (n[2] <= n[0] || n[3] <= n[1]) {
        why = key + ": right must exceed left and bottom must exceed top";
        return false;
    }
    out = HotRect{n[0], n[1], n[2], n[3]};
    return true;
}

bool Read(const json& body, DesignValues& values, std::string& why) {
    if (!body.is_object()) return why = "the request is not a JSON object", false;
    for (const auto& [key, ignored] : body.items()) {
        if (key != "regions" && key != "picture_size" && key != "picture_fit") {
            return why = "no such key: " + key, false;
        }
    }
    if (!body.contains("regions") || !body.contains("picture_size") || !body.contains("picture_fit")) {
        return why = "regions, picture_size and picture_fit are all needed", false;
    }
    const json& regions = body["regions"];
    // The count together with the search for each key below rules out unknown keys: three entries
    // with all three names found leave no room for a fourth.
    if (!regions.is_object() || regions.size() != regionCount) {
        return why = "regions: an object with start, exit and install", false;
    }
    for (size_t i = 0; i < regionCount; ++i) {
        const std::string key = RegionLine(i).descriptionKey;
        if (!regions.contains(key)) return why = "regions: " + key + " is missing", false;
        if (!Region(regions[key], key, values.regions[i], why)) return false;
    }
    const json& size = body["picture_size"];
    values.pictureSize = {};
    if (!size.is_null()) {
        int32_t side[2] = {};
        bool good = size.is_array() && size.size() == 2;
        // Stops at the first bad side; an array of the wrong length is not indexed at all.
        for (size_t i = 0; good && i < 2; ++i) good = Whole(size[i], 3, maxScaledSide, side[i]);
        if (!good) {
            return why = "picture_size: [width, height], each from 3 to " + std::to_string(maxScaledSide), false;
        }
        values.pictureSize.width = side[0];
        values.pictureSize.height = side[1];
    }
    const json& fit = body["picture_fit"];
    if (!fit.is_string() || (fit.get<std::string>() != "fill" && fit.get<std::string>() != "fit")) {
        return why = "picture_fit: \"fill\" or \"fit\"", false;
    }
    values.pictureSize.fit = fit.get<std::string>() == "fit" ? PictureFit::fit : PictureFit::fill;
    return true;
}

}  // namespace

bool ReadDesignValues(const std::string& body, DesignValues& values, std::string& why) {
    if (body.size() > designBodyLimit) {
        why = "the request is longer than " + std::to_string(designBodyLimit) + " bytes";
        return false;
    }
    // Depth is bounded by the parser's callback: no page sends more than three.
    bool tooDeep = false;
    // The outermost object starts at depth 0, "regions" at 1 and a rectangle at 2. A start at
    // depth 5 sets the flag, and from then on nothing more is kept.
    const json::parser_callback_t bounded = [&](int d, json::parse_event_t event, json&) {
        if (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) {
            if (d > 4) tooDeep = true;
        }
        return !tooDeep;
    };
    const json parsed = json::parse(body, bounded, false);
    // Asked before the result is looked at, because refusing values in the callback leaves a
    // pruned or discarded result that would be reported with the wrong reason.
    if (tooDeep) {
        why = "the request nests deeper than the page's";
        return false;
    }
    if (parsed.is_discarded()) {
        why = "the request is not JSON";
        return false;
    }
    DesignValues read;
    if (!Read(parsed, read, why)) return false;
    values = read;
    return true;
}
