#pragma once
// What an installer wrote below HKEY_USERS, from the values seen there
// before it started and after it ended, and which of them is nearest to
// the value the disc's parameter file names: an installer that writes
// another key than the description says is told by name ("did you mean").

#include <cstddef>
#include <string>
#include <vector>

struct RegistryEntry {
    std::string key;   // below HKEY_USERS
    std::string name;  // the value's name; empty for the key's default value
    std::string data;  // as text
    bool operator==(const RegistryEntry&) const = default;
};

// The most values the walk looks at below HKEY_USERS, each time.
inline constexpr size_t usersValuesLimit = 50000;

// The values new or changed in `after`, in its order.
std::vector<RegistryEntry> WrittenBetween(const std::vector<RegistryEntry>& before,
                                          const std::vector<RegistryEntry>& after);

// The value nearest to this key and value name, compared without case as
// the registry compares them (the fewest letters to change in both); null
// when there is none.
const RegistryEntry* NearestValue(const std::vector<RegistryEntry>& values, const std::string& key,
                                  const std::string& name);
