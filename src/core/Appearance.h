#pragma once

#include "platform/fw/values/Color.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Ref.h"

// The colours of the current colour theme and the disclosure triangles, read by every
// list and icon view when it draws. The browser window writes the colours.
namespace Appearance {

inline fw::Color cTextColor;           // text of unselected rows and items
inline fw::Color EvenRowsColor;        // background of even rows
inline fw::Color OddRowsColor;         // background of odd rows
inline fw::Color cHighlightColor;      // background of selected rows and items
inline fw::Color cTextColorSelected;   // text of selected rows and items
inline fw::Ref<fw::Picture> DisclosureClosed;
inline fw::Ref<fw::Picture> DisclosuredOpened;

// The system's list highlight colour.
fw::Color GetHighlightColor();

}   // namespace Appearance
