#pragma once
// What the system's start call makes of a file named as a program: a
// Windows program (a PE image, whatever its extension), a batch file run by
// the command interpreter, or something it refuses. For a Windows program,
// what decides whether Windows Vista and later start it without asking for
// elevation: the execution level its embedded manifest requests and the
// texts that installer detection looks at (file name, version strings).

#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

enum class ProgramKind {
    Windows,     // a PE image: started whatever its extension
    Batch,       // .bat or .cmd, started through the command interpreter
    NotProgram,  // anything else: the start call fails
};

struct VersionString {
    std::string name;   // such as "ProductName"
    std::string value;  // as UTF-8
};

struct ProgramFile {
    ProgramKind kind = ProgramKind::NotProgram;
    std::string why;  // for NotProgram: what the file is instead
    bool image64 = false;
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

// An installer package (a name ending in ".msi", any case): a file the
// Windows Installer opens, not a program.
bool IsInstallerPackage(const std::string& name);

// True when the file begins with the compound-file signature that every
// installer package has; false for anything else (and an unreadable file).
bool HasPackageSignature(ReadableFile& file);

// True when the path's last part ('\\' or '/' apart) is `name`, compared
// without case as Windows compares file names.
bool IsFileNamed(const std::string& path, const std::string& name);
