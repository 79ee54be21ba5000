/*
 * Tries the plain start call first and turns to the shell only when that call was refused for want
 * of elevation. The program is then searched for again, because the shell needs the file, its
 * arguments and the current directory separately, and the shell's answer becomes the outcome.
 */
#include "launcher/core/program_start.h"

#include "launcher/core/program_search.h"

StartOutcome StartCommandLine(LauncherServices& services, const std::string& commandLine) {
    ProcessControl& process = services.process;
    if (process.StartProgram(commandLine) > lastStartError) return StartOutcome::Started;
    if (process.StartError() != elevationRequiredError || services.shellStart == nullptr) {
        return StartOutcome::NotStarted;
    }
    // The shell's start takes the program and its arguments apart: split as
    // the plain call found the program it refused.
    const ProgramSearch search =
        ProgramStartedBy(commandLine, services.codePage, [&](const std::string& name) { return process.IsFile(name); });
    if (search.found.empty()) return StartOutcome::NotStarted;
    // A length of 0 is a failed query and one that reaches the buffer size a path that did not
    // fit; both hand the shell an empty folder.
    const LengthAnswer current = process.CurrentDirectory();
    const std::string folder =
        current.length > 0 && current.length < currentDirectoryBufferSize ? current.text.substr(0, current.length) : "";
    switch (services.shellStart->StartElevated(search.found, search.arguments, folder).status) {
    case ShellStartStatus::Started: return StartOutcome::Started;
    case ShellStartStatus::Declined: return StartOutcome::Declined;
    case ShellStartStatus::Failed: break;
    }
    return StartOutcome::NotStarted;
}
