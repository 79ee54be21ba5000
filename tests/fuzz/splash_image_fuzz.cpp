// The splash picture loader over any bytes, then the palette and the drawing
// plan. Besides the sanitizers and the allocation cap (splash_image_fuzz.flags),
// checks that nothing allocated exceeds what the file holds and that the
// platform, as the fake drawer models it, reads nothing beyond the blocks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/core/splash_image.h"
#include "tests/fakes/fake_files.h"
#include "tests/fakes/fake_graphics.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Draws only what is cheap to pad, so a run stays fast.
constexpr uint64_t drawLimit = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeFiles files;
    files.Add("pic.bmp", std::string(reinterpret_cast<const char*>(data), size));
    SplashImage image;
    const bool loaded = image.Load(files, "pic.bmp");
    Check(files.openCount == 0);

    const ByteView header = image.Header();
    if (header) {
        Check(header.size >= 40 && header.size <= 40 + 1024 && (header.size - 40) % 4 == 0);
        const ByteView table = image.ColourTable();
        Check(!table || (table.data == header.data + 40 && table.size == header.size - 40));
    }
    const ByteView masks = image.Masks();
    Check(!masks || (masks.size == colourMaskBytes && header && header.size == 40));
    Check(image.Pixels().size <= size);
    Check(!loaded || (header && image.Pixels()));

    FakePalette palette;
    if (image.BuildPalette(palette)) {
        Check(image.PaletteBlock().size == 1028 && palette.Alive() == 1);
        Check(image.BuildPalette(palette) && palette.Alive() == 1);
        Check(palette.blocks[0] == palette.blocks[1]);
    }

    if (!loaded) return 0;
    const DrawPlan plan = PlanDraw(header, masks, image.Pixels().size);
    if (!plan.drawable) return 0;
    Check(plan.width == image.Width() && plan.height == image.Height() && plan.height > 0);
    Check(plan.info.size() == header.size + masks.size);
    uint64_t infoRead = 0, bitsRead = 0;
    FakeDibDrawer::PlatformReads(std::string(plan.info.begin(), plan.info.end()), infoRead, bitsRead);
    Check(infoRead <= plan.info.size());
    Check(bitsRead <= plan.pixelBytes || bitsRead <= image.Pixels().size);
    Check(plan.pixelBytes <= image.Pixels().size || plan.pixelBytes <= maxPaddedPixels);

    if (plan.pixelBytes <= drawLimit) {
        FakeDibDrawer drawer;
        Check(image.Draw(drawer, 0, 0) == drawer.result && drawer.calls.size() == 1);
        const FakeDibDrawer::Call& call = drawer.calls[0];
        Check(call.infoRead <= call.info.size() && call.bitsRead <= call.bits.size());
    }
    return 0;
}
