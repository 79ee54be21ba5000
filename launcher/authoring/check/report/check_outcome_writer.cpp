/*
 * Writes a CheckOutcome as JSON by appending to one string, with no tree built in between. The
 * static Fields function of a record calls a Writer once per member; Writer puts down the comma
 * and key, and the Value overload for the member's type appends the rest, going back into Writer
 * for nested records. Strings come in two kinds, raw bytes and text already in UTF-8, and Literal
 * is told which it has.
 */
#include "launcher/authoring/check/report/check_outcome_writer.h"

#include <cstdio>

namespace {

// A JSON string literal; bytes from 0x80 on are taken as UTF-8 already, or
// each as the character of that number.
void Literal(std::string& out, const std::string& bytes, bool utf8) {
    out += '"';
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c >= 0x80 && !utf8) {
            // Two-byte UTF-8 for U+0080 to U+00FF: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Writes each member of a record as its Fields list names it.
struct Writer {
    std::string& out;
    bool first = true;

    void Key(const char* key) {
        if (!first) out += ',';
        first = false;
        Literal(out, key, true);
        out += ':';
    }
    template <class T>
    void operator()(const char* key, const T& value) {
        if constexpr (IsOptional<T>::value) {
            // Has to come before Key, or a skipped member would leave a key without a value.
            if (!value) return;
        }
        Key(key);
        Value(out, value);
    }

    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    static void Value(std::string& out, bool value) { out += value ? "true" : "false"; }
    static void Value(std::string& out, long long value) { out += std::to_string(value); }
    static void Value(std::string& out, const std::string& value) { Literal(out, value, false); }
    static void Value(std::string& out, const Utf8& value) { Literal(out, value.text, true); }
    template <class T>
    static void Value(std::string& out, const std::optional<T>& value) {
        Value(out, *value);
    }
    template <class T>
    static void Value(std::string& out, const Nullable<T>& value) {
        if (value.value) {
            Value(out, *value.value);
        } else {
            out += "null";
        }
    }
    template <class T>
    static void Value(std::string& out, const std::vector<T>& values) {
        out += '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) out += ',';
            Value(out, values[i]);
        }
        out += ']';
    }
    template <class T>
    static void Value(std::string& out, const Named<T>& values) {
        out += '{';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) out += ',';
            // Names are taken as UTF-8 already, while plain string values have their high bytes
            // converted.
            Literal(out, values[i].first, true);
            out += ':';
            Value(out, values[i].second);
        }
        out += '}';
    }
    template <class T>
    static void Value(std::string& out, const T& record) {
        out += '{';
        // A fresh Writer has first set again, so a nested record's commas do not depend on the
        // outer one's.
        Writer inner{out};
        T::Fields(record, inner);
        out += '}';
    }
};

}  // namespace

std::string WriteOutcomeByHand(const CheckOutcome& outcome) {
    std::string out;
    Writer::Value(out, outcome);
    return out + "\n";
}
