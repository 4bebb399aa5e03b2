#pragma once

// The field in which the user renames a file in place, laid over the item's name in a file
// view. The owner loads an item (SetFile), places and shows the field, and renames the file
// when the field loses the focus. The field keeps the item's file and grows with its text up
// to the room the view's name column leaves for text, and inside the part of the window the
// owner gives it. The view and its item are any types with the file view's members (cWidths and
// IconSize; GetNativeFileRecord), so this layer needs no view.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "controls/SelectAllField.h"
#include "controls/cColumnWidths.h"
#include "core/cRect.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// The item loaded into the rename field: what its record says of it, and what a worker reads
// of its folder (the folder's identity, which finds the item again after a rename in place, and
// the longest name the folder's file system takes). Any thread may wait for that read.
class RenamedItem {
public:
    // `path` and `identity` as the item's record has them: no disk is read.
    RenamedItem(const std::string& path, const fw::fsys::ItemIdentity& identity);
    // Reads the folder; once, on a worker.
    void ReadFolder();
    // Waits for the read. The item where it is now (moved or renamed in its folder), nil when
    // gone or another item has its name.
    fw::Ref<fw::FolderItem> File() const;
    // Waits for the read. The longest name, in bytes; 255 where the file system does not say.
    long NameLimit() const;
    // The read is in (no wait).
    bool Read() const;

private:
    void Wait() const;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    bool read_ = false;
    fw::fsys::ItemRecord record_;
    long nameLimit_ = 0;
};

class EditableCell : public SelectAllField {
public:
    EditableCell();
    ~EditableCell() override;

    int32_t CellLeft = 0;   // where the owner shows the field, in window coordinates
    int32_t CellTop = 0;
    int32_t DefaultWidth = 0;   // the loaded name's width: the least width while typing
    fw::Ref<fw::Picture> p;     // 1 x 1 picture whose surface measures the text
    // The part of the window the field keeps inside (window coordinates), or none. There it
    // grows no wider than the room right of the name; once its text wraps it spans the part's
    // width below its first line, which stays at the name, so it covers the rows beneath it; and
    // it grows no lower than the part's bottom, where its text scrolls to the caret.
    std::optional<cRect> Inside;

    // Puts the field's left where its text starts it, its Top set: at CellLeft, or at the left
    // of the part it keeps inside once its text wraps there. The owner calls it as it shows it.
    void Place();
    // How far the name must move left for the field's first line to have room for a word or two
    // inside the part it keeps inside; 0 when it has, or keeps inside no part.
    int32_t RoomShort();

    // Raised when the field has lost the focus: where the owner renames.
    fw::Event<void()> LostFocus;

    // The file view whose item is renamed; its column record bounds the field's width.
    template <class View>
    void ListParent(const fw::Ref<View>& view)
    {
        listParent_ = view.shared();
        View* v = view.get();
        parentWidths_ = v ? std::function<fw::Ref<cColumnWidths>()>([v] { return v->cWidths; }) : nullptr;
        parentIconSize_ = v ? std::function<int32_t()>([v] { return static_cast<int32_t>(v->IconSize); }) : nullptr;
    }
    bool HasListParent() const { return listParent_ != nullptr; }

    // Loads a view's item (anything with GetNativeFileRecord()) as it was listed.
    template <class Item>
    void SetFile(const fw::Ref<Item>& item)
    {
        SetFileRecord(item->GetNativeFileRecord());
    }
    // Shows the record's name, measured in the list's font, at once: the item's folder is read
    // on a worker (see Loaded), so a disk that does not answer never holds up the field.
    virtual void SetFileRecord(const fw::Ref<FastFolderItem>& record);
    // The file the reference finds again (moved or renamed), nil when none. Waits for the
    // worker's read of the loaded item: the window's thread leaves that to a worker.
    virtual fw::Ref<fw::FolderItem> GetFile();
    // The worker's read of the item loaded last, nil before the first; a worker may wait for it.
    std::shared_ptr<const RenamedItem> Loaded() const { return loaded_; }

    // A name the owner refused in this edit (too long), so that the user is told once per
    // attempt: whether `text` is the name last refused, and the refusal of one.
    bool WasRefused(const std::string& text) const { return refused_ && *refused_ == text; }
    void Refuse(const std::string& text) { refused_ = text; }
    // The item loaded last has been read, its name limit too (tests wait for it).
    bool NameLimitRead() const { return loaded_ && loaded_->Read(); }

protected:
    virtual void Event_LostFocus();
    virtual void Event_GotFocus() {}
    virtual void Event_TextChange();

private:
    // The growth rule: as wide as the text (5 pixels more) and never narrower than the loaded
    // name, within the room the view's name column leaves and the part it keeps inside; as many
    // lines high as the text wraps there, each line as high as the field needs to show its
    // glyphs whole.
    void FitToText();
    // The surface that measures the text, in the field's font.
    fw::Ref<fw::Graphics> Measure();

    // Handled here: the window never sees them.
    using SelectAllField::GotFocus;
    using SelectAllField::TextChange;

    std::optional<std::string> refused_;   // cleared by each item loaded
    // A new one for each item loaded: a read for an earlier one lands in its own.
    std::shared_ptr<RenamedItem> loaded_;
    std::shared_ptr<void> listParent_;
    std::function<fw::Ref<cColumnWidths>()> parentWidths_;
    std::function<int32_t()> parentIconSize_;
};
