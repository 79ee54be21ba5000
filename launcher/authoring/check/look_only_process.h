#pragma once
// The launcher's process as the check lets it run: its program file in the
// launcher's folder, files as the disc's setting finds them, and nothing
// changed: no directory is changed, no program started, the process not
// ended. What the launcher asked for is kept, and a start is answered as the
// check foresees it.

#include <functional>
#include <string>
#include <vector>

#include "launcher/authoring/check/disc_check.h"
#include "platform/processes/process_control.h"

class LookOnlyProcess : public ProcessControl {
public:
    // `foresee` answers a start as WinExec would (above 31: started); none:
    // nothing starts.
    explicit LookOnlyProcess(const DiscSetting& setting, std::function<unsigned(const std::string&)> foresee = {})
        : where(setting), answer(std::move(foresee)) {}

    LengthAnswer ModulePath() override;
    LengthAnswer CurrentDirectory() override { return {}; }
    bool ChangeDirectory(const std::string& path) override;
    bool IsFile(const std::string& path) override { return where.isFile(path); }
    unsigned StartProgram(const std::string& commandLine) override;
    void ExitProcess(unsigned) override { ended = true; }

    // What the launcher asked for, in its order.
    std::vector<std::string> started;      // command lines
    std::vector<unsigned> answers;         // as foreseen, one a start
    std::vector<std::string> directories;  // folders it would have made current
    bool ended = false;

private:
    const DiscSetting& where;
    std::function<unsigned(const std::string&)> answer;
};
