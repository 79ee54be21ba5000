// tapdisc picture: a designed picture or a photograph as the launcher's splash picture.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/exit_status.h"
#include "launcher/authoring/picture/picture_convert.h"
#include "launcher/authoring/picture/picture_summary.h"
#include "launcher/authoring/picture/read/picture_file.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

// Converts one picture file into the 8-bit BMP the launcher shows. RunPictureCommand sorts the
// arguments into a size, the fit choice and two file names, reads the input whole, converts it in
// memory and only then opens the output, so a picture that is refused leaves an existing output
// file as it was. ParseSize guards the size before any file is read. Wrong arguments print the
// usage text and end with exitUsage; failures in reading, converting or writing end with
// exitRefused.
std::string Usage(const std::string& program) {
    return "usage: " + program + " [--size WIDTHxHEIGHT [--fit]] IN OUT.bmp\n"
           "\n"
           "Writes the picture as the launcher shows it in its own colours on any screen:\n"
           "8 bits per pixel, the plain 40-byte BMP header, a full 256-entry colour table,\n"
           "rows bottom-up and uncompressed.\n"
           "- IN is a PNG (palette, grey, colour, with alpha, 1 to 16 bits a sample,\n"
           "  interlaced), a JPEG (baseline or progressive, grey or colour) or a BMP\n"
           "  (headers of 12 to 124 bytes, 1 to 32 bits a pixel, colour masks, run-length\n"
           "  coded, top-down). Save any other kind as one of these first.\n"
           "- --size scales it to that size first (for instance --size 640x480; at most\n"
           "  8192 a side and 8192 x 4096 pixels in all): the\n"
           "  picture's middle is cut to those proportions, or with --fit the whole\n"
           "  picture is scaled to fit within the size.\n"
           "- Transparent and half-transparent pixels are laid onto the background colour\n"
           "  the PNG names (its bKGD chunk), or onto white when it names none (a BMP's\n"
           "  alpha always onto white).\n"
           "- A picture of 256 colours or fewer keeps them exactly. One of more colours is\n"
           "  reduced to 256 with error diffusion; the PSNR against the original says how\n"
           "  close it came (in dB, higher is closer).\n"
           "Exit status: 0 written, 1 refused (the reason on the error output), 2 usage.\n";
}

// "640x480" as a size of 3 to maxScaledSide pixels a side, within the pixel
// limit of every picture read.
bool ParseSize(const std::string& text, PictureSize& size) {
    int width = 0, height = 0;
    char end = 0;
    // The %c is there to catch anything after the height: "640x480" fills two fields and passes,
    // "640x480x" fills three and "640x" one, and both are refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) != 2) return false;
    if (width < 3 || height < 3 || width > maxScaledSide || height > maxScaledSide) return false;
    // Both sides can be within their limit and the whole still too large: by the limits in the
    // usage text, 8192x8192 is 67108864 pixels where 33554432 are allowed.
    if (int64_t{width} * height > maxPicturePixels) return false;
    // Set only after every test has passed, so a refused text leaves the caller's size untouched.
    size.width = width, size.height = height;
    return true;
}

}  // namespace

int RunPictureCommand(const std::vector<std::string>& arguments, const std::string& program) {
    // A pass of its own, so that help is given even when other arguments are wrong.
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::cout << Usage(program);
            return exitDone;
        }
    }
    PictureSize size;
    bool fit = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A --size without a value, or with one ParseSize refuses, fails this whole condition and
        // falls through to the branch for a leading '-', which prints the usage. A good one skips
        // its value, so 640x480 is not taken for a file name.
        if (a == "--size" && i + 1 < arguments.size() && ParseSize(arguments[i + 1], size)) {
            ++i;
        } else if (a == "--fit") {
            fit = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::cerr << Usage(program);
            return exitUsage;
        } else {
            files.push_back(a);
        }
    }
    // ParseSize accepts no side under 3, so a width of 0 means that no --size was given, and --fit
    // has nothing to fit into. This is tested after the loop so the two options can come in either
    // order.
    if (files.size() != 2 || (fit && size.width == 0)) {
        std::cerr << Usage(program);
        return exitUsage;
    }
    if (fit) size.fit = PictureFit::fit;
    const std::string& in = files[0];
    const std::string& out = files[1];
    std::vector<unsigned char> input, bmp;
    std::string error;
    if (!ReadPictureFile(in, input, error)) {
        std::cerr << program << ": cannot read " << in << ": " << error << "\n";
        return exitRefused;
    }
    PictureConversion conversion;
    if (!ConvertPicture(input, bmp, error, conversion, size)) {
        std::cerr << program << ": " << in << ": " << error << "\n";
        return exitRefused;
    }
    {
        // Opening truncates the file, so it waits until the whole BMP is in memory.
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        if (file) file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        // The flush brings out errors of buffered writing, such as a full disk, while they can
        // still be told; the stream's destructor would drop them.
        if (!file || !file.flush()) {
            std::cerr << program << ": cannot write " << out << ": " << std::strerror(errno) << "\n";
            return exitRefused;
        }
    }
    std::cout << ConversionSizeLine(in, conversion) << "\n" << ConversionColourLine(conversion) << "\n";
    std::cout << "wrote " << out << " (8 bits per pixel, 40-byte header, 256 colour entries, " << bmp.size()
              << " bytes)\n";
    return exitDone;
}
