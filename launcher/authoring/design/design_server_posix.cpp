/*
 * Serves the design page over HTTP, turning requests into calls on the design session and its
 * answers into JSON. A request first meets a gate that checks its Host, its Origin and the token
 * in its path; what passes goes to one handler, which looks the rest of the path up among the
 * embedded files and a few fixed names. The gate and the handler are set up in the constructor but
 * read the port when a request comes, so Bind may follow later. It has to come before Address and
 * Serve, which rely on the port it sets. Serve then blocks until the server is stopped.
 */
#include "launcher/authoring/design/design_server.h"

#include <sys/random.h>

#include <cstring>

#include <httplib.h>

#include "launcher/authoring/design/design_page_files.h"
#include "platform/files/text_utils.h"

using nlohmann::json;

// The whole header has to match, port included: for port 8080 "localhost:8080" passes, while
// "localhost", "LOCALHOST:8080" and "[::1]:8080" do not.
bool DesignHostAllowed(std::string_view host, int port) {
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Differences are gathered over the full length with no early way out, and volatile keeps the
    // compiler from adding one. Only unequal lengths end the comparison early.
    volatile unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ = differ | static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

std::string NewDesignToken() {
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped.
        // Any failure drops what came so far: a token is complete or empty.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    return LowerHex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Keeps httplib out of the header. The session is held by reference and has to outlive the server;
// the constructor fills these members by position, so their order matters there.
struct DesignServer::Impl {
    DesignSession& session;
    std::string token;
    httplib::Server server;
    std::function<void()> closed;
};

namespace {

// Goes by the ending, in lower case only. Under the nosniff header a browser takes the type as
// told, so a script or style sheet with an ending not listed here would not be used.
const char* ContentType(const std::string& name) {
    const auto ends = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

void Answer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    // With `replace`, bytes that are not valid UTF-8 become the replacement character; by default
    // dump would throw on them.
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& why) {
    response.status = status;
    response.set_content(why + "\n", "text/plain; charset=utf-8");
}

}  // namespace

// The handlers capture `this`, so the object has to stay where it is; its unique_ptr and declared
// destructor leave it neither copyable nor movable.
DesignServer::DesignServer(DesignSession& session, std::string token)
    : impl(new Impl{session, std::move(token), {}, {}}) {
    Impl& s = *impl;
    s.server.set_payload_max_length(designBodyLimit);
    s.server.set_read_timeout(10);
    s.server.set_write_timeout(10);
    // Every request meets this gate first, before its body is read: the
    // Host, the origin and the token.
    s.server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        Impl& s = *impl;
        // Set before the checks, so that refusals carry these headers too. The token is part of
        // the address, which is why no referrer may be sent and nothing stored.
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                            "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
        const auto hosts = request.headers.equal_range("Host");
        // The count is tested first: with no Host header there is nothing to read, and with two it
        // would be unclear which one counts.
        if (std::distance(hosts.first, hosts.second) != 1 || !DesignHostAllowed(hosts.first->second, port)) {
            Refuse(response, 403, "this server answers only to http://127.0.0.1:" + std::to_string(port) + "/");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A page of another origin may send a request, but never with our token;
        // one that names its origin is refused all the same.
        if (request.has_header("Origin")) {
            // A request without an Origin goes on to the token check, since browsers send none
            // when a page is simply opened. The value "null" is refused like any foreign origin.
            const std::string origin = request.get_header_value("Origin");
            if (origin != "http://127.0.0.1:" + std::to_string(port) && origin != "http://localhost:" + std::to_string(port)) {
                Refuse(response, 403, "requests from another origin are refused");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        const std::string& path = request.path;
        // The token is what lies between the first two slashes: /TOKEN/state gives TOKEN. The
        // second slash is required, so /TOKEN alone is refused.
        const size_t slash = path.size() > 1 ? path.find('/', 1) : std::string::npos;
        if (path.empty() || path[0] != '/' || slash == std::string::npos ||
            !SameToken(std::string_view(path).substr(1, slash - 1), s.token)) {
            Refuse(response, 403, "the address lacks this session's token: use the one tapdisc design printed");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Past the gate, the body read within its bound: each name of this
    // table, and nothing else, is served.
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Impl& s = *impl;
        const std::string& path = request.path;
        // The gate has made sure of the second slash, so find cannot fail here. /TOKEN/state gives
        // "state" and /TOKEN/ gives an empty name, which a GET takes as index.html.
        const std::string name = path.substr(path.find('/', 1) + 1);
        const bool get = request.method == "GET" || request.method == "HEAD";
        const bool post = request.method == "POST";
        if (get) {
            const std::string file = name.empty() ? "index.html" : name;
            // The name is only compared with the table and never used as a path, so one like
            // "../x" simply matches nothing.
            for (size_t i = 0; i < designPageFiles_count; ++i) {
                if (file == designPageFiles[i].name) {
                    response.set_content(designPageFiles[i].content, designPageFiles[i].size, ContentType(file));
                    return;
                }
            }
            if (name == "picture.bmp") {
                const std::vector<unsigned char> bmp = s.session.Picture();
                if (bmp.empty()) {
                    Refuse(response, 404, "no picture");
                } else {
                    response.set_content(reinterpret_cast<const char*>(bmp.data()), bmp.size(), "image/bmp");
                }
                return;
            }
            if (name == "state") {
                const DesignAnswer answer = s.session.State();
                Answer(response, answer.status, answer.body);
                return;
            }
        } else if (post) {
            if (name == "check" || name == "save") {
                DesignValues values;
                std::string why;
                // The body is read into values before the session is called, so a malformed one
                // changes nothing and gets 400 with the reason.
                if (!ReadDesignValues(request.body, values, why)) {
                    Answer(response, 400, {{"refused", "bad request: " + why}});
                    return;
                }
                const DesignAnswer answer = name == "check" ? s.session.Check(values) : s.session.Save(values);
                Answer(response, answer.status, answer.body);
                return;
            }
            if (name == "reload") {
                const DesignAnswer answer = s.session.Reload();
                Answer(response, answer.status, answer.body);
                return;
            }
            if (name == "close") {
                // The answer is filled in before the callback runs, but it is sent only after this
                // handler returns.
                Answer(response, 200, {{"closed", true}});
                if (s.closed) s.closed();
                return;
            }
        } else {
            Refuse(response, 405, "only GET and POST");
            return;
        }
        // Both branches end here when no name matched, also for a name of the other method: a GET
        // of "save" gets 404.
        Refuse(response, 404, "no such thing here");
    };
    // One handler serves all methods, and httplib hands HEAD to the Get handlers. Put, Delete and
    // Patch are registered so that they reach the 405 above and not httplib's own answer for a
    // missing route.
    s.server.Get(".*", serve);
    s.server.Post(".*", serve);
    s.server.Put(".*", serve);
    s.server.Delete(".*", serve);
    s.server.Patch(".*", serve);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
DesignServer::~DesignServer() = default;

bool DesignServer::Bind(int asked, std::string& why) {
    if (asked == 0) {
        // The system picks the port, and the gate and Address need the number it picked. A failure
        // gives a negative one.
        port = impl->server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return why = "no free port on 127.0.0.1", false;
        return true;
    }
    if (!impl->server.bind_to_port("127.0.0.1", asked)) {
        return why = "cannot listen on 127.0.0.1:" + std::to_string(asked) + " (in use?)", false;
    }
    // Set only once the binding worked, so a refused port is not reported by Port or Address.
    port = asked;
    return true;
}

std::string DesignServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + impl->token + "/";
}

void DesignServer::Serve(const std::function<void()>& closed) {
    // Stored before listening starts, because a close request may read it from another thread as
    // soon as the server accepts.
    impl->closed = closed;
    impl->server.listen_after_bind();
}

// Serve keeps its own thread busy, so this has to be called from another one.
void DesignServer::Stop() { impl->server.stop(); }
