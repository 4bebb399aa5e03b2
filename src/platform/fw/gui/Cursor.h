#pragma once

#include <cstdint>
#include <string>

#include <QCursor>

#include "platform/fw/values/Ref.h"

namespace fw {

// A mouse cursor. Nil wherever a cursor property is read as "none" means the standard
// arrow (or whatever the control's own default is, such as the text beam over a field).
class Cursor {
public:
    explicit Cursor(QCursor cursor, std::string name = {}) : cursor_(std::move(cursor)), name_(std::move(name)) {}
    const QCursor& ToQCursor() const { return cursor_; }
    // "arrow", "wait", "finger", ..., "resource:304" or "" for one made from an image.
    const std::string& Name() const { return name_; }

    // The picture (PNG) with its hot spot; nil when the file cannot be read.
    static Ref<Cursor> FromImageFile(const std::string& path, int32_t hotX, int32_t hotY);

private:
    QCursor cursor_;
    std::string name_;
};

// The system's cursors and the program's own, numbered like its old cursor resources.
namespace Cursors {
Ref<Cursor> StandardPointer();
Ref<Cursor> Wait();
Ref<Cursor> FingerPointer();
Ref<Cursor> IBeam();
Ref<Cursor> ArrowEastWest();     // horizontal resize
Ref<Cursor> ArrowNorthSouth();   // vertical resize
Ref<Cursor> ArrowAllDirections();
Ref<Cursor> Copy();   // arrow with a plus
Ref<Cursor> Link();   // arrow with a link badge
Ref<Cursor> Forbidden();
Ref<Cursor> OpenHand();
Ref<Cursor> ClosedHand();
Ref<Cursor> Cross();

// The program's own cursor number `id`: Resources/cursors/<id>.png of the bundle, hot spot
// from Resources/cursors/<id>.hotspot ("x y") or the centre. Known numbers without a
// picture fall back to a system cursor of the same meaning (300/304 resize, 301 link,
// 302 copy, 305 vertical resize); nil for an unknown number without a picture.
Ref<Cursor> FromResource(int32_t id);
}   // namespace Cursors

}   // namespace fw
