#pragma once
// The design page's server: the loopback address only, every request
// carrying the session's random token in its path and a Host header naming
// this server, so that no other page or site can drive it (DNS rebinding
// included); it serves the page's own files, the converted picture and the
// session's answers, and opens no file a request names (host builds only).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/authoring/design/design_session.h"

// True when the Host header is 127.0.0.1:PORT or localhost:PORT.
bool DesignHostAllowed(std::string_view host, int port);
// The two texts alike, compared in time that depends on their lengths only.
bool SameToken(std::string_view a, std::string_view b);
// 32 random bytes from the system, as 64 hexadecimal digits; empty when the
// system gives none.
std::string NewDesignToken();

class DesignServer {
public:
    DesignServer(DesignSession& session, std::string token);
    ~DesignServer();

    // Listens on 127.0.0.1 at `port`, or a free port for 0; false with the reason.
    bool Bind(int port, std::string& why);
    int Port() const { return port; }
    std::string Address() const;  // http://127.0.0.1:PORT/TOKEN/
    // Serves until Stop or the page's close; `closed` is called on the close.
    void Serve(const std::function<void()>& closed);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    int port = 0;
};
