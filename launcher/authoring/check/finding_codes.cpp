/*
 * Looks up the pair: installer-package passes as Error or Note, not Warning.
 */
#include "launcher/authoring/check/finding_codes.h"

bool FindingListed(Severity severity, const std::string& code) {
    for (const FindingCodeRow& row : findingCodes) {
        if (row.severity == severity && code == row.code) return true;
    }
    return false;
}
