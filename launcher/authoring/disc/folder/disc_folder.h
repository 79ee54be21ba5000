#pragma once
// The disc folder as the build's own: it records what it writes there in a
// manifest beside the folder, and before a build again removes exactly that,
// never following a link. A folder that holds anything it did not write, or
// that is a link, is refused and left as it is (host builds only). Every
// step goes through the held output folder (files/held_folder.h), so a
// folder or file swapped for a link meanwhile is refused, never followed.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/files/held_folder.h"

// OUT/disc's record: OUT/disc-manifest.txt.
inline constexpr const char* discManifestName = "disc-manifest.txt";

// The disc folder made ready, with what it found beside it.
struct PreparedDisc {
    HeldFolder folder;
    std::optional<FileIdentity> manifest;        // the earlier build's record, when there was one
    std::map<std::string, FileIdentity> earlier;  // the earlier build's outputs beside the folder
};

// Makes `name` in `out` an empty folder to build in: made when absent;
// emptied of what the manifest says an earlier build wrote when it holds
// only that. The files a build writes beside it (`outputs`, names in `out`:
// the image and the preview) must each be absent or recorded by that
// manifest too, so an author's own file by such a name is never removed. A
// manifest that is not one this kit wrote, or that does not describe what
// is on disk, is refused as no manifest is. None, with the reason, and
// everything untouched, otherwise.
std::optional<PreparedDisc> PrepareDiscFolder(const HeldFolder& out, const std::string& name,
                                              const std::vector<std::string>& outputs, std::string& why);

// Records the files and folders a build is about to write into the folder,
// and the `outputs` beside it, before it writes them, so that a build stopped
// part way is still cleared by the next. Replaces only the manifest that
// PrepareDiscFolder found; the new one's identity goes into `prepared`.
bool RecordDiscFolder(const HeldFolder& out, PreparedDisc& prepared, const std::vector<DiscName>& names,
                      const std::vector<std::string>& outputs, std::string& why);

// Whether a manifest's text is one this kit wrote: its header, then entries
// "F path", "D path" (below the folder, every folder's parent recorded) and
// "O name" (a plain name). Its entries when so; false with the line at fault.
struct DiscManifest {
    std::map<std::string, bool> entries;  // path -> a folder
    std::vector<std::string> outputs;
};
bool ParseDiscManifest(const std::string& text, DiscManifest& manifest, std::string& why);
