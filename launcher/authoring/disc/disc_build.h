#pragma once
// A disc from its description on the build machine: the disc folder, checked
// by the launcher's own reading code, and its ISO image, read back and
// compared file by file (host builds only).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_description.h"
#include "launcher/authoring/exit_status.h"
#include "launcher/authoring/picture/picture_convert.h"

// The picture's bytes (PNG, JPEG or BMP) as the launcher's 8-bit BMP, at the
// description's size, with what the conversion did; false with a reason.
using PictureConverter = std::function<bool(const std::vector<unsigned char>& input, std::vector<unsigned char>& bmp,
                                            std::string& error, PictureConversion& conversion)>;

struct BuildRequest {
    DiscDescription description;
    std::string out;  // receives disc/, the image and the preview
    // Where this build's Tapstart.exe, Kestrix.exe and cpuinf32.dll may be,
    // in order, when the description names no folder for them.
    std::vector<std::string> programFolders;
    std::string program;  // "tapdisc build", for messages
    // SOURCE_DATE_EPOCH when set: the image's date before the description's.
    std::optional<std::string> sourceDateEpoch;
    bool strict = false;  // the check's warnings refuse the disc too
};

struct BuildOutcome {
    int status = exitDone;  // or exitRefused
    std::string output;     // the check's report and what was made
    std::string errors;     // why it was refused
    std::string folder, image, preview;
};

BuildOutcome BuildDisc(const BuildRequest& request, const PictureConverter& convert);

// The image's file name for a label: ACME_PRODUCT gives acme-product.iso.
std::string ImageName(const std::string& label);
