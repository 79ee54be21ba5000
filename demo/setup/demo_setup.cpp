// The demo installer: copies the demo product to a folder of the Windows
// drive and records its path where the disc's parameter file tells the
// launcher to look, then says what it did.
#include <windows.h>

#include <string>

#include "demo/demo_product.h"
#include "launcher/core/launch_parameters.h"
#include "platform/app/application.h"
#include "platform/files/files.h"

namespace {

constexpr const char* caption = "Demo Setup";
// The launcher reads the value into 256 bytes, its terminating NUL included.
constexpr size_t longestPath = 254;

void Tell(const std::string& text, UINT icon) {
    MessageBoxA(nullptr, text.c_str(), caption, MB_OK | icon | MB_SETFOREGROUND);
}

std::string ErrorText(DWORD error) {
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof(text),
                   nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return "error " + std::to_string(error) + (message.empty() ? "" : ": " + message);
}

// The folder of this program, ending with a backslash.
std::string OwnFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The product contract allows the path to be started unquoted; Windows then
// tries each space in turn, and a program at a shorter prefix would start
// instead of the product.
std::string ProgramBefore(const std::string& path) {
    for (size_t space = path.find(' '); space != std::string::npos; space = path.find(' ', space + 1)) {
        const std::string prefix = path.substr(0, space);
        for (const std::string& candidate : {prefix, prefix + ".exe"}) {
            const DWORD attributes = GetFileAttributesA(candidate.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
        }
    }
    return {};
}

bool WriteProgramPath(const std::string& key, const std::string& valueName, const std::string& path, LONG& error) {
    HKEY opened = nullptr;
    error = RegCreateKeyExA(HKEY_USERS, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (error != ERROR_SUCCESS) return false;
    error = RegSetValueExA(opened, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
    RegCloseKey(opened);
    return error == ERROR_SUCCESS;
}

class SetupApp final : public Application {
public:
    bool InitInstance() override {
        Install();
        return false;
    }

private:
    void Install() {
        // tapstart.txt lies beside the installer, as it does beside the
        // launcher that started it.
        const std::string disc = OwnFolder();
        SetCurrentDirectoryA(disc.c_str());
        Win32FileOpener files;
        std::string key;
        std::string valueName;
        if (!ReadParameterHead(files, key, valueName)) {
            Tell("This demo installer found no usable tapstart.txt beside it (lines 1 and 2 name the registry "
                 "value to write).",
                 MB_ICONWARNING);
            return;
        }

        char windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
        if (length < 3 || length >= MAX_PATH) {
            Tell("This demo installer could not find the Windows drive.", MB_ICONWARNING);
            return;
        }
        const std::string folder = std::string(windows, 3) + demoProductFolder;
        const std::string program = folder + "\\" + demoProductFile;
        if (program.size() > longestPath) {
            Tell("The demo product's path would be longer than the launcher can read:\n" + program, MB_ICONWARNING);
            return;
        }
        const std::string shadow = ProgramBefore(program);
        if (!shadow.empty()) {
            Tell("The file " + shadow + " would start instead of the demo product " + program +
                     ". Move it away and run this demo installer again.",
                 MB_ICONWARNING);
            return;
        }

        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            Tell("This demo installer could not make the folder " + folder + " (" + ErrorText(GetLastError()) + ").",
                 MB_ICONWARNING);
            return;
        }
        if (!CopyFileA((disc + demoProductOnDisc).c_str(), program.c_str(), FALSE)) {
            const DWORD error = GetLastError();
            // A running product keeps its file from being replaced.
            const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
            Tell("This demo installer could not copy the demo product to " + program + " (" + ErrorText(error) + ")." +
                     (inUse ? " Close the demo product if it runs, and try again." : ""),
                 MB_ICONWARNING);
            return;
        }
        LONG error = 0;
        const std::string where = "HKEY_USERS\\" + key + ", value " + valueName;
        if (!WriteProgramPath(key, valueName, program, error)) {
            Tell("This demo installer copied the demo product but could not record it in " + where + " (" +
                     ErrorText(static_cast<DWORD>(error)) + ")." +
                     (error == ERROR_ACCESS_DENIED ? " Run it as an administrator." : ""),
                 MB_ICONWARNING);
            return;
        }
        Tell("The demo installer ran: this is a demo, not a real product's setup.\n\n"
             "Copied the demo product to:\n" + program + "\n\nRecorded its path in:\n" + where +
                 "\n\nStart the disc again to see the splash picture.",
             MB_ICONINFORMATION);
    }
};

SetupApp application;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunApplication(instance); }
