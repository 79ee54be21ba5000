#include "launcher/authoring/walk/foresight.h"

#include <cstdlib>

std::string JsonValue(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    const size_t at = json.find(pattern);
    if (at == std::string::npos) return {};
    size_t i = at + pattern.size();
    if (i >= json.size()) return {};
    if (json[i] != '"') {
        const size_t end = json.find_first_of(",}]", i);
        return json.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    std::string value;
    for (++i; i < json.size() && json[i] != '"'; ++i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c == '\\' && i + 1 < json.size()) {
            const char escaped = json[++i];
            if (escaped == 'u' && i + 4 < json.size()) {
                value += static_cast<char>(std::strtoul(json.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
            } else {
                value += escaped;
            }
        } else if ((c & 0xE0) == 0xC0 && i + 1 < json.size()) {
            // The report writes each byte above 0x7F as the character of
            // that number.
            value += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(json[++i]) & 0x3F));
        } else {
            value += static_cast<char>(c);
        }
    }
    return value;
}

Foresight ReadForesight(const std::string& json) {
    Foresight foresight;
    foresight.outcomeName = JsonValue(json, "outcome");
    foresight.outcome = OutcomeNamed(foresight.outcomeName);
    const std::string installer = JsonValue(json, "program");
    foresight.installer = installer == "null" ? std::string() : installer;
    foresight.programExists = JsonValue(json, "installedProgramExists") == "true";
    foresight.installerStartable = JsonValue(json, "startable") != "false";
    foresight.installedProgram = JsonValue(json, "installedProgram");
    foresight.programStarts = JsonValue(json, "installedProgramStarts") == "true";
    const auto finding = [&](const char* code) {
        const size_t at = json.find(std::string("\"code\":\"") + code + "\"");
        return at == std::string::npos ? std::string() : JsonValue(json.substr(at), "message");
    };
    foresight.installerKind = finding(installerKindCode);
    foresight.notElevated = finding(installerNotElevatedCode);
    return foresight;
}
