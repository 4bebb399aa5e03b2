#include "platform/pluginkit/MediaFileMBS.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <cerrno>
#include <string>

#include "platform/fw/fsys/Fsys.h"

namespace pluginkit {

namespace {

const QMimeDatabase& Mimes()
{
    static const QMimeDatabase db;
    return db;
}

// Enough for every magic rule of the common image and video formats.
constexpr qsizetype kHeadBytes = 4096;

// The first bytes of a regular file; empty for anything else or when it cannot be read.
QByteArray Head(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray head;
    // Checked again on the open file: the name may have been replaced by a FIFO meanwhile.
    if (fw::fsys::StatFd(fd).IsReg()) {
        head.resize(kHeadBytes);
        ssize_t n;
        do {
            n = ::read(fd, head.data(), static_cast<size_t>(head.size()));
        } while (n < 0 && errno == EINTR);
        head.truncate(n > 0 ? n : 0);
    }
    ::close(fd);
    return head;
}

// The MIME type of a regular file (an alias counts as its target), invalid for anything else.
QMimeType FileType(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return {};
    const std::string& path = item->NativePath();
    if (path.empty() || !fw::fsys::StatPath(path, true).IsReg()) return {};
    const QString name = QString::fromStdString(fw::fsys::DisplayText(fw::fsys::BaseName(path)));
    const QList<QMimeType> byName = Mimes().mimeTypesForFileName(name);
    if (byName.size() == 1) return byName.front();
    // No extension a type claims, or one several types claim (".ts"): the content decides.
    return Mimes().mimeTypeForFileNameAndData(name, Head(path));
}

bool IsOfMediaType(const QMimeType& type, const QString& family)
{
    if (!type.isValid()) return false;
    if (type.name().startsWith(family)) return true;
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith(family)) return true;
    return false;
}

}   // namespace

bool IsPictureFileMBS(const fw::Ref<fw::FolderItem>& item)
{
    return IsOfMediaType(FileType(item), QStringLiteral("image/"));
}

bool IsMovieFileMBS(const fw::Ref<fw::FolderItem>& item)
{
    return IsOfMediaType(FileType(item), QStringLiteral("video/"));
}

}   // namespace pluginkit
