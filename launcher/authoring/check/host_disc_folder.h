#pragma once
// The disc folder on the build machine, opened as the launcher opens files on
// the CD (see disc_path.h). The launcher's names are bytes of a code page;
// the build machine's are UTF-8, as the disc image takes them. A link in the
// folder is taken as absent, as the image holds none.

#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/elevation.h"
#include "platform/files/code_page.h"
#include "platform/files/files_posix.h"

class HostDiscFolder : public FileOpener {
public:
    HostDiscFolder(std::string folder, const CodePage& codePage, unsigned long codePageId)
        : root(std::move(folder)), names(codePage), codePageId(codePageId) {}

    OpenResult OpenExclusive(const std::string& name) override;
    bool IsFile(const std::string& name) const;
    // An installer package's facts, read without following a link.
    PackageFacts ReadPackage(const std::string& name) const;
    // Links met on the way to a file, in the order met, as folder-relative
    // paths: none is followed, so the check cannot be led out of the folder,
    // and what lies behind one counts as missing.
    const std::vector<std::string>& LinksMet() const { return links; }

private:
    // The host path of an existing file, found without regard to case.
    std::optional<std::string> Find(const std::string& name) const;

    std::string root;
    const CodePage& names;
    unsigned long codePageId;
    PosixFileOpener files;
    mutable std::vector<std::string> links;
};
