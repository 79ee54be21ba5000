#pragma once
// What the system's start call makes of a file named as a program: a
// Windows program (a PE image, whatever its extension), a batch file run by
// the command interpreter, or something it refuses. For a Windows program,
// what decides whether Windows Vista and later start it without asking for
// elevation: the execution level its embedded manifest requests and the
// texts that installer detection looks at (file name, version strings).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

enum class ProgramKind {
    Windows,     // a PE program image: started whatever its extension
    Batch,       // .bat or .cmd, started through the command interpreter
    NotProgram,  // anything else (a DLL too): the start call fails
};

// The processors a program image is built for (its header's machine type),
// and those of the Windows it runs on.
inline constexpr uint16_t machineX86 = 0x14C;
inline constexpr uint16_t machineX64 = 0x8664;
inline constexpr uint16_t machineArm64 = 0xAA64;

struct VersionString {
    std::string name;   // such as "ProductName"
    std::string value;  // as UTF-8
};

struct ProgramFile {
    ProgramKind kind = ProgramKind::NotProgram;
    std::string why;  // for NotProgram: what the file is instead
    bool image64 = false;   // a PE32+ header
    uint16_t machine = 0;   // for Windows: the machine type, machineX86 and the like
    bool manifest = false;  // an embedded process manifest (resource 1)
    // The manifest's requestedExecutionLevel, as written; none without one.
    std::optional<std::string> executionLevel;
    bool nsis = false;  // the manifest names NSIS's installer as the program
    std::vector<VersionString> versionStrings;
};

// `name` is the program file's name as the system opens it (for the
// extension and installer detection's look at the name).
ProgramFile ReadProgramFile(ReadableFile& file, const std::string& name);

// A manifest's requestedExecutionLevel, as written (UTF-8 or UTF-16); none
// when it asks for none.
std::optional<std::string> ManifestLevel(const std::string& bytes);

// Whether Windows on the processor `native` (machineX86 for 32-bit Windows)
// starts a Windows program built for `machine` from the launcher, a 32-bit
// x86 program: x86 programs everywhere, x64 ones on 64-bit Windows (and on
// Windows for ARM, which emulates them), ARM64 ones on Windows for ARM.
bool StartsOn(uint16_t machine, uint16_t native);
// Where a program of this machine type starts, for a check that does not
// know the target: "64-bit Windows" and the like; empty where every
// Windows that runs the launcher starts it.
std::string StartsOnlyOn(uint16_t machine);

// An installer package (a name ending in ".msi", any case): a file the
// Windows Installer opens, not a program.
bool IsInstallerPackage(const std::string& name);

// True when the file begins with the compound-file signature that every
// installer package has; false for anything else (and an unreadable file).
bool HasPackageSignature(ReadableFile& file);

// True when the path's last part ('\\' or '/' apart) is `name`, compared
// without case as Windows compares file names.
bool IsFileNamed(const std::string& path, const std::string& name);
