/*
 * Opens the key, queries the value once into a fixed buffer and turns the system's answer into a
 * status.
 */
#include <windows.h>

#include "platform/system/registry.h"

RegistryValue Win32UserRegistry::ReadValue(const std::string& keyPath, const std::string& valueName) {
    RegistryValue value;
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_USERS, keyPath.c_str(), &key) != ERROR_SUCCESS) {
        value.status = RegistryStatus::KeyAbsent;
        return value;
    }
    BYTE data[registryValueBufferSize];
    DWORD type = 0;
    DWORD size = sizeof(data);
    const LONG answer = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data, &size);
    // Closed before the answer is judged, so no case below can leak the key.
    RegCloseKey(key);
    switch (answer) {
    case ERROR_SUCCESS:
        value.status = RegistryStatus::Found;
        // The size now counts stored bytes, terminator included: "abc" stored with its NUL gives
        // four.
        value.bytes.assign(reinterpret_cast<const char*>(data), size < sizeof(data) ? size : sizeof(data));
        break;
    case ERROR_FILE_NOT_FOUND: value.status = RegistryStatus::ValueAbsent; break;
    case ERROR_MORE_DATA: value.status = RegistryStatus::TooLong; break;
    default: value.status = RegistryStatus::Failed; break;
    }
    return value;
}
