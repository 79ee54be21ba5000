#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/processes/shell_start.h"
#include "platform/system/system_library_win32.h"

namespace {

using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOA*);
using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFunction = void(WINAPI*)();

}  // namespace

ShellStartAnswer Win32ShellStart::StartElevated(const std::string& program, const std::string& arguments,
                                                const std::string& folder) {
    ShellStartAnswer answer;
    // Loaded for the moment they are needed, which is seldom, so that the
    // launcher's start-up loads neither.
    const LibraryLoad shell = LoadLibraryAt(SystemFolderFile("shell32.dll"));
    const auto execute = EntryPoint<ShellExecuteExFunction>(shell.module.Get(), "ShellExecuteExA");
    if (!execute) {
        answer.error = shell.module ? ERROR_PROC_NOT_FOUND : shell.error;
        return answer;
    }
    // The shell may hand the start to its extensions, which want COM on
    // this thread.
    const LibraryLoad com = LoadLibraryAt(SystemFolderFile("ole32.dll"));
    const auto initialize = EntryPoint<CoInitializeExFunction>(com.module.Get(), "CoInitializeEx");
    const auto uninitialize = EntryPoint<CoUninitializeFunction>(com.module.Get(), "CoUninitialize");
    const bool comReady =
        initialize && uninitialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));

    SHELLEXECUTEINFOA start = {};
    start.cbSize = sizeof start;
    // NOASYNC: the launcher may end right after this returns. NO_UI: every
    // failure is told by the launcher's own message, as for the plain start.
    start.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    start.hwnd = owner;
    start.lpVerb = "runas";
    start.lpFile = program.c_str();
    start.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    start.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    start.nShow = SW_SHOWDEFAULT;
    if (execute(&start)) {
        answer.status = ShellStartStatus::Started;
    } else {
        answer.error = GetLastError();
        answer.status = answer.error == ERROR_CANCELLED ? ShellStartStatus::Declined : ShellStartStatus::Failed;
    }
    if (comReady) uninitialize();
    return answer;
}
