/*
 * Checks that the highlight colour comes from the application's current palette at each call; two
 * colours are tried, so a remembered first answer would fail.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "core/Appearance.h"

TEST(Appearance, HighlightColorFollowsTheDesktopSelectionColour)
{
    const QPalette saved = QApplication::palette();
    for (QColor colour : {QColor(10, 120, 250), QColor(200, 30, 90)}) {
        QPalette p = saved;
        p.setColor(QPalette::Active, QPalette::Highlight, colour);
        QApplication::setPalette(p);
        EXPECT_EQ(Appearance::GetHighlightColor(),
                  fw::Color(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())));
    }
    // Puts the shared palette back for later tests.
    QApplication::setPalette(saved);
}
