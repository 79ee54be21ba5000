#include "launcher/authoring/walk/installer_watch.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "launcher/authoring/walk/walk_registry.h"
#include "launcher/authoring/walk/wizard_page.h"
#include "launcher/core/startup.h"

namespace {

std::string Seconds(unsigned long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
    return text;
}

}  // namespace

class InstallerWatch::Watching {
public:
    Watching(WalkDesktop& desktop, const WalkOptions& options, std::string key, std::string valueName)
        : desktop(desktop), options(options), key(std::move(key)), valueName(std::move(valueName)) {
        usersBefore = desktop.UsersValues(usersValuesLimit, usersMore);
    }

    std::string Watch(const WalkProgram& group, int stepNumber) {
        watched = &group;
        step = stepNumber;
        return options.pageLimit > 0 ? PressThroughPages(group) : WatchOnly(group);
    }

    // What the installer's registry value names, once it is there.
    void NoteInstalled(const std::string& path, unsigned long since) {
        desktop.Say("  the installer wrote the registry value within " + Seconds(desktop.Now() - since) +
                    " s of the launcher's end: " + path + "\n");
        const std::string file = ProgramFileName(path, desktop.SystemCodes());
        if (!desktop.FileExists(file)) desktop.Say("  note: there is no file " + file + " (yet)\n");
        productMarker = InstalledBaseName(path, desktop.SystemCodes());
        productExe = ExeNameOf(desktop, path);
    }

    std::string RegistryPlace() const { return "HKEY_USERS\\" + key + ", value " + valueName; }

    // Waits for the registry value the installer is to write, pressing
    // nothing (unless told to press through its pages): an installer that
    // waits for its user is left waiting.
    std::string WatchOnly(const WalkProgram& group) {
        const unsigned long start = desktop.Now();
        std::string path;
        const bool wrote = WaitUntil(
            desktop,
            [&] {
                path = InstalledNow();
                if (!path.empty()) return true;
                // Everything it started has ended without writing (but for
                // programs of its own it started): no sense waiting on.
                return InstallerProcesses(group).empty();
            },
            options.installWaitMs);
        if (!path.empty()) {
            NoteInstalled(path, start);
            // Let it finish what it does after writing the value, up to its
            // next wait for input or its end.
            for (ProcessRef id : group.GroupRunning()) desktop.WaitForInputIdle(id, 5000);
            DescribeInstallerWindows(group);
            RecordWrites();
            return {};
        }
        const std::string where = RegistryPlace();
        if (!wrote) {
            desktop.Say("  the installer still runs after " + std::to_string(options.installWaitMs / 1000) +
                        " s and has not written " + where + ": it waits for its user, and nothing in it is pressed\n");
            DescribeInstallerWindows(group);
            const std::string nearest = RecordWrites();
            if (!nearest.empty()) desktop.Say("  " + nearest + "\n");
            Stop(WalkStop::InstallerWaits, "the installer still runs (see its screenshot); the product is not installed");
            return {};
        }
        const std::string nearest = RecordWrites();
        return "the installer ended without writing " + where + ": the launcher will start it again every time" +
               (nearest.empty() ? std::string() : "; " + nearest);
    }

    std::string Place(const RegistryEntry& entry) const {
        return "HKEY_USERS\\" + entry.key + ", value " + (entry.name.empty() ? "(default)" : entry.name);
    }

    // A value's data on one line of the report, cut short when long.
    static std::string Shown(const std::string& data) {
        constexpr size_t longest = 160;
        const std::string line = OneLine(data);
        return line.size() > longest ? line.substr(0, longest) + "..." : line;
    }

    // What the installer wrote below HKEY_USERS, said; when the value the
    // parameter file names is not among what is there now, the sentence
    // that names the written value nearest to it (empty otherwise).
    std::string RecordWrites() {
        constexpr size_t shown = 12;
        bool more = false;
        const std::vector<RegistryEntry> after = desktop.UsersValues(usersValuesLimit, more);
        const std::vector<RegistryEntry> written = WrittenBetween(usersBefore, after);
        if (written.empty()) {
            desktop.Say("  the installer wrote nothing below HKEY_USERS" +
                        std::string(usersMore || more ? " (of the first " + std::to_string(usersValuesLimit) +
                                                            " values there)"
                                                      : "") +
                        "\n");
        } else {
            desktop.Say("  the installer wrote " + std::to_string(written.size()) +
                        (written.size() == 1 ? " value" : " values") + " below HKEY_USERS:\n");
            for (size_t i = 0; i < written.size() && i < shown; ++i) {
                desktop.Say("    " + Place(written[i]) + " = " + Shown(written[i].data) + "\n");
            }
            if (written.size() > shown) desktop.Say("    and " + std::to_string(written.size() - shown) + " more\n");
        }
        if (key.empty() || !InstalledNow().empty()) return {};
        const RegistryEntry* nearest = NearestValue(written, key, valueName);
        if (!nearest) return "it wrote no value below HKEY_USERS at all";
        return "the value it wrote nearest to " + RegistryPlace() + " (lines 1 and 2; the description's registry_key "
               "and value_name) is " + Place(*nearest) + " = " + Shown(nearest->data) + ": did you mean that one?";
    }

    // A program the installer started that is neither on the disc nor one
    // of the system's nor one it unpacked into the temporary folder is a
    // program of its own (the product, from a finish page): its windows are
    // no installer pages.
    bool InstallersOwn(ProcessRef id) {
        if (const auto known = ownProcesses.find(id); known != ownProcesses.end()) return known->second;
        const std::string image = desktop.ImagePathOf(id);
        const auto below = [&](const std::string& folder) {
            if (folder.empty() || image.size() < folder.size()) return false;
            for (size_t i = 0; i < folder.size(); ++i) {
                const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                if (lower(image[i]) != lower(folder[i])) return false;
            }
            return true;
        };
        const bool own = image.empty() || below(options.drive) || below(desktop.WindowsFolder()) ||
                         below(desktop.TemporaryFolder());
        ownProcesses[id] = own;
        if (!own) {
            startedByInstaller.push_back(id);
            desktop.Say("  the installer started " + image +
                        ", a program of its own (not one of its pages): left alone while the installer runs\n");
        }
        return own;
    }

    // After the first start's step: an installer that has not ended, or
    // left a window open, as the walk goes on is said to be so.
    void NoteLeftRunning() {
        if (!watched || productExe.empty() || options.pageLimit > 0) return;
        const std::vector<ProcessRef> running = InstallerProcesses(*watched);
        if (running.empty()) return;
        std::string windows;
        for (ProcessRef id : running) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) {
                windows += std::string(windows.empty() ? "" : ", ") + "\"" + desktop.TextOf(window) + "\"";
                if (desktop.IsMessageBox(window)) windows += " (\"" + OneLine(desktop.MessageBoxText(window)) + "\")";
            }
        }
        leftRunning = windows.empty() ? std::string("it still runs") : "its window " + windows + " still open";
        desktop.Say("  the installer has not ended as the walk goes on: " + leftRunning +
                    "; nothing in it is pressed (--press-defaults presses its default button)\n");
    }

    void DescribeInstallerWindows(const WalkProgram& group) {
        for (ProcessRef id : InstallerProcesses(group)) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) {
                std::string line = "  the installer's window \"" + desktop.TextOf(window) + "\"";
                if (desktop.IsMessageBox(window)) {
                    line += ", a message box: \"" + OneLine(desktop.MessageBoxText(window)) + "\"";
                }
                desktop.Say(line + "\n");
            }
        }
    }

    // What the first start led to that still runs, but for the installed
    // product and other programs of its own, which an installer may start
    // itself as it ends.
    std::vector<ProcessRef> InstallerProcesses(const WalkProgram& group) {
        std::vector<ProcessRef> running = group.GroupRunning();
        if (!productExe.empty()) {
            for (ProcessRef id : desktop.ProcessesNamed(productExe)) {
                running.erase(std::remove(running.begin(), running.end(), id), running.end());
            }
        }
        running.erase(std::remove_if(running.begin(), running.end(), [&](ProcessRef id) { return !InstallersOwn(id); }),
                      running.end());
        return running;
    }

    // The installer's page the user would act on: the first enabled visible
    // top-level window of what the launcher started (a box over a disabled
    // wizard rather than the wizard), the installed product's aside.
    WindowRef InstallerPage(const WalkProgram& group) {
        const std::vector<ProcessRef> ids = InstallerProcesses(group);
        for (WindowRef window : desktop.VisibleTopWindows(0)) {
            const ProcessRef owner = desktop.OwnerOf(window);
            if (std::find(ids.begin(), ids.end(), owner) != ids.end() && desktop.IsEnabled(window)) return window;
        }
        return 0;
    }

    // Presses each page's default button, as a user who takes every default
    // would press Enter, with a screenshot of each page before it is
    // pressed, until the registry value is there and everything the
    // installer started has ended; or until the page limit or the time runs
    // out, or a page does not go on.
    std::string PressThroughPages(const WalkProgram& group) {
        constexpr unsigned long settledMs = 600;  // a page that stood still this long is drawn
        constexpr unsigned long goneOnMs = 3000;  // after a press, the page should change within this
        constexpr int pressesOnOnePage = 3;       // presses that left the page as it was
        const unsigned long start = desktop.Now();
        std::string path;
        int pages = 0;
        int presses = 0;
        std::string pressed;   // the signature of the page pressed last
        std::string standing;  // the signature seen, and since when
        unsigned long standingSince = start;
        std::string waitingOn;  // the page that shows no button to press, for the report
        while (!InstallerProcesses(group).empty()) {
            if (path.empty()) {
                path = InstalledNow();
                if (!path.empty()) NoteInstalled(path, start);
            }
            if (desktop.Now() - start >= options.installWaitMs) {
                desktop.Say("  the installer still runs after " + std::to_string(options.installWaitMs / 1000) +
                            " s of pressing its pages\n");
                DescribeInstallerWindows(group);
                const std::string state = path.empty() ? "; the product is not installed" : "; the installer had not ended";
                if (const std::string nearest = RecordWrites(); !nearest.empty()) desktop.Say("  " + nearest + "\n");
                if (waitingOn.empty()) {
                    Stop(WalkStop::PagesTimeRanOut, "the time ran out" + state);
                } else {
                    Stop(WalkStop::PageStuck,
                         "the time ran out on the page \"" + waitingOn + "\", which shows no button to press" + state);
                }
                return {};
            }
            const WindowRef window = InstallerPage(group);
            if (!window) {
                desktop.Sleep(100);
                continue;
            }
            const WizardPage page = desktop.ReadPage(window);
            const std::string signature = PageSignature(page);
            if (signature != standing) {
                standing = signature;
                standingSince = desktop.Now();
            }
            if (desktop.Now() - standingSince < settledMs) {
                desktop.Sleep(100);
                continue;
            }
            const std::optional<PageControl> button = DefaultButton(page);
            if (!button) {
                // At work (its buttons disabled while it installs), or a page
                // that needs its user: the time limit tells.
                waitingOn = page.title;
                desktop.Sleep(200);
                continue;
            }
            waitingOn.clear();
            if (signature == pressed) {
                if (++presses > pressesOnOnePage) {
                    Stop(WalkStop::PageStuck, "the page \"" + page.title + "\" did not go on when its default button \"" +
                                                  ButtonCaption(button->text) + "\" was pressed");
                    return {};
                }
            } else {
                if (pages == options.pageLimit) {
                    desktop.Say("  the installer shows another page, \"" + page.title + "\", after " + Pages(pages) +
                                "\n");
                    if (const std::string nearest = RecordWrites(); !nearest.empty()) desktop.Say("  " + nearest + "\n");
                    Stop(WalkStop::PageLimit, "the page limit (" + std::to_string(options.pageLimit) + ") ran out" +
                                                  (path.empty() ? "; the product is not installed" : ""));
                    return {};
                }
                ++pages;
                presses = 1;
                pressed = signature;
                desktop.Say("  page " + std::to_string(pages) + ": \"" + page.title +
                            "\"; pressing its default button \"" + ButtonCaption(button->text) + "\"\n");
                SayScreenshot(desktop, "disc-" + std::to_string(step) + "-page-" + std::to_string(pages));
            }
            desktop.PressButton(window, button->id);
            WaitUntil(
                desktop,
                [&] {
                    const WindowRef now = InstallerPage(group);
                    return !now || now != window || PageSignature(desktop.ReadPage(now)) != signature;
                },
                goneOnMs);
        }
        if (path.empty()) path = InstalledNow();
        const std::string nearest = RecordWrites();
        if (path.empty()) {
            return "the installer ended, after " + Pages(pages) + " pressed, without writing " + RegistryPlace() +
                   ": the launcher will start it again every time" + (nearest.empty() ? std::string() : "; " + nearest);
        }
        if (productExe.empty()) NoteInstalled(path, start);
        desktop.Say("  the installer ended after " + Pages(pages) + "\n");
        return {};
    }

    // A product the installer started as it ended is closed as its user
    // would close it, so that the next start finds it not running.
    std::string CloseWhatItStarted() {
        if (!watched) return {};
        const std::vector<ProcessRef> inGroup = watched->GroupRunning();
        const std::vector<ProcessRef> named =
            productExe.empty() ? std::vector<ProcessRef>{} : desktop.ProcessesNamed(productExe);
        const auto among = [](const std::vector<ProcessRef>& ids, ProcessRef id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        std::vector<ProcessRef> started;
        for (ProcessRef id : inGroup) {
            if (among(named, id) || among(startedByInstaller, id)) started.push_back(id);
        }
        if (started.empty()) return {};
        for (ProcessRef id : started) {
            const std::string image = desktop.ImagePathOf(id);
            const std::string name = image.empty() ? productExe : ExeNameOf(desktop, image);
            desktop.Say("  the installer started " + std::string(name == productExe ? "the product " : "") + name +
                        " itself: closed, as its user would, before the next start\n");
            for (WindowRef window : desktop.VisibleTopWindows(id)) desktop.AskToClose(window);
        }
        const bool ended = WaitUntil(
            desktop,
            [&] {
                const std::vector<ProcessRef> now = watched->GroupRunning();
                for (ProcessRef id : started) {
                    if (std::find(now.begin(), now.end(), id) != now.end()) return false;
                }
                return true;
            },
            10000);
        if (!ended) return "the program the installer started did not end when its window was closed";
        return {};
    }


    WalkDesktop& desktop;
    const WalkOptions& options;
    const std::string key;
    const std::string valueName;
    const WalkProgram* watched = nullptr;
    int step = 0;
    std::optional<std::pair<WalkStop, std::string>> stop;
    std::string productExe;
    std::string productMarker;
    std::vector<RegistryEntry> usersBefore;      // below HKEY_USERS before the first start
    bool usersMore = false;
    std::map<ProcessRef, bool> ownProcesses;     // the installer's own programs, and those it started
    std::vector<ProcessRef> startedByInstaller;  // programs of their own it started
    std::string leftRunning;                     // what was open of an installer that had not ended

    void Stop(WalkStop reason, std::string why) { stop.emplace(reason, std::move(why)); }

    // The installed program's path as the launcher reads it; empty when the
    // value is not there.
    std::string InstalledNow() {
        return key.empty() ? std::string() : QueryInstalledPath(desktop.Registry(), key, valueName).value_or("");
    }

};

InstallerWatch::InstallerWatch(WalkDesktop& desktop, const WalkOptions& options, std::string key,
                               std::string valueName)
    : watching(std::make_unique<Watching>(desktop, options, std::move(key), std::move(valueName))) {}
InstallerWatch::~InstallerWatch() = default;

std::string InstallerWatch::Watch(const WalkProgram& group, int step) { return watching->Watch(group, step); }
const std::optional<std::pair<WalkStop, std::string>>& InstallerWatch::Stopped() const { return watching->stop; }
const std::string& InstallerWatch::ProductExe() const { return watching->productExe; }
const std::string& InstallerWatch::ProductMarker() const { return watching->productMarker; }
void InstallerWatch::NoteLeftRunning() { watching->NoteLeftRunning(); }
const std::string& InstallerWatch::LeftRunning() const { return watching->leftRunning; }
std::string InstallerWatch::CloseWhatItStarted() { return watching->CloseWhatItStarted(); }
