/*
 * Judges what rights Windows gives an installer and words the reason, with one function each for a
 * program, a script and a package. Each starts from a fresh ElevationVerdict, whose rights all
 * begin as User, and changes vista and windows7 where a rule calls for it; xp keeps its starting
 * value. The rules are tried in a fixed order and the first that applies decides, so the order of
 * the branches is part of the result. The facts arrive already read, in ProgramFile and
 * PackageFacts.
 */
#include "launcher/authoring/check/elevation.h"

#include <algorithm>
#include <iterator>

#include "launcher/msistart/ui_level.h"
#include "platform/files/text_utils.h"

namespace {

// Either slash ends a folder's name, so D:\sub/tool.exe gives tool.exe. A path without a slash
// comes back whole, and one that ends in a slash gives an empty text.
std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Installer detection (32-bit programs asking for no execution level) looks
// for these words in the file name and in these version texts.
constexpr const char* installerWords[] = {"install", "setup", "update", "patch"};
// These names are matched in full and with case; a version text under another name is passed over.
constexpr const char* detectedStrings[] = {"CompanyName", "ProductName", "FileDescription", "OriginalFilename",
                                           "InternalName"};

// Finds a word anywhere in the text, also inside a longer one: "Dispatcher" holds "patch". The
// order of installerWords decides between several, so "Update Setup" gives "setup". The pointer
// leads to a literal of that table and stays valid after the text is gone; null means that no word
// was found.
const char* InstallerWord(const std::string& text) {
    const std::string lower = AsciiLower(text);
    for (const char* word : installerWords) {
        if (lower.find(word) != std::string::npos) return word;
    }
    return nullptr;
}

const std::string prompt = "after Windows' consent prompt (an administrator's password for a standard user)";

// NSIS writes the manifest itself from the script, so the advice there is a script line rather
// than a manifest embedded by hand.
std::string ManifestRemedy(const ProgramFile& program) {
    if (program.nsis) {
        return "write RequestExecutionLevel admin in the NSIS script and build it again, so that its manifest asks "
               "for requireAdministrator";
    }
    return "embed a manifest asking for requireAdministrator in the program (docs/installers.md)";
}

// Leaves xp alone: the consent prompt came with Windows Vista.
void Everywhere(ElevationVerdict& verdict, Rights rights) { verdict.vista = verdict.windows7 = rights; }

// A property set on msiexec's command line (NAME=value, the value quoted or
// up to a blank), which overrides the package's Property table.
std::optional<std::string> CommandLineProperty(const std::string& arguments, const std::string& name) {
    // The last setting of a name wins, as found is overwritten: ALLUSERS=2 ALLUSERS=1 gives 1. A
    // name set to nothing (ALLUSERS=) gives an empty text, not none, and so still overrides the
    // package's value.
    std::optional<std::string> found;
    for (size_t at = 0; at < arguments.size();) {
        at = arguments.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        size_t end = at;
        bool quoted = false;
        // A blank ends the word only outside quotes, so DIR="C:\My App" ALLUSERS=1 is two words. A
        // quote left open runs to the end of the arguments.
        while (end < arguments.size() && (quoted || (arguments[end] != ' ' && arguments[end] != '\t'))) {
            if (arguments[end] == '"') quoted = !quoted;
            ++end;
        }
        const std::string word = arguments.substr(at, end - at);
        // The name ends at the first equals sign, so a value may hold further ones. The compare
        // covers that whole part: ALLUSERS2=1 does not match ALLUSERS.
        const size_t equals = word.find('=');
        // Property names are upper case on the command line; msiexec takes them so.
        if (equals != std::string::npos && word.compare(0, equals, name) == 0) {
            std::string value = word.substr(equals + 1);
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            found = value;
        }
        // The word holds at least one character, so each round moves on and the loop ends.
        at = end;
    }
    return found;
}

}  // namespace

const char* RightsName(Rights rights) {
    // Without a default label a compiler can warn when Rights gains a value that has no name here;
    // the empty text below is for a value outside the enumeration.
    switch (rights) {
        case Rights::Elevated: return "elevated";
        case Rights::User: return "user";
        case Rights::ElevatedForAdministrators: return "administrators-only";
    }
    return "";
}

// Compares the first part of the path whole and without case, after dropping leading backslashes:
// \.DEFAULT\Software is true, .DEFAULTS\Software is false. The three S-1-5 names are the accounts
// LocalSystem, LocalService and NetworkService.
bool NeedsAdministrator(const std::string& keyPath) {
    // For an empty path, or one of backslashes alone, the search gives npos, on which substr would
    // throw; std::min turns it into the length, and the key is then empty.
    std::string key = AsciiLower(keyPath.substr(std::min(keyPath.find_first_not_of('\\'), keyPath.size())));
    const std::string first = key.substr(0, key.find('\\'));
    return first == ".default" || first == "s-1-5-18" || first == "s-1-5-19" || first == "s-1-5-20";
}

// The manifest's execution level is judged first, then the 64-bit exemption, then installer
// detection by file name and version texts. The remedy is filled in on every path, also for a
// program that is elevated already, so its presence does not mean that elevation is lacking.
ElevationVerdict ProgramElevation(const ProgramFile& program, const std::string& fileName,
                                  const std::optional<std::string>& external) {
    ElevationVerdict verdict;
    const std::string base = LastPart(fileName);
    if (external) {
        verdict.externalManifest =
            program.manifest
                ? "the manifest file " + base + ".manifest beside it changes nothing: Windows Vista and later take "
                  "the manifest embedded in the program before one beside it"
                : "Windows takes the manifest file " + base + ".manifest beside it, as the program embeds none "
                  "(an embedded manifest would come first)";
    }
    // The manifest that counts: the embedded one, else the file beside it.
    const std::optional<std::string> level =
        program.manifest ? program.executionLevel : external ? ManifestLevel(*external) : std::nullopt;
    // An embedded manifest without a level still shuts out the file beside it: level is then none
    // even if that file asks for requireAdministrator, and the judgement goes on to installer
    // detection.
    const std::string whose = program.manifest ? "its manifest" : "the manifest file beside it";
    verdict.remedy = ManifestRemedy(program);
    // A level that is named, even an unknown one, returns from this block, so installer detection
    // is reached only without one. The level names are compared with case.
    if (level) {
        if (*level == "requireAdministrator") {
            verdict.rule = "manifest-require-administrator";
            Everywhere(verdict, Rights::Elevated);
            verdict.why = whose + " asks for requireAdministrator: Windows elevates it " + prompt;
        } else if (*level == "highestAvailable") {
            verdict.rule = "manifest-highest-available";
            Everywhere(verdict, Rights::ElevatedForAdministrators);
            verdict.why = whose + " asks for highestAvailable: Windows elevates it for an administrator, after the "
                                  "consent prompt, but a standard user runs it with their own rights, without a prompt";
        } else if (*level == "asInvoker") {
            verdict.rule = "manifest-as-invoker";
            verdict.why = whose + " asks for asInvoker: Windows runs it with the user's own rights, without a prompt, "
                                  "and its installer detection leaves it alone";
        } else {
            verdict.rule = "manifest-unknown-level";
            verdict.why = whose + " asks for the execution level \"" + *level +
                          "\", which Windows does not know (asInvoker, highestAvailable and requireAdministrator "
                          "are the levels): it does not elevate it";
        }
        return verdict;
    }
    const std::string without = program.manifest ? "its manifest asks for no execution level"
                                : external       ? "neither it nor the manifest file beside it asks for an execution level"
                                                 : "it has no manifest asking for an execution level";
    // Stands before the search for words, so a 64-bit setup.exe keeps the user's own rights.
    if (program.image64) {
        verdict.rule = "no-level-64-bit";
        verdict.why = without + " and it is a 64-bit program, which Windows' installer detection does not look at: "
                                "Windows runs it with the user's own rights, without a prompt";
        return verdict;
    }
    std::string detected;
    // Version texts are looked at only when the file name holds no word. The first match is kept
    // as wording, and detected left empty means that there was none.
    if (const char* word = InstallerWord(base)) {
        detected = "its file name " + base + " holds \"" + word + "\"";
    } else {
        for (const VersionString& s : program.versionStrings) {
            const bool looked = std::find_if(std::begin(detectedStrings), std::end(detectedStrings),
                                             [&](const char* n) { return s.name == n; }) != std::end(detectedStrings);
            const char* word = looked ? InstallerWord(s.value) : nullptr;
            if (!word) continue;
            detected = "its version text " + s.name + " \"" + s.value + "\" holds \"" + word + "\"";
            break;
        }
    }
    if (!detected.empty()) {
        verdict.rule = "installer-detection";
        Everywhere(verdict, Rights::Elevated);
        verdict.why = without + " and " + detected +
                      ", so Windows' installer detection takes it for a setup program and elevates it " + prompt +
                      " (a policy turns that detection off, by default on machines joined to a domain: a "
                      "requireAdministrator manifest is surer)";
        return verdict;
    }
    verdict.rule = "no-level";
    verdict.why = without + " and neither its file name nor its version texts hold a word that Windows' installer "
                            "detection looks for (install, setup, update, patch): Windows runs it with the user's "
                            "own rights, without a prompt (its detection also looks for byte sequences Microsoft "
                            "does not list, which no one can rely on)";
    return verdict;
}

// Takes no facts, since the answer is the same for every script: the rights stay at User.
ElevationVerdict ScriptElevation() {
    ElevationVerdict verdict;
    verdict.rule = "script";
    verdict.why = "the command interpreter (cmd.exe) runs a script with the user's own rights, in a console window, "
                  "without a prompt; whether it then starts a program that asks for elevation itself the check "
                  "cannot know, and only such a program could write there";
    verdict.remedy = "name on line 3 a program whose manifest asks for requireAdministrator (the one the script "
                     "starts, or one that does the script's work)";
    return verdict;
}

// Silent arguments are judged ahead of the package's own facts, so even a package that could not
// be read counts as elevated with them. Only then come the unread package and the value of
// ALLUSERS.
ElevationVerdict PackageElevation(const PackageFacts& package, const std::string& arguments) {
    ElevationVerdict verdict;
    if (MsiSilent(arguments.c_str())) {
        // The package starter starts the Windows Installer through the
        // shell's elevated start itself: no user interface means no consent
        // prompt of the Windows Installer's own.
        verdict.rule = "package-silent";
        Everywhere(verdict, Rights::Elevated);
        verdict.why = "its arguments ask for no user interface, so the package starter starts the Windows Installer "
                      "elevated itself: the user sees one consent prompt naming Windows Installer (an "
                      "administrator's password for a standard user), then the package installs without a window";
        return verdict;
    }
    if (!package.read) {
        verdict.rule = "package-unread";
        verdict.why = "the check could not read the package (" + package.why +
                      "), so it cannot tell whether it installs per machine";
        verdict.remedy = "make it a per-machine package (docs/installers.md)";
        return verdict;
    }
    const std::optional<std::string> fromLine = CommandLineProperty(arguments, "ALLUSERS");
    // Missing in both places becomes an empty text. ALLUSERS= in the arguments is empty too and
    // hides a 1 in the table, so the package then counts as per user.
    const std::string allUsers = fromLine.value_or(package.allUsers.value_or(""));
    const std::string perUser =
        CommandLineProperty(arguments, "MSIINSTALLPERUSER").value_or(package.installPerUser.value_or(""));
    const std::string where = fromLine ? "its arguments" : "its Property table";
    verdict.remedy = "make it a per-machine package: InstallScope=\"perMachine\" in the WiX source (ALLUSERS=1 in "
                     "its Property table), or ALLUSERS=1 in the arguments";
    // A word count of 2 lacks the bit (2 & 8 is 0), while 10 has it (8 + 2). Without a word count
    // the bit counts as not set.
    const bool noElevationBit = package.wordCount && (*package.wordCount & 8);
    // Does more than answer: it writes rule, why and, with the bit set, remedy into the verdict
    // before it returns the rights. It may therefore run only in the branch that decides.
    const auto perMachine = [&](const std::string& context) {
        if (noElevationBit) {
            verdict.rule = "package-no-elevation";
            verdict.why = context + ", but its summary's word count says it needs no elevated rights (bit 8): the "
                                    "Windows Installer asks for no consent and installs it with the user's own rights";
            verdict.remedy = "build it without that bit (drop InstallPrivileges=\"limited\" from WiX's Package "
                             "element), or give it /qn in the arguments so that the package starter starts it "
                             "elevated";
            return Rights::User;
        }
        verdict.rule = "package-per-machine";
        verdict.why = context + ": the Windows Installer asks for consent itself (an administrator's password for a "
                                "standard user) and installs it elevated";
        return Rights::Elevated;
    };
    if (allUsers == "1") {
        Everywhere(verdict, perMachine("it installs per machine (ALLUSERS=1 in " + where + ")"));
    } else if (allUsers == "2") {
        // Windows 7 and later read MSIINSTALLPERUSER; Vista installs per
        // machine for an administrator only, per user for a standard user.
        const bool user = perUser == "1";
        // With user true perMachine is not called, and rule and why are filled in below.
        verdict.windows7 = user ? Rights::User : perMachine("it installs per machine (ALLUSERS=2 in " + where + ")");
        // ALLUSERS=2 has three outcomes. With MSIINSTALLPERUSER=1, windows7 is User and vista
        // ElevatedForAdministrators; without it, Elevated and ElevatedForAdministrators; without
        // it but with bit 8 set, User for both. None of them makes ElevatedOnVistaTo11 true.
        verdict.vista = verdict.windows7 == Rights::User && !user ? Rights::User : Rights::ElevatedForAdministrators;
        if (user) {
            verdict.rule = "package-per-user";
            verdict.why = "ALLUSERS=2 and MSIINSTALLPERUSER=1 make it install per user on Windows 7 and later, with "
                          "the user's own rights and without a prompt (on Vista per machine for an administrator "
                          "and per user for a standard user)";
        } else {
            // Appends to the sentence that perMachine has written above, so that call must come
            // first.
            verdict.why += " on Windows 7 and later; on Vista ALLUSERS=2 installs per machine for an administrator, "
                           "per user with the user's own rights for a standard user";
        }
    } else {
        // An empty ALLUSERS and values other than 1 and 2 end here, with the rights left at User.
        verdict.rule = "package-per-user";
        verdict.why = (allUsers.empty() ? "it installs per user (" + where + " sets no ALLUSERS)"
                                        : "its ALLUSERS=" + allUsers + " is no value the Windows Installer documents "
                                                                       "(1 or 2), and it installs per user") +
                      ": the Windows Installer installs it with the user's own rights, without a prompt";
    }
    return verdict;
}
