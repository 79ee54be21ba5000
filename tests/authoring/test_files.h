#pragma once
// Files of the authoring tests: written and read whole, a folder's tree of
// files, and other tools' command lines (xorriso) run for their output.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "authoring/tool_run.h"
#include "fakes/pe_builder.h"

namespace test_files {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;  // path ('/' apart) to bytes

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline Tree TreeOf(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).generic_string()] = Read(entry.path());
    }
    return tree;
}

// Every entry below `root` as it is, links not followed: its kind and, for a
// file, its bytes; for a link, where it points. What a hostile input must
// leave unchanged is compared through this.
inline Tree Snapshot(const fs::path& root) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).generic_string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            tree[name] = "link to " + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            tree[name] = "folder";
        } else if (fs::is_regular_file(status)) {
            // A large (sparse) file by its size: a fixture may hold one.
            const uintmax_t size = fs::file_size(it->path());
            tree[name] = size > (1u << 24) ? "file of " + std::to_string(size) + " bytes" : "file " + Read(it->path());
        } else {
            tree[name] = "other";
        }
    }
    return tree;
}

// A command line of other tools, output and errors together.
inline ToolRun Shell(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A small 32-bit Windows program header: enough for anything that asks
// whether a file is a program.
inline std::string ProgramBytes(const std::string& tag) {
    std::string pe(0x40, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = 0x40;
    pe += std::string("PE\0\0\x4C\x01", 6) + std::string(14, '\0') + std::string("\xE0\0\x02\x01\x0B\x01", 6);
    pe += std::string(0xE0 - 2, '\0');
    return pe + tag;
}

inline std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace test_files
