#pragma once
// The file opener of platform/files/files.h on the host, for its benchmarks and
// tools: open(2) for reading. POSIX has no share modes; the nearest is an
// exclusive advisory lock (flock), which only shuts out other openers that
// lock too, such as a second one of these. A folder is Unavailable, as
// CreateFileA refuses one.

#ifndef _WIN32
#include <string>

#include "platform/files/files.h"

class PosixFileOpener : public FileOpener {
public:
    OpenResult OpenExclusive(const std::string& name) override;
};
#endif
