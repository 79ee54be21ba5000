#include "launcher/authoring/walk/foresight.h"

#include "launcher/authoring/check/report/check_outcome_json.h"

Foresight ReadForesight(const std::string& json) {
    Foresight foresight;
    CheckOutcome report;
    if (!ReadOutcomeJson(json, report, foresight.unread)) return foresight;
    if (report.target) {
        foresight.outcomeName = report.target->outcome;
        foresight.outcome = OutcomeNamed(foresight.outcomeName);
        foresight.programExists = report.target->installedProgramExists.value_or(false);
    }
    foresight.installer = report.installer.program.value.value_or(std::string());
    return foresight;
}
