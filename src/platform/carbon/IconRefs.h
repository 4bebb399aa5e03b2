#pragma once

// Icon Services: icon references for files, drawn into the current port (QuickDraw.h).
// A file's icon is the desktop theme's icon of its type (matched by the name's extension,
// folders as folders), cached per icon name; when the theme has none, a generic file or
// folder icon of the style. An IconRef is an opaque token, counted: each reference got
// from GetIconRefFromFile is released once with ReleaseIconRef; a released or unknown
// reference answers invalidIconRefErr and is never touched.

#include <cstdint>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/QuickDraw.h"

class QColor;
class QIcon;

namespace carbon {

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

enum : OSErr { invalidIconRefErr = -2580, noSuchIconErr = -2582 };

// Alignment inside the rectangle (kAlignNone: centred, scaled to fit).
enum : int16_t {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = kAlignVerticalCenter | kAlignHorizontalCenter,
    kAlignLeft = 0x08,
    kAlignRight = 0x0C,
};

// Transforms (one of the first four, optionally with a label and kTransformSelected). A label
// (label number 1 to 7 times kTransformLabel1) tints the icon in that Finder label's colour.
enum : int16_t {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformSelected = 0x4000,
};

enum : uint32_t { kIconServicesNormalUsageFlag = 0 };

// The colour a Finder label (1 to 7) tints an icon with, translucent; label 0 has none.
QColor LabelTint(int label);

OSErr GetIconRefFromFile(const FSSpec* file, int16_t* outLabel, IconRef* outIconRef);
// The same for a raw-byte path (what GetIconRefFromFile resolves the FSSpec to).
OSErr GetIconRefFromPath(const std::string& pathBytes, IconRef* outIconRef);
// The icon GetIconRefFromPath gives an item at that path known to be a folder or not, from
// what was read of it elsewhere (a worker): reads nothing from the disk.
OSErr GetIconRefForItem(const std::string& pathBytes, bool folder, IconRef* outIconRef);
// The icon of a file type and creator (four-character codes) on a volume (kOnSystemDisk for
// the system's icons), from the framework's table (fw::SystemIcon): folders, open folders and
// volumes, the Trash empty and full, the Desktop, the file manager, applications, text and the
// generic document; a type it does not know gives the generic document's icon.
enum : int16_t { kOnSystemDisk = -32768, kOnAppropriateDisk = -32767 };
OSErr GetIconRef(int16_t vRefNum, OSType creator, OSType iconType, IconRef* outIconRef);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);

// Draws the icon into the rectangle of the current port. Without a current port, or for
// an invalid reference or an empty rectangle, nothing is drawn and the status says why.
OSErr PlotIconRef(const Rect* rect, int16_t align, int16_t transform, uint32_t usageFlags, IconRef icon);

// The icon behind a reference, for the toolbox's own widgets; False for an invalid one.
bool IconRefGetQIcon(IconRef icon, QIcon* out);

// For tests and diagnostics: references not yet released, and whether one is valid.
int32_t LiveIconRefCount();
bool IsValidIconRef(IconRef icon);

}   // namespace carbon
