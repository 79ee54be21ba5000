#pragma once
// The walk's judgement: what a start of the launcher was seen to do against
// what the check foresaw, why a walk stopped before its last step and what
// the author can do about it, and the walk's exit status.

#include <string>

#include "launcher/authoring/check/target/target_decision.h"

// What a start of the launcher was seen to do.
enum class Seen { Installer, Message, Silent, Splash, Hung };

// Whether what was seen is what the check's outcome stands for; `message`
// is the text of the launcher's message box when one was seen.
bool AsForeseen(TargetOutcome outcome, Seen seen, const std::string& message);

// The screenshot's name for what was seen.
const char* ShotName(Seen seen);

// Why a walk ended before its last step although each step it walked went
// as foreseen.
enum class WalkStop {
    InstalledNothing,     // the first start showed a message or ended: nothing installs
    InstallerWaits,       // the installer still waits for its user when the wait ran out
    PageLimit,            // pressing through its pages: the page limit ran out
    PagesTimeRanOut,      // pressing through its pages: the time ran out
    PageStuck,            // pressing through its pages: a page did not go on, or showed no button to press
                          // until the time ran out
    NoSplash,             // the next start showed no splash
    NoStartRegion,        // the start region shows nothing to click
    ProductDidNotStart,   // the installer started instead of the product, as foreseen
};

// A message's lines on one line of the report.
std::string OneLine(const std::string& text);
// "1 page", "3 pages".
std::string Pages(int count);

// What the author can do about it, one sentence.
const char* WalkStopAdvice(WalkStop stop);

// The exit status of tapdisc walk and of the walker it runs.
enum WalkStatus {
    walkComplete = 0,      // every step walked, each as foreseen
    walkNotAsForeseen = 1, // a step did not happen as the check foresaw
    walkNotMade = 2,       // a usage error, or the walk could not be made (a disc refused)
    walkIncomplete = 3,    // each step walked went as foreseen, but not every step could be walked
    // Every step walked as foreseen under Wine, but the check foretells that
    // on Windows Vista to 11 the installer will not run elevated, so cannot
    // record the product there: Wine elevated it, Windows will not.
    walkOnlyUnderWine = 4,
};
