// The file view's keys: navigation in each view mode, rename, opening, Quick Look, tree rows
// and type-to-select.
#include "fileview/DragCanvas.h"

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/input/KeyTargets.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Numbers.h"

using namespace fw;
using FileColumns::IsListMode;

namespace {

// The modifiers of the key being handled, as the framework tells them.
Qt::KeyboardModifiers ModifiersNow()
{
    Qt::KeyboardModifiers m;
    if (Keyboard::ShiftKey()) m |= Qt::ShiftModifier;
    // Qt on the Mac names Command ControlModifier and the Control key MetaModifier, so these two
    // pairs are crossed on purpose.
    if (Keyboard::CommandKey()) m |= Qt::ControlModifier;
    if (Keyboard::OptionKey()) m |= Qt::AltModifier;
    if (Keyboard::ControlKey()) m |= Qt::MetaModifier;
    return m;
}

}   // namespace

bool DragCanvas::Event_KeyDown(const std::string& key)
{
    // The look for a file in SelectKeyTarget can let other events in. A key that arrives then is
    // queued with the modifiers held at that moment, and is reported as used because its real
    // outcome is not known yet.
    if (keyLookPending_) {
        keysWaiting_.push_back({key, ModifiersNow()});
        return true;
    }
    // A key handler may close the window and let go of the view.
    const std::shared_ptr<RectControl> keep = weak_from_this().lock();
    const bool used = TakeKey(key);
    if (keysWaiting_.empty() || keyLookPending_) return used;
    const Qt::KeyboardModifiers own = ModifiersNow();
    // Waiting keys are replayed in the order they came. The conditions are tested before each one,
    // because a replayed key can start another look or close the view.
    while (!keyLookPending_ && !keysWaiting_.empty() && !closed_) {
        const WaitingKey next = std::move(keysWaiting_.front());
        keysWaiting_.pop_front();
        // A replayed key must see its own modifiers: Shift+Down still extends the selection if
        // Shift was let go while it waited.
        SetEventModifiers(next.modifiers);
        TakeKey(next.key);
    }
    SetEventModifiers(own);
    // The answer is for the caller's own key; the results of replayed keys are dropped.
    return used;
}

// Turns a key into a row index for SelectKeyTarget. Keys that act directly, such as folding a row
// or starting a rename, leave target at -1 and so return false.
bool DragCanvas::TakeKey(const std::string& key)
{
    try {
        HideEditableCell();
        KeyPressed = true;
        // ListCount is the index of the last row, so three items give 2 and an empty view gives
        // -1. An empty view swallows the key.
        if (ListCount() < 0) return true;
        // A key of several bytes, such as an accented letter in UTF-8, becomes '\0' here and is
        // matched by type-to-select with its full text.
        const char c = key.size() == 1 ? key[0] : '\0';
        const int32_t last = ListCount();
        const int32_t y = ListIndex();
        const bool command = Keyboard::CommandKey();
        int32_t target = -1;
        // Shift extends the selection with the navigation keys; to type-to-select it only makes
        // a capital, which the prefix match ignores.
        bool extend = Keyboard::ShiftKey();

        switch (c) {
        case Keys::PageUp:
            target = KeyTargets::PageUp(y);
            break;
        case Keys::PageDown:
            target = KeyTargets::PageDown(y, last);
            break;
        case Keys::Home:
            target = 0;
            break;
        case Keys::End:
            target = last;
            break;
        case Keys::Space:
            if (MGlobals::QL) ShowQuickLook();
            return true;
        case Keys::Right:
            if (command) break;
            if (IsListMode(View)) {
                // Folding works on the current row alone, so it is refused unless exactly one row
                // is selected.
                if (SelCount() != 1) return false;
                // Right on an open row steps to the row below it, and beeps if there is none; on a
                // closed row it opens it.
                if (Expanded(y)) {
                    if (y + 1 <= last) {
                        ListIndex(y + 1);
                        Change(InputFileOf(*mPics[y + 1], false));
                    } else {
                        Beep();
                    }
                } else {
                    Expanded(y, true);
                }
                break;
            }
            target = KeyTargets::Right(mPics, last, View, y);
            break;
        case Keys::Left:
            if (command) break;
            if (IsListMode(View)) {
                if (SelCount() != 1) return false;
                if (Expanded(y)) Expanded(y, false);
                else GoUpDir(InputFileOf(*mPics[y], false));
                break;
            }
            target = KeyTargets::Left(mPics, last, View, y);
            break;
        case Keys::Up:
            target = KeyTargets::Up(mPics, last, View, y);
            break;
        case Keys::Down:
            if (y >= 0 && command) {
                if (auto file = InputFileOf(*mPics[y], false)) mFileDoubleClicked(file);
                break;
            }
            target = KeyTargets::Down(mPics, last, View, y);
            break;
        case Keys::Return:
        case Keys::Enter:
            if (y >= 0) MakeEditbaleCell(Item(y), true);
            break;
        default:
            mTypeAhead.Type(key, Ticks());
            target = mTypeAhead.Find(mPics, ListCount());
            extend = false;
            break;
        }
        if (target < 0) return false;
        return SelectKeyTarget(target, c, extend);
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.KeyDown");
    }
}

bool DragCanvas::SelectKeyTarget(int32_t index, char key, bool extend)
{
    auto target = Item(index);
    if (!target) return false;
    // Each call takes a new number. If the counter has moved on after the look, a later target has
    // taken over and this one gives way.
    const uint64_t chosen = ++keyTargets_;
    const auto record = target->GetNativeFileRecord();
    // Clears the flag even if the look throws; left set, it would make Event_KeyDown queue every
    // later key without handling it.
    struct Pending {
        bool& pending;
        ~Pending() { pending = false; }
    } pending{keyLookPending_};
    keyLookPending_ = true;
    auto file = InputFileOf(*target, true);
    // Cleared before the selection work, so a key that arrives during Change or the later steps is
    // handled at once and not queued.
    keyLookPending_ = false;
    // Clicks went on during the look (the view's keys waited): a newer key's target, or a view
    // that no longer shows this one, leaves the selection as it is now. Rows that came or went above it moved
    // its file to another cell, its record with it.
    if (chosen != keyTargets_) return true;
    // The row is found again by its record: if two rows above row 5 went away, the file is now at
    // row 3 and that cell becomes the target.
    if (record) target = Item(RowOf(record, target->SortOrder));
    if (!target || Item(target->SortOrder) != target) return true;
    if (!file) {
        RemoveFile(target->SortOrder);
        return true;
    }
    Change(file);
    LastClickedDp = target;
    ScrollToKeyTarget(*target, key);
    // Old selections go before the new row is selected, or they would take it with them. With
    // Shift they stay, and the new row is added.
    if (!extend) RemoveAllSelections();
    SelectFile(target, true);
    mSelectionChanged();
    return true;
}

void DragCanvas::ScrollToKeyTarget(const DragPic& t, char key)
{
    if (ScrollBarV) {
        const int32_t h = Height;
        const int32_t s = ScrollPositionY;
        const int32_t margin =
            View == FileColumns::kListView ? RowHeight : (View == FileColumns::kDetailsView ? 25 - RowHeight : 0);
        // Scrolls only if the cell is not fully in view. With a height of 400 and a scroll
        // position of 100, a cell from 490 to 510 ends below 500 and so scrolls.
        if (s + h < t.y + t.Height || t.y < s + margin) {
            const int32_t page = ScrollBarV->PageStep;
            // The bar's value counts page steps: a cell at 480 with a step of 16 gives (480 - 16)
            // / 16 = 29, one step above the cell. For Up in a view 400 high it becomes 29 - 25 + 3
            // = 7, which leaves the cell near the lower edge.
            int32_t value = Div(t.y - page, page);
            if (key == Keys::Up) value = value - Div(h, page) + 3;
            ScrollBarV->Value = value;
        }
    }
    if (ScrollBarH && !IsListMode(View)) {
        const int32_t w = Width;
        const int32_t s = ScrollPositionX;
        if (s + w < t.x + t.Width || t.x + t.Width < s)
            ScrollBarH->Value = Div(t.x, View == FileColumns::kCompactListView ? 16 : 165);
    }
}
