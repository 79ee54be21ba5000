// The conversion's readers (PNG, JPEG and BMP, chosen by the first bytes as
// the tool chooses) over any bytes, then, for pictures small enough to keep
// a run fast, the quantiser and the launcher's BMP of the result: every
// index names a palette entry, and the file written loads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/picture/convert/launcher_bmp.h"
#include "launcher/authoring/picture/convert/palette_quantise.h"
#include "launcher/authoring/picture/read/picture_read.h"
#include "launcher/core/splash_image.h"
#include "tests/fakes/fake_files.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr int64_t quantiseLimit = 1 << 14;  // pixels

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Raster raster;
    std::string error;
    PictureReadSize wanted;
    // Now and then as a picture to be scaled, which lets JPEG shrink.
    if (size > 0 && data[size - 1] % 4 == 0) wanted.atLeastWidth = wanted.atLeastHeight = 4;
    if (!ReadPicture(data, size, raster, error, wanted)) {
        Check(!error.empty());
        return 0;
    }
    Check(raster.width > 0 && raster.height > 0 && raster.rgb.size() == size_t(raster.width) * raster.height * 3);
    if (int64_t{raster.width} * raster.height > quantiseLimit) return 0;
    const IndexedPicture indexed = QuantisePicture(raster);
    Check(indexed.palette.size() <= 256 && !indexed.palette.empty());
    for (uint8_t index : indexed.indices) Check(index < indexed.palette.size());
    const std::vector<uint8_t> bmp = LauncherBmp(indexed);
    FakeFiles files;
    files.Add("out.bmp", std::string(bmp.begin(), bmp.end()));
    SplashImage image;
    Check(image.Load(files, "out.bmp"));
    Check(image.Width() == raster.width && image.Height() == raster.height);
    return 0;
}
