#pragma once
// What goes on a disc, worked out from its description without touching any
// file: the texts the kit writes, the copies it makes, and what of the
// description cannot become a disc the launcher runs and an image holds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_description.h"
#include "launcher/authoring/disc_files.h"

// The built programs the disc carries, as host paths.
struct BuiltPrograms {
    std::string launcher;    // Tapstart.exe
    std::string inspector;   // Kestrix.exe, when the disc carries it
    std::string cpuLibrary;  // cpuinf32.dll, beside the inspector
    std::string packageStarter;  // msistart.exe, when the installer is a package
};

// A file or folder copied onto the disc.
struct DiscCopy {
    std::string source;  // host path
    std::string name;    // at the disc's root
};

struct DiscPlan {
    std::string parameterFile;  // tapstart.txt
    std::string autorun;        // autorun.inf
    std::string readme;         // readme.txt
    std::string pictureName;    // the converted picture's name at the root
    std::vector<DiscCopy> copies;
    std::vector<DescriptionProblem> problems;  // none: the plan can be built
};

// How the disc's texts are written: the code page, named for messages
// ("code page 932, Japanese"), and UTF-8 text in it, none when a character
// has no place there.
struct TextWriting {
    std::string name;
    std::function<std::optional<std::string>(const std::string& utf8)> fromUtf8;
};

// `installerIsFolder` tells a folder installer from a file one; the builder
// knows it from the file system.
// An installer package (IsInstallerPackage) goes on the disc with the package
// starter, which line 3 then names, followed by the package.
DiscPlan PlanDisc(const DiscDescription& description, bool installerIsFolder, const BuiltPrograms& programs,
                  const TextWriting& writing);

// A name's last part ('/' apart), and that part without its extension.
std::string BaseName(const std::string& path);
std::string StemName(const std::string& path);

// Why a volume label does not fit both the ISO 9660 and the Joliet label, or
// empty.
std::vector<std::string> LabelProblems(const std::string& label);

// A name on the disc: '/' apart from the root, UTF-8.
struct DiscName {
    std::string path;
    bool folder = false;
};

// Why names cannot stand on the disc as Windows reads it (its Joliet names)
// and within the image's limits, or empty.
std::vector<std::string> NameProblems(const std::vector<DiscName>& names);

// True when the name is already 8.3 in A-Z, 0-9 and _ once upper-cased (a
// folder: eight, no dot), so that plain ISO 9660 readers see the same name.
bool IsShortName(const std::string& name, bool folder);

// The description's key that made a line of the check's finding (1 to 7;
// 0, the disc: autorun.inf's findings are the product's or the action's),
// or empty for the description as a whole.
std::string FindingKey(const DiscDescription& description, int line, const std::string& code);
