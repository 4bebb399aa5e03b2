#pragma once

#include <cstdint>
#include <string>

#include <QImage>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

// The icon of a file, folder or volume (or of a file type), drawn as a square of any size
// with a transform: a Finder label (label number * 0x100) tints it, kTransformDisabled
// dims it, kTransformSelected darkens it. Icons come from the desktop theme by MIME type
// (by name only, no content read), cached per type and size, with bundled fallbacks.
class MacIcon {
public:
    enum : int32_t {
        kTransformNone = 0,
        kTransformDisabled = 1,
        kTransformOffline = 2,
        kTransformOpen = 3,
        kTransformLabel1 = 0x0100,
        kTransformLabel7 = 0x0700,
        kTransformSelected = 0x4000,
    };
    enum : int32_t { kAlignNone = 0, kAlignAbsoluteCenter = 5 };

    explicit MacIcon(const fw::Ref<fw::MemoryBlock>& fsRef);   // nil raises NilObjectException
    explicit MacIcon(const fw::Ref<fw::FolderItem>& item);     // nil raises NilObjectException
    MacIcon(const std::string& creator, const std::string& type);
    explicit MacIcon(const std::string& type);
    // The icon of an item known by its name and kind alone, as an item that is neither a mount
    // point nor an alias has it; reads nothing from the disk.
    static MacIcon OfName(const std::string& name, bool folder, bool package);
    // The icon of the item at `path` from its statuses read already: its own (`own`, links not
    // followed) and the one it is shown by (`shown`, a link's target where it has one).
    static MacIcon OfStatus(const std::string& path, const fw::fsys::Stat& own, const fw::fsys::Stat& shown);
    virtual ~MacIcon() = default;

    virtual void Draw(fw::Graphics& g, int32_t x, int32_t y);
    virtual int32_t Size() const { return pSize; }
    virtual void Size(int32_t value);
    virtual int32_t Alignment() const { return pAlignment; }
    virtual void Alignment(int32_t value);
    virtual int32_t Transform() const { return pTransform; }
    virtual void Transform(int32_t value);
    virtual int32_t Background() const { return pBackground; }
    virtual void Background(int32_t value);
    virtual bool ContainsPoint(int32_t x, int32_t y, int32_t h, int32_t v);
    virtual bool ContainsPoint(int32_t h, int32_t v) { return ContainsPoint(0, 0, h, v); }
    // The icon over the background brush's colour, Size x Size; cached until a setter changes something.
    virtual fw::Ref<fw::Picture> Operator_Convert();

    bool IsValid() const { return valid_; }
    // The icon's theme or fallback name ("folder", "inode-directory", "text-plain", ...).
    const std::string& IconName() const { return iconName_; }
    // The icon alone (transparent background) as the view draws it, Size x Size.
    QImage Render() const;

    // Icons made since start, counted per (type, size) cache miss; for tests of the cache.
    static int64_t CacheMisses();

private:
    void InitializeProperties();
    void FromPath(const std::string& path);
    void FromStatus(const std::string& path, const fw::fsys::Stat& own, const fw::fsys::Stat& shown);
    void FromType(const std::string& type);
    void FromName(const std::string& name, bool folder, bool package);

    int32_t pSize = 32;
    int32_t pTransform = 0;
    int32_t pAlignment = 0;
    fw::Ref<fw::Picture> icon;
    int32_t pBackground = -2;
    bool valid_ = false;
    std::string iconName_;
    std::string generic_;
};
