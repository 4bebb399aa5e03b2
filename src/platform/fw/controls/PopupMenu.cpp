#include "platform/fw/controls/PopupMenu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

PopupMenu::PopupMenu()
{
    combo_ = new QComboBox;
    combo_->setEditable(false);
    SetWidget(combo_);
    Height = 22;
    ListIndex.Bind([this] { return static_cast<int32_t>(combo_->currentIndex()); },
                   [this](const int32_t& v) {
                       int32_t want = (v < 0 || v >= ListCount()) ? -1 : v;
                       if (v >= ListCount()) throw OutOfBoundsException();
                       if (want == combo_->currentIndex()) return;
                       {
                           QSignalBlocker block(combo_);
                           combo_->setCurrentIndex(want);
                       }
                       last_ = want;
                       // Clearing the choice is no choice: only a row raises Change.
                       if (want >= 0) Change();
                   });
    Text.Bind([this] { return gui::FromQ(combo_->currentText()); },
              [this](const std::string& t) {
                  int i = combo_->findText(gui::ToQ(t));
                  if (i >= 0) ListIndex = i;
              });
    QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this](int i) {
        if (i == last_) return;
        last_ = i;
        Guarded([this] { Change(); });
    });
    gui::BindFontProperties(combo_, TextFont, TextSize, Bold, Italic, Underline);
}

void PopupMenu::AddRow(const std::string& text)
{
    QSignalBlocker block(combo_);
    combo_->addItem(gui::ToQ(text));
    combo_->setCurrentIndex(last_);
}

void PopupMenu::AddRows(const std::vector<std::string>& rows)
{
    for (const auto& r : rows) AddRow(r);
}

void PopupMenu::InsertRow(int32_t row, const std::string& text)
{
    QSignalBlocker block(combo_);
    combo_->insertItem(std::clamp(row, 0, ListCount()), gui::ToQ(text));
    last_ = combo_->currentIndex();
}

void PopupMenu::RemoveRow(int32_t row)
{
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    QSignalBlocker block(combo_);
    combo_->removeItem(row);
    last_ = combo_->currentIndex();
}

void PopupMenu::DeleteAllRows()
{
    QSignalBlocker block(combo_);
    combo_->clear();
    last_ = -1;
}

void PopupMenu::AddSeparator() { combo_->insertSeparator(combo_->count()); }

int32_t PopupMenu::ListCount() const { return static_cast<int32_t>(combo_->count()); }

std::string PopupMenu::List(int32_t row) const
{
    if (row < 0 || row >= ListCount()) return {};
    return gui::FromQ(combo_->itemText(row));
}

void PopupMenu::SetList(int32_t row, const std::string& text)
{
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    combo_->setItemText(row, gui::ToQ(text));
}

std::string PopupMenu::RowTag(int32_t row) const
{
    if (row < 0 || row >= ListCount()) return {};
    return gui::FromQ(combo_->itemData(row).toString());
}

void PopupMenu::SetRowTag(int32_t row, const std::string& tag)
{
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    combo_->setItemData(row, gui::ToQ(tag));
}

}  // namespace fw
