#pragma once
// What the launcher makes of a disc folder: its parameter file read by the
// launcher's own readers, the picture loaded by its own loader, the installer
// command resolved as the system resolves it, and every place where an
// author's intent and the launcher's reading are likely to part.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/elevation.h"
#include "launcher/authoring/check/finding_codes.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/splash_placement.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"

// How much of the parameter file the check reads, at most, on each of its
// reads: seven lines that do not end within it are refused (finding
// parameter-file) rather than read whole. No line the launcher uses works
// that long (Windows takes command lines of at most 32,767 characters), and
// the launcher would hold it all in its memory.
inline constexpr uint64_t parameterFileReadBound = uint64_t{1} << 20;


struct Finding {
    Severity severity = Severity::Note;
    std::string code;  // stable, for scripts: one of findingCodes
    int line = 0;      // 1 to 7, or 0 for the disc as a whole
    std::string message;
};

// The window is the picture's size with a thin border on every side, and the
// picture is drawn into the client area: this many columns and rows of the
// picture stay hidden at its right and bottom.
inline constexpr int32_t windowBorder = typicalWindowLimits.borderWidth;

struct PictureCheck {
    bool loaded = false;
    int32_t width = 0;   // Width(): the window's width
    int32_t height = 0;  // Height(): the window's height
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    bool topDown = false;
    bool palette = false;  // the palette step builds one
    bool drawn = false;    // Draw hands something to the platform
    // What the window shows of the picture: its client area.
    int32_t visibleWidth = 0;
    int32_t visibleHeight = 0;
    std::string why;  // when it does not load: the likely reason

    // The launcher shows its window: a picture that loads but whose window
    // would have no client area ends the launcher as one that does not load.
    bool Shown() const { return loaded && visibleWidth > 0 && visibleHeight > 0; }
};

struct InstallerCheck {
    std::string command;             // the launcher's folder followed by line 3
    std::vector<std::string> tried;  // program files the system tries, in order
    std::optional<std::string> program;
    // The program found is one the start call can start (a Windows program
    // or a batch file).
    bool startable = false;
    // How Windows starts it, for each version; none where the check could
    // not tell (no installer found, a package it could not read).
    std::optional<ElevationVerdict> elevation;
};

// A line's text as the code page reads it, as UTF-8, for showing beside its
// bytes; none where the code page is not known here or the bytes are no
// text in it.
struct TextReading {
    std::string name;  // such as "code page 932"
    std::function<std::optional<std::string>(const std::string&)> toUtf8;
};

// Where the launcher runs: its files, its folder, the code page.
struct DiscSetting {
    FileOpener& files;  // names as the launcher gives them, from its current directory
    const CodePage& codePage;
    std::string launcherFolder;  // ends with a backslash
    // True when the path names a file (not a folder) that exists.
    std::function<bool(const std::string&)> isFile;
    TextReading reading = {};
    // Links in the folder that the reading above met and did not follow
    // (folder-relative); none where the files cannot hold links.
    std::function<std::vector<std::string>()> linksMet = {};
    // An installer package's properties and summary, read without running
    // anything; none: this build reads no packages.
    std::function<PackageFacts(const std::string& name)> readPackage = {};
    // The processor of the Windows the check runs on (machineX86 for 32-bit
    // Windows, program_file.h); none where it is not the target (the Linux
    // build), which then tells where a program starts.
    std::optional<uint16_t> targetMachine = std::nullopt;
    // How cmd.exe reads a batch file: in the OEM code page that goes with
    // the disc's (850 beside 1252); none where not known here.
    TextReading scriptReading = {};
};

struct DiscReport {
    bool opened = false;      // the parameter file could be opened
    bool headRead = false;    // ReadParameterHead succeeded (start-up)
    bool paramsRead = false;  // ReadLaunchParameters succeeded (the dialog)
    bool cut = false;         // its lines run on past what the check reads: nothing foretold
    LaunchParameters params;
    std::array<std::string, parameterLineCount> lines;  // as read, before any parsing
    PictureCheck picture;
    InstallerCheck installer;
    bool launcherPresent = false;
    bool autorunPresent = false;
    std::vector<Finding> findings;

    bool Refused() const;
    size_t Count(Severity severity) const;
};

// What the product's marker is named, before its path is known.
inline constexpr const char* markerRule = "the product's program file name without folder and extension, in its case";

DiscReport CheckDisc(const DiscSetting& setting);

// The part of a region that can be clicked: inside the client area.
HotRect ClickableArea(const HotRect& region, const PictureCheck& picture);
bool IsEmpty(const HotRect& rect);
