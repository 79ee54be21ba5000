#include "platform/application_names.h"

namespace {

struct NameParts {
    std::string::size_type nameStart = 0;         // after the last separator
    std::string::size_type extension = std::string::npos;  // last '.' of the name
};

// One pass over whole characters: a lead byte and its trail byte are skipped
// together, so a trail byte that equals '\\' or '.' is never taken for one.
NameParts Split(const std::string& path, const LeadByteTest& isLeadByte) {
    NameParts parts;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (isLeadByte && isLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            parts.nameStart = i + 1;
            parts.extension = std::string::npos;
        } else if (c == '.') {
            parts.extension = i;
        }
    }
    return parts;
}

}  // namespace

std::string ProgramName(const std::string& executablePath, const LeadByteTest& isLeadByte) {
    const NameParts parts = Split(executablePath, isLeadByte);
    const auto end = parts.extension == std::string::npos ? executablePath.size() : parts.extension;
    return executablePath.substr(parts.nameStart, end - parts.nameStart);
}

std::string HelpFilePath(const std::string& executablePath, const LeadByteTest& isLeadByte) {
    const NameParts parts = Split(executablePath, isLeadByte);
    return executablePath.substr(0, parts.extension) + ".HLP";
}
