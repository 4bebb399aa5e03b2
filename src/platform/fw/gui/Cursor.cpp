/*
 * Makes cursors from image files, from Qt's standard shapes and from numbered pictures in the
 * bundle. Shapes and numbers are cached for the life of the program, so repeated requests share
 * one object, while FromImageFile reads its file anew each time.
 */
#include "platform/fw/gui/Cursor.h"

#include <map>

#include <QFile>
#include <QImage>
#include <QPixmap>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/ResourceFork.h"

namespace fw {

Ref<Cursor> Cursor::FromImageFile(const std::string& path, int32_t hotX, int32_t hotY)
{
    // The path is handled as raw bytes and decoded by Qt's own file name rule. The image format is
    // recognised from the content, not from the extension.
    QFile f(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    QImage img;
    if (!img.loadFromData(f.readAll())) return nullptr;
    return New<Cursor>(QCursor(QPixmap::fromImage(img), hotX, hotY));
}

namespace Cursors {
namespace {
Ref<Cursor> Shape(Qt::CursorShape shape, const char* name)
{
    static std::map<int, Ref<Cursor>> cache;
    auto it = cache.find(shape);
    if (it != cache.end()) return it->second;
    Ref<Cursor> c = New<Cursor>(QCursor(shape), name);
    cache[shape] = c;
    return c;
}
}   // namespace

Ref<Cursor> StandardPointer() { return Shape(Qt::ArrowCursor, "arrow"); }
Ref<Cursor> Wait() { return Shape(Qt::WaitCursor, "wait"); }
Ref<Cursor> FingerPointer() { return Shape(Qt::PointingHandCursor, "finger"); }
Ref<Cursor> IBeam() { return Shape(Qt::IBeamCursor, "ibeam"); }
Ref<Cursor> ArrowEastWest() { return Shape(Qt::SizeHorCursor, "eastwest"); }
Ref<Cursor> ArrowNorthSouth() { return Shape(Qt::SizeVerCursor, "northsouth"); }
Ref<Cursor> ArrowAllDirections() { return Shape(Qt::SizeAllCursor, "all"); }
Ref<Cursor> Copy() { return Shape(Qt::DragCopyCursor, "copy"); }
Ref<Cursor> Link() { return Shape(Qt::DragLinkCursor, "link"); }
Ref<Cursor> Forbidden() { return Shape(Qt::ForbiddenCursor, "forbidden"); }
Ref<Cursor> OpenHand() { return Shape(Qt::OpenHandCursor, "openhand"); }
Ref<Cursor> ClosedHand() { return Shape(Qt::ClosedHandCursor, "closedhand"); }
Ref<Cursor> Cross() { return Shape(Qt::CrossCursor, "cross"); }

Ref<Cursor> FromResource(int32_t id)
{
    // Misses are cached too: a number that gave nil keeps giving nil, and a picture added while
    // the program runs is not noticed.
    static std::map<int32_t, Ref<Cursor>> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;

    std::string base = BundleResourcesPath() + "/cursors/" + std::to_string(id);
    Ref<Cursor> c;
    QImage img;
    QFile f(QFile::decodeName(QByteArray::fromStdString(base + ".png")));
    if (f.open(QIODevice::ReadOnly) && img.loadFromData(f.readAll())) {
        // Without a usable hot spot file the centre serves: a 32 by 32 picture gives 16, 16.
        int hx = img.width() / 2, hy = img.height() / 2;
        QFile hs(QFile::decodeName(QByteArray::fromStdString(base + ".hotspot")));
        if (hs.open(QIODevice::ReadOnly)) {
            // Simplifying drops the final newline and folds runs of blanks, so "7  3\n" gives 7
            // and 3. Any other number of parts keeps the centre; a part that is no number reads as
            // 0.
            QList<QByteArray> parts = hs.readAll().simplified().split(' ');
            if (parts.size() == 2) {
                hx = parts[0].toInt();
                hy = parts[1].toInt();
            }
        }
        c = New<Cursor>(QCursor(QPixmap::fromImage(img), hx, hy), "resource:" + std::to_string(id));
    } else {
        switch (id) {
        case 300:
        case 304:
            c = New<Cursor>(QCursor(Qt::SplitHCursor), "resource:" + std::to_string(id));
            break;
        case 305:
            c = New<Cursor>(QCursor(Qt::SplitVCursor), "resource:305");
            break;
        case 301:
            c = New<Cursor>(QCursor(Qt::DragLinkCursor), "resource:301");
            break;
        case 302:
            c = New<Cursor>(QCursor(Qt::DragCopyCursor), "resource:302");
            break;
        default:
            break;
        }
    }
    cache[id] = c;
    return c;
}
}   // namespace Cursors

// The cursor getter of the file layer's ResourceFork lives here, beside the cursors.
Ref<Cursor> ResourceFork::GetCursor(int32_t id) const
{
    // The path is only tested here: without artwork even the numbers that have a system shape give
    // nil.
    if (artworkPath_.empty()) return nullptr;
    return Cursors::FromResource(id);
}

}   // namespace fw
