#pragma once
// UserRegistry over values held in memory, keyed by key path and value name
// (compared exactly). Logs "ReadValue <key>|<value>". A key can exist with no
// values; a value's status can be forced (too long, failed).

#include <map>
#include <set>
#include <string>
#include <utility>

#include "fakes/call_log.h"
#include "platform/system/registry.h"

class FakeRegistry final : public UserRegistry {
public:
    explicit FakeRegistry(CallLog& log) : log(log) {}

    std::set<std::string> keys;
    std::map<std::pair<std::string, std::string>, RegistryValue> values;

    // A value that reads as the adapter would return it: data that fits the
    // buffer comes back whole, longer data is too long.
    void Set(const std::string& key, const std::string& name, const std::string& bytes) {
        keys.insert(key);
        RegistryValue& value = values[{key, name}];
        if (bytes.size() > registryValueBufferSize) {
            value = {RegistryStatus::TooLong, {}};
        } else {
            value = {RegistryStatus::Found, bytes};
        }
    }
    // A string value stored with its terminating NUL, as installers write it.
    void SetString(const std::string& key, const std::string& name, const std::string& text) {
        Set(key, name, text + std::string(1, '\0'));
    }
    void Force(const std::string& key, const std::string& name, RegistryStatus status) {
        keys.insert(key);
        values[{key, name}] = {status, {}};
    }
    void Remove(const std::string& key, const std::string& name) { values.erase({key, name}); }

    RegistryValue ReadValue(const std::string& keyPath, const std::string& valueName) override {
        log.push_back("ReadValue " + keyPath + "|" + valueName);
        if (!keys.count(keyPath)) return {RegistryStatus::KeyAbsent, {}};
        const auto found = values.find({keyPath, valueName});
        if (found == values.end()) return {RegistryStatus::ValueAbsent, {}};
        return found->second;
    }

private:
    CallLog& log;
};
