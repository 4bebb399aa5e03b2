#pragma once

// The completion list: the subfolder names of the folder typed into a path field, narrowed
// as the user types. It reports to the path field that opened it last (myField), which
// completes its text with the chosen name. The folder is read by a CompletionReader, so a
// slow or large folder never stops the keys.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class cPathField;
class CompletionReader;

class cAutoCompleteList : public fw::Listbox {
public:
    cAutoCompleteList();

    std::vector<std::string> FileNames;   // the last listing, in the folder's order (raw bytes)
    std::weak_ptr<cPathField> myField;    // the field the list reports to
    bool HasFocus = false;

    // Empties the list and starts reading the folder's subfolders; the names come in later
    // (ListingArrived). A nil or missing folder leaves the list empty and the window open.
    virtual void ListNewFolder(const fw::Ref<fw::FolderItem>& folder);
    // The stored names that begin with the text less its final character.
    virtual void ListFoundNames(const std::string& text);
    // Drops the rows that do not begin with the text.
    virtual void FilterItems(const std::string& text);

    // Shows these names as the rows.
    void ShowRows(const std::vector<std::string>& names);
    // True while a listing is being read.
    bool Reading() const { return reader_ != nullptr; }
    // The reader's answer to request `request`; an answer to an older request is dropped.
    // What was typed meanwhile narrows the names; no names close the window for the field.
    // `there`: the folder was still there once read.
    void ListingArrived(int64_t request, std::vector<std::string> names, bool there);

protected:
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    virtual bool Event_CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    virtual bool Event_KeyDown(const std::string& key);

private:
    using fw::Listbox::CellClick;
    using fw::RectControl::GotFocus;
    using fw::RectControl::KeyDown;
    using fw::RectControl::LostFocus;

    // Clears the field's flag and closes the list's window.
    void CloseForField(cPathField& field);

    int64_t request_ = 0;
    fw::Ref<fw::FolderItem> listed_;
    fw::Ref<CompletionReader> reader_;
};
