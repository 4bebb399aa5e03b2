/*
 * Fills the completion window's list from a background read and passes the user's choice to the
 * path field. ListNewFolder clears everything and starts a CompletionReader, whose answer comes
 * back through ListingArrived. FileNames keeps the whole listing while the rows show a narrowed
 * part of it. The field is held weakly, so each use locks it first and copes with its absence.
 */
#include "bars/AutoCompleteList.h"

#include <utility>

#include "bars/AutoCompleteWindow.h"
#include "bars/Completion.h"
#include "bars/CompletionReader.h"
#include "bars/PathField.h"
#include "core/MGlobals.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Text.h"

using namespace fw;

cAutoCompleteList::cAutoCompleteList()
{
    // The base class's callbacks lead to the virtual methods, so an override in a subclass is
    // reached without binding anything again.
    RectControl::GotFocus = [this] { Event_GotFocus(); };
    RectControl::LostFocus = [this] { Event_LostFocus(); };
    RectControl::KeyDown = [this](std::string key) { return Event_KeyDown(key); };
    Listbox::CellClick = [this](int32_t row, int32_t column, int32_t x, int32_t y) {
        return Event_CellClick(row, column, x, y);
    };
}

void cAutoCompleteList::ListNewFolder(const Ref<FolderItem>& folder)
{
    FileNames.clear();
    DeleteAllRows();
    ++request_;   // whatever is still being read belongs to an older request
    reader_ = nullptr;
    listed_ = nullptr;
    // A missing folder is found missing by the reader, off the window's thread.
    if (!folder) return;
    listed_ = folder;
    // The reader keeps only a weak pointer, so a slow read does not hold the list alive.
    // shared_from_this needs the list to be owned by a shared pointer already.
    reader_ = New<CompletionReader>(std::static_pointer_cast<cAutoCompleteList>(shared_from_this()), request_,
                                    folder->NativePath(), MGlobals::ShowInvisibles);
    reader_->Run();
}

void cAutoCompleteList::ListingArrived(int64_t request, std::vector<std::string> names, bool there)
{
    // If request 1 answers after request 2 began, it stops here and leaves reader_ alone, so
    // Reading() stays true for request 2.
    if (request != request_) return;
    reader_ = nullptr;
    // A closed window's list tells nobody: its field may have a newer one open.
    if (!Window() || !Window()->IsOpen()) return;
    // A folder gone meanwhile lists nothing, and the window stays as a missing folder leaves it.
    if (!there) return;
    FileNames = std::move(names);
    std::shared_ptr<cPathField> field = myField.lock();
    if (!field) {
        ShowRows(FileNames);
    } else if (FileNames.empty()) {
        CloseForField(*field);
    } else {
        field->ListingArrived(listed_);   // may list another folder at once
    }
}

void cAutoCompleteList::ListFoundNames(const std::string& text)
{
    // Narrows the full listing, not the rows, so names filtered out earlier can return. "Doc"
    // looks for "Do"; a single character leaves the empty prefix, which keeps every name.
    ShowRows(Completion::Narrow(FileNames, fw::Left(text, fw::Len(text) - 1)));
}

void cAutoCompleteList::FilterItems(const std::string& text)
{
    if (text.empty()) return;
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(ListCount()));
    for (int32_t r = 0; r < ListCount(); ++r) rows.push_back(Cell(r, 0));
    const std::vector<std::string> kept = Completion::Narrow(rows, text);
    // Narrow only drops names, so equal counts mean equal rows; leaving them untouched also keeps
    // the selection.
    if (kept.size() == rows.size()) return;
    // The selected row keeps its selection when it stays.
    const std::string selected = ListIndex() >= 0 ? Cell(ListIndex(), 0) : std::string();
    const bool hadSelection = ListIndex() >= 0;
    ShowRows(kept);
    if (!hadSelection) return;
    for (int32_t r = 0; r < ListCount(); ++r)
        if (Cell(r, 0) == selected) {
            ListIndex = r;
            break;
        }
}

void cAutoCompleteList::ShowRows(const std::vector<std::string>& names)
{
    DeleteAllRows();
    for (const std::string& n : names) AddRow(n);
}

void cAutoCompleteList::CloseForField(cPathField& field)
{
    // Cleared before Close, so code that runs during the closing already sees the list as gone.
    field.pAutoCompleteVisible = false;
    if (fw::Window* w = Window()) w->Close();
}

void cAutoCompleteList::Event_GotFocus() { HasFocus = true; }

void cAutoCompleteList::Event_LostFocus()
{
    HasFocus = false;
    std::shared_ptr<cPathField> field = myField.lock();
    // Focus moving between the list and its field keeps the window open; only when neither has it
    // does the window close.
    if (field && !field->HasFocus) CloseForField(*field);
}

bool cAutoCompleteList::Event_CellClick(int32_t row, int32_t, int32_t, int32_t)
{
    if (std::shared_ptr<cPathField> field = myField.lock()) field->SetAutoCompleteFolder(Cell(row, 0));
    return false;
}

bool cAutoCompleteList::Event_KeyDown(const std::string& key)
{
    if (key != "\r" && key != "\x03") return false;
    std::shared_ptr<cPathField> field = myField.lock();
    if (!field) return false;
    // Without a selected row the field still gets a call, with an empty name.
    field->SetAutoCompleteFolder(ListIndex() >= 0 ? Cell(ListIndex(), 0) : std::string());
    return false;
}
