#pragma once
// ISO images on the build machine: an image file read within its length, and
// its files written into a folder as Windows names them, with nothing
// written outside that folder whatever the image holds (host builds only).

#include <cstdint>
#include <string>

#include "launcher/authoring/disc/image/iso_image.h"

// An image opened for reading. Its reader refuses a read past the file's end
// before it makes room for the bytes, so a crafted length costs nothing.
class ImageFile {
public:
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // A regular file only (a FIFO or a device would never end); false with
    // the reason.
    bool Open(const std::string& path, std::string& error);
    // An image already open (the build's own, before it is named); `path`
    // for messages.
    bool Adopt(int open, const std::string& path, std::string& error);
    uint64_t Size() const { return size; }
    // Valid while this object lives.
    ImageReader Reader() const;

private:
    int fd = -1;
    uint64_t size = 0;
};

struct Extraction {
    std::string error;   // empty when every file was written
    size_t files = 0;
    size_t folders = 0;
    uint64_t bytes = 0;
};

// Writes the files and folders of the image at `image` into `folder` (made
// when absent; it must be empty): the Joliet tree, as Windows reads the
// disc, or the plain ISO 9660 one on an image without Joliet names; Rock
// Ridge is ignored, as Windows ignores it, so no link is ever made. An image
// with a name that could leave the folder ("..", a separator, a drive) is
// refused with that name before anything is written. The folder is opened
// once and held (files/held_folder.h): it must be empty as held, and every
// file is created afresh relative to it, never through a link, whatever is
// renamed or linked in its place meanwhile. On a refusal part way (an image
// cut short) what was written stays, inside `folder`.
Extraction ExtractImage(const std::string& image, const std::string& folder);
