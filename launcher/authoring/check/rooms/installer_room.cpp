// The installer's room: where the installer line points, what the system starts for the
// command the launcher builds from it, and whether Windows starts it
// without asking for elevation.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "launcher/authoring/check/look_only_process.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/disc_files.h"
#include "launcher/core/program_search.h"
#include "launcher/core/startup.h"

namespace {

constexpr int installerLine = LineNumber(&LaunchParameters::installerPath);
// Manifests are a few kilobytes; more is no manifest Windows reads.
constexpr size_t maxManifestBytes = 1 << 16;

// The installer line is added to the launcher's folder: a path that leaves
// it, or that is written as if it stood alone, names no file of the disc.
void CheckInstallerLine(const std::string& line, const CodePage& codePage, Findings& findings) {
    // Only the text before the first space is judged as a path, so dots or slashes among the
    // arguments raise nothing.
    const size_t space = FindCharacter(line, ' ', 0, codePage);
    const std::string program = line.substr(0, space);
    std::string foreign = ForeignPath(program, codePage);
    // A leading separator is looked at only when ForeignPath had nothing to say, so its more exact
    // wording is kept.
    if (foreign.empty() && !program.empty() && IsSeparator(program[0])) foreign = "a path from the drive's root";
    if (!foreign.empty()) {
        findings.Add(Severity::Warning, "installer-path", installerLine,
                     "the installer is named with " + foreign + ", but line " + std::to_string(installerLine) +
                         " is added to the launcher's folder as it stands: a disc names its own "
                         "files, relative to the launcher");
        return;
    }
    // Counts how deep below the launcher's folder the path stands after each part. a\b\..\c goes
    // 1, 2, 1, 2 and passes; a\..\..\c goes 1, 0, -1 and is reported. Testing inside the loop also
    // catches a path that leaves the folder and comes back, such as ..\disc\setup.exe, whose final
    // depth is not negative.
    int depth = 0;
    for (const std::string& part : PathParts(program, codePage)) {
        if (part == "..") --depth;
        else if (!part.empty() && part != ".") ++depth;
        if (depth < 0) {
            findings.Add(Severity::Warning, "installer-path", installerLine,
                         "the installer's path leaves the launcher's folder with \"..\": a disc names its own "
                         "files, below the launcher's folder");
            return;
        }
    }
}

// The package starter opens the package its arguments name first, beside it,
// with the system's Windows Installer.
// `subject` becomes the package's path, as the installer findings name it.
// The starter finds its folder by its own full path, `starter`.
std::optional<ElevationVerdict> CheckPackage(const DiscSetting& setting, const ProgramSearch& search,
                                             const std::string& starter, Findings& findings, std::string& subject) {
    // Its first argument, quoted or up to a blank, as the starter reads it.
    const std::string& arguments = search.arguments;
    std::string name, rest;
    if (!arguments.empty() && arguments[0] == '"') {
        const size_t close = arguments.find('"', 1);
        name = arguments.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos) rest = arguments.substr(close + 1);
    } else {
        const size_t blank = arguments.find_first_of(" \t");
        name = arguments.substr(0, blank);
        if (blank != std::string::npos) rest = arguments.substr(blank);
    }
    rest.erase(0, rest.find_first_not_of(" \t") == std::string::npos ? rest.size() : rest.find_first_not_of(" \t"));
    const std::string folder = starter.substr(0, starter.find_last_of('\\') + 1);
    if (name.empty() || !setting.isFile(folder + name)) {
        findings.Add(Severity::Error, "installer-package", installerLine,
                     name.empty() ? "line " + std::to_string(installerLine) + " starts " + packageStarterName +
                                        " but names no installer package after it: it shows \"No installer "
                                        "package is named\" instead of installing"
                                  : "the installer package " + Quoted(folder + name) + " that " +
                                        packageStarterName + " is to open is not there: it shows \"The installer "
                                        "package ... is not there\" instead of installing");
        return std::nullopt;
    }
    const std::string package = folder + name;
    subject = package;
    {
        // Closed again before the package is read: the Windows build hands
        // the name to the system's Windows Installer, which cannot open a
        // file held exclusively.
        OpenResult opened = setting.files.OpenExclusive(package);
        if (opened.status == FileStatus::Ok && !HasPackageSignature(*opened.file)) {
            findings.Add(Severity::Error, "installer-package", installerLine,
                         "the file " + Quoted(package) + " that " + packageStarterName +
                             " is to open is not an installer package (it does not begin with the package's "
                             "signature): the Windows Installer refuses to open it");
            return std::nullopt;
        }
    }
    const PackageFacts facts =
        setting.readPackage ? setting.readPackage(package) : Unread("this build reads no packages");
    const ElevationVerdict verdict = PackageElevation(facts, rest);
    findings.Add(Severity::Note, "installer-package", installerLine,
                 std::string("the launcher starts ") + packageStarterName + ", which opens the installer package " +
                     Quoted(package) + " with the system's Windows Installer (msiexec.exe from the system " +
                     "folder)" + (rest.empty() ? "" : ", passing it " + Quoted(rest)) + ", and ends");
    if (!facts.read && std::string(verdict.rule) == "package-unread") {
        findings.Add(Severity::Warning, "installer-package", installerLine,
                     "the installer package " + Quoted(package) + " could not be read (" + facts.why +
                         "): the check cannot tell whether Windows will install it elevated");
        return std::nullopt;
    }
    return verdict;
}

std::string RightsOn(Rights rights) {
    switch (rights) {
        case Rights::Elevated: return "elevated";
        case Rights::User: return "with the user's own rights";
        case Rights::ElevatedForAdministrators: return "elevated for an administrator only";
    }
    return "";
}

// UTF-8 text as its characters' numbers ("U+00E9"): the report shows
// messages in the disc's code page, where another page's character would
// show as escapes.
std::string CodePoints(const std::string& utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[at]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int i = 1; i < length && at + i < utf8.size(); ++i) code = (code << 6) | (utf8[at + i] & 0x3F);
        at += length;
        char text[16];
        std::snprintf(text, sizeof text, "%sU+%04X", out.empty() ? "" : " ", code);
        out += text;
    }
    return out;
}

// cmd.exe reads a batch file in the console's OEM code page, not in the
// ANSI one the disc's texts are written in: a character outside ASCII
// becomes another, and a folder or key named with it is another one.
void CheckScriptText(const DiscSetting& setting, const std::string& file, const std::string& script,
                     Findings& findings) {
    constexpr size_t maxScriptBytes = 1 << 20;
    bool opened = false;
    const std::string bytes = ReadAll(setting.files, file, maxScriptBytes, opened);
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!opened || high == bytes.end() || !setting.scriptReading.toUtf8) return;
    const std::optional<std::string> asOem = setting.scriptReading.toUtf8(bytes);
    const std::optional<std::string> asAnsi = setting.reading.toUtf8 ? setting.reading.toUtf8(bytes) : std::nullopt;
    if (asOem && asAnsi && *asOem == *asAnsi) return;  // the same code page, or the same characters
    const size_t at = static_cast<size_t>(high - bytes.begin());
    // One byte, or two where the OEM code page reads a double-byte character.
    std::string character = bytes.substr(at, 1);
    std::optional<std::string> oemCharacter = setting.scriptReading.toUtf8(character);
    if (!oemCharacter && at + 1 < bytes.size()) {
        if (const auto pair = setting.scriptReading.toUtf8(bytes.substr(at, 2))) {
            character = bytes.substr(at, 2);
            oemCharacter = pair;
        }
    }
    const int line = 1 + static_cast<int>(std::count(bytes.begin(), high, '\n'));
    std::string hex;
    for (unsigned char c : character) {
        static const char digits[] = "0123456789ABCDEF";
        hex += std::string(hex.empty() ? "0x" : " 0x") + digits[c >> 4] + digits[c & 15];
    }
    const std::optional<std::string> ansiCharacter =
        setting.reading.toUtf8 ? setting.reading.toUtf8(character) : std::nullopt;
    findings.Add(Severity::Warning, "script-code-page", installerLine,
                 "the script " + Quoted(script) + " holds text outside ASCII: on its line " + std::to_string(line) +
                     " the byte" + (character.size() > 1 ? "s " : " ") + hex +
                     (ansiCharacter ? ", " + CodePoints(*ansiCharacter) + " in " + setting.reading.name : std::string()) +
                     ", which cmd.exe reads in the console's " + setting.scriptReading.name +
                     (oemCharacter ? " as " + CodePoints(*oemCharacter) : std::string(" as no character")) +
                     ", so a folder, file or key the script names with it is another one. Remedy: keep the script "
                     "to ASCII (%~dp0 names the script's own folder), or save it in " + setting.scriptReading.name +
                     " (docs/installers.md)");
}

// What the verdict means for a product whose value only an elevated
// administrator may write.
void Foretell(const ElevationVerdict& verdict, const std::string& installer, const std::string& keyPath,
              Findings& findings) {
    const std::string external = verdict.externalManifest.empty() ? "" : "; " + verdict.externalManifest;
    if (verdict.ElevatedOnVistaTo11()) {
        // A package's starter starts as the user; the Windows Installer or
        // the starter asks. A program that asks is started through the shell.
        const bool package = std::string(verdict.rule).rfind("package", 0) == 0;
        findings.Add(Severity::Note, "installer-elevation", installerLine,
                     (package ? "the installer package " : "the installer ") + Quoted(installer) + ": " + verdict.why + external +
                         (package ? "; declined, nothing is installed and no message shows; on Windows XP it "
                                    "installs at once, with the user's own rights"
                                  : "; on Windows Vista to 11 it runs elevated, so the launcher starts it through the "
                                    "shell: the user sees Windows' consent prompt, then the installer (declined, the "
                                    "launcher shows no message); on Windows XP it starts at once, with the user's "
                                    "own rights"));
        return;
    }
    const std::string runs =
        verdict.vista == verdict.windows7
            ? "on Windows Vista to 11 it runs " + RightsOn(verdict.vista)
            : "on Windows Vista it runs " + RightsOn(verdict.vista) + ", on Windows 7 to 11 " + RightsOn(verdict.windows7);
    if (!NeedsAdministrator(keyPath)) {
        findings.Add(Severity::Note, "installer-elevation", installerLine,
                     "the installer " + Quoted(installer) + ": " + verdict.why + external + "; " + runs);
        return;
    }
    const bool some = verdict.vista != Rights::User && verdict.windows7 != Rights::User;
    findings.Add(Severity::Warning, "installer-not-elevated", installerLine,
                 (std::string(verdict.rule).rfind("package", 0) == 0 ? "the installer package " : "the installer ") + Quoted(installer) + " will not run elevated on Windows Vista to 11" +
                     (some ? " for a standard user" : "") + ": " + verdict.why + external +
                     (verdict.vista == verdict.windows7 ? "" : "; " + runs) +
                     ". Only an elevated administrator may write below HKEY_USERS\\" +
                     keyPath.substr(0, keyPath.find('\\')) +
                     ", so there the installer runs but cannot record the product, and the disc asks to install it "
                     "every time it is inserted, never showing its splash. Windows XP is not affected (it knows no "
                     "elevation, and its users are usually administrators). Remedy: " + verdict.remedy);
}

}  // namespace

void CheckInstaller(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    const std::string& line = report.params.installerPath;
    if (line.empty()) return;
    CheckInstallerLine(line, setting.codePage, findings);
    InstallerCheck& check = report.installer;
    LookOnlyProcess process(setting);
    check.command = BuildInstallerCommand(process, line, setting.codePage).value_or("");
    if (check.command.empty()) {
        findings.Add(Severity::Error, "installer-missing", installerLine,
                     "the launcher's folder is too long for the launcher to name its own program");
        return;
    }
    // The system starts no program whose full path is too long, wherever
    // the check runs.
    const auto tooLong = [&](const std::string& name) {
        return FullPath(setting.launcherFolder, name, setting.codePage).size() > maxFullPath;
    };
    const ProgramSearch search = ProgramStartedBy(check.command, setting.codePage, [&](const std::string& name) {
        return !tooLong(name) && setting.isFile(name);
    });
    // Shown as the files Windows opens for them: "a.b.\setup.exe" is
    // D:\a.b\setup.exe, which an author reading the line may not see.
    const auto opens = [&](const std::string& name) { return FullPath(setting.launcherFolder, name, setting.codePage); };
    for (const std::string& name : search.tried) check.tried.push_back(opens(name));
    if (search.found.empty()) {
        std::string tried;
        for (const std::string& name : check.tried) tried += (tried.empty() ? "" : ", ") + name;
        for (const std::string& name : search.tried) {
            if (!tooLong(name)) continue;
            const std::string full = opens(name);
            findings.Add(Severity::Error, "path-too-long", installerLine,
                         "the installer's full path " + Quoted(full) + " has " + std::to_string(full.size()) +
                             " characters, more than the " + std::to_string(maxFullPath) +
                             " the system starts: when the product is not installed the launcher shows " + notFound);
            return;
        }
        findings.Add(Severity::Error, "installer-missing", installerLine,
                     "no installer program is found beside the launcher (tried " + tried +
                         "): line " + std::to_string(installerLine) + " is added to the launcher's folder as it stands; when the product is not "
                         "installed the launcher shows " + notFound);
        return;
    }
    // The file is read by the name the search found (the system reads it so
    // once); it is named as the system's full path of it.
    const std::string programPath = opens(search.found);
    check.program = programPath;
    check.startable = true;
    // The system stops at the first space that ends a program's name, so a
    // program on the disc named like the line's first word takes the place of
    // the one the line spells out further on.
    // The command quotes the program the launcher found: every candidate
    // shows in the line without those quotes.
    std::string plain = check.command;
    const size_t close = plain.empty() || plain[0] != '"' ? std::string::npos : plain.find('"', 1);
    if (close != std::string::npos) plain = plain.substr(1, close - 1) + plain.substr(close + 1);
    const ProgramSearch every = ProgramStartedBy(plain, setting.codePage, [](const std::string&) { return false; });
    const auto chosen = std::find(every.tried.begin(), every.tried.end(), search.found);
    for (size_t i = chosen == every.tried.end() ? every.tried.size() : chosen - every.tried.begin() + 1;
         i < every.tried.size(); ++i) {
        const std::string& longer = every.tried[i];
        if (tooLong(longer) || !setting.isFile(longer)) continue;
        findings.Add(Severity::Warning, "installer-shadowed", installerLine,
                     "line " + std::to_string(installerLine) + " also names the program " + Quoted(opens(longer)) +
                         ", but the system ends a program's name at the first space where one exists, so the "
                         "launcher starts " + Quoted(programPath) + " instead; rename one of them, or the folder, "
                         "so that no part of the line up to a space names a program");
        break;
    }
    OpenResult opened = setting.files.OpenExclusive(search.found);
    if (opened.status != FileStatus::Ok) return;  // there, but held open: nothing more to tell
    const ProgramFile program = ReadProgramFile(*opened.file, search.found);
    opened.file.reset();  // closed: the script is read again below, exclusively
    if (program.kind == ProgramKind::NotProgram) {
        check.startable = false;
        const std::string base = programPath.substr(programPath.find_last_of('\\') + 1);
        const std::string fix =
            IsInstallerPackage(base)
                ? "; an installer package is opened by our package starter: put " + std::string(packageStarterName) +
                      " beside it and write line " + std::to_string(installerLine) + " as " + packageStarterName +
                      " " + base + " (tapdisc build does both for installer = \"" + base + "\")"
                : "";
        findings.Add(Severity::Error, "installer-kind", installerLine,
                     "the installer " + Quoted(programPath) + " is not a Windows program (" + program.why +
                         "), so the launcher's start call fails: when the product is not installed it shows " +
                         notFound + fix);
        return;
    }
    if (program.kind == ProgramKind::Windows &&
        (!setting.targetMachine || !StartsOn(program.machine, *setting.targetMachine))) {
        const std::string where = StartsOnlyOn(program.machine);
        if (!where.empty() && setting.targetMachine) {
            check.startable = false;
            findings.Add(Severity::Error, "installer-kind", installerLine,
                         "the installer " + Quoted(programPath) + " is a program for " + where +
                             ", which this Windows does not start: when the product is not installed the launcher "
                             "shows " + notFound);
            return;
        }
        if (!where.empty()) {
            findings.Add(Severity::Warning, "installer-64-bit", installerLine,
                         "the installer " + Quoted(programPath) + " is a program for " + where +
                             " and starts there only: elsewhere (32-bit Windows, for one) the launcher shows " +
                             notFound + " when the product is not installed; a 32-bit installer starts on every "
                             "Windows");
        }
    }
    // Wine runs every installer elevated, so only this says what Windows
    // Vista to 11 will do.
    std::string subject = programPath;
    if (IsFileNamed(programPath, packageStarterName)) {
        check.elevation = CheckPackage(setting, search, programPath, findings, subject);
    } else if (program.kind == ProgramKind::Batch) {
        findings.Add(Severity::Note, "installer-script", installerLine,
                     "the installer " + Quoted(programPath) +
                         " is a script: Windows runs it through the command interpreter (cmd.exe), in a console "
                         "window");
        check.elevation = ScriptElevation();
        CheckScriptText(setting, search.found, programPath, findings);
    } else {
        // Windows reads PROGRAM.manifest beside a program that embeds none.
        const std::string manifestName = programPath + ".manifest";
        std::optional<std::string> external;
        bool opened = false;
        if (setting.isFile(manifestName)) external = ReadAll(setting.files, manifestName, maxManifestBytes, opened);
        if (external && !opened) external.reset();
        check.elevation = ProgramElevation(program, programPath, external);
    }
    if (check.elevation) Foretell(*check.elevation, subject, report.params.registryKey, findings);
}
