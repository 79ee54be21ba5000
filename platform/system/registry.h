#pragma once
// Reading one string value below HKEY_USERS, the only registry access the
// launcher makes. Nothing is ever created or written, so a check on a target
// machine may use it freely. Pure header: the rules and their fakes build on
// the host too.

#include <cstdint>
#include <string>

// The value's data is read into a buffer of this many bytes; longer data
// does not fit and is not returned.
inline constexpr uint32_t registryValueBufferSize = 256;

enum class RegistryStatus {
    Found,
    KeyAbsent,    // the key could not be opened (missing or no access)
    ValueAbsent,  // the key opened but has no such value
    TooLong,      // the data needs more than registryValueBufferSize bytes
    Failed,       // any other answer
};

struct RegistryValue {
    RegistryStatus status = RegistryStatus::KeyAbsent;
    // Exactly the bytes the query returned (NULs included); empty unless Found.
    std::string bytes;
};

class UserRegistry {
public:
    virtual ~UserRegistry() = default;
    // RegOpenKeyA(HKEY_USERS, keyPath), RegQueryValueExA into
    // registryValueBufferSize bytes, RegCloseKey. The value's type is not
    // looked at.
    virtual RegistryValue ReadValue(const std::string& keyPath, const std::string& valueName) = 0;
};

#ifdef _WIN32
class Win32UserRegistry final : public UserRegistry {
public:
    RegistryValue ReadValue(const std::string& keyPath, const std::string& valueName) override;
};
#endif
