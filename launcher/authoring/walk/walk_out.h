#pragma once
// The folder tapdisc walk writes its screenshots and report into. The walk
// replaces only what it wrote itself there: it records its outputs in a
// list in the folder, removes exactly those on the next walk (never
// following a symbolic link), and refuses a folder that is a link or holds
// files by its outputs' names that it did not write.

#include <string>
#include <vector>

// The list of the walk's outputs, in the folder.
inline constexpr const char* walkOutList = ".tapdisc-walk";

// Whether a file name is one the walk writes: disc-*.png, disc-*.bmp,
// walk.txt.
bool IsWalkOutputName(const std::string& name);

struct WalkOutClaim {
    bool claimed = false;
    std::string refusal;                // when not claimed: why, and what to do
    std::vector<std::string> removed;   // an earlier walk's outputs, removed
};

// Makes the folder (and missing parents) or takes the existing one, and
// removes an earlier walk's recorded outputs. With `look` only, it touches
// nothing: whether the folder would be claimed.
enum class WalkOutAct { Claim, Look };
WalkOutClaim ClaimWalkOut(const std::string& folder, WalkOutAct act = WalkOutAct::Claim);

// Records the walk's outputs now in the folder; false with a reason.
bool RecordWalkOut(const std::string& folder, std::string& error);
