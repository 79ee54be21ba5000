#pragma once
// The files a disc holds at its root beside the parameter file (whose name
// is the launcher's own, parameterFileName): what the kit writes and copies,
// and what the check looks for.

inline constexpr const char* launcherProgramName = "Tapstart.exe";
inline constexpr const char* autorunFileName = "autorun.inf";
inline constexpr const char* readmeFileName = "readme.txt";
inline constexpr const char* inspectorProgramName = "Kestrix.exe";
inline constexpr const char* cpuLibraryName = "cpuinf32.dll";
// Our starter for an installer package: the installer line names it, then
// the package.
inline constexpr const char* packageStarterName = "msistart.exe";
