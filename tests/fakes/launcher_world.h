#pragma once
// The launcher's world for host tests: every fake service on one call log, a
// parameter file and a splash picture in memory, the launcher message box
// and the splash window recorded in the same log ("Message <text>",
// "Place <x> <y> <w> <h>", "Hide", "Show", "Close"), the shell's start too.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/call_log.h"
#include "fakes/fake_files.h"
#include "fakes/fake_instance_markers.h"
#include "fakes/fake_process_control.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_shell_start.h"
#include "fakes/fake_window_search.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/splash_placement.h"

class RecordingSplashWindow final : public SplashWindow {
public:
    explicit RecordingSplashWindow(CallLog& log) : log(log) {}
    // A 1024 x 768 screen with the limits of a typical Windows unless a
    // test says otherwise.
    WindowScreen screen{{0, 0, 1024, 768}, {0, 0, 1024, 738}, typicalWindowLimits};
    WindowScreen Screen() override { return screen; }
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) override {
        log.push_back("Place " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                      std::to_string(height));
    }
    void Hide() override { log.push_back("Hide"); }
    void Show() override { log.push_back("Show"); }
    void Close() override { log.push_back("Close"); }

private:
    CallLog& log;
};

struct LauncherWorld {
    static constexpr const char* key = "S-1-5-21\\Software\\Maker\\Product";
    static constexpr const char* value = "Path";

    CallLog log;
    FakeFiles files;
    FakeRegistry registry{log};
    FakeInstanceMarkers markers{log};
    FakeProcessControl process{log};
    FakeWindowSearch windows{log};
    FakeShellStart shell{log};
    SingleByteCodePage singleByte;
    RecordingSplashWindow window{log};
    LauncherServices services{files,      registry,
                              markers,    process,
                              windows,    singleByte,
                              [this](const std::string& text) { log.push_back("Message " + text); },
                              &shell};

    // Every program starts unless a test says otherwise.
    LauncherWorld() { process.otherStartResult = FakeProcessControl::started; }

    // A parameter file with the given lines, LF-ended.
    void ParameterFile(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        files.Add("tapstart.txt", text);
    }
    // Lines 1 to 4 for this world's key and value, the installer line and
    // picture given, and three regions.
    void StandardParameters(const std::string& installer = "setup.exe", const std::string& splash = "splash.bmp") {
        ParameterFile({key, value, installer, splash, "0 0 100 50", "100 0 200 50", "0 50 100 100"});
    }
    // A 24-bit picture of the given size.
    void Picture(const std::string& name, int32_t width, int32_t height) {
        BmpFile bmp;
        bmp.width = width;
        bmp.height = height;
        bmp.pixels.assign(static_cast<size_t>((width * 3 + 3) / 4 * 4 * height), '\0');
        files.Add(name, bmp.Build());
    }
    void Installed(const std::string& path) { registry.SetString(key, value, path); }

    // The log without the questions that change nothing (reads of the
    // registry, the own path, the current directory, file probes).
    std::vector<std::string> Actions() const {
        std::vector<std::string> kept;
        std::copy_if(log.begin(), log.end(), std::back_inserter(kept), [](const std::string& line) {
            for (const char* question : {"ReadValue ", "ModulePath", "CurrentDirectory", "IsFile "}) {
                if (line.rfind(question, 0) == 0) return false;
            }
            return true;
        });
        return kept;
    }
};
