/*
 * Gives the rooms their shared helpers: text quoted for messages and the bytes of a file.
 */
#include "launcher/authoring/check/rooms/room.h"

std::string Quoted(const std::string& text) {
    constexpr size_t shown = 120;
    // Text of 120 bytes is quoted whole; 121 bytes are cut and the length is added.
    if (text.size() <= shown) return "\"" + text + "\"";
    return "\"" + text.substr(0, shown) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

std::string ReadAll(FileOpener& files, const std::string& name, size_t limit, bool& opened) {
    std::string bytes;
    OpenResult file = files.OpenExclusive(name);
    opened = file.status == FileStatus::Ok;
    if (!opened) return bytes;
    uint8_t buffer[4096];
    while (bytes.size() < limit) {
        const ReadResult got = file.file->Read(buffer, sizeof buffer);
        bytes.append(reinterpret_cast<const char*>(buffer), got.count);
        // Tested after the append, so bytes that arrive with a failing read are kept; `opened`
        // stays true.
        if (got.status != FileStatus::Ok || got.count == 0) break;
    }
    return bytes;
}

