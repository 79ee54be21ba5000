#include "launcher/authoring/walk/walk_registry.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/files/text_utils.h"

namespace {

// The registry's names are at most 255 characters (16383 for a value's):
// longer ones are compared by their first part only, so the cost stays
// bounded.
constexpr size_t comparedLength = 512;

// Letters inserted, removed or changed to turn one name into the other.
size_t Distance(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), comparedLength);
    const size_t m = std::min(b.size(), comparedLength);
    std::vector<size_t> row(m + 1);
    for (size_t j = 0; j <= m; ++j) row[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const size_t above = row[j];
            const size_t change = diagonal + (AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[m];
}

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = AsciiLower(c);
    return folded;
}

}  // namespace

std::vector<RegistryEntry> WrittenBetween(const std::vector<RegistryEntry>& before,
                                          const std::vector<RegistryEntry>& after) {
    std::map<std::pair<std::string, std::string>, const std::string*> earlier;
    for (const RegistryEntry& entry : before) earlier[{Folded(entry.key), Folded(entry.name)}] = &entry.data;
    std::vector<RegistryEntry> written;
    for (const RegistryEntry& entry : after) {
        const auto found = earlier.find({Folded(entry.key), Folded(entry.name)});
        if (found == earlier.end() || *found->second != entry.data) written.push_back(entry);
    }
    return written;
}

const RegistryEntry* NearestValue(const std::vector<RegistryEntry>& values, const std::string& key,
                                  const std::string& name) {
    // An installer writes a few values; one that wrote many more is judged
    // by its first ones, so the time stays bounded.
    constexpr size_t candidates = 2000;
    const RegistryEntry* nearest = nullptr;
    size_t best = 0;
    for (size_t i = 0; i < values.size() && i < candidates; ++i) {
        const RegistryEntry& entry = values[i];
        const size_t distance = Distance(entry.key, key) + Distance(entry.name, name);
        if (!nearest || distance < best) {
            nearest = &entry;
            best = distance;
        }
    }
    return nearest;
}
