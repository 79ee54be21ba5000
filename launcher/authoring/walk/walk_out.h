#pragma once
// The folder tapdisc walk writes its screenshots and report into. The walk
// replaces only what it wrote itself there: it records its outputs in a
// list in the folder, removes exactly those on the next walk (never
// following a symbolic link), and refuses a folder that is a link or holds
// files by its outputs' names that it did not write. The folder is held
// open from the claim on and locked against a second walk; the walk itself
// writes into a private folder, and its outputs are copied into the held
// one afresh at the end, so a link planted there meanwhile is never written
// through.

#include <memory>
#include <string>
#include <vector>

#include "launcher/authoring/files/held_folder.h"

// The list of the walk's outputs, in the folder.
inline constexpr const char* walkOutList = ".tapdisc-walk";

// Whether a file name is one the walk writes: disc-*.png, disc-*.bmp,
// walk.txt, installer-console.txt.
bool IsWalkOutputName(const std::string& name);

struct WalkOutClaim {
    bool claimed = false;
    std::string refusal;                // when not claimed: why, and what to do
    std::vector<std::string> removed;   // an earlier walk's outputs, removed
    // Claimed (not only looked at): the folder, held, and its lock.
    std::shared_ptr<const HeldFolder> folder;
    std::shared_ptr<const FolderLock> lock;
    std::vector<std::string> published;  // the outputs this walk put there
};

// Makes the folder (and missing parents) or takes the existing one, and
// removes an earlier walk's recorded outputs. With `look` only, it touches
// nothing: whether the folder would be claimed.
enum class WalkOutAct { Claim, Look };
WalkOutClaim ClaimWalkOut(const std::string& folder, WalkOutAct act = WalkOutAct::Claim);

// Puts the walk's outputs from `staged` (the private folder the walk wrote
// into) into the claimed folder, each written afresh and renamed into place
// beside nothing, then records them. False with the reasons (what another
// process put there meanwhile is left as it is and named).
bool PublishWalkOut(WalkOutClaim& claim, const std::string& staged, std::string& error);

// Records the outputs this walk put into the claimed folder; false with a
// reason.
bool RecordWalkOut(const WalkOutClaim& claim, std::string& error);
