#pragma once
// The disc folder as the build's own: it records what it writes there in a
// manifest beside the folder, and before a build again removes exactly that,
// never following a link. A folder that holds anything it did not write, or
// that is a link, is refused and left as it is (host builds only).

#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"

// OUT/disc's record: OUT/disc-manifest.txt.
inline constexpr const char* discManifestName = "disc-manifest.txt";

// Makes `folder` an empty folder to build in: made when absent; emptied of
// what `manifest` says an earlier build wrote when it holds only that. The
// files a build writes beside it (`outputs`, names in `out`: the image and the
// preview) must each be absent or recorded by that manifest too, so an
// author's own file by such a name is never removed. False with the reason,
// and everything untouched, otherwise.
bool PrepareDiscFolder(const std::string& folder, const std::string& manifest, const std::string& out,
                       const std::vector<std::string>& outputs, std::string& why);

// Records the files and folders a build is about to write into the folder,
// and the `outputs` beside it, before it writes them, so that a build stopped
// part way is still cleared by the next.
bool RecordDiscFolder(const std::string& manifest, const std::vector<DiscName>& names,
                      const std::vector<std::string>& outputs, std::string& why);
