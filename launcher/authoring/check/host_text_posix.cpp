#include "launcher/authoring/check/host_text.h"

#include <iconv.h>

namespace {

std::optional<std::string> Convert(const std::string& from, const std::string& to, const std::string& bytes) {
    iconv_t converter = iconv_open(to.c_str(), from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* source = in.data();
    char* target = out.data();
    size_t left = in.size(), room = out.size();
    size_t done = iconv(converter, &source, &left, &target, &room);
    // The end of the text: a converter that holds a state writes its last bytes.
    if (done != static_cast<size_t>(-1)) done = iconv(converter, nullptr, nullptr, &target, &room);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || left != 0) return std::nullopt;
    out.resize(out.size() - room);
    return out;
}

std::string CodePageName(unsigned long codePage) { return "CP" + std::to_string(codePage); }

}  // namespace

std::optional<std::string> ReadAsUtf8(unsigned long codePage, const std::string& bytes) {
    return Convert(CodePageName(codePage), "UTF-8", bytes);
}

std::optional<std::string> WriteFromUtf8(unsigned long codePage, const std::string& utf8) {
    auto bytes = Convert("UTF-8", CodePageName(codePage), utf8);
    // Read back as the code page reads it: a character the converter put
    // in the place of another is refused.
    if (!bytes || ReadAsUtf8(codePage, *bytes) != utf8) return std::nullopt;
    return bytes;
}
