#pragma once

// Appearance Manager drawing: theme buttons drawn with the application's widget style
// into the current port (QuickDraw.h), and the theme's brushes as colours.

#include <cstdint>

#include "platform/carbon/QuickDraw.h"
#include "platform/fw/values/Color.h"

namespace carbon {

enum : uint16_t {
    kThemePushButton = 0,
    kThemeBevelButton = 3,   // also the medium bevel button
    kThemeSmallBevelButton = 8,
    kThemeLargeBevelButton = 9,
    kThemeListHeaderButton = 10,
};

enum : uint32_t { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
enum : uint16_t { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };
enum : uint16_t {
    kThemeAdornmentNone = 0,
    kThemeAdornmentDefault = 1 << 0,
    kThemeAdornmentFocus = 1 << 2,
    kThemeAdornmentHeaderButtonSortUp = 1 << 8,
};

enum : OSStatus { themeInvalidBrushErr = -30560, themeUnknownButtonKindErr = -30565 };

#pragma pack(push, 2)
// ThemeButtonDrawInfo, 8 bytes, native byte order.
struct ThemeButtonDrawInfo {
    uint32_t state;       // 0
    uint16_t value;       // 4
    uint16_t adornment;   // 6
};
#pragma pack(pop)
static_assert(sizeof(ThemeButtonDrawInfo) == 8);

// Draws a list header or bevel button into `bounds` of the current port. The previous
// state, erase and label procedures of the Carbon call are not used here (pass nil / 0).
// Other kinds answer themeUnknownButtonKindErr; no port or no info answers kParamErr.
OSStatus DrawThemeButton(const Rect* bounds, uint16_t kind, const ThemeButtonDrawInfo* newInfo,
                         const ThemeButtonDrawInfo* previousInfo = nullptr, void* eraseProc = nullptr,
                         void* labelProc = nullptr, uint32_t userData = 0);

// Theme brushes as colours: the selection highlight brushes give the palette's highlight
// colour. Other brushes answer themeInvalidBrushErr.
enum : int16_t {
    kThemeBrushAlternatePrimaryHighlightColor = -5,
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushFocusHighlight = 19,
};
OSStatus GetThemeBrushAsColor(int16_t brush, int16_t depth, bool colorDevice, fw::Color* outColor);

}   // namespace carbon
