#pragma once
// The disc folder on the build machine, opened as the launcher opens files on
// the CD (see disc_path.h).

#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/files_posix.h"

class HostDiscFolder : public FileOpener {
public:
    HostDiscFolder(std::string folder, const CodePage& codePage) : root(std::move(folder)), names(codePage) {}

    OpenResult OpenExclusive(const std::string& name) override;
    bool IsFile(const std::string& name) const;

private:
    // The host path of an existing file, found without regard to case.
    std::optional<std::string> Find(const std::string& name) const;

    std::string root;
    const CodePage& names;
    PosixFileOpener files;
};
