// tapdisc picture: a designed PNG or BMP as the launcher's splash picture.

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

namespace {

std::string Usage(const std::string& program) {
    return "usage: " + program + " IN.png|IN.bmp OUT.bmp\n"
           "\n"
           "Writes the picture as the launcher shows it in its own colours on any screen:\n"
           "8 bits per pixel, the plain 40-byte BMP header, a full 256-entry colour table,\n"
           "rows bottom-up and uncompressed.\n"
           "- Any PNG (palette, grey, colour, with alpha, 1 to 16 bits a sample,\n"
           "  interlaced) or BMP (headers of 12 to 124 bytes, 1 to 32 bits a pixel, colour\n"
           "  masks, run-length coded, top-down) is read.\n"
           "- Transparent and half-transparent pixels are laid onto the background colour\n"
           "  the PNG names (its bKGD chunk), or onto white when it names none (a BMP's\n"
           "  alpha always onto white).\n"
           "- A picture of 256 colours or fewer keeps them exactly. One of more colours is\n"
           "  reduced to 256 with error diffusion; the PSNR against the original says how\n"
           "  close it came (in dB, higher is closer).\n"
           "Exit status: 0 written, 1 refused (the reason on the error output), 2 usage.\n";
}

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

}  // namespace

int RunPictureCommand(const std::vector<std::string>& arguments, const std::string& program) {
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::cout << Usage(program);
            return exitDone;
        }
    }
    if (arguments.size() != 2 || (!arguments[0].empty() && arguments[0][0] == '-' && arguments[0] != "-")) {
        std::cerr << Usage(program);
        return exitUsage;
    }
    const std::string& in = arguments[0];
    const std::string& out = arguments[1];
    std::vector<unsigned char> input, bmp;
    std::string error;
    if (!ReadWhole(in, input, error)) {
        std::cerr << program << ": cannot read " << in << ": " << error << "\n";
        return exitRefused;
    }
    PictureConversion conversion;
    if (!ConvertPicture(input, bmp, error, conversion)) {
        std::cerr << program << ": " << in << ": " << error << "\n";
        return exitRefused;
    }
    {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        if (file) file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        if (!file || !file.flush()) {
            std::cerr << program << ": cannot write " << out << ": " << std::strerror(errno) << "\n";
            return exitRefused;
        }
    }
    std::cout << in << ": " << conversion.width << " x " << conversion.height << " pixels, " << conversion.colours
              << (conversion.colours == 1 ? " colour" : " colours") << "\n";
    if (conversion.exact) {
        std::cout << "colours kept exactly\n";
    } else {
        char psnr[32];
        std::snprintf(psnr, sizeof psnr, "%.2f", conversion.psnr);
        std::cout << "quantised to 256 colours with error diffusion, PSNR " << psnr << " dB\n";
    }
    std::cout << "wrote " << out << " (8 bits per pixel, 40-byte header, 256 colour entries, " << bmp.size()
              << " bytes)\n";
    return exitDone;
}
