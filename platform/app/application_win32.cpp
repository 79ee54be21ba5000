#include <windows.h>

#include "platform/app/application.h"

#include "platform/app/application_names.h"
#include "platform/files/code_page.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/help.h"
#include "platform/dialogs/message_box.h"
#include "platform/system/system_library_win32.h"

namespace {

Application* currentApplication = nullptr;

}  // namespace

Application::Application() {
    currentApplication = this;
    SetDialogHost(this);
}

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
    if (CurrentDialogHost() == this) SetDialogHost(nullptr);
}

Application* Application::Current() { return currentApplication; }

int Application::Run(InstanceHandle instanceHandle) {
    instance = instanceHandle;
    if (!InitInstance()) return exitCode;
    // A program that keeps running after InitInstance gets the plain loop.
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

WindowHandle Application::MainWindowHandle() const { return mainWindow ? mainWindow->Handle() : nullptr; }

std::string Application::ExecutablePath() const {
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A truncated path would name another file.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(path, length);
}

std::string Application::ProgramName() const { return ::ProgramName(ExecutablePath(), SystemCodePage()); }

std::string Application::HelpFilePath() const { return ::HelpFilePath(ExecutablePath(), SystemCodePage()); }

void Application::ShowHelp(int templateId) {
    if (!helpTools) return;
    ShowDialogHelp(*helpTools, reinterpret_cast<std::uintptr_t>(MainWindowHandle()), HelpFilePath(), templateId,
                   ShowProgramMessage);
}

void Application::QuitHelp() {
    if (helpTools) helpTools->QuitHelp();
}

int RunApplication(InstanceHandle instance) {
    Application* application = Application::Current();
    return application ? application->Run(instance) : 0;
}

void Enable3dControls() {
    // Windows 95 and NT 4 draw the look themselves; only older systems had it
    // from CTL3D32.DLL, which is then taken from the system folder only.
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) >= 4) return;
    HMODULE library = LoadLibraryAt(SystemFolderFile("CTL3D32.DLL")).module.Release();
    if (!library) return;
    using Ctl3dCall = BOOL(WINAPI*)(HINSTANCE);
    auto registerCall = EntryPoint<Ctl3dCall>(library, "Ctl3dRegister");
    auto subclassCall = EntryPoint<Ctl3dCall>(library, "Ctl3dAutoSubclass");
    HINSTANCE instance = Application::Current() ? Application::Current()->Instance() : GetModuleHandleA(nullptr);
    // Kept loaded for the program's life: the look hooks stay installed.
    if (registerCall && subclassCall && registerCall(instance)) subclassCall(instance);
}
