/*
 * Holds one icon reference from construction to destruction and plots it on request. A failed
 * lookup leaves the reference null, which makes drawing return an error status and the destructor
 * release nothing.
 */
#include "platform/pluginkit/IconMBS.h"

#include <algorithm>
#include <limits>

#include "platform/carbon/QuickDraw.h"
#include "platform/fw/values/Exceptions.h"

namespace pluginkit {

namespace {
int16_t Coordinate(int64_t v)
{
    // Values beyond 16 bits stop at the limit instead of wrapping to the opposite side: 32792
    // becomes 32767.
    return static_cast<int16_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
}   // namespace

IconMBS::IconMBS(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    if (carbon::GetIconRefFromPath(item->NativePath(), &icon_) != carbon::noErr) icon_ = nullptr;
}

IconMBS::IconMBS(const std::string& path, bool folder)
{
    if (carbon::GetIconRefForItem(path, folder, &icon_) != carbon::noErr) icon_ = nullptr;
}

IconMBS::~IconMBS()
{
    if (icon_) carbon::ReleaseIconRef(icon_);
}

int32_t IconMBS::DrawIcon(const fw::Ref<fw::Graphics>& g, int32_t x, int32_t y, int32_t width, int32_t height,
                          int32_t alignment, int32_t transform)
{
    if (!icon_) return carbon::invalidIconRefErr;
    if (!g) return carbon::paramErr;
    // The order is top, left, bottom, right. Sums are made in 64 bits, so a large x plus width
    // cannot overflow before clamping.
    const carbon::Rect box{Coordinate(y), Coordinate(x), Coordinate(int64_t{y} + height),
                           Coordinate(int64_t{x} + width)};
    carbon::PortScope port(g);
    return carbon::PlotIconRef(&box, static_cast<int16_t>(alignment), static_cast<int16_t>(transform),
                               carbon::kIconServicesNormalUsageFlag, icon_);
}

}   // namespace pluginkit
