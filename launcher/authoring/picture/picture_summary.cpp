/*
 * Words the figures of a finished PictureConversion as text, changing and computing nothing of the
 * picture itself.
 */
#include "launcher/authoring/picture/picture_summary.h"

#include <cstdio>

std::string ConversionSizeLine(const std::string& name, const PictureConversion& conversion) {
    std::string line = name + ": " + std::to_string(conversion.sourceWidth) + " x " +
                       std::to_string(conversion.sourceHeight) + " pixels";
    if (conversion.turned) line += ", turned as its camera recorded";
    // One side differing is enough, and both new sides are then given.
    if (conversion.width != conversion.sourceWidth || conversion.height != conversion.sourceHeight) {
        line += ", scaled to " + std::to_string(conversion.width) + " x " + std::to_string(conversion.height);
    }
    return line + ", " + std::to_string(conversion.colours) + (conversion.colours == 1 ? " colour" : " colours");
}

std::string ConversionColourLine(const PictureConversion& conversion) {
    // The PSNR is told only of an inexact conversion, so this test comes before psnr is read.
    if (conversion.exact) return "colours kept exactly";
    char psnr[32];
    std::snprintf(psnr, sizeof psnr, "%.2f", conversion.psnr);
    return std::string("quantised to 256 colours with error diffusion, PSNR ") + psnr + " dB";
}
