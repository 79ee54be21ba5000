#pragma once
// How the kit's commands end, the same for each: done (for the check: the
// launcher runs the disc as written), refused (the reasons are printed), not
// understood, or failed in the tool itself (out of memory, most likely; one
// line says so). The walk has statuses of its own from 0 to 3.

enum ExitStatus { exitDone = 0, exitRefused = 1, exitUsage = 2, exitFailed = 4 };
