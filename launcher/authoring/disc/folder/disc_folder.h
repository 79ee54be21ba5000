#pragma once
// The disc folder as the build's own: it records what it writes there in a
// manifest beside the folder; a build again keeps of that what is unchanged
// and removes the rest of it, never following a link. A folder that holds anything it did not write, or
// that is a link, is refused and left as it is (host builds only). Every
// step goes through the held output folder (files/held_folder.h), so a
// folder or file swapped for a link meanwhile is refused, never followed.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/files/content_hash.h"
#include "launcher/authoring/files/held_folder.h"

// OUT/disc's record: OUT/disc-manifest.txt.
inline constexpr const char* discManifestName = "disc-manifest.txt";

// What the manifest keeps of a file the build wrote, so that the next build
// can tell whether the copy may stay: the hash and size of what it wrote,
// the stamp of the copy in the disc folder and that of its source (none for
// a file the build makes itself). A stamp is kept only when it was taken
// well after the file last changed, so that a change made in the same moment
// as the stamp, which could leave the stamp as it was, cannot pass for none;
// without a stamp the next build reads the file and compares hashes.
struct FileRecord {
    ContentHash hash;
    uint64_t size = 0;
    std::optional<FileStamp> copy, source;
};

// The moment now, in nanoseconds since 1970, as file times count it.
int64_t NowNanoseconds();
// `stamp` when it was taken at or after `takenFrom` and the file had not
// changed for a while before (two seconds: more than a file system's time
// step and the clock skew of a network one); none otherwise.
std::optional<FileStamp> SettledStamp(const FileStamp& stamp, int64_t takenFrom);

// Whether the file this build puts at `path` (a disc path) holds what
// `record` says of the earlier build's: then its copy there may stay.
using SameContent = std::function<bool(const std::string& path, const FileRecord& record)>;

// The disc folder made ready, with what it found in it and beside it.
struct PreparedDisc {
    HeldFolder folder;
    std::optional<FileIdentity> manifest;        // the earlier build's record, when there was one
    std::map<std::string, FileIdentity> earlier;  // the earlier build's outputs beside the folder
    std::map<std::string, FileRecord> kept;       // files that stay as they are, with their records
    std::map<std::string, FileIdentity> stale;    // files there that this build writes afresh
    std::set<std::string> folders;                // folders there that this build keeps
};

// Makes `name` in `out` the folder to build `names` in: made when absent;
// when it holds only what the manifest says an earlier build wrote, that
// stays where this build puts the same (a folder, or a file whose copy is
// still what the manifest says and whose content `same` finds unchanged)
// and everything else the earlier build wrote is removed. The files a build
// writes beside it (`outputs`, names in `out`: the image and the preview)
// must each be absent or recorded by that manifest too, so an author's own
// file by such a name is never removed. A manifest that is not one this kit
// wrote, or that does not describe what is on disk, is refused as no
// manifest is. None, with the reason, and everything untouched, otherwise.
std::optional<PreparedDisc> PrepareDiscFolder(const HeldFolder& out, const std::string& name,
                                              const std::vector<std::string>& outputs,
                                              const std::vector<DiscName>& names, const SameContent& same,
                                              std::string& why);

// Records the files and folders a build is about to write into the folder
// (with what it knows of those in `records`), and the `outputs` beside it,
// before it writes them, so that a build stopped part way is still cleared
// by the next; and once written, with every file's record. Replaces only the
// manifest that PrepareDiscFolder found or this function wrote; the new
// one's identity goes into `prepared`.
bool RecordDiscFolder(const HeldFolder& out, PreparedDisc& prepared, const std::vector<DiscName>& names,
                      const std::map<std::string, FileRecord>& records, const std::vector<std::string>& outputs,
                      std::string& why);

// Whether a manifest's text is one this kit wrote: its header, then entries
// "F path", "D path" (below the folder, every folder's parent recorded),
// "H hash size copy source path" (a file with its record; each stamp
// "device:inode:modified:changed", or "-" for none) and "O name" (a plain
// name). Its entries when so; false with the line at fault.
struct DiscManifest {
    std::map<std::string, bool> entries;        // path -> a folder
    std::map<std::string, FileRecord> records;  // files recorded with H
    std::vector<std::string> outputs;
};
bool ParseDiscManifest(const std::string& text, DiscManifest& manifest, std::string& why);
