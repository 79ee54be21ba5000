#pragma once
// The description file an author writes (TOML), read into a DiscDescription
// with its paths resolved against the file's own folder (host builds only).

#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_description.h"

// False with the reasons, each "FILE:LINE:COLUMN: what", when the file cannot
// be read, is not TOML, or holds a key or a value that no disc has.
bool ReadDescription(const std::string& path, DiscDescription& description, std::vector<std::string>& errors);
// The same for a description's text, as if read from `path`.
bool ReadDescriptionText(const std::string& text, const std::string& path, DiscDescription& description,
                         std::vector<std::string>& errors);

// What a description holds, for the command's help: every key it reads.
std::string DescriptionHelp();
// Every key, in the help's order: the README's table of keys and the
// starter's description name exactly these (a test holds them together).
std::vector<std::string> DescriptionKeyNames();
