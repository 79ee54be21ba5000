// Stands in for a product's installer. It tells how it was started and then
// "installs" the product: it writes the registry value by which the launcher
// knows the product is installed, as the file beside it (its own name with
// ".ini") says:
//
//   [Product]
//   Key=<key path below HKEY_USERS>
//   Value=<value name>
//   Path=<full path of the product's program>
//
// Without that file it writes nothing.

#include <windows.h>

#include <string>

#include "start_record.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    standin::RecordStart();

    std::string ini = standin::OwnPath();
    const auto dot = ini.find_last_of('.');
    const auto slash = ini.find_last_of('\\');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ini.erase(dot);
    ini += ".ini";

    char key[1024], value[1024], path[1024];
    GetPrivateProfileStringA("Product", "Key", "", key, sizeof(key), ini.c_str());
    GetPrivateProfileStringA("Product", "Value", "", value, sizeof(value), ini.c_str());
    const DWORD pathLength = GetPrivateProfileStringA("Product", "Path", "", path, sizeof(path), ini.c_str());
    if (!key[0] || !pathLength) return 0;

    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_USERS, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS) {
        return 1;
    }
    const LONG set = RegSetValueExA(opened, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), pathLength + 1);
    RegCloseKey(opened);
    return set == ERROR_SUCCESS ? 0 : 1;
}
