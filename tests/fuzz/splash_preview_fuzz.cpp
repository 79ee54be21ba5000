// The preview of any bytes the launcher's loader accepts: the system's
// drawing rule over the header Draw hands over, then the decoding of what it
// draws (rows, masks, runs with their jumps), held to the picture's raster.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/picture/preview.h"
#include "launcher/authoring/picture/system_draw.h"
#include "launcher/core/splash_image.h"
#include "tests/fakes/fake_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeFiles files;
    files.Add("pic.bmp", std::string(reinterpret_cast<const char*>(data), size));
    SplashImage image;
    if (!image.Load(files, "pic.bmp")) return 0;
    // Pictures too large to decode quickly are left to the size limit.
    if (int64_t{image.Width()} * image.Height() > (int64_t{1} << 20)) return 0;
    const DrawPlan plan = PlanDraw(image.Header(), image.Masks(), image.Pixels().size);
    WhatTheSystemDraws(plan.info.data(), plan.info.size());
    const DibDecode decoded = DecodeSplash(image);
    if (decoded.decoded && (decoded.raster.width != image.Width() || decoded.raster.height != image.Height())) {
        __builtin_trap();
    }
    return 0;
}
