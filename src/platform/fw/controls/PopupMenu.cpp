/*
 * Wraps a combo box so that code and user choices both end in Change, and a mouse press is paired
 * with one MouseUp. last_ holds the row last accounted for: the toolkit's index signal is ignored
 * when it matches, and code that moves the index blocks the signal and updates or restores last_
 * itself. For the mouse, the press sets pressed_, and either the closing of the list or a release
 * without a list leads to EndPress.
 */
#include "platform/fw/controls/PopupMenu.h"

#include <functional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

#include "platform/fw/gui/GuiInternal.h"

namespace fw {

namespace {

// Tells its owner when its list closes (however the toolkit closes it), and when a release
// comes while no list is open.
class PopupCombo : public QComboBox {
public:
    std::function<void()> listClosed;
    std::function<void()> releasedWithoutList;

    void showPopup() override
    {
        // Set before the list is shown, so that a close during the call below is still reported.
        listOpen_ = true;
        QComboBox::showPopup();
        // The list has a window of its own, whose Hide event tells of a close that does not pass
        // through hidePopup. The check on watched_ skips a window that already has the filter.
        if (QWidget* list = view() ? view()->window() : nullptr; list && list != window() && list != watched_) {
            list->installEventFilter(this);
            watched_ = list;
        }
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        Closed();
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == watched_ && e->type() == QEvent::Hide) Closed();
        return QComboBox::eventFilter(watched, e);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QComboBox::mouseReleaseEvent(e);
        if (!listOpen_ && releasedWithoutList) releasedWithoutList();
    }

private:
    void Closed()
    {
        // One close can arrive both from hidePopup and from the Hide event; the first clears the
        // flag and the second ends here.
        if (!listOpen_) return;
        listOpen_ = false;
        if (listClosed) listClosed();
    }
    bool listOpen_ = false;
    QWidget* watched_ = nullptr;
};

}   // namespace

PopupMenu::PopupMenu()
{
    auto* combo = new PopupCombo;
    combo_ = combo;
    combo_->setEditable(false);
    SetWidget(combo_);
    Height = 22;
    ListIndex.Bind([this] { return static_cast<int32_t>(combo_->currentIndex()); },
                   [this](const int32_t& v) {
                       // Any negative value means no choice, so -5 becomes -1; a value past the
                       // last row throws before anything changes.
                       int32_t want = (v < 0 || v >= ListCount()) ? -1 : v;
                       if (v >= ListCount()) throw OutOfBoundsException();
                       if (want == combo_->currentIndex()) return;
                       {
                           // With the signal blocked, the handler below cannot raise Change a
                           // second time for a choice made by code.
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
                  // Goes through ListIndex, so Change is raised when the row differs. Of several
                  // rows with the same text the first is taken, and a text that matches no row
                  // leaves the choice alone.
                  if (i >= 0) ListIndex = i;
              });
    QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this](int i) {
        if (i == last_) return;
        last_ = i;
        Raise([this] { Change(); });
    });
    gui::BindFontProperties(combo_, TextFont, TextSize, Bold, Italic, Underline);

    // The press is not captured, so the list opens as usual.
    RectControl::MouseDown = [this](int32_t x, int32_t y) {
        pressed_ = true;
        // The press position is kept because EndPress reports it again with MouseUp.
        pressX_ = x;
        pressY_ = y;
        MouseDown(x, y);
        return false;
    };
    // The list may close before the chosen row is applied: the release follows on the next turn.
    combo->listClosed = [this] {
        if (pressed_) QTimer::singleShot(0, combo_, [this] { Raise([this] { EndPress(); }); });
    };
    combo->releasedWithoutList = [this] { Raise([this] { EndPress(); }); };
}

void PopupMenu::EndPress()
{
    if (!pressed_) return;
    // Cleared before the event, so that a second notice of the same press, or one that comes while
    // MouseUp runs, finds nothing to end.
    pressed_ = false;
    MouseUp(pressX_, pressY_);
}

void PopupMenu::AddRow(const std::string& text)
{
    QSignalBlocker block(combo_);
    combo_->addItem(gui::ToQ(text));
    // Qt chooses the first row added to an empty combo box by itself; putting last_ back keeps a
    // menu without a choice at -1.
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
    // An insert above the chosen row shifts it: with row 2 chosen, an insert at 0 makes it 3.
    // Taking the new index keeps the shift from being mistaken for a choice later.
    last_ = combo_->currentIndex();
}

void PopupMenu::RemoveRow(int32_t row)
{
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    QSignalBlocker block(combo_);
    combo_->removeItem(row);
    // When the chosen row itself is removed, Qt may settle on another one; last_ follows it
    // without a Change.
    last_ = combo_->currentIndex();
}

void PopupMenu::DeleteAllRows()
{
    QSignalBlocker block(combo_);
    combo_->clear();
    last_ = -1;
}

// A separator takes up a row, so ListCount and the numbers of later rows include it.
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

int32_t PopupMenu::IdealWidth() const { return combo_->sizeHint().width(); }
int32_t PopupMenu::IdealHeight() const { return combo_->sizeHint().height(); }

std::string PopupMenu::RowTag(int32_t row) const
{
    if (row < 0 || row >= ListCount()) return {};
    return gui::FromQ(combo_->itemData(row).toString());
}

void PopupMenu::SetRowTag(int32_t row, const std::string& tag)
{
    if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
    // The tag is stored with the item, so it moves along when rows are inserted or removed before
    // it.
    combo_->setItemData(row, gui::ToQ(tag));
}

}   // namespace fw
