#include "core/Appearance.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace Appearance {

fw::Color GetHighlightColor()
{
    // The desktop theme's selection colour of item views stands in for the system's
    // list highlight brush; it is always available, so there is no fallback path.
    return fw::Color::FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace Appearance
