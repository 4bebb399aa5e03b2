/*
 * Keeps a stack of equally sized child widgets, one per page, and makes just the one at value_
 * visible. The page list changes through Insert and Remove, which adjust value_, refresh the
 * visibility and then call PagesChanged so that a subclass can follow. Setting Value to another
 * page raises Change as well; inserting or removing pages does not.
 */
#include "platform/fw/controls/PagePanel.h"

#include <algorithm>

#include <QWidget>

namespace fw {

PagePanel::PagePanel()
{
    SetWidget(new QWidget);
    PanelCount.Bind([this] { return static_cast<int32_t>(pages_.size()); },
                    [this](const int32_t& n) {
                        while (static_cast<int32_t>(pages_.size()) < n) Append();
                        // Pages go from the end: a count of 1 with 3 pages removes page 2, then
                        // page 1. A negative count acts as 0.
                        while (static_cast<int32_t>(pages_.size()) > std::max(0, n))
                            Remove(static_cast<int32_t>(pages_.size()) - 1);
                    });
    Value.Bind([this] { return value_; },
               [this](const int32_t& v) {
                   if (v < 0 || v >= static_cast<int32_t>(pages_.size())) throw OutOfBoundsException();
                   if (v == value_) return;
                   value_ = v;
                   ShowPage();
                   PagesChanged();
                   Change();
               });
    Append();
}

QWidget* PagePanel::ContainerFor(int32_t panelIndex)
{
    if (pages_.empty()) Append();
    // An index outside the pages lands on the nearest one: with 3 pages, 7 gives page 2. The
    // Append above keeps the upper bound from being -1.
    return pages_[static_cast<size_t>(std::clamp<int32_t>(panelIndex, 0, static_cast<int32_t>(pages_.size()) - 1))];
}

void PagePanel::Append() { Insert(static_cast<int32_t>(pages_.size())); }

void PagePanel::Insert(int32_t page)
{
    page = std::clamp<int32_t>(page, 0, static_cast<int32_t>(pages_.size()));
    auto* w = new QWidget(widget());
    w->setGeometry(0, 0, Width(), Height());
    pages_.insert(pages_.begin() + page, w);
    // Keeps the same page showing: with page 1 shown, an insert at 0 moves it to 2. The very first
    // page leaves value_ at 0.
    if (page <= value_ && pages_.size() > 1) ++value_;
    value_ = std::clamp<int32_t>(value_, 0, static_cast<int32_t>(pages_.size()) - 1);
    ShowPage();
    PagesChanged();
}

void PagePanel::Remove(int32_t page)
{
    if (page < 0 || page >= static_cast<int32_t>(pages_.size())) throw OutOfBoundsException();
    // Controls on the page go with it: they are hidden, as the page no longer shows.
    delete pages_[static_cast<size_t>(page)];
    pages_.erase(pages_.begin() + page);
    if (value_ >= static_cast<int32_t>(pages_.size()))
        value_ = std::max<int32_t>(0, static_cast<int32_t>(pages_.size()) - 1);
    ShowPage();
    PagesChanged();
}

void PagePanel::ShowPage()
{
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int32_t>(i) == value_);
}

void PagePanel::GeometryChanged()
{
    // Hidden pages are sized too, so they already fit when their turn comes.
    for (QWidget* p : pages_) p->setGeometry(0, 0, Width(), Height());
}

}   // namespace fw
