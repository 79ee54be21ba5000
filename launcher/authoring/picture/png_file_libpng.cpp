/*
 * Writes and reads PNG files through libpng's simplified interface, with a png_image on the stack
 * holding each call's state. Both ways use three bytes a pixel in rows without padding, and a
 * failure passes on the library's message.
 */
#include "launcher/authoring/picture/png_file.h"

#include <png.h>

#include <cstring>

bool WritePng(const std::string& path, const Raster& raster, std::string& error) {
    png_image image;
    // libpng wants the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(raster.width);
    image.height = static_cast<png_uint_32>(raster.height);
    image.format = PNG_FORMAT_RGB;
    if (raster.width <= 0 || raster.height <= 0) {
        error = "nothing of the picture is visible";
        return false;
    }
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, raster.rgb.data(), 0, nullptr) != 0;
    if (!written) error = image.message;
    png_image_free(&image);
    return written;
}

bool ReadPng(const std::string& path, Raster& raster, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    // Set between the two calls: the first stores the file's own format here, and the second
    // converts to the one asked for.
    image.format = PNG_FORMAT_RGB;
    raster = Raster(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    const bool read = png_image_finish_read(&image, nullptr, raster.rgb.data(), 0, nullptr) != 0;
    if (!read) error = image.message;
    png_image_free(&image);
    return read;
}
