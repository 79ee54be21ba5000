// The picture's room: whether the picture line names one the launcher loads,
// and what its window shows and draws of it, read through the launcher's
// own image code.

#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/picture/system_draw.h"
#include "launcher/core/splash_image.h"
#include "launcher/core/splash_placement.h"

namespace {

constexpr int pictureLine = LineNumber(&LaunchParameters::splashFile);

// The likely reason a picture did not load, from its first bytes.
std::string WhyNotLoaded(FileOpener& files, const std::string& name) {
    // Called after a load has failed, to put a reason to it. The tests build on each other: each
    // return rules out a cause, so the header is read only once its bytes are known to be there,
    // and the last sentence is what remains.
    bool opened = false;
    // The start is enough: a BMP's 14-byte file header and 40-byte info header make 54 bytes,
    // within the 64 asked for.
    const std::string b = ReadAll(files, name, 64, opened);
    if (!opened) return "the file is not found (or another program holds it open)";
    if (b.size() < bmpFileHeaderSize || b.compare(0, 2, "BM") != 0) {
        return "it is not a BMP file (it does not begin with \"BM\")";
    }
    if (b.size() < bmpFileHeaderSize + bmpInfoHeaderSize) return "the file is too short for a BMP header";
    // The view begins after the file header, where the info header's first field gives its own
    // size; that size tells the header versions apart.
    const uint32_t headerSize =
        ReadInfoHeader({reinterpret_cast<const uint8_t*>(b.data()) + bmpFileHeaderSize, b.size() - bmpFileHeaderSize})
            .size;
    if (headerSize != bmpInfoHeaderSize && headerSize != bmpCoreHeaderSize) {
        return "its header is " + std::to_string(headerSize) +
               " bytes long (a later version); tapdisc picture IN OUT writes it in the launcher's format, 8 bits "
               "per pixel with the plain 40-byte header";
    }
    return "the file is shorter than its header, colour table or pixel data claim";
}

// Why the window has no client area, side by side.
std::string WhyWindowIsEmpty(const PictureCheck& pic, const SplashPlacement& window) {
    // A side that is not positive gets a reason of its own, while sides lost to the border are
    // gathered in `covered` to share one sentence. For a 0 x 2 picture whose border takes the
    // whole height, the result is the width's reason, "; ", then the border's.
    std::vector<std::string> reasons, covered;
    const auto side = [&](const char* name, int32_t picture, int32_t client) {
        // A side with client area left is not to blame and adds nothing.
        if (client > 0) return;
        // A side cut to the largest window still leaves a client area.
        if (picture <= 0) {
            reasons.push_back(std::string("its ") + name + " is " + std::to_string(picture) +
                              ", and a window needs a positive one");
        } else {
            covered.push_back(std::string(name) + " of " + std::to_string(picture));
        }
    };
    side("width", pic.width, window.clientWidth);
    side("height", pic.height, window.clientHeight);
    // At most two sides are in here, so front() and back() name them both; with one they are the
    // same entry, hence the size test below.
    if (!covered.empty()) {
        reasons.push_back("the window's border, " + std::to_string(windowBorder) +
                          " pixel on each side, covers all of its " + covered.front() +
                          (covered.size() > 1 ? " and its " + covered.back() : std::string()));
    }
    std::string why;
    for (const std::string& reason : reasons) why += (why.empty() ? "" : "; ") + reason;
    return why;
}

}  // namespace

// Goes from the name to the file to the window, and returns at the first stage that leaves nothing
// for the next. `why` is filled on the two early returns after the name test; the sizes and
// drawing fields of report.picture only once the image has loaded.
void CheckPicture(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    const std::string& name = report.params.splashFile;
    if (name.empty()) return;
    std::string foreign = ForeignPath(name, setting.codePage);
    // ForeignPath has already answered for names with two leading separators, so this catches a
    // single one, such as "\pics\a.bmp". The name is not empty here, which makes name[0] valid.
    if (foreign.empty() && IsSeparator(name[0])) {
        foreign = "a path from the drive's root (the current drive's, whichever it is)";
    }
    // Only a warning: the picture is still measured and loaded under this name below.
    if (!foreign.empty()) {
        findings.Add(Severity::Warning, "picture-path", pictureLine,
                     "the picture is named with " + foreign + ": a disc names its own files; name it relative to "
                     "the CD's root folder");
    }
    PictureCheck& pic = report.picture;
    const std::string full = FullPath(setting.launcherFolder, name, setting.codePage);
    // Exactly 259 still passes. From a folder of 3 characters such as "D:\" that leaves 256 for a
    // plain relative name.
    if (full.size() > maxFullPath) {
        pic.why = "its full path is too long";
        findings.Add(Severity::Error, "path-too-long", pictureLine,
                     "the picture's full path " + Quoted(full) + " has " + std::to_string(full.size()) +
                         " characters, more than the " + std::to_string(maxFullPath) +
                         " the system opens: once the product is installed the launcher shows " + notFound +
                         " and ends");
        return;
    }
    SplashImage image;
    pic.loaded = image.Load(setting.files, name);
    if (!pic.loaded) {
        // Opens the file a second time, since Load reports only success or failure.
        pic.why = WhyNotLoaded(setting.files, name);
        findings.Add(Severity::Error, "picture-unloadable", pictureLine,
                     "the picture " + Quoted(name) + " does not load: " + pic.why +
                         "; once the product is installed the launcher shows " + notFound + " and ends");
        return;
    }
    const ByteView header = image.Header();
    const InfoHeader info = ReadInfoHeader(header);
    pic.width = image.Width();
    pic.height = image.Height();
    pic.bitCount = info.bitCount;
    pic.compression = info.compression;
    // In a BMP a negative height means the rows are stored from the top down; the sign is taken
    // from the header's own field.
    pic.topDown = info.height < 0;
    // On the smallest screen a disc is likely to meet: the client area is
    // the same on any, what lies off the screen is the most there.
    const SplashPlacement window = PlaceSplash(smallScreen, pic.width, pic.height);
    pic.visibleWidth = window.clientWidth;
    pic.visibleHeight = window.clientHeight;
    // Up to 8 bits per pixel the pixels are indexes into a colour table; above that they hold the
    // colours themselves.
    pic.palette = pic.bitCount <= 8;
    const DrawPlan plan = PlanDraw(header, image.Masks(), image.Pixels().size);
    // The launcher's Draw hands the plan's header over; the system decides.
    const SystemDraw system = WhatTheSystemDraws(plan.info.data(), plan.info.size());
    // Both must agree: the launcher's plan can be drawable while the system refuses the header it
    // is given.
    pic.drawn = plan.drawable && system.draws;

    if (!pic.palette) {
        findings.Add(Severity::Warning, "picture-no-palette", pictureLine,
                     "the picture has " + std::to_string(pic.bitCount) +
                         " bits per pixel: the palette step ignores it, so on a 256-colour display it is shown in "
                         "the system's colours; make it an 8-bit picture with tapdisc picture IN OUT to keep its "
                         "own");
    }
    // Reported only when the header announces masks and the image has none to offer; masks that
    // were taken pass without a word.
    if ((pic.compression == bmpBitfields || pic.compression == bmpAlphaBitfields) && !image.Masks()) {
        findings.Add(Severity::Warning, "picture-masks", pictureLine,
                     "the picture announces colour masks that the launcher does not take (four masks, no room for "
                     "them before the pixels, or a bit count without masks): it is drawn with the standard layout "
                     "(5-5-5 at 16 bits, blue-green-red at 32), so other masks show wrong colours");
    }
    const uint32_t clrUsed = info.clrUsed;
    // In a BMP, 0 colours used stands for the full table, so it is left out. At 8 bits, 16 colours
    // are reported against 256 entries, and 256 are not. The bit count is tested first, which also
    // keeps the shift within 32 bits.
    if (pic.bitCount <= 8 && clrUsed != 0 && clrUsed < (uint32_t{1} << pic.bitCount)) {
        findings.Add(Severity::Warning, "picture-colour-table", pictureLine,
                     "the picture stores " + std::to_string(clrUsed) + " colours, but the launcher always reads " +
                         std::to_string(uint32_t{1} << pic.bitCount) +
                         " colour entries: the palette takes whatever bytes follow the table; save the full table");
    }
    // A window that shows nothing gets its one error, not also the findings
    // of what it would draw.
    if (!window.showsPicture) {
        // The smallest size is both borders plus one pixel of picture: with a border of 1 that is
        // 3 x 3.
        findings.Add(Severity::Error, "picture-window-empty", pictureLine,
                     "the window of this " + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                         " picture would show none of it (" + WhyWindowIsEmpty(pic, window) +
                         "): once the product is installed the launcher shows " + notFound +
                         " and ends; the picture needs at least " + std::to_string(2 * windowBorder + 1) + " x " +
                         std::to_string(2 * windowBorder + 1) + " pixels");
    } else if (!plan.drawable) {
        findings.Add(Severity::Warning, "picture-not-drawn", pictureLine,
                     "the launcher draws nothing of this picture (no width or height, or no pixel data): the window "
                     "stays blank");
    } else if (!system.draws) {
        findings.Add(Severity::Warning, "picture-not-drawn", pictureLine,
                     "the system draws nothing of this picture: " + system.why +
                         "; the window stays blank, its background only (its regions still act); make it an 8-bit "
                         "picture with tapdisc picture IN OUT");
    } else if (plan.pixelBytes > image.Pixels().size) {
        // Reached only when the window shows the picture and both the plan and the system draw it.
        findings.Add(Severity::Warning, "picture-short", pictureLine,
                     "the pixel data is shorter than the picture's rows need: the missing rows show black");
    }
    // Stands apart from the chain above, so the note on size can come along with any of its
    // findings.
    if (!window.fitsScreen) {
        findings.Add(Severity::Note, "picture-size", pictureLine,
                     "the window is " + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                         ": on a " + std::to_string(smallScreen.screen.right) + " x " +
                         std::to_string(smallScreen.screen.bottom) +
                         " screen its right or bottom part is off the screen");
    }
    // Tied to `drawn` because the note says the picture is shown, which would be untrue of a blank
    // window.
    if (pic.topDown && pic.drawn) {
        findings.Add(Severity::Note, "picture-top-down", pictureLine, "the picture is stored top-down; it is shown upright");
    }
}
