#pragma once
// What the design page changes in a description: the three regions and the
// picture's size, and how a request from the page is read and judged
// before anything is done with it (host builds only: nlohmann-json).

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "launcher/authoring/picture/convert/picture_scale.h"
#include "launcher/core/launch_parameters.h"

struct DesignValues {
    // launch, exit, install, as tapstart.txt orders them; none: no region.
    std::array<std::optional<HotRect>, regionCount> regions;
    PictureSize pictureSize;  // width 0: the picture's own size
};

bool operator==(const DesignValues& a, const DesignValues& b);

// A request's body is at most this long; the page's are a few hundred bytes.
inline constexpr size_t designBodyLimit = 16 * 1024;
// A region's numbers lie within the window's 16-bit coordinates.
inline constexpr int32_t designCoordinateLimit = 32767;

// Reads {"regions": {"start": [l, t, r, b] or null, "exit": ..., "install": ...},
// "picture_size": [w, h] or null, "picture_fit": "fill" or "fit"}: every
// key present, nothing else, numbers whole and in range, rectangles with
// right beyond left and bottom below top. False with the reason, in words
// for the page.
bool ReadDesignValues(const std::string& body, DesignValues& values, std::string& why);
