#pragma once
// One run of the check as its tools and the disc builder ask for it: the
// report in the form asked for, the preview when asked, the exit status.

#include <functional>
#include <string>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/check/report/check_outcome.h"
#include "launcher/authoring/check/target/target_decision.h"
#include "launcher/authoring/exit_status.h"
#include "launcher/authoring/picture/dib_raster.h"

struct CheckRequest {
    std::string folder;
    bool json = false;
    bool strict = false;  // warnings refuse the disc too
    std::string preview;  // PNG file to write, or empty
    // Where each finding stands, for the text report; none: its line of the
    // file. The disc builder names the description's key that made it.
    std::function<std::string(const Finding&)> place = {};
};

// Writes a raster as PNG; false with a reason.
using PreviewWriter = std::function<bool(const std::string& path, const Raster& raster, std::string& error)>;

struct CheckRun {
    // exitRefused when the launcher would not run the disc, or with `strict`
    // when the check warns.
    int status = exitDone;
    std::string output;
    std::string errors;  // for standard error: a preview asked for and not made
    DiscReport disc;     // what the check found
};

// Checks the disc, writes the preview when asked (when `writer` is given),
// adds what the launcher would decide here when `target` is given; a JSON
// report is written by `json`.
CheckRun RunCheck(const CheckRequest& request, const DiscSetting& setting, const std::string& where,
                  TargetServices* target, const PreviewWriter& writer, OutcomeWriter json);

// Host builds: the folder taken as the CD in drive D:, the launcher in its
// root, its names read in the code page given, previews written as PNG.
CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId);
// The same, the preview written by `writer`.
CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId, const PreviewWriter& writer);
// The same for a disc read otherwise than from a folder (an image): its
// files, how to tell one, and where the report says the disc is.
CheckRun RunHostCheck(const CheckRequest& request, unsigned long codePageId, const CodePage& codePage,
                      FileOpener& files, const std::function<bool(const std::string&)>& isFile,
                      const std::string& where);
