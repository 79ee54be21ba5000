#pragma once

// Libraries that are loaded by name from now on, by the program or by the
// system on its behalf, are looked for in the system folder only where the
// system offers that (Windows 8, and Vista or 7 updated); elsewhere the
// current directory is taken out of the search. Process-wide: called once,
// first thing at start.
void NarrowLibrarySearch();
