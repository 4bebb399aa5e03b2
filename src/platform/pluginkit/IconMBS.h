#pragma once

// The plug-in kit's file icon: the icon the system shows for an item, drawn at any place
// and size with Icon Services' alignment and transform. It holds a reference into the
// platform's icon cache (carbon/IconRefs.h), so many icons of one type share one picture.

#include <cstdint>
#include <string>

#include "platform/carbon/IconRefs.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

class IconMBS {
public:
    // The item's icon; a nil item raises NilObjectException. A missing item gives an icon
    // that draws nothing.
    explicit IconMBS(const fw::Ref<fw::FolderItem>& item);
    // The icon of the item at `path`, known to be a folder or not from a read made elsewhere (a
    // worker): reads nothing from the disk.
    IconMBS(const std::string& path, bool folder);
    virtual ~IconMBS();
    IconMBS(const IconMBS&) = delete;
    IconMBS& operator=(const IconMBS&) = delete;

    // Draws into g at (x, y) in a width x height box (carbon::kAlign… and kTransform…
    // values). Answers the Icon Services status: noErr when drawn; nothing is drawn
    // otherwise (no icon, nil graphics, an empty box).
    int32_t DrawIcon(const fw::Ref<fw::Graphics>& g, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t alignment, int32_t transform);

    bool IsValid() const { return icon_ != nullptr; }

private:
    carbon::IconRef icon_ = nullptr;
};

}   // namespace pluginkit
