// A disc's installer and autorun.inf read from any bytes: the program file
// reader walks headers, sections and resource trees an author's file may
// have damaged, and must stay within what it read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/check/rooms/autorun_room.h"
#include "launcher/authoring/check/elevation.h"
#include "launcher/authoring/check/program_file.h"
#include "tests/fakes/fake_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FakeFiles files;
    files.Add("setup.exe", bytes);
    OpenResult opened = files.OpenExclusive("setup.exe");
    const ProgramFile program = ReadProgramFile(*opened.file, "D:\\setup.exe");
    // The same bytes as the manifest file beside it, and as a package's
    // arguments and facts.
    ProgramElevation(program, "D:\\setup.exe", bytes);
    PackageFacts facts;
    facts.read = true;
    facts.allUsers = bytes.substr(0, 2);
    facts.installPerUser = bytes.substr(std::min<size_t>(2, bytes.size()), 1);
    facts.wordCount = static_cast<int32_t>(bytes.size());
    PackageElevation(facts, bytes);
    AutorunProblems(bytes, "Tapstart.exe");
    return 0;
}
