/*
 * Remembers which owner and file pairs the help viewer answered, so each can be told to quit once.
 * WinHelp updates the list after each call; QuitHelp empties it.
 */
#include "platform/processes/shell_tools.h"

#include <algorithm>

namespace {
constexpr unsigned helpQuit = 2;  // HELP_QUIT
}  // namespace

bool ShellTools::WinHelp(std::uintptr_t owner, const std::string& path, unsigned command,
                         std::uintptr_t data) {
    const bool answered = CallWinHelp(owner, path, command, data);
    const auto same = [&](const HelpClient& client) { return client.owner == owner && client.path == path; };
    // Forgotten even when the viewer answered false, so QuitHelp does not repeat this quit.
    if (command == helpQuit) {
        helpClients.erase(std::remove_if(helpClients.begin(), helpClients.end(), same), helpClients.end());
    } else if (answered && std::none_of(helpClients.begin(), helpClients.end(), same)) {
        helpClients.push_back({owner, path});
    }
    return answered;
}

void ShellTools::QuitHelp() {
    // Taken first: a viewer call may pump messages that come back here.
    const std::vector<HelpClient> clients = std::move(helpClients);
    // A moved-from vector's contents are unspecified; clearing makes it surely empty.
    helpClients.clear();
    for (const HelpClient& client : clients) CallWinHelp(client.owner, client.path, helpQuit, 0);
}
