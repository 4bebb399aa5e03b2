#pragma once

// The field in which the user renames a file in place, laid over the item's name in a file
// view. The owner loads an item (SetFile), places and shows the field, and renames the file
// when the field loses the focus. The field keeps the item's file and grows with its text up
// to the room the view's name column leaves for text. The view and its item are any types with
// the file view's members (cWidths and IconSize; FileRecord), so this layer needs no view.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/SelectAllField.h"
#include "controls/cColumnWidths.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class EditableCell : public SelectAllField {
public:
    EditableCell();
    ~EditableCell() override;

    int32_t CellLeft = 0;   // where the owner shows the field, in window coordinates
    int32_t CellTop = 0;
    int32_t DefaultWidth = 0;   // the loaded name's width: the least width while typing
    fw::Ref<fw::Picture> p;     // 1 x 1 picture whose surface measures the text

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

    // Loads a view's item (anything with FileRecord()).
    template <class Item>
    void SetFile(const fw::Ref<Item>& item)
    {
        SetFileRecord(item->FileRecord());
    }
    // Keeps the file's reference, shows its name and measures it in the list's font.
    virtual void SetFileRecord(const fw::Ref<FastFolderItem>& record);
    // The file the reference finds again (moved or renamed), nil when none.
    virtual fw::Ref<fw::FolderItem> GetFile();

    // A name the owner refused in this edit (too long), so that the user is told once per
    // attempt: whether `text` is the name last refused, and the refusal of one.
    bool WasRefused(const std::string& text) const { return refused_ && *refused_ == text; }
    void Refuse(const std::string& text) { refused_ = text; }
    // The longest name, in bytes, the file system holding the loaded item accepts: read on a
    // worker when the item is loaded; 255 while unknown and where the file system does not say.
    long NameLimit() const { return *nameLimit_ > 0 ? *nameLimit_ : 255; }
    // The limit of the item loaded last has been read (tests wait for it).
    bool NameLimitRead() const { return *nameLimit_ >= 0; }

protected:
    virtual void Event_LostFocus();
    virtual void Event_GotFocus() {}
    virtual void Event_TextChange();

    std::string sFile;

private:
    // Handled here: the window never sees them.
    using SelectAllField::GotFocus;
    using SelectAllField::TextChange;

    std::optional<std::string> refused_;   // cleared by each item loaded
    // Written on the GUI thread once the worker's read is in: -1 until then, 0 when not said.
    std::shared_ptr<long> nameLimit_ = std::make_shared<long>(-1);
    std::shared_ptr<void> listParent_;
    std::function<fw::Ref<cColumnWidths>()> parentWidths_;
    std::function<int32_t()> parentIconSize_;
};
