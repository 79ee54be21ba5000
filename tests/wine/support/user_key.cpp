/*
 * Opens a key below HKEY_USERS, making missing parents on the way, and notes what it added so that
 * the destructor can take it back. Values go first, then the keys. When the key can't be opened,
 * Made() is false and the value methods just return false.
 */
#include "tests/wine/support/user_key.h"

namespace wine_support {

UserKey::UserKey(std::string keyPath) : path(std::move(keyPath)) {
    std::string::size_type end = 0;
    while (end != std::string::npos) {
        // Goes down one level a round: "A\B\C" is opened as "A", "A\B" and "A\B\C". Only the last
        // stays open.
        end = path.find('\\', end + 1);
        const std::string part = path.substr(0, end);
        HKEY opened = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_USERS, part.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                            &disposition) != ERROR_SUCCESS) {
            return;
        }
        // Noted at once, so the parents made are removed even if a deeper level fails.
        if (disposition == REG_CREATED_NEW_KEY) madeKeys.push_back(part);
        if (end == std::string::npos) {
            key = opened;
        } else {
            RegCloseKey(opened);
        }
    }
}

UserKey::~UserKey() {
    if (key) {
        for (const std::string& name : names) RegDeleteValueA(key, name.c_str());
        RegCloseKey(key);
    }
    // Deepest first, because RegDeleteKeyA refuses a key that still has subkeys.
    for (auto it = madeKeys.rbegin(); it != madeKeys.rend(); ++it) RegDeleteKeyA(HKEY_USERS, it->c_str());
}

bool UserKey::SetBytes(const std::string& name, const std::string& bytes, DWORD type) {
    if (!key) return false;
    names.push_back(name);
    return RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool UserKey::SetText(const std::string& name, const std::string& text) {
    // The extra byte is the NUL that c_str() guarantees after the text.
    return SetBytes(name, std::string(text.c_str(), text.size() + 1), REG_SZ);
}

bool UserKey::Remove(const std::string& name) {
    return key && RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
}

bool UserKey::Has(const std::string& name) const {
    return key && RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace wine_support
