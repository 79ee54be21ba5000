#pragma once
// A registry key below HKEY_USERS for one test, where the launcher looks for
// the installed product's path. The keys made here are removed at the end
// with their values; in a key that existed before only the values set here
// are removed.

#include <windows.h>

#include <string>
#include <vector>

namespace wine_support {

class UserKey {
public:
    // `path` below HKEY_USERS, such as ".DEFAULT\\Software\\Maker\\Product".
    explicit UserKey(std::string path);
    ~UserKey();
    UserKey(const UserKey&) = delete;
    UserKey& operator=(const UserKey&) = delete;

    bool Made() const { return key != nullptr; }
    const std::string& Path() const { return path; }

    // A REG_SZ value: the text and its terminating NUL.
    bool SetText(const std::string& name, const std::string& text);
    // A value of exactly these bytes.
    bool SetBytes(const std::string& name, const std::string& bytes, DWORD type);
    bool Remove(const std::string& name);
    bool Has(const std::string& name) const;

private:
    std::string path;
    HKEY key = nullptr;
    std::vector<std::string> madeKeys;  // in the order made
    std::vector<std::string> names;
};

}  // namespace wine_support
