#pragma once

// A small web server on 127.0.0.1 for the network tests, plain HTTP or HTTPS with the test
// certificate authority's server certificate (tests/extras/fixtures). Each path answers in one
// of a few ways, well-behaved or faulty, and the server counts the requests it read. It runs on
// the test's own event loop, so a test waits for answers with testsupport::WaitUntil.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// The update check's address while tests run, unless a test sets its own: a loopback port where
// nothing listens, so a check fails at once and never leaves the machine.
inline constexpr const char* kUnreachableVersionDocumentURL = "https://127.0.0.1:1/pads/trovexPAD.plist";

class LocalWebServer {
public:
    enum class Scheme { HTTP, HTTPS };

    struct Reply {
        enum class How {
            Whole,          // status, headers and the body with its length, then the connection closes
            Chunked,        // the body in chunks of a few bytes
            Gzip,           // the body gzip-compressed, as Content-Encoding: gzip
            Trickle,        // a promised megabyte, one byte every 100 ms, never done
            Endless,        // a body without a length that never ends
            CloseMidBody,   // a promised kilobyte, the first 100 bytes, then the connection drops
            Held,           // nothing until ReleaseHeld, then as Whole
        };
        Reply(int status = 200, std::string body = "", How how = How::Whole)
            : status(status), body(std::move(body)), how(how)
        {}
        int status;
        std::string body;
        How how;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    explicit LocalWebServer(Scheme scheme);
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // What a path answers; a path without a reply answers 404 with an empty body.
    void Serve(const std::string& path, Reply reply);
    // A redirect from `path` to `location` (status 302).
    void Redirect(const std::string& path, const std::string& location);

    // "https://127.0.0.1:<port><path>" (or http).
    std::string URL(const std::string& path) const;
    uint16_t Port() const;
    // Requests read so far, and their paths in order.
    int32_t Requests() const { return static_cast<int32_t>(paths_.size()); }
    const std::vector<std::string>& Paths() const { return paths_; }
    // The request line and headers of the last request read.
    const std::string& LastRequest() const { return lastRequest_; }
    // Sends the answers of the Held requests that are still connected; answers how many went out.
    int32_t ReleaseHeld();
    // Connections not yet closed on the server's side.
    int32_t OpenConnections() const;
    // Stops listening and drops every connection; later requests are refused.
    void Stop();

    // The test certificate authority (PEM), which a client must trust to reach the HTTPS server.
    static std::string TestCA();
    // gzip container around `data` (for bodies served compressed).
    static std::string Gzip(const std::string& data);

private:
    void Accept(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const std::string& path);

    Scheme scheme_;
    QTcpServer* server_ = nullptr;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> paths_;
    std::string lastRequest_;
    std::vector<std::pair<QTcpSocket*, std::string>> held_;
};

}   // namespace testsupport
