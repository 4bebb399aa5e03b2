/*
 * Chooses an icon name for an item and draws it. The constructors, OfName and OfStatus settle
 * iconName_ and valid_ from a path, statuses, a name or a type. Render then takes the image from
 * ThemeImage's cache and applies label, selection and dimming. Draw, ContainsPoint and
 * Operator_Convert all work on Render's result, so a hit test matches what is shown. The setters
 * drop the finished picture in `icon` when a value changes, and Operator_Convert builds it again
 * on demand.
 */
#include "fs/MacIcon.h"

#include <QColor>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <map>

#include "platform/carbon/FileManager.h"
#include "platform/carbon/IconRefs.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"

namespace {

int64_t gMisses = 0;

const QMimeDatabase& Mimes()
{
    static const QMimeDatabase db;
    return db;
}

// Drawn in code so an icon shows even where the desktop has no icon theme.
QImage FallbackImage(const std::string& name, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are fractions of the side, so they scale with it: at 32 the folder body starts at
    // 1.92 and is 28.16 wide, which leaves equal margins left and right.
    const qreal s = size;
    if (name == "folder" || name == "inode-directory") {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(s * 0.06, s * 0.16, s * 0.42, s * 0.2), s * 0.04, s * 0.04);
        p.fillPath(tab, QColor(94, 146, 214));
        QPainterPath body;
        body.addRoundedRect(QRectF(s * 0.06, s * 0.26, s * 0.88, s * 0.6), s * 0.06, s * 0.06);
        p.fillPath(body, QColor(120, 170, 230));
    } else if (name == "drive-harddisk") {
        QPainterPath body;
        body.addRoundedRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.4), s * 0.08, s * 0.08);
        p.fillPath(body, QColor(150, 150, 155));
        p.fillRect(QRectF(s * 0.7, s * 0.46, s * 0.1, s * 0.08), QColor(90, 200, 90));
    } else {
        QPainterPath page;
        page.moveTo(s * 0.2, s * 0.06);
        page.lineTo(s * 0.62, s * 0.06);
        page.lineTo(s * 0.8, s * 0.24);
        page.lineTo(s * 0.8, s * 0.94);
        page.lineTo(s * 0.2, s * 0.94);
        page.closeSubpath();
        p.fillPath(page, QColor(250, 250, 250));
        // The outline is never thinner than one pixel: size 128 gives 4, while size 16 would give
        // 0.5 and is raised to 1.
        p.setPen(QPen(QColor(120, 120, 120), std::max<qreal>(1, s / 32)));
        p.drawPath(page);
    }
    return img;
}

// The icon of a theme name, cached per (name, size).
QImage ThemeImage(const std::string& name, const std::string& generic, int size)
{
    // Entries are not removed, so each name and size is looked up in the theme once per program
    // run.
    static std::map<std::pair<std::string, int>, QImage> cache;
    auto key = std::make_pair(name, size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    ++gMisses;
    QImage img;
    // The exact name goes first, then the generic one, which is empty for folders, volumes and
    // plain types.
    for (const std::string& n : {name, generic}) {
        if (n.empty()) continue;
        QIcon icon = QIcon::fromTheme(QString::fromStdString(n));
        if (!icon.isNull()) {
            img = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // QIcon does not enlarge a pixmap smaller than asked for, and on a high-density screen
            // it may give a larger one.
            if (img.width() != size || img.height() != size)
                img = img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            break;
        }
    }
    // The fallback is cached too, so a name the theme lacks is not searched for again.
    if (img.isNull()) img = FallbackImage(name, size);
    cache.emplace(key, img);
    return img;
}

}   // namespace

MacIcon::MacIcon(const fw::Ref<fw::MemoryBlock>& fsRef)
{
    if (!fsRef) throw fw::NilObjectException();
    InitializeProperties();
    std::string path;
    // An FSRef is 80 bytes long. A shorter block, or a reference without a path, leaves the icon
    // invalid, and an invalid icon draws nothing.
    if (fsRef->Size() >= 80 &&
        carbon::FSRefMakePath(reinterpret_cast<const carbon::FSRef*>(fsRef->Data()), path) == carbon::noErr)
        FromPath(path);
}

MacIcon::MacIcon(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    InitializeProperties();
    if (item->Exists()) FromPath(item->NativePath());
}

MacIcon::MacIcon(const std::string& creator, const std::string& type)
{
    InitializeProperties();
    FromType(type);
}

MacIcon::MacIcon(const std::string& type) : MacIcon("macs", type) {}

void MacIcon::InitializeProperties()
{
    pSize = 32;
    pTransform = kTransformNone;
    pAlignment = kAlignNone;
    icon = nullptr;
    pBackground = -2;
}

void MacIcon::FromPath(const std::string& path)
{
    // The item's own status is read without following links, and a second read is made only for a
    // link. Both are passed on because the mount point and package tests use the item's own.
    const fw::fsys::Stat own = fw::fsys::StatPath(path, false);
    // An alias shows its target's icon.
    FromStatus(path, own, own.IsLink() ? fw::fsys::StatShown(path) : own);
}

MacIcon MacIcon::OfStatus(const std::string& path, const fw::fsys::Stat& own, const fw::fsys::Stat& shown)
{
    // "fold" only satisfies the constructor. Its name and validity are cleared again, so a failed
    // status leaves an invalid icon here just as it does in FromPath.
    MacIcon icon(std::string("fold"));
    icon.valid_ = false;
    icon.iconName_.clear();
    icon.FromStatus(path, own, shown);
    return icon;
}

void MacIcon::FromStatus(const std::string& path, const fw::fsys::Stat& own, const fw::fsys::Stat& shown)
{
    if (!shown.ok) return;
    // This comes before the folder case, as a mount point is a directory too and would get the
    // plain folder icon.
    if (shown.IsDir() && (path == "/" || fw::fsys::IsMountPoint(path, own))) {
        iconName_ = "drive-harddisk";
        valid_ = true;
        return;
    }
    FromName(fw::fsys::BaseName(path), shown.IsDir(), shown.IsDir() && fw::fsys::IsPackage(path, own));
}

MacIcon MacIcon::OfName(const std::string& name, bool folder, bool package)
{
    MacIcon icon(std::string("fold"));
    icon.FromName(name, folder, package);
    return icon;
}

void MacIcon::FromName(const std::string& name, bool folder, bool package)
{
    if (folder) {
        iconName_ = package ? "application-x-executable" : "folder";
    } else {
        // MatchExtension goes by the name alone. An unknown extension still yields Qt's default
        // type, so the icon is valid in any case.
        QMimeType mime = Mimes().mimeTypeForFile(QString::fromUtf8(fw::fsys::DisplayText(name).c_str()),
                                                 QMimeDatabase::MatchExtension);
        iconName_ = mime.iconName().toStdString();
        generic_ = mime.genericIconName().toStdString();
    }
    valid_ = true;
}

// Other types fall back to the text icon, so a type always gives a valid icon.
void MacIcon::FromType(const std::string& type)
{
    if (type == "fold" || type == "fdrp") {
        iconName_ = "folder";
    } else if (type == "hdsk" || type == "disk") {
        iconName_ = "drive-harddisk";
    } else {
        iconName_ = "text-x-generic";
    }
    valid_ = true;
}

void MacIcon::Size(int32_t value)
{
    if (value == pSize) return;
    // Zero and negative sizes become 1, for which Render returns a null image.
    pSize = std::max<int32_t>(value, 1);
    icon = nullptr;
}

void MacIcon::Alignment(int32_t value)
{
    if (value == pAlignment) return;
    pAlignment = value;
    icon = nullptr;
}

void MacIcon::Transform(int32_t value)
{
    if (value == pTransform) return;
    pTransform = value;
    icon = nullptr;
}

void MacIcon::Background(int32_t value)
{
    if (value == pBackground) return;
    pBackground = value;
    icon = nullptr;
}

QImage MacIcon::Render() const
{
    // The drawn box leaves out the last column and row, like the rectangle the hit test uses.
    const int edge = pSize - 1;
    // Size 32 gives an edge of 31; size 1 gives 0, and nothing is drawn.
    if (!valid_ || edge <= 0) return {};
    // Painting goes to a copy, since the cached image serves other icons of the same name and
    // size.
    QImage img = ThemeImage(iconName_, generic_, edge).copy();
    QPainter p(&img);
    // SourceAtop keeps the icon's own alpha, so the tints below leave transparent corners
    // transparent. ContainsPoint relies on that.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The label sits in bits 8 to 10: 0x4300 is label 3 together with the selected flag.
    const int label = (pTransform >> 8) & 7;
    if (label) {
        p.fillRect(img.rect(), carbon::LabelTint(label));
    }
    if (pTransform & kTransformSelected) p.fillRect(img.rect(), QColor(0, 0, 0, 90));
    p.end();
    // The low byte is one state, not a set of flags, hence the comparison. Dimming comes last, so
    // it fades the label and selection tints as well.
    const int state = pTransform & 0xFF;
    if (state == kTransformDisabled || state == kTransformOffline) {
        QImage faded(img.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter f(&faded);
        // An opaque pixel drops from alpha 255 to about 115, which ContainsPoint still counts as a
        // hit.
        f.setOpacity(0.45);
        f.drawImage(0, 0, img);
        f.end();
        img = faded;
    }
    return img;
}

void MacIcon::Draw(fw::Graphics& g, int32_t x, int32_t y)
{
    QImage img = Render();
    if (img.isNull()) return;
    fw::Picture pic(img);
    g.DrawPicture(pic, x, y);
}

bool MacIcon::ContainsPoint(int32_t x, int32_t y, int32_t h, int32_t v)
{
    if (!valid_) return false;
    const int edge = pSize - 1;
    // The far edges are outside: with x 10 and size 32, h may run from 10 to 40. This also keeps
    // the pixel lookup below within the image.
    if (h < x || v < y || h >= x + edge || v >= y + edge) return false;
    QImage img = Render();
    if (img.isNull()) return false;
    // On the icon means on one of its drawn pixels, not merely inside its square.
    return qAlpha(img.pixel(h - x, v - y)) > 0;
}

fw::Ref<fw::Picture> MacIcon::Operator_Convert()
{
    if (icon) return icon;
    icon = fw::NewPicture(pSize, pSize, 32);
    // `icon` stays nil after a failure, so the next call tries again.
    if (!icon) return nullptr;
    // kThemeBrushWhite (-2) and the brushes this program uses are light backgrounds.
    const QColor background = pBackground == -2 ? QColor(255, 255, 255) : QColor(236, 236, 236);
    QImage& target = icon->Image();
    target.fill(background);
    QImage img = Render();
    if (!img.isNull()) {
        QPainter p(&target);
        // The image is one pixel smaller than the picture each way, so the last column and row
        // show only background.
        p.drawImage(0, 0, img);
    }
    return icon;
}

int64_t MacIcon::CacheMisses() { return gMisses; }
