// The walk's steps file reader over any bytes. Besides the sanitizers,
// checks that what it accepts holds to the file's rules: no more steps than
// its limit, screenshot names fit for a file name, programs below the
// disc's root, and an error with its line for what it refuses.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/walk/walk_steps.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    WalkSteps steps;
    std::string error;
    if (!ParseWalkSteps(text, steps, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(steps.steps.size() <= walkStepsLimit);
    for (const OwnStep& step : steps.steps) {
        Check(!step.shot.empty() && step.shot.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") ==
                                        std::string::npos);
        if (step.kind == OwnStep::Kind::Opens) {
            Check(!step.program.empty() && step.program.find(':') == std::string::npos && step.program[0] != '\\');
            const std::string wrapped = "\\" + step.program + "\\";
            Check(wrapped.find("\\..\\") == std::string::npos && wrapped.find("\\\\") == std::string::npos);
        }
    }
    return 0;
}
