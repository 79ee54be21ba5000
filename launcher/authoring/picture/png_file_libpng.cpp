/*
 * Moves rasters to and from PNG through libpng's simplified API, which keeps its state in a
 * png_image. EncodePng builds the whole file in memory, and WritePng opens the folder and writes
 * only once that has succeeded, so a failed encoding touches no file. ReadPng reads straight from
 * a path.
 */
#include "launcher/authoring/picture/png_file.h"

#include <png.h>

#include <cstring>
#include <optional>

#include "launcher/authoring/files/held_folder.h"

bool EncodePng(const Raster& raster, std::vector<unsigned char>& png, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(raster.width);
    image.height = static_cast<png_uint_32>(raster.height);
    image.format = PNG_FORMAT_RGB;
    if (raster.width <= 0 || raster.height <= 0) {
        error = "nothing of the picture is visible";
        return false;
    }
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the size needed. The row stride of 0 means tightly
    // packed rows, as Raster keeps them.
    bool written = png_image_write_get_memory_size(image, size, 0, raster.rgb.data(), 0, nullptr) != 0;
    if (written) {
        png.resize(size);
        written = png_image_write_to_memory(&image, png.data(), &size, 0, raster.rgb.data(), 0, nullptr) != 0;
        png.resize(size);
    }
    if (!written) error = image.message;
    png_image_free(&image);
    return written;
}

bool WritePng(const std::string& path, const Raster& raster, std::string& error) {
    std::vector<unsigned char> png;
    if (!EncodePng(raster, png, error)) return false;
    // "out/a.png" splits into "out" and "a.png"; a bare "a.png" gets the folder "." and "/a.png"
    // gets "/".
    const size_t slash = path.rfind('/');
    const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder the author named, as named; the file's own name is never
    // followed.
    const std::optional<HeldFolder> folder = HeldFolder::OpenNamed(folderName + "/", false, error);
    if (!folder) return false;
    struct stat there {};
    // Stays empty when Stat finds nothing under the name or finds a directory there.
    const std::optional<FileIdentity> replacing =
        folder->Stat(name, there) && !S_ISDIR(there.st_mode) ? std::optional<FileIdentity>(IdentityOf(there)) : std::nullopt;
    return folder->WriteFile(name, std::string(png.begin(), png.end()), error, replacing);
}

bool ReadPng(const std::string& path, Raster& raster, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    // Must be set between the begin and finish calls: begin fills in the file's own format, and
    // finish converts to the one asked for here, three bytes a pixel as Raster holds them.
    image.format = PNG_FORMAT_RGB;
    raster = Raster(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    const bool read = png_image_finish_read(&image, nullptr, raster.rgb.data(), 0, nullptr) != 0;
    if (!read) error = image.message;
    png_image_free(&image);
    return read;
}
