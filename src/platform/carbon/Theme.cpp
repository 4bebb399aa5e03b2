/*
 * Draws Carbon theme buttons with the current Qt style and answers theme brushes from the Qt
 * palette. DrawThemeButton checks its arguments, gets a finished picture from ButtonPicture and
 * puts it into the current port. ButtonPicture first searches a small store of earlier pictures
 * and asks the style to paint only when none matches. StateFor translates the Carbon state, value
 * and adornment into the flags the style reads.
 */
#include "platform/carbon/Theme.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"

namespace carbon {

namespace {
constexpr uint32_t kThemeStateRollover = 6;
constexpr uint32_t kThemeStateUnavailable = 7;
constexpr uint32_t kThemeStateUnavailableInactive = 8;

// A pressed button whose value is on gets Enabled, Active, Sunken and On. Both unavailable states
// lack Enabled and Active, and a value that is neither on nor mixed counts as Raised.
QStyle::State StateFor(const ThemeButtonDrawInfo& info)
{
    QStyle::State s = QStyle::State_None;
    if (info.state != kThemeStateUnavailable && info.state != kThemeStateUnavailableInactive)
        s |= QStyle::State_Enabled;
    if (info.state == kThemeStateActive || info.state == kThemeStatePressed || info.state == kThemeStateRollover)
        s |= QStyle::State_Active;
    if (info.state == kThemeStatePressed) s |= QStyle::State_Sunken;
    if (info.state == kThemeStateRollover) s |= QStyle::State_MouseOver;
    if (info.value == kThemeButtonOn) s |= QStyle::State_On;
    else if (info.value == kThemeButtonMixed) s |= QStyle::State_NoChange;
    else s |= QStyle::State_Raised;
    if (info.adornment & kThemeAdornmentFocus) s |= QStyle::State_HasFocus;
    return s;
}

// What a button's picture depends on: its kind, size and state, the style and its colours.
using ButtonKey = std::tuple<uint16_t, int32_t, int32_t, uint32_t, uint16_t, uint16_t, const QStyle*, QString, qint64>;

// Every view draws its header's buttons again whenever it draws, and the windows' headers look
// alike: each picture is drawn by the style once and kept, the latest few. Window's thread only.
std::vector<std::pair<ButtonKey, std::shared_ptr<const fw::Picture>>>& KeptButtons()
{
    // Allocated and not freed, so no picture is destroyed during static teardown, after the
    // application object may be gone.
    static auto* kept = new std::vector<std::pair<ButtonKey, std::shared_ptr<const fw::Picture>>>();
    return *kept;
}
constexpr size_t kKeptButtons = 64;

std::shared_ptr<const fw::Picture> ButtonPicture(QStyle& style, bool header, int32_t width, int32_t height,
                                                 const ThemeButtonDrawInfo& info)
{
    const QPalette palette = QApplication::palette();
    // Everything that changes the pixels must be in this key, or a stale picture would be shown.
    // Pressing a 100 by 17 header changes info.state and so gets a picture of its own; a palette
    // change alters cacheKey. The style's name is there beside its address because a new style
    // could be allocated at the old one's address.
    const ButtonKey key{header ? 1 : 0, width,  height,       info.state,        info.value,
                        info.adornment, &style, style.name(), palette.cacheKey()};
    auto& kept = KeptButtons();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == key; });
    if (found != kept.end()) return found->second;

    // The style draws into an image of its own, which then goes into the port with the
    // port's clipping and change tracking.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show wherever the style paints nothing.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the picture.
        QPainter painter(&image);
        const QRect r(0, 0, width, height);
        if (header) {
            QStyleOptionHeader opt;
            opt.rect = r;
            opt.palette = palette;
            opt.state = StateFor(info) | QStyle::State_Horizontal;
            opt.orientation = Qt::Horizontal;
            opt.position = QStyleOptionHeader::Middle;
            // The sort arrow appears only on a header that is on; without the sort-up adornment it
            // points the SortDown way.
            if (info.value == kThemeButtonOn)
                opt.sortIndicator = (info.adornment & kThemeAdornmentHeaderButtonSortUp) ? QStyleOptionHeader::SortUp
                                                                                         : QStyleOptionHeader::SortDown;
            style.drawControl(QStyle::CE_Header, &opt, &painter, nullptr);
        } else {
            QStyleOptionButton opt;
            opt.rect = r;
            opt.palette = palette;
            opt.state = StateFor(info);
            if (info.adornment & kThemeAdornmentDefault) opt.features |= QStyleOptionButton::DefaultButton;
            style.drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, nullptr);
        }
    }
    auto picture = std::make_shared<const fw::Picture>(image);
    // Drops the entry added first. A hit doesn't move its entry, so a picture in frequent use can
    // go too and is then drawn again. The shared pointer keeps a dropped picture alive for a
    // caller still holding it.
    if (kept.size() >= kKeptButtons) kept.erase(kept.begin());
    kept.emplace_back(key, picture);
    return picture;
}
}   // namespace

OSStatus DrawThemeButton(const Rect* bounds, uint16_t kind, const ThemeButtonDrawInfo* newInfo,
                         const ThemeButtonDrawInfo*, void*, void*, uint32_t)
{
    const bool header = kind == kThemeListHeaderButton;
    const bool bevel = kind == kThemeBevelButton || kind == kThemeSmallBevelButton || kind == kThemeLargeBevelButton;
    if (!header && !bevel) return themeUnknownButtonKindErr;
    fw::Ref<fw::Graphics> port = GetPort();
    if (!port || !bounds || !newInfo) return kParamErr;
    QStyle* style = QApplication::style();
    if (!style) return kParamErr;
    const int32_t width = bounds->right - bounds->left;
    const int32_t height = bounds->bottom - bounds->top;
    // An empty rectangle counts as success with nothing drawn, and ButtonPicture relies on getting
    // a positive size for its image.
    if (width <= 0 || height <= 0) return kNoErr;

    port->DrawPicture(*ButtonPicture(*style, header, width, height, *newInfo), bounds->left, bounds->top);
    return kNoErr;
}

OSStatus GetThemeBrushAsColor(int16_t brush, int16_t, bool, fw::Color* outColor)
{
    if (!outColor) return kParamErr;
    QPalette palette = QGuiApplication::palette();
    // The primary and focus brushes share the highlight of an active window; the secondary one
    // takes that of an inactive window. For other brushes outColor is left untouched.
    switch (brush) {
    case kThemeBrushAlternatePrimaryHighlightColor:
    case kThemeBrushPrimaryHighlightColor:
    case kThemeBrushFocusHighlight:
        *outColor = fw::Color::FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
        return kNoErr;
    case kThemeBrushSecondaryHighlightColor:
        *outColor = fw::Color::FromQColor(palette.color(QPalette::Inactive, QPalette::Highlight));
        return kNoErr;
    default:
        return themeInvalidBrushErr;
    }
}

}   // namespace carbon
