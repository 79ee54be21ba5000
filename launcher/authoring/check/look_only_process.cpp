/*
 * Answers the launcher's calls by recording them: wanted folders and command lines are kept in
 * call order, and each start adds one entry to both `started` and `answers`.
 */
#include "launcher/authoring/check/look_only_process.h"

#include "launcher/authoring/disc_files.h"

LengthAnswer LookOnlyProcess::ModulePath() {
    const std::string path = where.launcherFolder + launcherProgramName;
    return {static_cast<uint32_t>(path.size()), path};
}

bool LookOnlyProcess::ChangeDirectory(const std::string& path) {
    directories.push_back(path);
    return false;
}

unsigned LookOnlyProcess::StartProgram(const std::string& commandLine) {
    started.push_back(commandLine);
    answers.push_back(answer ? answer(commandLine) : 0);
    return answers.back();
}
