/*
 * Opens the files of an ISO image by the launcher's names, straight from the image. The
 * constructor maps a key of each path in the tree to its file; Find turns a name into the same
 * kind of key, and IsFile and OpenExclusive both rest on it. An opened file refers to the
 * ImageDisc's own reader, so the ImageDisc has to outlive the files it opens.
 */
#include "launcher/authoring/commands/image_disc.h"

#include <algorithm>
#include <cstring>

#include "launcher/authoring/check/disc_path.h"
#include "launcher/authoring/check/host_text.h"
#include "launcher/authoring/paths/windows_names.h"

namespace {

// One file of the image, read a piece at a time from its extent.
class ImageFileReader : public ReadableFile {
public:
    ImageFileReader(const ImageReader& read, const IsoFile& file) : image(read), held(file) {}

    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        ReadResult result;
        // Seek takes any offset, and past the end the bare subtraction would wrap: with size 100
        // and position 120 this gives 0.
        const uint32_t left = position < held.size ? held.size - position : 0;
        const uint32_t want = std::min(count, left);
        if (want == 0) return result;
        std::string bytes;
        // The product is made in 64 bits, so an offset past 4 GiB does not wrap. A short read
        // counts as failed and leaves position where it was.
        if (!image(uint64_t{held.extent} * isoSector + position, want, bytes) || bytes.size() != want) {
            result.status = FileStatus::Failed;
            return result;
        }
        std::memcpy(buffer, bytes.data(), want);
        position += want;
        result.count = want;
        return result;
    }
    bool Seek(uint32_t offset) override {
        position = offset;
        return true;
    }
    std::optional<uint64_t> Size() override { return held.size; }

private:
    const ImageReader& image;
    const IsoFile& held;
    uint32_t position = 0;
};

}  // namespace

const IsoTree& WindowsTree(const IsoImage& image) { return image.joliet ? *image.joliet : image.primary; }

ImageDisc::ImageDisc(const IsoTree& tree, ImageReader read, const CodePage& codePage, unsigned long id)
    : reader(std::move(read)), names(codePage), codePageId(id) {
    // Of two paths with equal keys the first is kept. The map points into tree.files, which must
    // not change while this object is used.
    for (const IsoFile& file : tree.files) byKey.emplace(WindowsNameKey(file.path), &file);
}

const IsoFile* ImageDisc::Find(const std::string& name) const {
    const auto parts = DiscPathNames(name, names);
    if (!parts || parts->empty()) return nullptr;
    std::string path;
    for (const std::string& part : *parts) {
        // Bytes the code page has no reading for are kept as they are.
        path += (path.empty() ? "" : "/") + ReadAsUtf8(codePageId, part).value_or(part);
    }
    const auto found = byKey.find(WindowsNameKey(path));
    return found == byKey.end() ? nullptr : found->second;
}

bool ImageDisc::IsFile(const std::string& name) const { return Find(name) != nullptr; }

OpenResult ImageDisc::OpenExclusive(const std::string& name) {
    OpenResult result;
    if (const IsoFile* file = Find(name)) {
        result.status = FileStatus::Ok;
        result.file = std::make_unique<ImageFileReader>(reader, *file);
    }
    return result;
}
