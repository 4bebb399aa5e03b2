// The window's side of starting an in-place rename: both views share the one field, which the
// window places over the item's name and shows at once or after the slow-click delay.

#include "browser/TrovexWND.h"

#include "controls/RenameCell.h"
#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "fileview/model/DragPic.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/InputWatch.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {
// The file pane shows the field this much lower than the tree, level with its name's text.
constexpr int32_t kPaneFieldDrop = 3;

// Loads the item into the field over its name (window coordinates) for the view that asked,
// the field kept inside `inside` if given, then shows the field now or starts the slow-click
// delay, noting the user's action count.
template <class View>
void PrepareField(EditableCell& cell, const fw::Ref<View>& view, fw::Timer& delay, uint64_t& readiedAt,
                  const fw::Ref<DragPic>& item, int32_t left, int32_t top, int32_t width, bool immediate,
                  const std::optional<cRect>& inside)
{
    if (!item) return;
    view->SetFocus();
    cell.CellLeft = left;
    cell.CellTop = top;
    cell.Inside = inside;
    cell.ListParent(view);
    cell.Width = width;
    cell.SetFile(item);
    if (immediate) {
        view->mShowEditAbleCell();
        return;
    }
    // The press that readied it was counted before the view took it.
    readiedAt = fw::UserActionCount();
    delay.Mode = fw::Timer::ModeSingle;
}

void ShowField(EditableCell& cell, int32_t drop)
{
    cell.Visible = true;
    // The field's box reaches above its first line as far as accents over capitals do.
    cell.Top = cell.CellTop + drop - cell.TextInset();
    cell.Place();
    cell.SetFocus();
    cell.SelStart = 0;
    cell.SelLength = static_cast<int32_t>(fw::Len(cell.Text()));
}

bool IsReturnOrEnter(const std::string& key) { return key.size() == 1 && (key[0] == 13 || key[0] == 3); }

// The part of the window a view shows: its box, as far as the window's content reaches.
cRect ShownPart(const fw::RectControl& view, const fw::Window& window)
{
    cRect part;
    part.Left = std::max<int32_t>(view.Left, 0);
    part.Top = std::max<int32_t>(view.Top, 0);
    part.Width = std::min<int32_t>(view.Left + view.Width, window.Width) - part.Left;
    part.Height = std::min<int32_t>(view.Top + view.Height, window.Height) - part.Top;
    return part;
}
}   // namespace

// The tree shows a deep row's name only as far as its visible edge: the field keeps inside what
// the tree shows. The pane's field grows within the pane's name column.
void TrovexWND::List1_EditCell(fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool immediate)
{
    PrepareField(*EditableCell1(), List1(), *editCellTimer_, renameReadiedAt_, item, left, top, width, immediate,
                 ShownPart(*List1(), *this));
}

void TrovexWND::CanvFileList_EditCell(fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool immediate)
{
    PrepareField(*EditableCell1(), CanvFileList(), *editCellTimer_, renameReadiedAt_, item, left, top, width, immediate,
                 std::nullopt);
}

void TrovexWND::List1_StartEditableCell() { ShowEditableCell(0); }

void TrovexWND::CanvFileList_StartEditableCell() { ShowEditableCell(kPaneFieldDrop); }

void TrovexWND::ShowEditableCell(int32_t drop)
{
    const fw::Ref<EditableCell> cell = EditableCell1();
    // A name that starts where the tree has hardly any room left: the tree scrolls sideways as
    // far as the field's first line needs, until the field is hidden.
    if (const int32_t shift = cell->RoomShort(); shift > 0) {
        const fw::Ref<cFolderLister> tree = List1();
        if (!treeScrolledFrom_) treeScrolledFrom_ = tree->ScrollPositionX;
        tree->ScrollPositionX = tree->ScrollPositionX + shift;
        cell->CellLeft -= shift;
        tree->Refresh();
    }
    ShowField(*cell, drop);
}

void TrovexWND::ScrollTreeBack()
{
    if (!treeScrolledFrom_) return;
    const fw::Ref<cFolderLister> tree = List1();
    tree->ScrollPositionX = *treeScrolledFrom_;
    treeScrolledFrom_.reset();
    tree->Refresh();
}

// Whichever view prepared the field, the pane shows it: only in the active window, and only
// when the user has pressed nothing since the slow click, anywhere in the program. A key, a
// menu command or a click elsewhere (a shortcut, the toolbar, another window) that is not the
// view's own would otherwise leave the field taking the keys typed next, behind what it opened.
void TrovexWND::EditCellTimer_Action()
{
    if (!IsActive() || fw::UserActionCount() != renameReadiedAt_) return;
    CanvFileList()->mShowEditAbleCell();
}

void TrovexWND::List1_HideEditableCell()
{
    const fw::Ref<EditableCell> cell = EditableCell1();
    if (cell && cell->Visible()) {
        cell->Visible = false;
        cell->Top = -50;
        cell->Left = -50;
        ScrollTreeBack();
    } else {
        editCellTimer_->Mode = fw::Timer::ModeOff;
    }
}

void TrovexWND::CanvFileList_HideEditableCell()
{
    try {
        List1_HideEditableCell();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.HideEditableCell");
    }
}

bool TrovexWND::EditableCell1_KeyDown(const std::string& key)
{
    // Return or Enter ends the rename: the field's loss of focus commits it. Every key, Escape
    // too, goes on to the field.
    if (IsReturnOrEnter(key)) CanvFileList()->SetFocus();
    return false;
}

void TrovexWND::EditableCell1_LostFocus()
{
    const fw::Ref<EditableCell> cell = EditableCell1();
    std::string text = cell->Text();
    // The item, its name and the longest name its folder takes are read on a worker: a disk
    // that does not answer holds up the rename, not the window, and keys typed meanwhile are
    // applied afterwards, in order.
    struct Facts {
        fw::Ref<fw::FolderItem> file;
        bool there = false;
        std::string name;
        long limit = 0;
    };
    const auto facts = std::make_shared<Facts>();
    if (const auto loaded = cell->Loaded(); loaded && !text.empty()) {
        fw::RunOnWorkerThread([facts, loaded] {
            facts->file = loaded->File();
            facts->there = FileCommands::FileIsOK(facts->file);
            if (facts->there) facts->name = facts->file->Name();
            facts->limit = loaded->NameLimit();
        });
    }
    // A name longer than the file system takes is refused before the rename; the field stays
    // open with the typed name, so the user can shorten it. Told once, a user who leaves the
    // field with the same name ends the edit: the item keeps its name.
    if (facts->there) {
        const long limit = facts->limit;
        if (static_cast<long>(text.size()) > limit && cell->WasRefused(text)) {
            text.clear();
        } else if (static_cast<long>(text.size()) > limit) {
            cell->Refuse(text);
            fw::Beep();
            fw::MsgBox(fw::Replace(Localization::kNameTooLong(), "^0", std::to_string(limit)));
            // Back to the field once the focus change under way has ended: taken back inside
            // it, the focus would leave again and the box show twice.
            // Held weakly: a window closed meanwhile is not reached.
            QTimer::singleShot(0, [weak = fw::WeakRef<EditableCell>(cell)] {
                if (const fw::Ref<EditableCell> field = weak.Get(); field && field->Visible()) field->SetFocus();
            });
            return;
        }
    }
    // The field is idle again before an error box can show.
    cell->Text = "";
    cell->Visible = false;
    cell->Top = -50;
    cell->Left = -50;
    ScrollTreeBack();
    // Bytes compared, case apart: a change of case alone renames.
    if (text.empty() || !facts->there || text == facts->name) return;
    if (const int32_t code = FileCommands::FSRenameLong(facts->file, text); code != 0)
        FileCommands::DisplayFSError(code);
}
