/*
 * Gives out counted tokens that stand for QIcons and draws them into the current port. An icon is
 * chosen from a path (theme names, then the style) or from a type and creator, and NewIconRef then
 * enters it in one table under a fresh token. Acquiring, releasing, plotting and the lookups go
 * through that table, so an unknown or released token is simply not found. The table, the token
 * counter and the theme cache last as long as the process and have no lock, so they must not be
 * used from two threads at once.
 */
#include "platform/carbon/IconRefs.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <map>
#include <unordered_map>

#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/SystemIcons.h"

namespace carbon {

namespace {
// The count starts at 1 for the caller that got the reference; the entry is erased when it reaches
// 0.
struct Entry {
    QIcon icon;
    int32_t references = 1;
};

std::unordered_map<uintptr_t, Entry>& Live()
{
    static std::unordered_map<uintptr_t, Entry> live;
    return live;
}

// References are tokens, never addresses: a released one can never reach a new icon.
uintptr_t g_nextToken = 0x10000;

// The token is only compared as a number, never followed. The returned pointer holds until that
// entry is erased; adding other entries does not move it.
Entry* Find(IconRef icon)
{
    auto it = Live().find(reinterpret_cast<uintptr_t>(icon));
    return it == Live().end() ? nullptr : &it->second;
}

// The theme's icon for a name, looked up once per name.
QIcon ThemeIcon(const QString& name)
{
    // Names the theme lacks are cached too, as null icons, so a failed lookup is not repeated.
    static std::map<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    cache.emplace(name, icon);
    return icon;
}

// Tries names from the most specific to the most general: the type's own icon, its generic icon,
// then plain text. The style's icon comes last; without a style the result is null, which
// NewIconRef turns into noSuchIconErr.
QIcon IconFor(const std::string& path, bool folder)
{
    QStringList names;
    if (folder) {
        names << QStringLiteral("folder");
    } else {
        static QMimeDatabase db;
        // By the name's extension only: a file's content is never read for its icon.
        QMimeType mime =
            db.mimeTypeForFile(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))),
                               QMimeDatabase::MatchExtension);
        names << mime.iconName() << mime.genericIconName() << QStringLiteral("text-x-generic");
    }
    for (const QString& n : names) {
        QIcon icon = ThemeIcon(n);
        if (!icon.isNull()) return icon;
    }
    QStyle* style = QApplication::style();
    return style ? style->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon) : QIcon();
}

// A four-character code as its bytes, most significant first.
std::string CodeText(OSType code)
{
    // For example, 0x666F6C64 gives "fold".
    return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                       static_cast<char>(code)};
}

// Writes outIconRef only on success, so callers clear it first. Each call makes a new token, even
// for an icon that already has one.
OSErr NewIconRef(const QIcon& icon, IconRef* outIconRef)
{
    if (icon.isNull()) return noSuchIconErr;
    uintptr_t token = g_nextToken;
    // Tokens only go up: 0x10000, then 0x10010, and so on.
    g_nextToken += 0x10;
    Live().emplace(token, Entry{icon, 1});
    *outIconRef = reinterpret_cast<IconRef>(token);
    return noErr;
}
}   // namespace

// The Finder label colours 1 to 7, laid over the icon's own pixels only.
QColor LabelTint(int label)
{
    static const QColor colors[8] = {QColor(),
                                     QColor(168, 168, 168),
                                     QColor(152, 214, 82),
                                     QColor(190, 136, 226),
                                     QColor(98, 160, 255),
                                     QColor(250, 228, 80),
                                     QColor(252, 96, 86),
                                     QColor(250, 168, 64)};
    // The mask keeps the index inside the table: 9 gives colour 1.
    QColor c = colors[label & 7];
    c.setAlpha(110);
    return c;
}

OSErr GetIconRefFromPath(const std::string& pathBytes, IconRef* outIconRef)
{
    if (!outIconRef) return paramErr;
    *outIconRef = nullptr;
    // A NUL byte would end the path early in a system call, and another file would be looked up.
    if (pathBytes.empty() || pathBytes.find('\0') != std::string::npos) return paramErr;
    // An alias shows its target's icon; a link to nothing, its own.
    const fw::fsys::Stat st = fw::fsys::StatShown(pathBytes);
    if (!st.ok) return fnfErr;
    return GetIconRefForItem(pathBytes, st.IsDir(), outIconRef);
}

OSErr GetIconRefForItem(const std::string& pathBytes, bool folder, IconRef* outIconRef)
{
    if (!outIconRef) return paramErr;
    *outIconRef = nullptr;
    return NewIconRef(IconFor(pathBytes, folder), outIconRef);
}

OSErr GetIconRef(int16_t, OSType creator, OSType iconType, IconRef* outIconRef)
{
    if (!outIconRef) return paramErr;
    *outIconRef = nullptr;
    return NewIconRef(fw::SystemIcon(CodeText(creator), CodeText(iconType)), outIconRef);
}

// Hands out a copy, which stays usable after the reference is released.
bool IconRefGetQIcon(IconRef icon, QIcon* out)
{
    Entry* e = Find(icon);
    if (!e || !out) return false;
    *out = e->icon;
    return true;
}

OSErr GetIconRefFromFile(const FSSpec* file, int16_t* outLabel, IconRef* outIconRef)
{
    if (!file || !outIconRef) return paramErr;
    *outIconRef = nullptr;
    // Set before anything can fail, so a caller that asks for the label gets 0 even with an error.
    if (outLabel) *outLabel = 0;
    FSRef ref;
    OSErr err = FSpMakeFSRef(file, &ref);
    if (err != noErr) return err;
    std::string path;
    err = FSRefMakePath(&ref, path);
    if (err != noErr) return err;
    return GetIconRefFromPath(path, outIconRef);
}

OSErr AcquireIconRef(IconRef icon)
{
    Entry* e = Find(icon);
    if (!e) return invalidIconRefErr;
    ++e->references;
    return noErr;
}

// Undoes one acquire or the original get. After one AcquireIconRef the count is 2, so the first
// release leaves the icon valid and the second erases it.
OSErr ReleaseIconRef(IconRef icon)
{
    Entry* e = Find(icon);
    if (!e) return invalidIconRefErr;
    if (--e->references == 0) Live().erase(reinterpret_cast<uintptr_t>(icon));
    return noErr;
}

OSErr PlotIconRef(const Rect* rect, int16_t align, int16_t transform, uint32_t, IconRef icon)
{
    Entry* e = Find(icon);
    if (!e) return invalidIconRefErr;
    fw::Ref<fw::Graphics> port = GetPort();
    if (!port || !rect) return paramErr;
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) return paramErr;
    // The icon is drawn in a square of the shorter side: a rectangle of 40 by 20 gives 20, centred
    // with 10 free on the left.
    const int32_t side = std::min(width, height);

    QIcon::Mode mode = QIcon::Normal;
    // The low byte holds one basic transform, while label and selection are bits above it.
    // Disabled and offline win over selected.
    const int basic = transform & 0xFF;
    if (basic == kTransformDisabled || basic == kTransformOffline) mode = QIcon::Disabled;
    else if (transform & kTransformSelected) mode = QIcon::Selected;
    QIcon::State state = basic == kTransformOpen ? QIcon::On : QIcon::Off;
    QPixmap pixmap = e->icon.pixmap(QSize(side, side), mode, state);
    if (pixmap.isNull()) return noSuchIconErr;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon may give a pixmap of another size than asked. The aspect ratio is kept, so 16 by 8
    // becomes 32 by 16 for a side of 32.
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The label is in bits 8 to 10; the selected bit lies above them and is masked off: 0x4300
    // gives label 3.
    if (const int label = (transform >> 8) & 7) {
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        tint.fillRect(image.rect(), LabelTint(label));
    }

    int32_t x = rect->left + (width - image.width()) / 2;
    int32_t y = rect->top + (height - image.height()) / 2;
    // Bits 2 and 3 align horizontally, bits 0 and 1 vertically. kAlignRight with kAlignTop is
    // 0x0E, which splits into 0x0C and 0x02. The centre values change nothing, as x and y start
    // centred.
    switch (align & 0x0C) {
    case kAlignLeft:
        x = rect->left;
        break;
    case kAlignRight:
        x = rect->right - image.width();
        break;
    default:
        break;
    }
    switch (align & 0x03) {
    case kAlignTop:
        y = rect->top;
        break;
    case kAlignBottom:
        y = rect->bottom - image.height();
        break;
    default:
        break;
    }
    fw::Picture picture(image);
    port->DrawPicture(picture, x, y);
    return noErr;
}

// Counts tokens, not their reference counts: an icon acquired twice more is still one.
int32_t LiveIconRefCount() { return static_cast<int32_t>(Live().size()); }

bool IsValidIconRef(IconRef icon) { return Find(icon) != nullptr; }

}   // namespace carbon
