/*
 * Runs one HTTPS GET at a time on Qt's event loop and turns the signals of the network reply into
 * the socket's events. Get resets the state of the request and arms its deadline, Send starts a
 * reply for the first address and again for a followed redirect, ReadBody gathers the bytes, and
 * Finished chooses between another hop, a page and an error. All endings pass through Drop, which
 * advances a generation number that the reply's callbacks compare before acting. A handler may
 * close, restart or destroy the socket, so values needed after an event are held in locals.
 */
#include "platform/fw/net/HTTPSocket.h"

#include <algorithm>

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"

namespace fw {

namespace {

// Built on the first call, so a setter that runs during static initialisation still finds a live
// string. Empty means that Send leaves Qt's default certificate authorities in place.
std::string& TrustedPem()
{
    static std::string pem;
    return pem;
}
bool gNoProxy = false;
HTTPSocket::Limits& LimitsInForce()
{
    static HTTPSocket::Limits limits;
    return limits;
}

// Cookies are neither sent nor kept.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// 300 and 304 are left out, so they end as ordinary pages even if they carry a Location.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors that only carry the server's HTTP status (4xx, 5xx): the answer itself arrived whole.
// The same codes on a success status (a body that failed to decompress) are failures.
bool IsHTTPStatusError(QNetworkReply::NetworkError e, int status)
{
    // Qt numbers its content errors from 201 and its server errors from 401. A 404 comes with code
    // 203 and counts as an answer; a host that was not found has code 3 and does not.
    const int n = static_cast<int>(e);
    return status >= 400 && ((n >= 201 && n <= 299) || (n >= 401 && n <= 499));
}

HTTPHeaders HeadersOf(const QNetworkReply& reply)
{
    HTTPHeaders headers;
    for (const auto& pair : reply.rawHeaderPairs()) headers.Add(pair.first.toStdString(), pair.second.toStdString());
    return headers;
}

int32_t PortOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

}   // namespace

// The range check comes before the cast: -1 as a size_t would be a huge index.
std::string HTTPHeaders::Name(int32_t index) const
{
    return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].first : std::string();
}

std::string HTTPHeaders::Value(int32_t index) const
{
    return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].second : std::string();
}

// "" is also what a header sent with an empty value gives, so the result alone can't tell that
// from a missing one.
std::string HTTPHeaders::Value(const std::string& name) const
{
    for (const auto& [n, v] : entries_)
        if (EqualsCI(n, name)) return v;
    return {};
}

struct HTTPSocket::Impl {
    HTTPSocket* owner = nullptr;
    QNetworkAccessManager* manager = nullptr;
    // Everything that belongs to one request hangs off this object: the reply's connections, the
    // deadline and a pending failure. Deleting it ends them all.
    QObject* request = nullptr;
    // Owned by this code, since the manager's automatic deletion is off: Drop and Redirect must
    // each schedule its deletion.
    QPointer<QNetworkReply> reply;
    // Advanced by Drop alone. The first Get captures 0, its ending makes it 1, and the next Get
    // captures 1, so a late callback holding 0 is ignored.
    uint64_t generation = 0;
    Limits limits;
    // The text given to Get, reported with the page even when redirects led elsewhere.
    std::string askedURL;
    // Fixed for the whole request, as the measure for redirects; current moves with each hop and
    // is the base for a relative Location.
    QUrl origin;
    QUrl current;
    int32_t redirects = 0;
    std::string body;
    // Reset in Get, not in Send, so Connected is raised at most once per request even if a
    // redirect opens a second connection. headersRaised is reset for each hop.
    bool connectedRaised = false;
    bool headersRaised = false;
    // Raise watches its lifetime through a weak_ptr, which expires when Impl is destroyed.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool Current(uint64_t gen) const { return request && gen == generation; }

    void EnsureManager()
    {
        if (manager) return;
        manager = new QNetworkAccessManager;
        manager->setCookieJar(new NoCookies(manager));
        manager->setAutoDeleteReplies(false);
        // Qt must not follow redirects itself, or the checks in Redirect would be bypassed.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Connected once per manager rather than per request. The authenticator is left unfilled,
        // so Qt carries on without credentials.
        QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, manager,
                         [this](QNetworkReply*, QAuthenticator* auth) {
                             Raise([&] { owner->AuthenticationRequired(gui::FromQ(auth->realm())); });
                         });
        QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, manager,
                         [this](const QNetworkProxy&, QAuthenticator* auth) {
                             Raise([&] { owner->ProxyAuthenticationRequired(gui::FromQ(auth->realm())); });
                         });
    }

    // Raises an event through the framework's guard; answers whether the request it belongs to is
    // still the one under way afterwards (the handler may have closed, restarted or destroyed us).
    template <class F>
    bool Raise(F&& raise)
    {
        // Both locals are taken before the handler runs, because it may destroy this object. The
        // result must test expired() first: Current reads members that may be gone by then.
        std::weak_ptr<bool> living = alive;
        const uint64_t gen = generation;
        Guarded([&] { raise(); });
        return !living.expired() && Current(gen);
    }

    // Drops the request: no connection of it fires again and its reply stops.
    void Drop()
    {
        ++generation;
        if (reply) {
            // abort() emits finished at once. Without this disconnect first, that signal would
            // come back in while the request is being dropped.
            QObject::disconnect(reply, nullptr, request, nullptr);
            reply->abort();
            // Deleted later because Drop often runs inside a signal of this same reply; the
            // request object below is treated alike for the same reason.
            reply->deleteLater();
        }
        reply = nullptr;
        if (request) request->deleteLater();
        request = nullptr;
    }

    void EndWithError(int32_t code)
    {
        // Dropped before the event, so the handler finds the socket idle and may call Get again
        // without its new request being torn down here.
        Drop();
        Guarded([&] { owner->Error(code); });
    }

    void EndWithPage(int32_t status, HTTPHeaders headers)
    {
        // Body and address leave the members before the event, since a handler that calls Get
        // overwrites both.
        std::string content = std::move(body);
        std::string url = askedURL;
        Drop();
        Guarded([&] { owner->PageReceived(url, status, std::move(headers), std::move(content)); });
    }

    // A failure found while starting; raised from the event loop like every other answer.
    void FailLater(int32_t code)
    {
        const uint64_t gen = generation;
        // The request object is the timer's context, so deleting it cancels the call. That
        // deletion is itself deferred, and the generation check covers the gap after a Close.
        QTimer::singleShot(0, request, [this, gen, code] {
            if (Current(gen)) EndWithError(code);
        });
    }

    // Leaves the generation, the deadline and the redirect count alone, so all hops count as one
    // request. Clearing the body discards what a redirect answer carried.
    void Send(const QUrl& url)
    {
        EnsureManager();
        current = url;
        body.clear();
        headersRaised = false;
        if (gNoProxy) {
            manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        } else {
            // Looked up for each hop's address. Only the first proxy offered is used, with no
            // fallback to the others; an empty list means a direct connection.
            const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
            manager->setProxy(proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first());
        }

        QNetworkRequest req(url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!TrustedPem().empty())
            tls.setCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(TrustedPem()), QSsl::Pem));
        req.setSslConfiguration(tls);

        reply = manager->get(req);
        // The callbacks hold this hop's own pointer, because the member changes on a redirect.
        // Using request as their context lets Drop and Redirect cut them all with one disconnect.
        QNetworkReply* r = reply;
        // Qt would otherwise take in the whole body before we see any of it: the reply holds no
        // more than the cap, so the count below meets every byte before memory does.
        r->setReadBufferSize(limits.maxBodyBytes);
        const uint64_t gen = generation;
        QObject::connect(r, &QNetworkReply::encrypted, request, [this, gen] {
            if (!Current(gen) || connectedRaised) return;
            connectedRaised = true;
            Raise([&] { owner->Connected(); });
        });
        QObject::connect(r, &QNetworkReply::uploadProgress, request, [this, gen](qint64 sent, qint64 total) {
            if (!Current(gen)) return;
            // Qt gives a total of -1 when the size is unknown; with 0 sent that would leave -1, so
            // it is clamped to 0.
            Raise([&] { owner->SendProgress(sent, std::max<qint64>(0, total - sent)); });
        });
        QObject::connect(r, &QNetworkReply::metaDataChanged, request, [this, gen, r] {
            if (!Current(gen)) return;
            // A body promised larger than the cap is refused before any of it is read.
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            // A length equal to the cap passes: with 1048576 allowed, 1048577 is the first one
            // refused.
            if (length.isValid() && length.toLongLong() > limits.maxBodyBytes) {
                EndWithError(kErrorTooLarge);
                return;
            }
            if (headersRaised) return;
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The headers of a redirect about to be handled are not announced. A 302 without a
            // Location is an ordinary answer and is.
            if (IsRedirect(status) && r->hasRawHeader("Location")) return;
            headersRaised = true;
            Raise([&] { owner->HeadersReceived(HeadersOf(*r), status); });
        });
        QObject::connect(r, &QNetworkReply::readyRead, request, [this, gen, r] {
            if (Current(gen)) ReadBody(*r, gen);
        });
        QObject::connect(r, &QNetworkReply::finished, request, [this, gen, r] {
            if (Current(gen)) Finished(*r, gen);
        });
    }

    // Answers False when the request ended (too large, or a handler ended it).
    bool ReadBody(QNetworkReply& r, uint64_t gen)
    {
        const QByteArray chunk = r.readAll();
        if (chunk.isEmpty()) return true;
        // Tested before appending, so body never exceeds the cap. With 1048576 allowed and 1048000
        // held, a chunk of 576 fits and one of 577 ends the request.
        if (static_cast<int64_t>(body.size()) + chunk.size() > limits.maxBodyBytes) {
            EndWithError(kErrorTooLarge);
            return false;
        }
        body.append(chunk.constData(), static_cast<size_t>(chunk.size()));
        const QVariant length = r.header(QNetworkRequest::ContentLengthHeader);
        const int64_t total = length.isValid() ? length.toLongLong() : -1;
        const int64_t received = static_cast<int64_t>(body.size());
        return Raise([&] { owner->ReceiveProgress(received, total, chunk.toStdString()); }) && Current(gen);
    }

    void Finished(QNetworkReply& r, uint64_t gen)
    {
        // Bytes may still be unread when finished arrives, so they are taken first. False means
        // the request has already ended, and going on would raise a second ending.
        if (!ReadBody(r, gen)) return;
        const QVariant statusAttr = r.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError err = r.error();
        const int32_t status = statusAttr.toInt();
        // A valid status alone is not enough: a 200 whose connection closes early has a status and
        // RemoteHostClosedError, and must reach the switch to end as kErrorIncomplete. A 404 with
        // its matching error goes out as a page.
        if (statusAttr.isValid() && (err == QNetworkReply::NoError || IsHTTPStatusError(err, status))) {
            if (IsRedirect(status) && r.hasRawHeader("Location")) {
                Redirect(QUrl(QString::fromUtf8(r.rawHeader("Location"))));
                return;
            }
            EndWithPage(status, HeadersOf(r));
            return;
        }
        switch (err) {
        case QNetworkReply::HostNotFoundError:
            EndWithError(kErrorAddressInvalid);
            break;
        case QNetworkReply::ConnectionRefusedError:
            EndWithError(kErrorRefused);
            break;
        case QNetworkReply::SslHandshakeFailedError:
            EndWithError(kErrorCertificate);
            break;
        case QNetworkReply::RemoteHostClosedError:
            EndWithError(kErrorIncomplete);
            break;
        default:
            EndWithError(kErrorNetwork);
            break;
        }
    }

    // A redirect stays on the scheme, host and port that the request started with.
    void Redirect(const QUrl& location)
    {
        const QUrl target = current.resolved(location);
        // Counted before comparing: with a limit of 5 the fifth redirect is followed and the sixth
        // ends in an error.
        if (++redirects > limits.maxRedirects || !target.isValid() || target.scheme() != QLatin1String("https") ||
            target.host().compare(origin.host(), Qt::CaseInsensitive) != 0 || PortOf(target) != PortOf(origin) ||
            !target.userInfo().isEmpty()) {
            EndWithError(kErrorRedirect);
            return;
        }
        // The generation does not change on a redirect, so callbacks of the old reply would still
        // pass Current; disconnecting is what silences them.
        QObject::disconnect(reply, nullptr, request, nullptr);
        reply->deleteLater();
        reply = nullptr;
        Send(target);
    }
};

HTTPSocket::HTTPSocket() : d_(std::make_unique<Impl>())
{
    d_->owner = this;
    Visible = false;
    AcceptFocus = false;
    TabStop = false;
    Width = 0;
    Height = 0;
    Port.Store(0);
}

HTTPSocket::~HTTPSocket()
{
    // Done while the manager still exists, so the reply is stopped before its manager goes.
    Close();
    *d_->alive = false;
    // Later, not now: the socket may go inside a handler of one of the manager's own replies.
    if (d_->manager) {
        // The manager outlives this destructor until the event loop deletes it, and its callbacks
        // point into Impl, which is freed right after.
        QObject::disconnect(d_->manager, nullptr, nullptr, nullptr);
        d_->manager->deleteLater();
    }
}

void HTTPSocket::Get(const std::string& url)
{
    Close();
    Impl& d = *d_;
    d.request = new QObject;
    // A copy, so a change of limits during the request does not affect it.
    d.limits = CurrentLimits();
    d.askedURL = url;
    d.redirects = 0;
    d.connectedRaised = false;
    d.body.clear();

    // Belongs to the request object and is started once, so redirects don't extend the time.
    auto* deadline = new QTimer(d.request);
    deadline->setSingleShot(true);
    const uint64_t gen = d.generation;
    QObject::connect(deadline, &QTimer::timeout, d.request, [this, gen] {
        if (d_->Current(gen)) d_->EndWithError(kErrorTimedOut);
    });
    // A limit of zero or less becomes 1 ms.
    deadline->start(std::max(1, d.limits.deadlineMs));

    const QUrl parsed(gui::ToQ(url), QUrl::StrictMode);
    d.origin = parsed;
    Address.Store(gui::FromQ(parsed.host()));
    Port.Store(parsed.isValid() ? PortOf(parsed) : 0);
    // Comes before the scheme check, so "example.com/x", which parses as a bare path without a
    // host, gives kErrorAddressInvalid rather than kErrorNotHTTPS.
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        d.FailLater(kErrorAddressInvalid);
        return;
    }
    if (parsed.scheme() != QLatin1String("https") || !parsed.userInfo().isEmpty()) {
        d.FailLater(kErrorNotHTTPS);
        return;
    }
    d.Send(parsed);
}

void HTTPSocket::Close()
{
    if (d_->request) d_->Drop();
}

// True also while a failure found by Get waits to be raised, and already false inside the handlers
// of PageReceived and Error.
bool HTTPSocket::IsBusy() const { return d_->request != nullptr; }

void HTTPSocket::Closing()
{
    Close();
    RectControl::Closing();
}

// Send reads the certificates and the proxy switch on each hop, so a change also reaches the next
// redirect of a running request, unlike the limits.
void HTTPSocket::SetTrustedCertificatesForTesting(const std::string& pem) { TrustedPem() = pem; }
void HTTPSocket::SetNoProxyForTesting(bool noProxy) { gNoProxy = noProxy; }
void HTTPSocket::SetLimitsForTesting(const Limits& limits) { LimitsInForce() = limits; }
HTTPSocket::Limits HTTPSocket::CurrentLimits() { return LimitsInForce(); }

}   // namespace fw
