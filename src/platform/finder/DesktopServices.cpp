/*
 * Turns requests to show files or change the power state into D-Bus calls, with replaceable
 * functions in front of the real buses. File requests check that the path exists, turn it into a
 * file URL and go to the file manager; showing a folder or item then falls back to the URL opener
 * if that call fails. Power requests go straight to the login service and have no fallback. The
 * replacements live in two function-local statics, which are consulted on each request.
 */
#include "platform/finder/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QStringList>

#include "platform/finder/FileOps.h"
#include "platform/finder/Trash.h"
#include "platform/fw/gui/Application.h"

namespace finder {

namespace {

bool RealFileManagerCall(const std::string& method, const std::vector<std::string>& uris)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface fm(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                      QStringLiteral("org.freedesktop.FileManager1"), bus);
    if (!fm.isValid()) return false;
    QStringList list;
    // Latin-1 maps each byte to one character, which is exact here because FileUrl has already
    // percent-encoded the path.
    for (auto& u : uris) list << QString::fromLatin1(u.data(), static_cast<qsizetype>(u.size()));   // ASCII URLs
    QDBusMessage reply = fm.call(QString::fromLatin1(method.c_str()), list, QString());
    // An error reply, a timeout included, counts as not delivered, which is what sends Call to its
    // fallback.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool RealPower(PowerAction action)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!login.isValid()) return false;
    const char* method = action == PowerAction::Reboot     ? "Reboot"
                         : action == PowerAction::PowerOff ? "PowerOff"
                                                           : "Suspend";
    // The true argument is logind's interactive flag, which lets the system ask the user for
    // authorization instead of refusing outright.
    QDBusMessage reply = login.call(QString::fromLatin1(method), true);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Built on first use and initially empty; an empty function means the real session bus is used.
FileManagerBus& Bus()
{
    static FileManagerBus bus;
    return bus;
}
PowerBus& Power()
{
    static PowerBus bus;
    return bus;
}

bool CallFileManager(const std::string& method, const std::string& path)
{
    const std::vector<std::string> uris{FileUrl(path)};
    return Bus().call ? Bus().call(method, uris) : RealFileManagerCall(method, uris);
}

bool Call(const std::string& method, const std::string& path, const std::string& fallbackFolder)
{
    // Uses lstat, so a dangling link still counts as present. A missing path fails here, before
    // either the bus or the opener is tried.
    if (!PathExistsNoFollow(path)) return false;
    if (CallFileManager(method, path)) return true;
    return fw::ShowURL(FileUrl(fallbackFolder));
}

}   // namespace

FileManagerBus SetFileManagerBus(FileManagerBus bus)
{
    // The old value is copied out before the overwrite, so a caller can put it back later.
    FileManagerBus old = Bus();
    Bus() = std::move(bus);
    return old;
}

PowerBus SetPowerBus(PowerBus bus)
{
    PowerBus old = Power();
    Power() = std::move(bus);
    return old;
}

std::string FileUrl(const std::string& path)
{
    // A file URL's path takes the same percent-encoding as a .trashinfo Path.
    return "file://" + EncodeTrashPath(path);
}

bool ShowFolder(const std::string& path) { return Call("ShowFolders", path, path); }
// If the service fails for /a/b.txt, the opener gets /a, which shows the item's surroundings
// rather than launching the file itself.
bool RevealItem(const std::string& path) { return Call("ShowItems", path, fw::fsys::ParentPath(path)); }
// Opening the parent folder would be no information window: without the service the call fails.
bool ShowItemInfo(const std::string& path)
{
    return PathExistsNoFollow(path) && CallFileManager("ShowItemProperties", path);
}
bool ActivateFileManager() { return true; }

bool RequestPower(PowerAction action) { return Power() ? Power()(action) : RealPower(action); }

}   // namespace finder
