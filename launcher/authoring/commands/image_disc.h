#pragma once
// An ISO image read as the CD it makes, for the check: its files found by
// the names Windows shows of the disc (the Joliet tree, or the plain ISO 9660
// one on an image without it), opened by the launcher's names as the disc
// folder's are (the same path normalisation, names compared without case),
// and read straight from the image. Nothing is extracted: no link can be
// made or followed and nothing is written anywhere.

#include <map>
#include <string>

#include "launcher/authoring/disc/image/iso_image.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"

class ImageDisc : public FileOpener {
public:
    // `tree` and `read` must outlive this object.
    ImageDisc(const IsoTree& tree, ImageReader read, const CodePage& codePage, unsigned long codePageId);

    OpenResult OpenExclusive(const std::string& name) override;
    bool IsFile(const std::string& name) const;

private:
    const IsoFile* Find(const std::string& name) const;

    ImageReader reader;
    const CodePage& names;
    unsigned long codePageId;
    std::map<std::string, const IsoFile*> byKey;  // each path's form without case
};

// The tree Windows reads of an image.
const IsoTree& WindowsTree(const IsoImage& image);
