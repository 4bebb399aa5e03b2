/*
 * Answers HTTP requests on the loopback address with replies a test has set up by path. An
 * accepted socket becomes a child of the server object, gathers its request until the blank line,
 * and then has the path recorded and answered once. The reply's kind decides how the bytes go out
 * and whether the connection closes. Nothing blocks: reading, writing and the timers advance as
 * the event loop runs, so the test must keep it running. Replies should be set before the request
 * arrives, as the lookup happens at that moment.
 */
#include "support/LocalWebServer.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

std::filesystem::path Fixtures() { return TROVEX_WEB_FIXTURES; }

std::string ReadFixture(const char* name)
{
    // Read as binary so the bytes stay as they are on disk. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(Fixtures() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The CRC-32 that gzip's trailer asks for, taken a byte at a time through a table built on first
// use. Empty data gives 0, since the starting value and the final XOR cancel out.
uint32_t Crc32(const std::string& data)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutLE32(std::string& out, uint32_t v)
{
    // Lowest byte first, as gzip wants it: 0x12345678 is added as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes get a filler phrase; clients go by the number.
        return "Status";
    }
}

// The answer's first lines, up to and including the blank line.
std::string Head(int status, const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

void Send(QTcpSocket* socket, const std::string& bytes)
{
    // The length is passed along, so zero bytes in a compressed body survive. The write is queued
    // in the socket and goes out from the event loop.
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}   // namespace

LocalWebServer::LocalWebServer(Scheme scheme) : scheme_(scheme)
{
    if (scheme == Scheme::HTTPS) {
        auto* tls = new QSslServer;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(ReadFixture("server-cert.pem")), QSsl::Pem));
        conf.setPrivateKey(QSslKey(QByteArray::fromStdString(ReadFixture("server-key.pem")), QSsl::Rsa, QSsl::Pem));
        // The server asks the client for no certificate; the client's check of the server's
        // certificate is unaffected.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(conf);
        server_ = tls;
    } else {
        server_ = new QTcpServer;
    }
    QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, server_, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) Accept(socket);
    });
    // Port 0 lets the system pick a free port, so several servers can run at once. Port() and
    // URL() are meaningful after this call.
    server_->listen(QHostAddress::LocalHost, 0);
}

LocalWebServer::~LocalWebServer()
{
    Stop();
    delete server_;
}

void LocalWebServer::Stop()
{
    server_->close();
    // close() ends listening but leaves accepted connections open, so they are aborted one by one,
    // dropping unsent data. Their deletion is deferred by deleteLater, which keeps the list valid
    // during the loop.
    for (QTcpSocket* s : server_->findChildren<QTcpSocket*>()) s->abort();
}

// The key is the request target exactly as sent, query string included. Serving a path again
// replaces its reply.
void LocalWebServer::Serve(const std::string& path, Reply reply) { replies_[path] = std::move(reply); }

void LocalWebServer::Redirect(const std::string& path, const std::string& location)
{
    Reply r;
    r.status = 302;
    r.headers = {{"Location", location}};
    Serve(path, r);
}

uint16_t LocalWebServer::Port() const { return server_->serverPort(); }

std::string LocalWebServer::URL(const std::string& path) const
{
    return std::string(scheme_ == Scheme::HTTPS ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()) + path;
}

std::string LocalWebServer::TestCA() { return ReadFixture("test-ca.pem"); }

std::string LocalWebServer::Gzip(const std::string& data)
{
    // qCompress gives a length prefix and a zlib stream; the raw deflate data inside it goes
    // into a gzip container.
    const QByteArray z = qCompress(QByteArray::fromStdString(data), 9);
    // Skips 6 bytes in front, the 4 of qCompress's length and the 2 of the zlib header, and drops
    // zlib's 4-byte checksum at the end. A result of 50 bytes leaves 40 of deflate data.
    const std::string deflate(z.constData() + 6, static_cast<size_t>(z.size() - 6 - 4));
    // The explicit length of 10 is needed because the header contains zero bytes, which would
    // otherwise end the string early.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += deflate;
    PutLE32(out, Crc32(data));
    // The trailer holds the checksum and length of the data before compression.
    PutLE32(out, static_cast<uint32_t>(data.size()));
    return out;
}

int32_t LocalWebServer::ReleaseHeld()
{
    int32_t sent = 0;
    // A client may have gone meanwhile and its socket been deleted, so a held pointer is looked up
    // among the server's children before it is used.
    const QList<QTcpSocket*> open = server_->findChildren<QTcpSocket*>();
    for (const auto& [socket, path] : held_) {
        if (!open.contains(socket) || socket->state() != QAbstractSocket::ConnectedState) continue;
        Reply r = replies_[path];
        // Whole is forced on a copy under a key of its own: Answer would otherwise hold the
        // request again, adding to held_ during this loop. The path itself stays Held for later
        // requests.
        r.how = Reply::How::Whole;
        replies_[path + "#held"] = r;
        Answer(socket, path + "#held");
        ++sent;
    }
    held_.clear();
    return sent;
}

int32_t LocalWebServer::OpenConnections() const
{
    int32_t open = 0;
    for (const QTcpSocket* socket : server_->findChildren<QTcpSocket*>())
        if (socket->state() != QAbstractSocket::UnconnectedState) ++open;
    return open;
}

void LocalWebServer::Accept(QTcpSocket* socket)
{
    // Stop, OpenConnections and ReleaseHeld find connections among the server's children, and
    // deleting the server deletes them too.
    socket->setParent(server_);
    auto request = std::make_shared<std::string>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        // The blank line is already in, so the request has been answered. Whatever follows, such
        // as a request body, is read and dropped.
        if (request->find("\r\n\r\n") != std::string::npos) {
            socket->readAll();
            return;
        }
        *request += socket->readAll().toStdString();
        if (request->find("\r\n\r\n") == std::string::npos) return;
        // "GET /path HTTP/1.1"
        const size_t a = request->find(' '), b = request->find(' ', a + 1);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the 6 characters "/a?b=1".
        // A line without two spaces gives an empty path.
        const std::string path =
            a == std::string::npos || b == std::string::npos ? "" : request->substr(a + 1, b - a - 1);
        // Recorded before answering, so held requests and those answered 404 count as well.
        paths_.push_back(path);
        lastRequest_ = request->substr(0, request->find("\r\n\r\n") + 4);
        Answer(socket, path);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void LocalWebServer::Answer(QTcpSocket* socket, const std::string& path)
{
    auto found = replies_.find(path);
    // A copy, because the cases below add headers that must not pile up in the stored reply.
    Reply r = found != replies_.end() ? found->second : Reply(404);
    auto closeWhenSent = [socket] {
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            // bytesWritten can come several times for a long answer, so the connection closes once
            // the queue is empty.
            if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
        });
    };
    switch (r.how) {
    case Reply::How::Held:
        held_.emplace_back(socket, path);
        break;
    case Reply::How::Whole: {
        r.headers.emplace_back("Content-Length", std::to_string(r.body.size()));
        Send(socket, Head(r.status, r.headers) + r.body);
        closeWhenSent();
        break;
    }
    case Reply::How::Chunked: {
        r.headers.emplace_back("Transfer-Encoding", "chunked");
        std::string out = Head(r.status, r.headers);
        // A body of 17 bytes goes out as chunks of 7, 7 and 3, and the zero-length chunk ends it.
        // An empty body sends that last chunk alone.
        for (size_t i = 0; i < r.body.size(); i += 7) {
            const std::string piece = r.body.substr(i, 7);
            std::ostringstream size;
            size << std::hex << piece.size();
            out += size.str() + "\r\n" + piece + "\r\n";
        }
        Send(socket, out + "0\r\n\r\n");
        closeWhenSent();
        break;
    }
    case Reply::How::Gzip: {
        const std::string packed = Gzip(r.body);
        r.headers.emplace_back("Content-Encoding", "gzip");
        // The length on the wire is that of the packed bytes, not of the body.
        r.headers.emplace_back("Content-Length", std::to_string(packed.size()));
        Send(socket, Head(r.status, r.headers) + packed);
        closeWhenSent();
        break;
    }
    case Reply::How::Trickle: {
        r.headers.emplace_back("Content-Length", "1048576");
        Send(socket, Head(r.status, r.headers));
        // The timer belongs to the socket and ends with it. At ten bytes a second the promised
        // length would take over a day.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { Send(socket, "x"); });
        timer->start(100);
        break;
    }
    case Reply::How::Endless: {
        // Topped up from a timer, never from bytesWritten: a TLS socket can raise that while it
        // writes, and the loop would never give the client a turn.
        Send(socket, Head(r.status, r.headers));
        auto* pump = new QTimer(socket);
        QObject::connect(pump, &QTimer::timeout, socket, [socket] {
            auto* tls = qobject_cast<QSslSocket*>(socket);
            // A TLS socket queues encrypted bytes apart from the plain ones, so both are counted.
            // Topping up by 64 KiB below 256 KiB bounds the memory a slow client can cost.
            const qint64 queued = socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
            if (queued < 256 * 1024) Send(socket, std::string(64 * 1024, 'x'));
        });
        pump->start(1);
        break;
    }
    case Reply::How::CloseMidBody: {
        // The client is left 924 bytes short of the promised length when the connection closes.
        r.headers.emplace_back("Content-Length", "1024");
        Send(socket, Head(r.status, r.headers) + std::string(100, 'x'));
        closeWhenSent();
        break;
    }
    }
}

}   // namespace testsupport
