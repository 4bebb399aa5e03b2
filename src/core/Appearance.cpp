/*
 * Answers the list highlight colour from the system theme or, when that query fails, from the
 * active palette of the Qt application.
 */
#include "core/Appearance.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include "platform/carbon/Theme.h"

namespace Appearance {

fw::Color GetHighlightColor()
{
    fw::Color c;
    if (carbon::GetThemeBrushAsColor(carbon::kThemeBrushAlternatePrimaryHighlightColor, 32, true, &c) == carbon::kNoErr)
        return c;
    // The application's own selection colour.
    return fw::Color::FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

}   // namespace Appearance
