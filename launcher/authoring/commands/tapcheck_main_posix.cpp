// tapcheck: the authoring check alone, by its first name.

#include "launcher/authoring/commands/host_commands.h"

int main(int argc, char** argv) {
    return RunCaught("tapcheck", [&] { return RunCheckCommand(std::vector<std::string>(argv + 1, argv + argc), "tapcheck"); });
}
