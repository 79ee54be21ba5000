/*
 * Matches what a start of the launcher was seen to do against the outcome the check foresaw, and
 * supplies the wording a walk needs around that verdict. AsForeseen gives the yes or no; the other
 * functions turn an enum value, a message or a count into text. They keep no state, so they can be
 * called in any order.
 */
#include "launcher/authoring/walk/walk_verdict.h"

#include "launcher/core/launcher_services.h"

// Seen::Hung satisfies no outcome, so a hung launcher is never as foreseen. Both kinds of message
// box arrive as Seen::Message and differ only in their text, which must equal the launcher's own
// constant exactly.
bool AsForeseen(TargetOutcome outcome, Seen seen, const std::string& message) {
    switch (outcome) {
        case TargetOutcome::StartsInstaller: return seen == Seen::Installer;
        case TargetOutcome::ShowsSplash: return seen == Seen::Splash;
        case TargetOutcome::EndsSilently:
        case TargetOutcome::BringsOtherForward: return seen == Seen::Silent;
        case TargetOutcome::RefusesParameters: return seen == Seen::Message && message == badParameterFileText;
        case TargetOutcome::InstallerNotFound:
        case TargetOutcome::PictureNotFound: return seen == Seen::Message && message == fileNotFoundText;
    }
    return false;
}

const char* ShotName(Seen seen) {
    switch (seen) {
        case Seen::Installer: return "installer";
        case Seen::Message: return "message";
        case Seen::Silent: return "silent";
        case Seen::Splash: return "splash";
        case Seen::Hung: return "hung";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "start";
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        // A run of CRs and LFs becomes one separator, so "a\r\n\r\nb" gives "a / b". The inner
        // loop stops on the run's last character, and the outer ++i then steps past it.
        if (text[i] == '\r' || text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
            line += " / ";
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string Pages(int count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

// The texts name parameter file lines by number: 3 is the installer and 5 the launch region in
// parameterLines, so renumbering that table means rewording these.
const char* WalkStopAdvice(WalkStop stop) {
    switch (stop) {
        case WalkStop::InstalledNothing:
            return "the launcher starts no installer from this disc; the check (tapcheck) says why, and line 3 "
                   "must name the installer on the disc";
        case WalkStop::InstallerWaits:
            return "give line 3 the installer's silent switch (the description's arguments; docs/installers.md "
                   "lists those of the common kinds), or walk it again with --press-defaults to press each "
                   "page's default button";
        case WalkStop::PageLimit:
            return "the installer shows more pages than --pages allows: raise it, or give line 3 the installer's "
                   "silent switch";
        case WalkStop::PagesTimeRanOut:
            return "the installer did not finish in the time --install-wait allows: raise it, or give line 3 the "
                   "installer's silent switch";
        case WalkStop::PageStuck:
            return "this page needs its user (its default button is missing or disabled, or it did not go on "
                   "when pressed): give line 3 the installer's silent switch; if it was still at work, raise "
                   "--install-wait";
        case WalkStop::NoSplash:
            return "the check (tapcheck) says why the launcher shows no splash";
        case WalkStop::NoStartRegion:
            return "line 5 (the description's start) must give a start region inside the picture";
        case WalkStop::ProductDidNotStart:
            return "the installer must install the program its registry value names";
    }
    return "";
}
