#pragma once
// How the launcher starts a program: with the plain start call (WinExec),
// as always. Windows Vista and later refuse that call for a program that
// must run elevated (its manifest asks for it, or installer detection takes
// it for a setup program) when the launcher is not elevated itself; then the
// same program, arguments and current directory go to the shell's start,
// which asks the user's consent and starts it elevated.

#include <cstdint>
#include <string>

#include "launcher/core/launcher_services.h"

// What the plain start call leaves as the reason for such a refusal.
inline constexpr uint32_t elevationRequiredError = 740;  // ERROR_ELEVATION_REQUIRED

enum class StartOutcome {
    Started,
    Declined,    // the user said no to the consent prompt: nothing to tell
    NotStarted,  // any other failure, as the plain start call's
};

StartOutcome StartCommandLine(LauncherServices& services, const std::string& commandLine);
