#include <exception>
#include <iostream>
#include <new>

#include "launcher/authoring/commands/host_commands.h"
#include "launcher/authoring/exit_status.h"

int RunCaught(const std::string& program, const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        // Files being written are removed as the stack unwinds; none was
        // put in place half written.
        std::cerr << program << ": out of memory; it stopped there\n";
    } catch (const std::exception& failure) {
        std::cerr << program << ": failed: " << failure.what() << "\n";
    } catch (...) {
        std::cerr << program << ": failed for a reason it cannot name\n";
    }
    return exitFailed;
}
