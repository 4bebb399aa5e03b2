#pragma once

// The framework's HTTP client: one asynchronous GET at a time over Qt's network access, in the
// only form the program uses: HTTPS with the peer's certificate checked, an overall deadline,
// a cap on the body, a few redirects that stay on the same scheme, host and port, no cookies
// and no credentials. It is a control without a place on screen, so a window can hold it
// among its controls: it ends with the window, and an answer after that reaches nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"

namespace fw {

// The response headers, in the order the server sent them; names compare without regard to case.
class HTTPHeaders {
public:
    void Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    std::string Name(int32_t index) const;
    std::string Value(int32_t index) const;
    // The first value of a header, "" when there is none.
    std::string Value(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

class HTTPSocket : public RectControl {
public:
    // Error codes. 102 (the other side closed the connection) never ends a request: a request
    // that the server cuts short ends with kErrorIncomplete instead.
    static constexpr int32_t kErrorNetwork = 100;          // any other failure of the connection
    static constexpr int32_t kErrorLostConnection = 102;   // reserved, never raised
    static constexpr int32_t kErrorAddressInvalid = 103;   // a host that can't be found
    static constexpr int32_t kErrorRefused = 104;          // nothing listens there
    static constexpr int32_t kErrorNotHTTPS = 110;         // the address (or a redirect) is not https
    static constexpr int32_t kErrorCertificate = 111;      // the peer's certificate was not trusted
    static constexpr int32_t kErrorTimedOut = 112;         // the deadline passed
    static constexpr int32_t kErrorTooLarge = 113;         // the body passed the cap
    static constexpr int32_t kErrorRedirect = 114;         // too many redirects, or one elsewhere
    static constexpr int32_t kErrorIncomplete = 115;       // the connection ended before the body

    // The limits every request keeps; tests shorten them through SetLimitsForTesting.
    struct Limits {
        int32_t deadlineMs = 30000;           // from Get to the last byte, redirects included
        int64_t maxBodyBytes = 1024 * 1024;   // counted as read, after any decompression
        int32_t maxRedirects = 5;
    };

    HTTPSocket();
    ~HTTPSocket() override;

    // The host and port of the request under way (or the last one); set by Get from its address.
    Property<std::string> Address;
    Property<int32_t> Port;

    // Starts a GET of the whole document at `url`, ending any request still under way without an
    // event. Returns at once; the request then ends in exactly one PageReceived or one Error, raised
    // from the event loop, never from inside Get. An address that is not https, that carries a
    // user name or password, or that can't be parsed ends in Error kErrorNotHTTPS or
    // kErrorAddressInvalid without anything being sent.
    void Get(const std::string& url);
    // Ends the request under way, without an event; nothing more is raised for it.
    void Close();
    bool IsBusy() const;

    // The whole answer arrived: the address asked for, the HTTP status (any status, 404 and 500
    // included), the response headers and the body as bytes.
    Event<void(std::string url, int32_t httpStatus, HTTPHeaders headers, std::string content)> PageReceived;
    // The request failed with one of the codes above.
    Event<void(int32_t code)> Error;
    // The secure connection to the server is made, before the request goes out. Never raised for
    // a connection that failed.
    Event<void()> Connected;
    Event<void(int64_t bytesSent, int64_t bytesLeft)> SendProgress;
    // Downloads to a file end with this event; this client offers only whole-document GETs, so it is
    // never raised, but a subclass may still bind it.
    Event<void(std::string url, int32_t httpStatus, HTTPHeaders headers)> DownloadComplete;
    Event<void(HTTPHeaders headers, int32_t httpStatus)> HeadersReceived;
    // Raised as body bytes arrive; `total` is -1 while the length is unknown.
    Event<void(int64_t bytesReceived, int64_t total, std::string newData)> ReceiveProgress;
    // A server or proxy asks for credentials. They are raised so a user can tell, and never
    // answered: the request goes on without credentials and ends with the server's answer.
    Event<void(std::string realm)> AuthenticationRequired;
    Event<void(std::string realm)> ProxyAuthenticationRequired;

    // Seams for tests. Trusted certificates (PEM text, one or more) replace the system's store while
    // set; "" restores it. NoProxyForTesting(true) sends requests straight to their host. The limits
    // apply to requests started afterwards; a default Limits{} restores the product's.
    static void SetTrustedCertificatesForTesting(const std::string& pem);
    static void SetNoProxyForTesting(bool noProxy);
    static void SetLimitsForTesting(const Limits& limits);
    static Limits CurrentLimits();

protected:
    void Closing() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}   // namespace fw
