#pragma once
// WindowSearch over a list of top-level windows by title; titles are
// compared without regard to case, as FindWindowA does. Logs
// "FindTopLevel <title>" and "BringToForeground <handle>".

#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "fakes/call_log.h"
#include "platform/processes/window_search.h"

class FakeWindowSearch final : public WindowSearch {
public:
    explicit FakeWindowSearch(CallLog& log) : log(log) {}

    std::map<std::uintptr_t, std::string> windows;  // handle -> title
    std::uintptr_t foreground = 0;

    std::uintptr_t FindTopLevel(const std::string& title) override {
        log.push_back("FindTopLevel " + title);
        for (const auto& [handle, text] : windows) {
            if (SameWithoutCase(text, title)) return handle;
        }
        return 0;
    }
    void BringToForeground(std::uintptr_t window) override {
        log.push_back("BringToForeground " + std::to_string(window));
        if (window) foreground = window;
    }

private:
    static bool SameWithoutCase(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }

    CallLog& log;
};
