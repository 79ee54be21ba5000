#pragma once
// How Windows starts an installer, as Microsoft documents it, for each
// Windows version: elevated (after the consent prompt), with the user's own
// rights, or elevated only for an administrator. One table for every
// installer kind the launcher can start: a Windows program (its manifest's
// requestedExecutionLevel, else installer detection), a script run by the
// command interpreter, and an installer package opened by the package
// starter (its context, per machine or per user, its summary's word count
// and the user interface level). Only an elevated installer can write below
// HKEY_USERS\.DEFAULT on Windows Vista and later.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "launcher/authoring/check/program_file.h"

enum class Rights {
    Elevated,                   // elevated, after Windows' consent prompt (an administrator's password for a standard user)
    User,                       // with the user's own rights, no prompt
    ElevatedForAdministrators,  // an administrator is asked and elevated; a standard user runs it with their own rights
};

// What the check read of an installer package.
struct PackageFacts {
    bool read = false;
    std::string why;  // when not read
    // The Property table's values; none where the table has no such row.
    std::optional<std::string> allUsers;        // ALLUSERS
    std::optional<std::string> installPerUser;  // MSIINSTALLPERUSER
    // The summary information's word count (PID 15), when it has one.
    std::optional<int32_t> wordCount;
};

inline PackageFacts Unread(std::string why) {
    PackageFacts facts;
    facts.why = std::move(why);
    return facts;
}

struct ElevationVerdict {
    const char* rule = "";  // stable, for scripts: which row of the table decided
    Rights xp = Rights::User;
    Rights vista = Rights::User;
    Rights windows7 = Rights::User;  // 7, 8, 8.1, 10 and 11
    std::string why;                 // what Windows does with it and why, one sentence
    std::string remedy;              // what makes it run elevated, when it does not
    std::string externalManifest;    // what Windows does with a .manifest file beside it, when one is there

    bool ElevatedOnVistaTo11() const { return vista == Rights::Elevated && windows7 == Rights::Elevated; }
};

// A Windows program; `fileName` as the system opens it, `external` the text
// of "PROGRAM.manifest" beside it when there is one.
ElevationVerdict ProgramElevation(const ProgramFile& program, const std::string& fileName,
                                  const std::optional<std::string>& external);
// A .bat or .cmd file.
ElevationVerdict ScriptElevation();
// A package opened by the package starter, with the arguments that follow
// the package's name (the user interface level, properties).
ElevationVerdict PackageElevation(const PackageFacts& package, const std::string& arguments);

// "elevated", "user", "administrators-only".
const char* RightsName(Rights rights);

// True for a key path below HKEY_USERS that only an elevated administrator
// may write on Vista and later: .DEFAULT and the system's own accounts.
bool NeedsAdministrator(const std::string& keyPath);
