#include "platform/carbon/Theme.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"

namespace carbon {

namespace {
constexpr uint32_t kThemeStateRollover = 6;
constexpr uint32_t kThemeStateUnavailable = 7;
constexpr uint32_t kThemeStateUnavailableInactive = 8;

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
    if (width <= 0 || height <= 0) return kNoErr;

    // The style draws into an image of its own, which then goes into the port with the
    // port's clipping and change tracking.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const QRect r(0, 0, width, height);
        if (header) {
            QStyleOptionHeader opt;
            opt.rect = r;
            opt.palette = QApplication::palette();
            opt.state = StateFor(*newInfo) | QStyle::State_Horizontal;
            opt.orientation = Qt::Horizontal;
            opt.position = QStyleOptionHeader::Middle;
            if (newInfo->value == kThemeButtonOn)
                opt.sortIndicator = (newInfo->adornment & kThemeAdornmentHeaderButtonSortUp)
                                        ? QStyleOptionHeader::SortUp
                                        : QStyleOptionHeader::SortDown;
            style->drawControl(QStyle::CE_Header, &opt, &painter, nullptr);
        } else {
            QStyleOptionButton opt;
            opt.rect = r;
            opt.palette = QApplication::palette();
            opt.state = StateFor(*newInfo);
            if (newInfo->adornment & kThemeAdornmentDefault) opt.features |= QStyleOptionButton::DefaultButton;
            style->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, nullptr);
        }
    }
    fw::Picture picture(image);
    port->DrawPicture(picture, bounds->left, bounds->top);
    return kNoErr;
}

OSStatus GetThemeBrushAsColor(int16_t brush, int16_t, bool, fw::Color* outColor)
{
    if (!outColor) return kParamErr;
    QPalette palette = QGuiApplication::palette();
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
