#include "platform/fw/gui/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/gui/Application.h"

namespace fw {
namespace SingleInstance {

namespace {
// The one message a later launch sends, and the answer that tells it someone is there.
const QByteArray kReopen("rapp\n");
const QByteArray kAnswer("ok\n");
// A peer gets this long to send its message before the connection is dropped.
const int kReadTimeoutMs = 2000;

QPointer<QLocalServer> g_server;
std::string g_socketPath;

// <runtime folder>/<appId>; empty without an absolute runtime folder or a plain id.
std::string FolderPath(const std::string& appId)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/' || appId.empty() || appId == "." || appId == ".." ||
        appId.find('/') != std::string::npos)
        return {};
    return std::string(runtime) + "/" + appId;
}

// The folder for our socket, made 0700; empty when it is not a folder of ours.
std::string InstanceFolder(const std::string& appId)
{
    const std::string folder = FolderPath(appId);
    if (folder.empty()) return {};
    struct stat st {};
    const std::string runtime = folder.substr(0, folder.size() - appId.size() - 1);
    if (::stat(runtime.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Never a link, never someone else's folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

uid_t PeerUid(qintptr fd, bool* ok)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    *ok = ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
    return cred.uid;
}

// Reads one short message from a peer of our own uid; anything else is dropped unread.
void Serve(QLocalSocket* peer)
{
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    bool ok = false;
    const uid_t uid = PeerUid(peer->socketDescriptor(), &ok);
    if (!ok || uid != ::geteuid()) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    QTimer::singleShot(kReadTimeoutMs, peer, [peer] { peer->abort(); });
    auto received = std::make_shared<QByteArray>();
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, received] {
        received->append(peer->read(kReopen.size() + 1 - received->size()));
        const bool whole = received->endsWith('\n');
        if (!whole && received->size() < kReopen.size()) return;
        if (*received != kReopen) {
            peer->abort();
            return;
        }
        peer->write(kAnswer);
        peer->flush();
        peer->disconnectFromServer();
        // Not inside the socket's signal: the handler may open windows and run for a while.
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            Guarded([] {
                if (AppExists()) App().DeliverAppleEvent(New<AppleEvent>("aevt", "rapp"));
            });
        });
    });
}

// Hands the reopen request to a running instance; False when nobody answers.
bool Forward(const std::string& path, int32_t answerTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(path.c_str()));
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    socket.write(kReopen);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(answerTimeoutMs))
        answer.append(socket.read(kAnswer.size() - answer.size()));
    if (answer.size() < kAnswer.size()) answer.append(socket.read(kAnswer.size() - answer.size()));
    return answer == kAnswer;
}
}   // namespace

std::string SocketPath(const std::string& appId)
{
    const std::string folder = FolderPath(appId);
    return folder.empty() ? folder : folder + "/instance";
}

InstanceClaim Claim(const std::string& appId, int32_t answerTimeoutMs)
{
    if (g_server) return InstanceClaim::Primary;
    const std::string folder = InstanceFolder(appId);
    if (folder.empty()) return InstanceClaim::Alone;
    const std::string path = SocketPath(appId);
    // Two launches at once: the second waits until the first listens, then forwards.
    const int lock = ::open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    auto unlock = [lock] {
        if (lock >= 0) ::close(lock);
    };
    if (Forward(path, answerTimeoutMs)) {
        unlock();
        return InstanceClaim::Forwarded;
    }
    // Nobody answers: whatever lies there is stale.
    ::unlink(path.c_str());
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(8);
    if (!server->listen(QString::fromLocal8Bit(path.c_str()))) {
        delete server;
        unlock();
        return InstanceClaim::Alone;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) Serve(peer);
    });
    g_server = server;
    g_socketPath = path;
    unlock();
    return InstanceClaim::Primary;
}

void Release()
{
    if (!g_server) return;
    g_server->close();
    // Later: a quit decided while the server hands over a request must not take it from under it.
    g_server->deleteLater();
    g_server = nullptr;
    ::unlink(g_socketPath.c_str());
    g_socketPath.clear();
}

}   // namespace SingleInstance
}   // namespace fw
