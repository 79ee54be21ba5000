#pragma once
// The check's outcome as its JSON report holds it, for build scripts and the
// walk: one structure, each member named once, in its struct's Fields list.
// The host writes and reads it with a JSON library (check_outcome_json.h);
// tapcheck.exe, which stays small, writes it with a few lines of its own
// (check_outcome_writer.h); a test holds the two to the same JSON.
//
// To add a member: declare it in its struct, name it in that struct's
// Fields where it goes in the report, and fill it in OutcomeOf
// (report_output.cpp). A std::optional member is left out while empty, a
// Nullable one is written null. A std::string holds bytes as the disc has
// them (each byte above 0x7F is the character of that number in the JSON);
// Utf8 holds text that is UTF-8 already.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/authoring/check/report/report_output.h"

struct Utf8 {
    std::string text;
    bool operator==(const Utf8&) const = default;
};

// Written null while empty.
template <class T>
struct Nullable {
    std::optional<T> value;
    bool operator==(const Nullable&) const = default;
};

// An object whose keys are data, in order.
template <class T>
using Named = std::vector<std::pair<std::string, T>>;

struct OutcomeRect {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    bool operator==(const OutcomeRect&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("left", s.left);
        v("top", s.top);
        v("right", s.right);
        v("bottom", s.bottom);
    }
};

// A line of the parameter file: text lines have their bytes in hex (and
// their reading in the code page), region lines the region read.
struct OutcomeLine {
    long long line = 0;
    std::string text;
    std::optional<std::string> hex;
    std::optional<Utf8> reading;
    std::optional<OutcomeRect> rect;
    std::optional<OutcomeRect> clickable;  // when the picture loads
    bool operator==(const OutcomeLine&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("line", s.line);
        v("text", s.text);
        v("hex", s.hex);
        v("reading", s.reading);
        v("rect", s.rect);
        v("clickable", s.clickable);
    }
};

// The sizes are there when the picture loads, `why` when it does not.
struct OutcomePicture {
    bool loaded = false;
    std::optional<long long> width;
    std::optional<long long> height;
    std::optional<long long> bitCount;
    std::optional<long long> compression;
    std::optional<bool> palette;
    std::optional<bool> drawn;
    std::optional<long long> visibleWidth;
    std::optional<long long> visibleHeight;
    std::optional<std::string> why;
    bool operator==(const OutcomePicture&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("loaded", s.loaded);
        v("width", s.width);
        v("height", s.height);
        v("bitCount", s.bitCount);
        v("compression", s.compression);
        v("palette", s.palette);
        v("drawn", s.drawn);
        v("visibleWidth", s.visibleWidth);
        v("visibleHeight", s.visibleHeight);
        v("why", s.why);
    }
};

// How Windows starts the installer, by version (elevation.h): Wine runs
// everything elevated, so this is what the walk cannot show.
struct OutcomeElevation {
    std::string rule;
    std::string onXp;
    std::string onVista;
    std::string onWindows7To11;
    bool elevatedOnVistaTo11 = false;
    std::string because;
    std::optional<std::string> remedy;  // when it does not run elevated
    bool operator==(const OutcomeElevation&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("rule", s.rule);
        v("onXp", s.onXp);
        v("onVista", s.onVista);
        v("onWindows7To11", s.onWindows7To11);
        v("elevatedOnVistaTo11", s.elevatedOnVistaTo11);
        v("because", s.because);
        v("remedy", s.remedy);
    }
};

struct OutcomeInstaller {
    std::string command;
    std::vector<std::string> tried;
    Nullable<std::string> program;
    bool startable = false;
    std::optional<OutcomeElevation> elevation;  // for a program found
    bool operator==(const OutcomeInstaller&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("command", s.command);
        v("tried", s.tried);
        v("program", s.program);
        v("startable", s.startable);
        v("elevation", s.elevation);
    }
};

struct OutcomeFinding {
    std::string severity;
    std::string code;
    long long line = 0;
    std::string message;
    bool operator==(const OutcomeFinding&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("severity", s.severity);
        v("code", s.code);
        v("line", s.line);
        v("message", s.message);
    }
};

// What the launcher would decide on the machine the check ran on; the
// registry value's members only when it was found.
struct OutcomeTarget {
    std::string outcome;
    std::string launcherMarker;
    bool launcherWindow = false;
    std::string registry;
    std::optional<std::string> installedPath;
    std::optional<long long> valueBytes;
    std::optional<long long> valueLimit;
    std::optional<std::string> productMarker;
    std::optional<std::string> productMarkerState;
    std::optional<bool> installedProgramExists;
    std::optional<std::string> installedProgram;
    std::optional<bool> installedProgramStarts;
    std::optional<bool> pictureFitsScreen;
    std::vector<std::string> why;
    bool operator==(const OutcomeTarget&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("outcome", s.outcome);
        v("launcherMarker", s.launcherMarker);
        v("launcherWindow", s.launcherWindow);
        v("registry", s.registry);
        v("installedPath", s.installedPath);
        v("valueBytes", s.valueBytes);
        v("valueLimit", s.valueLimit);
        v("productMarker", s.productMarker);
        v("productMarkerState", s.productMarkerState);
        v("installedProgramExists", s.installedProgramExists);
        v("installedProgram", s.installedProgram);
        v("installedProgramStarts", s.installedProgramStarts);
        v("pictureFitsScreen", s.pictureFitsScreen);
        v("why", s.why);
    }
};

struct OutcomePreview {
    std::string file;
    bool written = false;
    std::optional<std::string> why;  // when not written
    bool operator==(const OutcomePreview&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("file", s.file);
        v("written", s.written);
        v("why", s.why);
    }
};

struct CheckOutcome {
    std::string folder;
    bool runs = false;
    bool strict = false;
    bool strictRefused = false;
    bool parameterFileOpened = false;
    bool startUpRead = false;
    bool dialogRead = false;
    Named<OutcomeLine> lines;  // by each line's JSON name, in the file's order
    OutcomePicture picture;
    OutcomeInstaller installer;
    bool launcherPresent = false;
    bool autorunPresent = false;
    std::vector<OutcomeFinding> findings;
    std::optional<OutcomeTarget> target;  // where the check ran on the target
    std::optional<OutcomePreview> preview;  // when one was asked for
    bool operator==(const CheckOutcome&) const = default;

    template <class Self, class Visit>
    static void Fields(Self& s, Visit& v) {
        v("folder", s.folder);
        v("runs", s.runs);
        v("strict", s.strict);
        v("strictRefused", s.strictRefused);
        v("parameterFileOpened", s.parameterFileOpened);
        v("startUpRead", s.startUpRead);
        v("dialogRead", s.dialogRead);
        v("lines", s.lines);
        v("picture", s.picture);
        v("installer", s.installer);
        v("launcherPresent", s.launcherPresent);
        v("autorunPresent", s.autorunPresent);
        v("findings", s.findings);
        v("target", s.target);
        v("preview", s.preview);
    }
};

CheckOutcome OutcomeOf(const ReportInput& input);

// Writes the outcome as one line of JSON: the host's JSON library or
// tapcheck.exe's own writer.
using OutcomeWriter = std::string (*)(const CheckOutcome& outcome);
