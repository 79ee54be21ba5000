#pragma once
// A product's disc as its author describes it: the few facts that the disc's
// files are made from. Paths are the build machine's, already resolved
// against the description file's folder; texts are UTF-8 as written.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/picture/convert/picture_scale.h"
#include "launcher/core/launch_parameters.h"

// Where a value stands in the description file, for messages.
struct SourceSpot {
    int line = 0;
    int column = 0;
};

struct DiscDescription {
    std::string file;  // the description file, as named to the command
    std::string label;    // the volume label
    std::string product;  // the product's name, for autorun.inf and the readme
    std::string action;   // the AutoPlay prompt; empty: made from the product's name
    std::string registryKey;
    std::string valueName;
    std::string installer;  // a file, or a folder holding the program
    std::string program;    // inside an installer folder: the program, '/' or '\' apart
    std::string arguments;
    std::string picture;  // PNG, JPEG or BMP
    PictureSize pictureSize;  // the size on the disc; none: the picture's own
    // launch, exit and install, as tapstart.txt orders them (RegionLine).
    std::array<std::optional<HotRect>, regionCount> regions;
    bool inspector = false;
    std::vector<std::string> extras;  // files or folders copied to the disc's root
    std::string programs;  // folder with the built launcher and inspector; empty: this build's
    unsigned long codePage = 1252;  // the ANSI code page the disc's texts are written in
    std::optional<int64_t> date;  // the image's date, seconds since 1970 UTC; none: from the inputs
    std::map<std::string, SourceSpot> spots;  // by key, as far as the reader knows them
};

// A fault of the description, tied to the key it is about (empty: the file).
struct DescriptionProblem {
    std::string key;
    std::string message;
};

// "FILE:LINE:COLUMN: key: message" where the key's place is known.
std::string FormatProblem(const DiscDescription& description, const DescriptionProblem& problem);
