#pragma once
// The design page's own files (launcher/authoring/design/page): its HTML,
// CSS and JavaScript, built into tapdisc, so the page needs nothing beside
// it and nothing from the network.

#include "launcher/authoring/starter/starter_files.h"  // EmbeddedFile

extern const EmbeddedFile designPageFiles[];
extern const size_t designPageFiles_count;
