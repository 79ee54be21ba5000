/*
 * Plays a whole desktop in one thread: tests fill public state and set handlers, the walk acts
 * through the overridden calls, and those calls read or change the same maps. Sleep and Settle go
 * through Advance, which moves the clock and runs the events due, so programs start, show windows
 * and end without real time passing. Start makes a process entry and hands back a Program that
 * holds no state of its own beyond its number and group. Handlers run inside the call that
 * triggers them, so what they change is visible to the walk's next question.
 */
#pragma once
// A WalkDesktop over a small world held in memory: a clock that moves only
// when the walk sleeps or waits, processes in start groups, windows, the
// registry, files and markers, and the check answering from the world as
// the real one would. A test says what each program does when started,
// clicked or pressed (handlers), and events at a time on the clock; what
// the walk did is logged ("start D:\Tapstart.exe", "click 90 265",
// "press 12 1", "close 7", "key enter", ...) and what it said is kept.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/bmp_builder.h"
#include "fakes/call_log.h"
#include "fakes/fake_code_page.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"
#include "launcher/authoring/check/report/check_outcome_writer.h"
#include "launcher/authoring/walk/walk_desktop.h"
#include "launcher/core/splash_placement.h"

// Programs returned by Start keep a reference to this object and may call End from their
// destructors, so the desktop must outlive them. A handler left unset is skipped: the call is then
// logged and changes nothing else.
class FakeWalkDesktop final : public WalkDesktop {
public:
    struct Process {
        std::string exe;
        std::string image;  // its full path; D:\EXE when empty
        bool running = true;
        int group = 0;  // 0: none
        // Means something once End has set it; until then Program::ExitCode answers 259 instead.
        unsigned long exitCode = 0;
    };
    struct Window {
        // Show overwrites this with its own owner argument, so a value set beforehand is lost.
        ProcessRef owner = 0;
        std::string title;
        bool visible = true;
        bool enabled = true;
        bool messageBox = false;
        std::string message;
        WizardPage page;
        ScreenRect rect;
    };

    CallLog log;
    // What the walk can open and read. It is separate from `existing`: Disc adds tapstart.txt
    // here, yet FileExists("tapstart.txt") stays false because that name is not put in `existing`.
    FakeFiles files;
    // Registry reads go to a log of their own, so `log` is not filled with ReadValue lines.
    // registryLog is declared further down and not yet constructed here, which works because
    // FakeRegistry's constructor merely binds the reference.
    FakeRegistry registry{registryLog};
    std::set<std::string> existing;  // FileExists answers true
    // ForeseenJson looks up the installed program's file name without folder and extension, so
    // C:\Maker\Product.exe is matched by "Product", with case mattering.
    std::set<std::string> markers;   // names a marker holds
    std::map<ProcessRef, Process> processes;
    std::map<WindowRef, Window> windows;  // the lower the number, the nearer the top
    std::string report;
    std::vector<std::string> screenshots;
    // At takes a time on this clock, After a delay from it: at the start, After(500, ...) is the
    // same as At(1500, ...).
    unsigned long now = 1000;
    WindowScreen screen{{0, 0, 1024, 768}, {0, 0, 1024, 738}, typicalWindowLimits};
    bool isCdRom = true;

    // What a start does: the path started and the process made for it.
    std::function<void(const std::string& path, ProcessRef process)> onStart;
    std::function<void(ScreenPoint)> onClick;
    std::function<void(WindowRef, int id)> onPressButton;
    std::function<void(WindowRef)> onClose;
    std::function<void(WalkKey)> onKey;
    // The check's JSON; by default foreseen from the world (checkInstaller,
    // the registry value, the marker of the installed program).
    std::function<std::string()> check;
    std::string checkInstaller = "D:\\setup.exe";
    bool installerStartable = true;
    bool productStarts = true;
    // Findings the check adds to its report: code and message.
    std::vector<std::pair<std::string, std::string>> findings;
    // Set by Disc and read by ForeseenJson, which looks in the registry under this pair.
    std::string key, valueName;

    // An event at a time on the clock.
    void At(unsigned long time, std::function<void()> event) { events.emplace_back(time, std::move(event)); }
    void After(unsigned long ms, std::function<void()> event) { At(now + ms, std::move(event)); }

    // The group's count goes up here and is not lowered when a process ends, so GroupStarted still
    // counts those that are gone. Group 0 means no group and is not counted.
    ProcessRef Spawn(const std::string& exe, int group) {
        const ProcessRef id = nextProcess++;
        processes[id] = Process{exe, "", true, group, 0};
        if (group) ++groupStarted[group];
        return id;
    }
    // A process started by another, in the same group.
    ProcessRef SpawnBy(ProcessRef parent, const std::string& exe) { return Spawn(exe, processes[parent].group); }
    // The process and its windows stay in their maps, merely stopped and hidden, so numbers the
    // walk still holds can be looked up afterwards. A second call replaces the exit code, which is
    // why Program checks Running before ending a process on its own account.
    void End(ProcessRef id, unsigned long code = 0) {
        processes[id].running = false;
        processes[id].exitCode = code;
        for (auto& [ref, window] : windows) {
            if (window.owner == id) window.visible = false;
        }
    }
    // Numbers rise with each call and a lower number is nearer the top, so a new window lands
    // behind those shown earlier.
    WindowRef Show(ProcessRef owner, Window window) {
        window.owner = owner;
        const WindowRef ref = nextWindow++;
        windows[ref] = std::move(window);
        return ref;
    }
    // The title goes in twice because TextOf reads the window's own and ReadPage hands out the
    // page's.
    WindowRef ShowBox(ProcessRef owner, const std::string& title, const std::string& message) {
        Window box;
        box.title = title;
        box.messageBox = true;
        box.message = message;
        box.page.title = title;
        box.page.controls.push_back(PageControl{1, "Button", "OK", true, true, true, true});
        return Show(owner, box);
    }
    bool Said(const std::string& text) const { return report.find(text) != std::string::npos; }

    // A parameter file and its picture on the disc's root: an 8-bit picture
    // of this size unless one is given.
    void Disc(const std::string& keyPath, const std::string& value, std::optional<BmpFile> picture = std::nullopt) {
        // Remembered for ForeseenJson. Nothing is written to the registry, so the product counts
        // as not installed until the test sets the value itself.
        key = keyPath;
        valueName = value;
        // Seven lines: key, value, installer, picture and three regions. The centre of the first
        // region is ((25 + 155) / 2, (240 + 290) / 2) = (90, 265).
        files.Add("tapstart.txt", keyPath + "\r\n" + value +
                                      "\r\nsetup.exe\r\nsplash.bmp\r\n25 240 155 290\r\n325 240 455 290\r\n175 240 "
                                      "305 290\r\n");
        if (!picture) {
            picture.emplace();
            picture->width = 480;
            picture->height = 320;
            picture->bitCount = 8;
            picture->colourTable.assign(256 * 4, '\0');
            // One byte a pixel, and a width of 480 divides by 4, so the rows need no padding: 480
            // * 320 = 153600 bytes.
            picture->pixels.assign(480 * 320, '\0');
        }
        files.Add("splash.bmp", picture->Build());
        existing.insert("D:\\Tapstart.exe");
        existing.insert("Z:\\build\\tapcheck.exe");
    }

    // Any status but Found, a value that is too long included, leaves the outcome at
    // "starts-installer" with an empty path. With a value found, the marker alone decides between
    // the other two outcomes; whether the program exists is reported separately and does not alter
    // them.
    std::string ForeseenJson() {
        const RegistryValue value = registry.ReadValue(key, valueName);
        std::string outcome = "starts-installer";
        std::string path;
        if (value.status == RegistryStatus::Found) {
            // The stored NUL is cut off. Without one, find gives npos and substr keeps the whole
            // value.
            path = value.bytes.substr(0, value.bytes.find('\0'));
            // For C:\Maker\Product.exe this leaves Product.exe, and the next step Product. A name
            // without a backslash is kept whole, since npos + 1 is 0, and one without a dot is not
            // shortened.
            std::string base = path.substr(path.find_last_of('\\') + 1);
            base = base.substr(0, base.find_last_of('.'));
            outcome = markers.count(base) ? "ends-silently" : "shows-splash";
        }
        const bool exists = !path.empty() && existing.count(path);
        // This local hides the member of the same name, so the text gathered by Say is left alone.
        CheckOutcome report;
        report.installer.program.value = checkInstaller;
        report.installer.startable = installerStartable;
        for (const auto& [code, message] : findings) report.findings.push_back({"warning", code, 3, message});
        OutcomeTarget& target = report.target.emplace();
        target.outcome = outcome;
        target.installedProgramExists = exists;
        target.installedProgram = path;
        target.installedProgramStarts = exists && productStarts;
        return WriteOutcomeByHand(report);
    }

    unsigned long Now() override { return now; }
    void Sleep(unsigned long ms) override { Advance(ms); }
    void Settle(unsigned long ms) override { Advance(ms); }
    void Say(const std::string& text) override { report += text; }

    const CodePage& SystemCodes() override { return codePage; }
    bool IsCdRom(const std::string&) override { return isCdRom; }
    bool EnterFolder(const std::string& folder) override {
        log.push_back("enter " + folder);
        return true;
    }
    bool FileExists(const std::string& path) override { return existing.count(path) > 0; }
    FileOpener& Files() override { return files; }
    UserRegistry& Registry() override { return registry; }
    // The key stays known after the value goes, so a later read answers ValueAbsent, not
    // KeyAbsent.
    void RemoveRegistryValue(const std::string& keyPath, const std::string& value) override {
        log.push_back("remove value " + keyPath + "|" + value);
        registry.Remove(keyPath, value);
    }
    // Logged only: `existing` keeps the path, so FileExists answers the same before and after.
    void RemoveFile(const std::string& path) override { log.push_back("remove file " + path); }
    void RemoveFolder(const std::string& path) override { log.push_back("remove folder " + path); }
    MarkerProbe ProbeMarker(const std::string& name) override {
        return markers.count(name) ? MarkerProbe::Present : MarkerProbe::Absent;
    }
    // Every value of the registry: strings as their text up to the NUL.
    std::vector<RegistryEntry> UsersValues(size_t limit, bool& more) override {
        // Entries come sorted by key path, then value name, as the map holds them. Values forced
        // to another status are left out and do not count towards the limit.
        std::vector<RegistryEntry> entries;
        for (const auto& [place, value] : registry.values) {
            if (value.status != RegistryStatus::Found) continue;
            entries.push_back(RegistryEntry{place.first, place.second, value.bytes.substr(0, value.bytes.find('\0'))});
        }
        // With a limit of 3, three strings give `more` false, while five give the first three and
        // `more` true.
        more = entries.size() > limit;
        if (more) entries.resize(limit);
        return entries;
    }
    std::string WindowsFolder() override { return "C:\\windows\\"; }
    std::string TemporaryFolder() override { return "C:\\users\\walk\\Temp\\"; }

    // No process is made and the clock stands still. The default answer is worked out at this
    // moment, so it reflects registry and marker changes made since the last run.
    Run RunToEnd(const std::string& program, const std::string& arguments) override {
        log.push_back("run " + program + " " + arguments);
        return Run{true, check ? check() : ForeseenJson()};
    }

    std::unique_ptr<WalkProgram> Start(const std::string& path, const std::string& folder, bool grouped) override {
        log.push_back("start " + path);
        // Each grouped start gets a new number, from 1 up, since 0 stands for no group.
        const int group = grouped ? nextGroup++ : 0;
        const ProcessRef id = Spawn(path.substr(path.find_last_of('\\') + 1), group);
        // Runs after Spawn, so the handler can already show windows for the process, start
        // children with SpawnBy or End it. In the last case the returned program is not running
        // from the outset.
        if (onStart) onStart(path, id);
        (void)folder;
        return std::make_unique<Program>(*this, id, group);
    }
    // Names are compared exactly, case included, and ended processes are left out.
    std::vector<ProcessRef> ProcessesNamed(const std::string& exeName) override {
        std::vector<ProcessRef> ids;
        for (const auto& [id, process] : processes) {
            if (process.running && process.exe == exeName) ids.push_back(id);
        }
        return ids;
    }
    void WaitForInputIdle(ProcessRef, unsigned long) override {}
    std::string ImagePathOf(ProcessRef process) override {
        const Process& found = processes[process];
        return found.image.empty() ? "D:\\" + found.exe : found.image;
    }

    // Process 0 asks for the windows of all; real numbers start at 100, so the two cannot clash.
    // The map's ascending order puts the topmost window first.
    std::vector<WindowRef> VisibleTopWindows(ProcessRef process) override {
        std::vector<WindowRef> found;
        for (const auto& [ref, window] : windows) {
            if (window.visible && (process == 0 || window.owner == process)) found.push_back(ref);
        }
        return found;
    }
    ProcessRef OwnerOf(WindowRef window) override { return windows[window].owner; }
    std::string TextOf(WindowRef window) override { return windows[window].title; }
    bool IsEnabled(WindowRef window) override { return windows[window].enabled; }
    bool IsMessageBox(WindowRef window) override { return windows[window].messageBox; }
    std::string MessageBoxText(WindowRef box) override { return windows[box].message; }
    WizardPage ReadPage(WindowRef window) override { return windows[window].page; }
    WindowScreen Screen() override { return screen; }
    ScreenRect WindowRect(WindowRef window) override { return windows[window].rect; }
    // Windows have no border or title bar here: the client area is the full size, moved to (0, 0).
    // ClientToScreen therefore adds just the window's left and top, so (90, 265) in a window
    // placed at (272, 224) becomes (362, 489).
    ScreenRect ClientRect(WindowRef window) override {
        const ScreenRect& rect = windows[window].rect;
        return ScreenRect{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    }
    ScreenPoint ClientToScreen(WindowRef window, ScreenPoint point) override {
        return ScreenPoint{point.x + windows[window].rect.left, point.y + windows[window].rect.top};
    }
    // The window stays visible unless onClose hides it or ends its owner, which lets a test play a
    // program that ignores the request.
    void AskToClose(WindowRef window) override {
        log.push_back("close " + std::to_string(window));
        if (onClose) onClose(window);
    }
    void PressButton(WindowRef window, int id) override {
        log.push_back("press " + std::to_string(window) + " " + std::to_string(id));
        if (onPressButton) onPressButton(window, id);
    }
    bool BringToFront(WindowRef) override { return true; }
    void ClickAt(ScreenPoint point) override {
        log.push_back("click " + std::to_string(point.x) + " " + std::to_string(point.y));
        if (onClick) onClick(point);
    }
    void PressKey(WalkKey key) override {
        log.push_back(key == WalkKey::Enter ? "key enter" : "key escape");
        if (onKey) onKey(key);
    }
    std::string SaveScreenshot(const std::string& name) override {
        screenshots.push_back(name);
        return name + ".bmp";
    }
    std::string DescribeTopWindows() override {
        std::string text;
        for (WindowRef ref : VisibleTopWindows(0)) text += "  \"" + windows[ref].title + "\"\n";
        return text;
    }

private:
    class Program final : public WalkProgram {
    public:
        Program(FakeWalkDesktop& world, ProcessRef id, int group) : world(world), id(id), group(group) {}
        // A program dropped while running ends with code 1, but others in its group run on;
        // EndGroup is what stops those. One that has already ended keeps its code.
        ~Program() override {
            if (Running()) world.End(id, 1);
        }
        bool Started() const override { return true; }
        bool Running() const override { return world.processes.at(id).running; }
        unsigned long ExitCode() const override {
            return Running() ? 259 : world.processes.at(id).exitCode;
        }
        // A timeout is final: the process is ended with code 1 before false is returned, so it is
        // not running afterwards in either case.
        bool WaitForExit(unsigned long timeoutMs) override {
            if (WaitUntil(world, [&] { return !Running(); }, timeoutMs)) return true;
            world.End(id, 1);
            return false;
        }
        std::vector<WindowRef> TopWindows() const override { return world.VisibleTopWindows(id); }
        // Counts ended members too: a grouped start plus one SpawnBy child, with the parent ended,
        // gives 2 here while GroupRunning lists 1.
        unsigned long GroupStarted() const override { return group ? world.groupStarted[group] : 1; }
        std::vector<ProcessRef> GroupRunning() const override {
            std::vector<ProcessRef> running;
            for (const auto& [pid, process] : world.processes) {
                if (process.running && (group ? process.group == group : pid == id)) running.push_back(pid);
            }
            return running;
        }
        // Does nothing for a program started without a group. End finds an existing entry and adds
        // none, so the loop over the same map is not disturbed.
        void EndGroup() override {
            for (auto& [pid, process] : world.processes) {
                if (process.running && group && process.group == group) world.End(pid, 1);
            }
        }

    private:
        FakeWalkDesktop& world;
        ProcessRef id;
        int group;
    };

    // The clock moves on, and what was due by then happens, in its order.
    void Advance(unsigned long ms) {
        const unsigned long until = now + ms;
        for (;;) {
            // The first of equal times is picked, and erase keeps the rest in order, so events due
            // together run in the order they were added. From 1000, Advance(500) runs those due up
            // to and including 1500.
            auto next = std::min_element(events.begin(), events.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
            if (next == events.end() || next->first > until) break;
            // An event set for a time already past runs at the present time; the clock is not
            // turned back for it.
            now = std::max(now, next->first);
            // Taken out of the list before it is called, because the event may add others and so
            // invalidate the iterator. The search starts afresh each round, so an event added this
            // way runs in the same advance if it is due by then.
            auto event = std::move(next->second);
            events.erase(next);
            event();
        }
        now = until;
    }

    CallLog registryLog;
    FakeCodePage codePage{{}};
    std::vector<std::pair<unsigned long, std::function<void()>>> events;
    std::map<int, unsigned long> groupStarted;
    ProcessRef nextProcess = 100;
    WindowRef nextWindow = 1;
    int nextGroup = 1;
};
