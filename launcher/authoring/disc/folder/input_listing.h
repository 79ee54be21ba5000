#pragma once
// What of the build machine goes onto a disc: the files and folders the
// description names, listed as they are, within limits checked while
// listing, so that a refusal comes in bounded time and memory whatever the
// description points at (host builds only).
//
// A path the description names is taken as the author wrote it, a link
// followed. Inside a folder nothing is followed: a link there is refused
// (its copy would put files from elsewhere on the disc without a word), as
// is anything but a regular file or a folder (a FIFO would hang the copy, a
// device never end).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"
#include "launcher/authoring/files/content_hash.h"
#include "launcher/authoring/files/held_folder.h"

struct ListingLimits {
    size_t files = 100000;  // files and folders
    uint64_t bytes = 8500000000;  // a dual-layer DVD, the most a disc holds
    // Folders below a copied folder: one more than a disc holds, so that the
    // name check says which folder is too deep.
    size_t depth = 8;
    size_t problems = 20;  // then the listing stops: the author has enough to see to
};

struct ListedFile {
    std::string source;  // build machine path, for messages
    std::string name;    // on the disc, '/' apart
    uint64_t size = 0;
    // The named folder it lies in, held since it was listed, and its path
    // below it; none for a file named itself.
    std::shared_ptr<const HeldFolder> root;
    std::string below;
    FileStamp stamp;  // what was listed: the copy reads only that file
};

struct InputListing {
    std::vector<DiscName> names;    // every file and folder, in a stable order
    std::vector<ListedFile> files;  // what to copy
    uint64_t bytes = 0;
    std::vector<std::string> problems;  // none: everything listed can be copied
};

// Adds `source` as `name` on the disc (a file, or a folder and all below it).
void ListInput(const std::string& source, const std::string& name, const ListingLimits& limits, InputListing& listing);

// How a copy goes into the disc folder: over the file there when it is
// still `replacing` (else the name must be free), dated `dated`, with the
// hash of what it wrote.
struct CopyInto {
    std::optional<FileIdentity> replacing;
    int64_t dated = 0;
    ContentHash hash;
};

// Copies a listed file to `target` below `disc`: only the very file listed
// is read, of the listed size, from its held folder with no link followed on
// the way, and the target is written afresh and renamed into place, never
// through a link either. False with the reason.
bool CopyListedFile(const ListedFile& file, const HeldFolder& disc, const std::string& target, CopyInto& into,
                    std::string& why);

// The listed file's content hash, read as CopyListedFile reads it; false
// with the reason when it is no longer the very file listed.
bool HashListedFile(const ListedFile& file, ContentHash& hash, std::string& why);
