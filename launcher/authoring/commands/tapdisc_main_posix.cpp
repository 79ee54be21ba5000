// tapdisc: the authoring commands under one name, each a row of the table.

#include <cstring>
#include <iostream>
#include <string>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/picture/read/picture_read.h"

namespace {

// One row of the command table. `run` gets the arguments after the command's name and the full
// name to put before its messages; `what` is a std::string because the picture row joins its text
// from pieces at start-up.
struct Command {
    const char* name;
    const char* operands;
    std::string what;
    int (*run)(const std::vector<std::string>& arguments, const std::string& program);
};

// Both the usage text and the dispatch in main walk this table, so a new command needs only its
// row here, and the order of the rows is the order shown.
const Command commands[] = {
    {"check", "[--json] [--strict] [--preview FILE.png] [--code-page N] DISC_FOLDER|IMAGE", "what the launcher will make of a disc folder or image", RunCheckCommand},
    {"picture", "[--size WIDTHxHEIGHT [--fit]] IN OUT.bmp", std::string("a ") + pictureKinds + " as the launcher's 8-bit splash picture", RunPictureCommand},
    {"build", "DISC.toml [--out DIR] [--strict]", "a disc folder and its ISO image from a description, both checked", RunBuildCommand},
    {"walk", "[--out DIR] [--install-wait SECONDS] [--press-defaults [--pages N]] [--code-page N] [--steps FILE] DISC_FOLDER|IMAGE", "the disc tried under Wine, step by step, with screenshots", RunWalkCommand},
    {"extract", "IMAGE DIR", "an image's files as Windows names them, into a new or empty folder only", RunExtractCommand},
    {"design", "[--port N] [--no-browser] DISC.toml", "a page in the browser to place the splash's regions by dragging them", RunDesignCommand},
    {"new", "DIR", "a starter: a commented disc.toml, a plain C installer and product", RunNewCommand},
};

// Returns the status it is given, so that main can print and end in one statement.
int Usage(std::ostream& out, int status) {
    out << "usage: tapdisc COMMAND ...\n\n";
    for (const Command& c : commands) out << "  tapdisc " << c.name << " " << c.operands << "\n      " << c.what << "\n";
    out << "\ntapdisc COMMAND --help tells more of each. A command that fails in itself (out of memory,\n"
           "say) says so in one line and ends with exit status 4.\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Help that was asked for goes to stdout with 0; a missing command is an error, on stderr with
    // 2.
    if (argc < 2) return Usage(std::cerr, 2);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(std::cout, 0);
    for (const Command& c : commands) {
        if (!std::strcmp(argv[1], c.name)) {
            const std::string program = std::string("tapdisc ") + c.name;
            // For `tapdisc check --json D` the command gets {"--json", "D"} and the name "tapdisc
            // check": both leading words are dropped.
            return RunCaught(program, [&] { return c.run(std::vector<std::string>(argv + 2, argv + argc), program); });
        }
    }
    std::cerr << "tapdisc: unknown command " << argv[1] << "\n";
    return Usage(std::cerr, 2);
}
