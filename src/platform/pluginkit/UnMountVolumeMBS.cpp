/*
 * Finds which UDisks2 object is mounted at a folder, asks it to unmount and turns the reply into a
 * Mac status code. UnMountVolumeMBS drives the two steps: listing the file systems, then
 * unmounting the first match. Each step uses the function set in Bus() if there is one, else a
 * worker thread that opens a bus connection for that one call. Failures travel as D-Bus error
 * names until StatusOfError maps them, while an absent list stands for no service at all.
 */
#include "platform/pluginkit/UnMountVolumeMBS.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"

namespace pluginkit {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// The look-up is quick when the service is there; an unmount flushes the device first.
constexpr int kLookupTimeoutMs = 5000;
constexpr int kUnmountTimeoutMs = 25000;

// MountPoints is an array of NUL-terminated byte strings.
std::vector<std::string> MountPoints(const QDBusArgument& arg)
{
    std::vector<std::string> points;
    arg.beginArray();
    while (!arg.atEnd()) {
        QByteArray bytes;
        arg >> bytes;
        std::string point(bytes.constData(), static_cast<size_t>(bytes.size()));
        while (!point.empty() && point.back() == '\0') point.pop_back();
        // With its NULs stripped, "/media/usb\0" becomes "/media/usb" and can be compared with an
        // ordinary path; an entry that was only NULs is dropped.
        if (!point.empty()) points.push_back(std::move(point));
    }
    arg.endArray();
    return points;
}

// ObjectManager.GetManagedObjects: a{oa{sa{sv}}}, keeping the objects with a file system.
std::vector<UDisksFilesystem> ParseManagedObjects(const QDBusArgument& objects)
{
    // Three nested maps are walked in step with the data: object path to interfaces, interface to
    // properties, property to value. Each begin call needs its matching end call, or the reads
    // after it start at the wrong place.
    std::vector<UDisksFilesystem> found;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        bool isFilesystem = false;
        UDisksFilesystem fs{path.path().toStdString(), {}};
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            objects >> interface;
            const bool wanted = interface == kFilesystem;
            // Stays true once set, since an object lists several interfaces in no promised order.
            isFilesystem = isFilesystem || wanted;
            objects.beginMap();
            while (!objects.atEnd()) {
                objects.beginMapEntry();
                QString name;
                QDBusVariant value;
                // Read for unwanted interfaces too: the cursor has to pass the whole entry before
                // endMapEntry.
                objects >> name >> value;
                if (wanted && name == QLatin1String("MountPoints") && value.variant().canConvert<QDBusArgument>())
                    fs.mountPoints = MountPoints(value.variant().value<QDBusArgument>());
                objects.endMapEntry();
            }
            objects.endMap();
            objects.endMapEntry();
        }
        objects.endMap();
        objects.endMapEntry();
        // A file system that is not mounted is kept with an empty list, which matches no folder
        // later.
        if (isFilesystem) found.push_back(std::move(fs));
    }
    objects.endMap();
    return found;
}

// Each call has a connection of its own: it reads the bus address anew, so a restarted
// bus is found again, and none is left behind when the bus has gone. The address set in the
// environment is read here: the bus library reads it once per process.
template <class Use>
void WithSystemBus(Use use)
{
    // Qt hands back the existing connection when a name is used again, so the counter gives each
    // call a fresh name. It is atomic because the calls run on worker threads.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("trovex-udisks-%1").arg(++serial);
    {
        const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                                : QDBusConnection::connectToBus(address, name);
        use(bus);
    }
    // The inner block has ended by now, so `bus` is gone; Qt keeps a named connection open while a
    // QDBusConnection object still refers to it.
    QDBusConnection::disconnectFromBus(name);
}

std::optional<std::vector<UDisksFilesystem>> FilesystemsOn(QDBusConnection& bus)
{
    // nullopt means that no service answered and ends as unimpErr; an empty list means that it
    // answered with no file systems and ends as nsvErr.
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    QDBusMessage reply = bus.call(call, QDBus::Block, kLookupTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QVariant objects = reply.arguments().front();
    if (!objects.canConvert<QDBusArgument>()) return std::nullopt;
    return ParseManagedObjects(objects.value<QDBusArgument>());
}

std::string UnmountOn(QDBusConnection& bus, const std::string& objectPath, bool force)
{
    // No reply exists here, so a standard error name stands in for one; StatusOfError maps it to
    // unimpErr.
    if (!bus.isConnected()) return "org.freedesktop.DBus.Error.NoServer";
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QString::fromStdString(objectPath), kFilesystem,
                                                       QStringLiteral("Unmount"));
    call << QVariantMap{{QStringLiteral("force"), force}};
    QDBusMessage reply = bus.call(call, QDBus::Block, kUnmountTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    const std::string error = reply.errorName().toStdString();
    // An empty string means success to the callers, so a nameless error needs a name.
    return error.empty() ? "org.freedesktop.DBus.Error.Failed" : error;
}

std::optional<std::vector<UDisksFilesystem>> SystemFilesystems()
{
    std::optional<std::vector<UDisksFilesystem>> result;
    // The lambda fills `result` by reference, so this relies on RunOnWorkerThread returning only
    // after the work is done.
    fw::RunOnWorkerThread([&] { WithSystemBus([&](QDBusConnection& bus) { result = FilesystemsOn(bus); }); });
    return result;
}

std::string SystemUnmount(const std::string& objectPath, bool force)
{
    std::string error;
    fw::RunOnWorkerThread(
        [&] { WithSystemBus([&](QDBusConnection& bus) { error = UnmountOn(bus, objectPath, force); }); });
    return error;
}

// Starts with both functions empty, which selects the system bus.
UDisksBus& Bus()
{
    static UDisksBus bus;
    return bus;
}

// Looks the name up by exact match. A name outside the table, such as
// "org.freedesktop.DBus.Error.NoReply", becomes ioErr.
int32_t StatusOfError(const std::string& name)
{
    if (name.empty()) return carbon::noErr;
    static const std::pair<const char*, int32_t> known[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", carbon::fBsyErr},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", carbon::permErr},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", carbon::permErr},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", carbon::permErr},
        {"org.freedesktop.DBus.Error.AccessDenied", carbon::permErr},
        {"org.freedesktop.UDisks2.Error.NotMounted", carbon::nsvErr},
        {"org.freedesktop.DBus.Error.ServiceUnknown", carbon::unimpErr},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", carbon::unimpErr},
        {"org.freedesktop.DBus.Error.NoServer", carbon::unimpErr},
        {"org.freedesktop.DBus.Error.Disconnected", carbon::unimpErr},
        {"org.freedesktop.DBus.Error.UnknownObject", carbon::nsvErr},
    };
    for (const auto& [known_name, status] : known)
        if (name == known_name) return status;
    return carbon::ioErr;
}

}   // namespace

UDisksBus SetUDisksBus(UDisksBus bus)
{
    UDisksBus old = Bus();
    Bus() = std::move(bus);
    return old;
}

int32_t UnMountVolumeMBS(const fw::Ref<fw::FolderItem>& item, bool force)
{
    if (!item) throw fw::NilObjectException();
    // The service's mount points go through CleanPath as well, so both sides are compared in the
    // same form.
    const std::string root = fw::fsys::CleanPath(item->NativePath());
    // A copy: a handler run while the call waits may swap the bus.
    const UDisksBus bus = Bus();
    // The two functions are chosen separately, so a bus with only `filesystems` set still unmounts
    // through the system bus.
    const auto filesystems = bus.filesystems ? bus.filesystems() : SystemFilesystems();
    if (!filesystems) return carbon::unimpErr;
    for (const UDisksFilesystem& fs : *filesystems) {
        const bool mountedHere = std::any_of(fs.mountPoints.begin(), fs.mountPoints.end(),
                                             [&](const std::string& p) { return fw::fsys::CleanPath(p) == root; });
        if (!mountedHere) continue;
        // The first file system mounted at the folder settles the answer, even when its unmount
        // fails.
        return StatusOfError(bus.unmount ? bus.unmount(fs.objectPath, force) : SystemUnmount(fs.objectPath, force));
    }
    return carbon::nsvErr;
}

}   // namespace pluginkit
