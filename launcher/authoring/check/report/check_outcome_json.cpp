/*
 * Turns a CheckOutcome into JSON text and back through nlohmann's ordered_json. Both directions
 * are driven by the static Fields function of the record types: it hands pairs of key and member
 * to a visitor, Writer one way and Reader the other. Overloads of Value choose the treatment by
 * the member's type and call each other for nested records, lists and named entries. Reader
 * carries the path so far and one shared error string down that recursion, so the first failure
 * stops the rest.
 */
#include "launcher/authoring/check/report/check_outcome_json.h"

#include <nlohmann/json.hpp>

#include "platform/files/text_utils.h"

namespace {

using Json = nlohmann::ordered_json;

// Lets if constexpr drop the presence test for the other types, where !value or reset() need not
// compile.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

struct Writer {
    Json& object;

    template <class T>
    void operator()(const char* key, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (!value) return;
        }
        object[key] = Value(value);
    }

    // A number or flag member has to be exactly long long or bool: an int would match the record
    // template below better than a conversion, and int::Fields does not compile.
    static Json Value(bool value) { return value; }
    static Json Value(long long value) { return value; }
    static Json Value(const std::string& value) { return BytesAsUtf8(value); }
    static Json Value(const Utf8& value) { return value.text; }
    template <class T>
    static Json Value(const std::optional<T>& value) {
        // Needs a value present; operator() has already returned for an empty optional.
        return Value(*value);
    }
    template <class T>
    static Json Value(const Nullable<T>& value) {
        return value.value ? Value(*value.value) : Json(nullptr);
    }
    template <class T>
    static Json Value(const std::vector<T>& values) {
        // Started as an array so that an empty vector is written as [] and not as null.
        Json array = Json::array();
        for (const T& value : values) array.push_back(Value(value));
        return array;
    }
    template <class T>
    static Json Value(const Named<T>& values) {
        Json object = Json::object();
        for (const auto& [name, value] : values) object[name] = Value(value);
        return object;
    }
    template <class T>
    static Json Value(const T& record) {
        Json object = Json::object();
        Writer inner{object};
        T::Fields(record, inner);
        return object;
    }
};

// Reads each member its Fields list names; the first one missing or of
// another kind is the error, with its path.
struct Reader {
    const Json& object;
    std::string where;
    std::string& error;

    template <class T>
    void operator()(const char* key, T& value) {
        // After the first error the remaining members are passed over, so the message keeps naming
        // the earliest one.
        if (!error.empty()) return;
        const auto found = object.find(key);
        const std::string at = where + "." + key;
        if (found == object.end()) {
            if constexpr (IsOptional<T>::value) {
                // An absent key is an empty optional, as Writer leaves it out. A null under the
                // key is not: it goes on to Value, which refuses it unless T itself takes null.
                value.reset();
            } else {
                error = at + " is missing";
            }
            return;
        }
        // A nested Value may already have set a longer path, such as report.k[2]; the general
        // message is for a failure that named nothing.
        if (!Value(*found, value, at, error) && error.empty()) error = at + " is of the wrong kind";
    }

    static bool Value(const Json& json, bool& value, const std::string&, std::string&) {
        if (!json.is_boolean()) return false;
        value = json.get<bool>();
        return true;
    }
    static bool Value(const Json& json, long long& value, const std::string&, std::string&) {
        // A number written as 1.0 parses as floating point and is refused.
        if (!json.is_number_integer()) return false;
        value = json.get<long long>();
        return true;
    }
    static bool Value(const Json& json, std::string& value, const std::string&, std::string&) {
        return json.is_string() && Utf8AsBytes(json.get_ref<const std::string&>(), value);
    }
    static bool Value(const Json& json, Utf8& value, const std::string&, std::string&) {
        if (!json.is_string()) return false;
        value.text = json.get<std::string>();
        return true;
    }
    template <class T>
    static bool Value(const Json& json, std::optional<T>& value, const std::string& at, std::string& error) {
        return Value(json, value.emplace(), at, error);
    }
    template <class T>
    static bool Value(const Json& json, Nullable<T>& value, const std::string& at, std::string& error) {
        if (json.is_null()) {
            value.value.reset();
            return true;
        }
        return Value(json, value.value.emplace(), at, error);
    }
    template <class T>
    static bool Value(const Json& json, std::vector<T>& values, const std::string& at, std::string& error) {
        if (!json.is_array()) return false;
        values.clear();
        for (size_t i = 0; i < json.size(); ++i) {
            if (!Value(json[i], values.emplace_back(), at + "[" + std::to_string(i) + "]", error)) return false;
        }
        return true;
    }
    template <class T>
    static bool Value(const Json& json, Named<T>& values, const std::string& at, std::string& error) {
        if (!json.is_object()) return false;
        values.clear();
        for (const auto& [name, member] : json.items()) {
            auto& entry = values.emplace_back(name, T{});
            if (!Value(member, entry.second, at + "." + name, error)) return false;
        }
        return true;
    }
    template <class T>
    static bool Value(const Json& json, T& record, const std::string& at, std::string& error) {
        if (!json.is_object()) return false;
        Reader inner{json, at, error};
        // Only the listed keys are looked up, so other members of the object pass unnoticed.
        T::Fields(record, inner);
        // Fields returns nothing, so the shared error tells the result; it has to be empty on
        // entry.
        return error.empty();
    }
};

}  // namespace

std::string WriteOutcomeJson(const CheckOutcome& outcome) {
    // Every string is UTF-8 by then; a reading that is not is shown with
    // replacement characters rather than refused.
    return Writer::Value(outcome).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool ReadOutcomeJson(const std::string& text, CheckOutcome& outcome, std::string& error) {
    error.clear();
    // With no callback and exceptions off, bad text gives a discarded value, and outcome is left
    // as it was.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "the report is not JSON";
        return false;
    }
    // From here on a failure leaves outcome partly filled; it is whole only when the result is
    // true.
    outcome = CheckOutcome{};
    if (Reader::Value(json, outcome, "report", error)) return true;
    // Reached when the top value is no object, where no member is at fault.
    if (error.empty()) error = "report is of the wrong kind";
    return false;
}
