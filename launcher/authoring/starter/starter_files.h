#pragma once
// The starter's text files (launcher/authoring/starter/files), built into
// tapdisc so that `tapdisc new` needs nothing beside it.

#include <cstddef>

struct EmbeddedFile {
    const char* name;
    const char* content;
    size_t size;
};

extern const EmbeddedFile starterFiles[];
extern const size_t starterFiles_count;
