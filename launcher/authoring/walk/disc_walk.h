#pragma once
// The walk through a disc, as a user would walk it from its CD-ROM drive:
// its plan (the steps every disc gets, then the disc's own from its steps
// file) and its judgement of each start of the launcher against what the
// authoring check, asked on the same machine just before, foresaw. It knows
// the machine only through a WalkDesktop.
//
// The first start (the product not installed): the installer, a message or
// a silent end. An installer is watched, never touched, unless a page limit
// says to press each of its pages' default buttons: when the registry value
// it should write appears, the next start's splash follows, then a click in
// the start region, the product's marker, a start while the product runs
// and the product's window closed. An installer that is still running when
// the wait runs out (it waits for its user) ends the walk there.
//
// Each step's screenshot (and each page pressed) is saved by the desktop.
// The walk stops at the first step that did not happen as foreseen, or that
// leaves nothing more to walk; the machine is left with the product not
// installed.

#include <string>

#include "launcher/authoring/walk/walk_desktop.h"
#include "launcher/authoring/walk/walk_steps.h"
#include "launcher/authoring/walk/walk_verdict.h"

struct WalkOptions {
    std::string drive = "D:\\";  // with its backslash
    std::string checker;         // tapcheck.exe, run before each start
    unsigned long installWaitMs = 30000;
    int pageLimit = 0;  // 0: nothing in the installer is pressed
    WalkSteps steps;
    unsigned long pauseMs = 0;  // after each step, for a walk to be followed on a screen
};

// The wait for an installer, watched or pressed through, when none is asked.
inline constexpr unsigned long defaultInstallWaitMs = 30000;
// Pressing through an installer's pages takes longer than watching one.
inline constexpr unsigned long defaultPagesWaitMs = 90000;
inline constexpr unsigned long defaultPageLimit = 20;

// Walks the disc, says each step and the verdict at its end, and answers
// the walk's exit status.
WalkStatus WalkDisc(WalkDesktop& desktop, const WalkOptions& options);
