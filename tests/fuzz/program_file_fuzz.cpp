// A disc's installer and autorun.inf read from any bytes: the program file
// reader walks headers, sections and resource trees an author's file may
// have damaged, and must stay within what it read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/authoring/check/rooms/autorun_room.h"
#include "launcher/authoring/check/program_file.h"
#include "tests/fakes/fake_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FakeFiles files;
    files.Add("setup.exe", bytes);
    OpenResult opened = files.OpenExclusive("setup.exe");
    const ProgramFile program = ReadProgramFile(*opened.file, "D:\\setup.exe");
    ElevationReason(program, "D:\\setup.exe");
    AutorunProblems(bytes, "Tapstart.exe");
    return 0;
}
