#pragma once
// The tool around the check: its options, its run and its exit status, apart
// from the machine it runs on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/picture/dib_raster.h"
#include "launcher/authoring/check/target_decision.h"

enum ExitStatus { exitRuns = 0, exitRefused = 1, exitUsage = 2 };

struct Options {
    bool help = false;
    bool json = false;
    bool strict = false;  // warnings refuse the disc too
    std::string preview;  // PNG file to write, or empty
    std::optional<unsigned long> codePage;
    std::string folder;
    std::string error;  // a usage error
};

Options ParseOptions(const std::vector<std::string>& arguments);
// `previewNote` says where previews can be made.
std::string UsageText(const std::string& program, const std::string& previewNote, const std::string& machineNote);

// Writes a raster as PNG; false with a reason.
using PreviewWriter = std::function<bool(const std::string& path, const Raster& raster, std::string& error)>;

struct RunResult {
    int status = exitRuns;
    std::string output;
    std::string errors;  // for standard error: a preview asked for and not made
    DiscReport disc;     // what the check found
};

// Where a finding stands, for the text report's line; none: "line N".
using FindingPlace = std::function<std::string(const Finding&)>;

// Checks the disc, writes the preview when asked (when `writer` is given),
// adds what the launcher would decide here when `target` is given.
RunResult RunCheck(const Options& options, const DiscSetting& setting, const std::string& where,
                   TargetServices* target, const PreviewWriter& writer, const FindingPlace& place = {});
