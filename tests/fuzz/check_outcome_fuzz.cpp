// The reading of the check's JSON report (the walk's) over any bytes.
// Besides the sanitizers, checks that what it reads, written again by either
// writer, reads back the same, and that both writers agree.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "launcher/authoring/check/report/check_outcome_json.h"
#include "launcher/authoring/check/report/check_outcome_writer.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckOutcome outcome;
    std::string error;
    if (!ReadOutcomeJson(text, outcome, error)) {
        Check(!error.empty());
        return 0;
    }
    const std::string byHand = WriteOutcomeByHand(outcome);
    Check(nlohmann::ordered_json::parse(byHand) == nlohmann::ordered_json::parse(WriteOutcomeJson(outcome)));
    CheckOutcome again;
    Check(ReadOutcomeJson(byHand, again, error));
    Check(again == outcome);
    Check(ReadOutcomeJson(WriteOutcomeJson(outcome), again, error));
    Check(again == outcome);
    return 0;
}
