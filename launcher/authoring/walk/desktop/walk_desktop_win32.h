#pragma once
// The walk's desktop on Windows (and under Wine): programs started as the
// shell starts them, each launcher start in a job object that holds every
// program it leads to, windows read and pressed through the window
// manager, the registry and markers through the platform's own adapters.

#include <cstdio>

#include "launcher/authoring/walk/walk_desktop.h"

class Win32WalkDesktop final : public WalkDesktop {
public:
    // The report goes to `report` (standard output when null), so that what
    // a console installer prints goes elsewhere.
    explicit Win32WalkDesktop(FILE* report = nullptr);
    ~Win32WalkDesktop() override;

    unsigned long Now() override;
    void Sleep(unsigned long ms) override;
    void Settle(unsigned long ms) override;
    void Say(const std::string& text) override;

    const CodePage& SystemCodes() override;
    bool IsCdRom(const std::string& drive) override;
    bool EnterFolder(const std::string& folder) override;
    bool FileExists(const std::string& path) override;
    FileOpener& Files() override;
    UserRegistry& Registry() override;
    void RemoveRegistryValue(const std::string& key, const std::string& valueName) override;
    void RemoveFile(const std::string& path) override;
    void RemoveFolder(const std::string& path) override;
    MarkerProbe ProbeMarker(const std::string& name) override;
    std::vector<RegistryEntry> UsersValues(size_t limit, bool& more) override;
    std::string WindowsFolder() override;
    std::string TemporaryFolder() override;

    Run RunToEnd(const std::string& program, const std::string& arguments) override;
    std::unique_ptr<WalkProgram> Start(const std::string& path, const std::string& folder, bool grouped) override;
    std::vector<ProcessRef> ProcessesNamed(const std::string& exeName) override;
    void WaitForInputIdle(ProcessRef process, unsigned long timeoutMs) override;
    std::string ImagePathOf(ProcessRef process) override;

    std::vector<WindowRef> VisibleTopWindows(ProcessRef process) override;
    ProcessRef OwnerOf(WindowRef window) override;
    std::string TextOf(WindowRef window) override;
    bool IsEnabled(WindowRef window) override;
    bool IsMessageBox(WindowRef window) override;
    std::string MessageBoxText(WindowRef box) override;
    WizardPage ReadPage(WindowRef window) override;
    WindowScreen Screen() override;
    ScreenRect WindowRect(WindowRef window) override;
    ScreenRect ClientRect(WindowRef window) override;
    ScreenPoint ClientToScreen(WindowRef window, ScreenPoint point) override;
    void AskToClose(WindowRef window) override;
    void PressButton(WindowRef window, int id) override;
    bool BringToFront(WindowRef window) override;
    void ClickAt(ScreenPoint point) override;
    void PressKey(WalkKey key) override;
    std::string SaveScreenshot(const std::string& name) override;
    std::string DescribeTopWindows() override;

private:
    struct Adapters;
    std::unique_ptr<Adapters> adapters;
    FILE* report;
};
