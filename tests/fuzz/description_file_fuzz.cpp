// The description reader on any text: the limits first, then the TOML
// parser and the keys; no input may crash it or run away.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/authoring/disc/description_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DiscDescription description;
    std::vector<std::string> errors;
    const bool read = ReadDescriptionText(text, "/work/disc.toml", description, errors);
    // Read or refused, never both, and a refusal always says why.
    if (read != errors.empty()) __builtin_trap();
    return 0;
}
