#pragma once
// How the kit's commands end, the same for each: done (for the check: the
// launcher runs the disc as written), refused (the reasons are printed), or
// not understood.

enum ExitStatus { exitDone = 0, exitRefused = 1, exitUsage = 2 };
