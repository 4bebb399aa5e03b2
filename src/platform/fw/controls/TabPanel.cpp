/*
 * Draws a tab bar over a frame and keeps it in step with the pages and value_ of PagePanel. A
 * click sets Value; in the other direction PagesChanged and GeometryChanged copy value_ to the bar
 * with its signals blocked, so that the update is not taken for a click.
 */
#include "platform/fw/controls/TabPanel.h"

#include <QFrame>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

TabPanel::TabPanel()
{
    frame_ = new QFrame(widget());
    frame_->setFrameShape(QFrame::StyledPanel);
    frame_->lower();
    tabs_ = new QTabBar(widget());
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int i) {
        // The index is -1 when the bar has no current tab.
        if (i < 0 || i == value_) return;
        Raise([this, i] { Value = i; });
    });
    frame_->show();
    tabs_->show();
    PagesChanged();
    GeometryChanged();
}

std::string TabPanel::Caption(int32_t tab) const
{
    if (tab < 0 || tab >= tabs_->count()) return {};
    // Tab text writes a literal ampersand as two, since a single one marks a shortcut key.
    return gui::FromQ(tabs_->tabText(tab).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void TabPanel::SetCaption(int32_t tab, const std::string& caption)
{
    if (tab < 0 || tab >= tabs_->count()) throw OutOfBoundsException();
    tabs_->setTabText(tab, gui::ToMnemonicFree(caption));
}

void TabPanel::AppendTab(const std::string& caption)
{
    // The bar must have the new page's tab by the time Append returns, or SetCaption throws.
    Append();
    SetCaption(static_cast<int32_t>(pages_.size()) - 1, caption);
}

void TabPanel::RemoveTab(int32_t tab) { Remove(tab); }

void TabPanel::PagesChanged()
{
    if (!tabs_) return;
    // QTabBar selects the first tab added to it and would signal that as a change.
    QSignalBlocker block(tabs_);
    while (tabs_->count() < static_cast<int>(pages_.size()))
        tabs_->addTab(QStringLiteral("Tab %1").arg(tabs_->count()));
    while (tabs_->count() > static_cast<int>(pages_.size())) tabs_->removeTab(tabs_->count() - 1);
    tabs_->setCurrentIndex(value_);
    tabs_->raise();
}

void TabPanel::GeometryChanged()
{
    PagePanel::GeometryChanged();
    if (!tabs_) return;
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(value_);
    int h = tabs_->sizeHint().height();
    tabs_->setGeometry(8, 0, std::max(0, Width() - 16), h);
    // The frame's top edge runs behind the middle of the tabs: with h = 30 and Height 200 it
    // starts at 17 and is 183 high.
    frame_->setGeometry(0, h / 2 + 2, Width(), std::max(0, Height() - h / 2 - 2));
    tabs_->raise();
}

}   // namespace fw
