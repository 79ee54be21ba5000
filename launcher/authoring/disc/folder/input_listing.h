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
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"

struct ListingLimits {
    size_t files = 100000;  // files and folders
    uint64_t bytes = 8500000000;  // a dual-layer DVD, the most a disc holds
    // Folders below a copied folder: one more than a disc holds, so that the
    // name check says which folder is too deep.
    size_t depth = 8;
    size_t problems = 20;  // then the listing stops: the author has enough to see to
};

struct ListedFile {
    std::string source;  // build machine path
    std::string name;    // on the disc, '/' apart
    uint64_t size = 0;
};

struct InputListing {
    std::vector<DiscName> names;    // every file and folder, in a stable order
    std::vector<ListedFile> files;  // what to copy
    uint64_t bytes = 0;
    std::vector<std::string> problems;  // none: everything listed can be copied
};

// Adds `source` as `name` on the disc (a file, or a folder and all below it).
void ListInput(const std::string& source, const std::string& name, const ListingLimits& limits, InputListing& listing);

// Copies a listed file to `target`, which must not exist yet: only a regular
// file of the listed size is read, never through a link at its end, and the
// target is created afresh, never through one either. False with the reason.
bool CopyListedFile(const ListedFile& file, const std::string& target, std::string& why);
