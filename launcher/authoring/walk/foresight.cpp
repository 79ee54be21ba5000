/*
 * Flattens the check's JSON report into plain fields for the walk, with optional values the report
 * lacks becoming empty or false.
 */
#include "launcher/authoring/walk/foresight.h"

#include "launcher/authoring/check/report/check_outcome_json.h"

Foresight ReadForesight(const std::string& json) {
    Foresight foresight;
    CheckOutcome report;
    // After a failed read the other fields keep their defaults, installerStartable true among
    // them, so they say nothing about the disc.
    if (!ReadOutcomeJson(json, report, foresight.unread)) return foresight;
    foresight.installer = report.installer.program.value.value_or(std::string());
    foresight.installerStartable = report.installer.startable;
    if (const std::optional<OutcomeTarget>& target = report.target) {
        foresight.outcomeName = target->outcome;
        foresight.outcome = OutcomeNamed(foresight.outcomeName);
        foresight.programExists = target->installedProgramExists.value_or(false);
        foresight.installedProgram = target->installedProgram.value_or(std::string());
        foresight.programStarts = target->installedProgramStarts.value_or(false);
    }
    // The first finding of each code the walk acts on.
    for (auto it = report.findings.rbegin(); it != report.findings.rend(); ++it) {
        // Going backwards, an earlier finding overwrites a later one: of messages A then B under
        // one code, B is stored first and A replaces it.
        if (it->code == installerKindCode) foresight.installerKind = it->message;
        if (it->code == installerNotElevatedCode) foresight.notElevated = it->message;
    }
    return foresight;
}
