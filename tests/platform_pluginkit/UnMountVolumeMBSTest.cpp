#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QVariantMap>

#include "platform/carbon/FileManager.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/UnMountVolumeMBS.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using pluginkit::SetUDisksBus;
using pluginkit::UDisksBus;
using pluginkit::UDisksFilesystem;
using pluginkit::UnMountVolumeMBS;

namespace {

// The unmount calls made: object path and force.
using Unmounts = std::vector<std::pair<std::string, bool>>;

// One call on `object` with `force` is expected, or none when `object` is "".
void ExpectUnmounts(const Unmounts& calls, const std::string& object, bool force, const std::string& row)
{
    if (object.empty()) {
        EXPECT_TRUE(calls.empty()) << row;
        return;
    }
    ASSERT_EQ(calls.size(), 1u) << row;
    EXPECT_EQ(calls[0].first, object) << row;
    EXPECT_EQ(calls[0].second, force) << row;
}

// Answers in place of the system bus and records the unmount calls it gets.
struct FakeDisks {
    std::optional<std::vector<UDisksFilesystem>> filesystems;
    std::string unmountError;   // "" for success
    Unmounts unmounts;

    UDisksBus Bus()
    {
        return {[this] { return filesystems; },
                [this](const std::string& object, bool force) {
                    unmounts.emplace_back(object, force);
                    return unmountError;
                }};
    }
};

class BusScope {
public:
    explicit BusScope(UDisksBus bus) : previous_(SetUDisksBus(std::move(bus))) {}
    ~BusScope() { SetUDisksBus(previous_); }

private:
    UDisksBus previous_;
};

const std::vector<UDisksFilesystem> kDisks = {
    {"/org/freedesktop/UDisks2/block_devices/sda1", {"/"}},
    {"/org/freedesktop/UDisks2/block_devices/sdb1", {"/media/me/USB STICK"}},
    {"/org/freedesktop/UDisks2/block_devices/sdc1", {}},   // not mounted
    {"/org/freedesktop/UDisks2/block_devices/sdd1", {"/mnt/other", std::string("/media/me/caf\xe9")}},
};

// A disk service of our own on a private bus that stands in for the system bus: it answers
// the object look-up and the unmount calls as the real service does on the wire.
using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

class FakeUDisksService : public QDBusVirtualObject {
public:
    struct Device {
        QString object;
        bool filesystem;
        QByteArrayList mountPoints;   // NUL-terminated, as UDisks2 sends them
        QString unmountError;
    };
    std::vector<Device> devices;
    Unmounts unmounts;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        if (m.member() == QLatin1String("GetManagedObjects")) {
            ManagedObjects managed;
            for (const Device& d : devices) {
                Interfaces interfaces;
                interfaces[QStringLiteral("org.freedesktop.UDisks2.Block")] =
                    QVariantMap{{QStringLiteral("Size"), QVariant::fromValue<qulonglong>(4096)}};
                if (d.filesystem)
                    interfaces[QStringLiteral("org.freedesktop.UDisks2.Filesystem")] =
                        QVariantMap{{QStringLiteral("MountPoints"), QVariant::fromValue(d.mountPoints)},
                                    {QStringLiteral("Size"), QVariant::fromValue<qulonglong>(4096)}};
                managed[QDBusObjectPath(d.object)] = interfaces;
            }
            c.send(m.createReply(QVariant::fromValue(managed)));
            return true;
        }
        if (m.member() == QLatin1String("Unmount") && !m.arguments().isEmpty()) {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().front());
            unmounts.emplace_back(m.path().toStdString(), options.value(QStringLiteral("force")).toBool());
            for (const Device& d : devices) {
                if (d.object != m.path()) continue;
                c.send(d.unmountError.isEmpty() ? m.createReply() : m.createErrorReply(d.unmountError, "refused"));
                return true;
            }
        }
        return false;
    }
};

// A private bus daemon, ended when the test ends. Started with posix_spawn, as the program
// starts its children: QProcess starts its child with a clone the thread sanitizer does not
// follow, and the child's calls in the shared memory make it report false races.
class PrivateBus {
public:
    PrivateBus()
    {
        // The daemon prints its address on the pipe's end it inherits.
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        pid_ = testfs::StartProgram({"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                     "--print-address=" + std::to_string(fds[1])});
        ::close(fds[1]);
        std::string line;
        char c = 0;
        while (pid_ > 0 && c != '\n') {
            pollfd in{fds[0], POLLIN, 0};
            if (::poll(&in, 1, 30000) <= 0 || ::read(fds[0], &c, 1) != 1) break;
            line += c;
        }
        ::close(fds[0]);
        if (c != '\n') return;
        address_ = QString::fromStdString(line).trimmed();
        busAddress_.emplace("DBUS_SYSTEM_BUS_ADDRESS", address_.toStdString());
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-udisks"));
        busAddress_.reset();
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const QString& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    QString address_;
    std::optional<testfs::ScopedEnv> busAddress_;
};

}   // namespace

TEST(UnMountVolumeMBS, TalksToTheDiskServiceOnTheBus)
{
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    PrivateBus privateBus;
    if (privateBus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
    QDBusConnection service = QDBusConnection::connectToBus(privateBus.Address(), QStringLiteral("fake-udisks"));
    ASSERT_TRUE(service.isConnected());
    FakeUDisksService disks;
    const QString base = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    disks.devices = {
        {base + "sda", false, {}, {}},   // a whole disk: no file system
        {base + "sdb1", true, {QByteArray("/media/me/USB STICK", 20)}, {}},
        {base + "sdc1",
         true,
         {QByteArray("/mnt/a", 7), QByteArray("/media/me/Busy", 15)},
         QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy")},
        {base + "sdd1", true, {}, {}},   // not mounted
    };
    ASSERT_TRUE(
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &disks, QDBusConnection::SubPath));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.UDisks2")));
    BusScope scope(UDisksBus{});   // the real path, over the stand-in bus

    struct Row {
        const char* folder;
        bool force;
        int32_t status;
        QString object;   // the unmount call expected, empty for none
    } rows[] = {
        {"/media/me/USB STICK", false, 0, base + "sdb1"},
        {"/media/me/Busy", true, carbon::fBsyErr, base + "sdc1"},
        {"/media/me/Nothing", false, carbon::nsvErr, {}},
    };
    for (const Row& r : rows) {
        disks.unmounts.clear();
        EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath(r.folder), r.force), r.status) << r.folder;
        ExpectUnmounts(disks.unmounts, r.object.toStdString(), r.force, r.folder);
    }

    // The bus is there but no disk service: unimplemented, and quickly.
    service.unregisterService(QStringLiteral("org.freedesktop.UDisks2"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath("/media/me/USB STICK"), false), carbon::unimpErr);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(UnMountVolumeMBS, FindsTheFileSystemMountedAtTheFolder)
{
    struct Row {
        std::string folder;
        bool force;
        std::string expectedObject;   // "" when no unmount call is expected
        int32_t status;
    } rows[] = {
        {"/media/me/USB STICK", false, "/org/freedesktop/UDisks2/block_devices/sdb1", 0},
        {"/media/me/USB STICK/", true, "/org/freedesktop/UDisks2/block_devices/sdb1", 0},
        {std::string("/media/me/caf\xe9"), false, "/org/freedesktop/UDisks2/block_devices/sdd1", 0},   // raw bytes
        {"/media/me/USB STICK/Photos", false, "", carbon::nsvErr},   // inside a volume, not its root
        {"/media/me", false, "", carbon::nsvErr},
        {"/media/me/usb stick", false, "", carbon::nsvErr},   // mount points are compared exactly
    };
    for (const Row& r : rows) {
        FakeDisks disks;
        disks.filesystems = kDisks;
        BusScope scope(disks.Bus());
        EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath(r.folder), r.force), r.status) << r.folder;
        ExpectUnmounts(disks.unmounts, r.expectedObject, r.force, r.folder);
    }
}

TEST(UnMountVolumeMBS, ServiceErrorsBecomeStatuses)
{
    struct Row {
        const char* error;
        int32_t status;
    } rows[] = {
        {"", 0},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", carbon::fBsyErr},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", carbon::permErr},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", carbon::permErr},
        {"org.freedesktop.UDisks2.Error.NotMounted", carbon::nsvErr},
        {"org.freedesktop.DBus.Error.ServiceUnknown", carbon::unimpErr},   // the service went away
        {"org.freedesktop.DBus.Error.NoReply", carbon::ioErr},             // timed out
        {"org.freedesktop.UDisks2.Error.Failed", carbon::ioErr},
    };
    for (const Row& r : rows) {
        FakeDisks disks;
        disks.filesystems = kDisks;
        disks.unmountError = r.error;
        BusScope scope(disks.Bus());
        EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath("/media/me/USB STICK"), false), r.status) << r.error;
        EXPECT_EQ(disks.unmounts.size(), 1u) << r.error;
    }
}

TEST(UnMountVolumeMBS, NoServiceAnswersUnimplementedWithoutUnmounting)
{
    FakeDisks disks;   // filesystems stays nullopt: nobody answered
    BusScope scope(disks.Bus());
    EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath("/media/me/USB STICK"), false), carbon::unimpErr);
    EXPECT_TRUE(disks.unmounts.empty());
    EXPECT_THROW(UnMountVolumeMBS(nullptr, false), fw::NilObjectException);
}

// The real bus path where there is no system bus at all: a status, quickly, no hang.
TEST(UnMountVolumeMBS, WithoutASystemBusTheRealPathAnswersUnimplemented)
{
    testfs::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/trovex-no-bus");
    BusScope scope(UDisksBus{});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(UnMountVolumeMBS(fw::FolderItem::FromPath("/media/me/USB STICK"), false), carbon::unimpErr);
    EXPECT_LT(clock.elapsed(), 5000);
}
