#pragma once
// Discs made from a grammar of what parts a foretelling from the launcher:
// installer and picture paths of pieces with separators, dots, spaces,
// quotes and extensions, whose files are placed under some of the names
// the path could mean (and decoys under others); registry values of several
// shapes naming a product placed on C:; BMP headers with every field varied;
// program files of each kind (the real programs built here, a DLL, 64-bit
// and foreign images, files that are no program). Seeded: the same seed and
// number make the same disc on every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace diffdiscs {

// A file placed below a root, its path's parts separated by '\' and each
// part exactly the name it gets (trailing dots and spaces kept).
struct PlacedFile {
    std::string path;
    std::string bytes;
};

struct RegistrySetting {
    bool set = false;
    std::string key;   // below HKEY_USERS, as created
    std::string name;  // the value's name
    uint32_t type = 1; // REG_SZ
    std::string data;  // the value's bytes, NULs included
};

// What the driver does once the splash shows: presses Enter or Escape, or
// clicks at a point of the window's client area.
enum class Action { Enter, Escape, Click };

struct DiscCase {
    uint64_t seed = 0;
    unsigned number = 0;
    std::vector<PlacedFile> disc;   // below the disc's root, D:\ .
    std::vector<PlacedFile> drive;  // below C:\ (the product), made before the disc is started
    RegistrySetting registry;
    Action action = Action::Enter;
    int x = 0, y = 0;  // the click, in client coordinates
    // What the grammar chose, one phrase each, for the report of a case.
    std::vector<std::string> recipe;
};

// The real programs built beside the tests, as bytes: the launcher, the
// installer and product stand-ins (each tells its start) and a DLL.
struct ProgramFiles {
    std::string launcher;
    std::string installer;
    std::string product;
    std::string library;
};

// C:\ below which the product of disc `number` is placed.
std::string ProductRoot(unsigned number);

DiscCase MakeCase(uint64_t seed, unsigned number, const ProgramFiles& programs);

// The parameter file's line 1 keys live below this key of HKEY_USERS.
extern const char registryRoot[];

}  // namespace diffdiscs
