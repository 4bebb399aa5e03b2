#pragma once

// The Get Info window: one file, folder or volume with its icon, name, kind, sizes, place,
// dates, version, codes, comment and flags, the user's changes to them (applied by Update,
// some at once), and a toolbar of commands on the item. It keeps the item as an alias record
// and resolves it afresh in every handler; files are reached only through FileCommands.
// Opened by the application's Get Info opener (one window per item, or the shared one).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/CIconButton.h"
#include "controls/EnhancedCheckbox.h"
#include "controls/SelectAllField.h"
#include "fs/FolderSize.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/Separator.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/ToolbarItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/AppleEvent.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class GetInfoWND : public fw::Window {
public:
    GetInfoWND();
    ~GetInfoWND() override;

    // The shared window: the one it answered before while that is open, else a new one.
    static fw::Ref<GetInfoWND> Instance();

    // The rows of the two date pop-ups.
    enum DateRow : int32_t { kRowAsRead = 0, kRowToday = 2, kRowOtherDate = 3, kRowOther = 5 };
    // Most bytes a comment keeps.
    static constexpr size_t kCommentLimit = 200;

    // Fills the window from the item; a nil or missing item gives a message.
    void GetFileInfo(const fw::Ref<fw::FolderItem>& item);

    // The request that opens the file manager's information window of the item.
    static fw::AppleEvent FinderInfoEvent(const fw::Ref<fw::FolderItem>& item);

    fw::Ref<pluginkit::MacAliasMBS> CurrFolder;

    // Controls, in creation order.
    fw::Ref<SelectAllField> FName();         // the item's name, renamed on Update
    fw::Ref<CIconButton> ficon();            // the item's icon; a click reveals the item
    fw::Ref<fw::CheckBox> hasbundle();       // a Finder flag, hidden right of the window
    fw::Ref<SelectAllField> fcomment();      // the item's comment
    fw::Ref<fw::CheckBox> namelocked();      // a Finder flag, hidden right of the window
    fw::Ref<fw::CheckBox> isstationary();    // a Finder flag, hidden right of the window
    fw::Ref<fw::StaticText> TLoc();          // "Where:", before fwhere
    fw::Ref<fw::StaticText> TSize();         // "Size:", before fsize
    fw::Ref<fw::CheckBox> fvisible();        // whether the item is visible
    fw::Ref<fw::StaticText> TCreated();      // "Created:", before fcreated
    fw::Ref<fw::StaticText> TMod();          // "Modified:", before fmodified
    fw::Ref<fw::CheckBox> flocked();         // whether the item is locked
    fw::Ref<fw::CheckBox> isalias();         // a Finder flag, hidden right of the window
    fw::Ref<fw::CheckBox> hascustomicon();   // a Finder flag, hidden right of the window
    fw::Ref<fw::CheckBox> hasbeeninited();   // a Finder flag, hidden right of the window
    fw::Ref<fw::CheckBox> hasnoinits();      // a Finder flag, hidden right of the window
    fw::Ref<fw::CheckBox> isshared();        // a Finder flag, hidden right of the window
    fw::Ref<fw::StaticText> TRSize();        // captions of the fork sizes, right of the window
    fw::Ref<fw::StaticText> TDSize();        // (resource fork, data fork)
    fw::Ref<fw::StaticText> rforksize();     // the fork sizes, right of the window
    fw::Ref<fw::StaticText> dforksize();     // (resource fork, data fork)
    fw::Ref<fw::StaticText> fkind();         // the item's kind
    fw::Ref<fw::StaticText> fwhere();        // the folder the item is in
    fw::Ref<fw::StaticText> fsize();         // the item's size (a folder's once counted)
    fw::Ref<fw::StaticText> fcreated();      // the creation date
    fw::Ref<fw::StaticText> fmodified();     // the modification date
    fw::Ref<fw::StaticText> TVers();         // "Version:" and the version, shown where the item has one
    fw::Ref<fw::StaticText> fvers();
    fw::Ref<fw::StaticText> TType();           // "Type", before Fmactype
    fw::Ref<fw::StaticText> TCreator();        // "Creator", before fmaccreator
    fw::Ref<SelectAllField> Fmactype();        // the type code
    fw::Ref<SelectAllField> fmaccreator();     // the creator code
    fw::Ref<fw::PopupMenu> SCodesPop();        // takes type and creator from a chosen application
    fw::Ref<fw::PushButton> PushButton1();     // Update: writes the changes
    fw::Ref<fw::PushButton> PushButton2();     // Cancel
    fw::Ref<fw::PushButton> PushButton3();     // Revert: shows the item as stored again
    fw::Ref<EnhancedCheckbox> extvis();        // whether the name shows its extension
    fw::Ref<fw::ToolbarItem> ToolbarItem8();   // toolbar: the desktop's own info window
    fw::Ref<fw::ToolbarItem> ToolbarItem1();   // toolbar: reveal in the file manager
    fw::Ref<fw::ToolbarItem> ToolbarItem2();   // toolbar: the enclosing folder
    fw::Ref<fw::ToolbarItem> ToolbarItem4();   // toolbar: an alias on the desktop
    fw::Ref<fw::StandardToolbarItem> StandardToolbarItem1();
    fw::Ref<fw::ToolbarItem> ToolbarItem6();   // toolbar: move to the Trash
    fw::Ref<fw::PopupMenu> CPop();             // sets the creation date: today, the other date, another
    fw::Ref<fw::PopupMenu> MPOP();             // sets the modification date likewise
    fw::Ref<fw::Separator> sepInfo();          // the line under the name
    fw::Ref<fw::StaticText> TSize1();          // "Kind:", before fkind

    // Control event handlers.
    void FName_GotFocus();
    void FName_LostFocus();
    bool FName_KeyDown(const std::string& key);
    void ficon_MouseDown();
    void ficon_MouseDrag();
    void ficon_Action();
    void fcomment_TextChange();
    void TLoc_Open() {}
    void TSize_Open() {}
    void TCreated_Open() {}
    void TMod_Open() {}
    void TRSize_Open() {}
    void TDSize_Open() {}
    void TVers_Open() {}
    void TType_Open() {}
    void TCreator_Open() {}
    void SCodesPop_Change();
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void extvis_Action();
    void ToolbarItem8_Open();
    void ToolbarItem8_Action();
    void ToolbarItem1_Open();
    void ToolbarItem1_Action();
    void ToolbarItem2_Open();
    void ToolbarItem2_Action();
    void ToolbarItem4_Open();
    void ToolbarItem4_Action();
    void ToolbarItem6_Open();
    void ToolbarItem6_Action();
    void CPop_Change();
    void MPOP_Change();
    void TSize1_Open();

    // For tests: the dates the labels show (nil: none), and the running size task.
    fw::Ref<fw::Date> ShownCreated() const { return created_; }
    fw::Ref<fw::Date> ShownModified() const { return modified_; }
    fw::Ref<FolderSize> SizeTask() const { return SizeThread; }

protected:
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void _CreateControls1();
    void Event_Open() override;
    void Event_Close() override;
    void Event_Activate() override { EnableControls(true); }
    void Event_Deactivate() override { EnableControls(false); }
    bool Event_MouseDown(int32_t, int32_t) override { return false; }

    void LoadFinderFlags(const fw::Ref<fw::FolderItem>&) {}
    void SetWindowText() {}
    // Writes Visible when it changed; Update calls it before the rename to show an item and
    // after the rename to hide one. The lock is written around Update's other writes: a file
    // whose Locked box was cleared is unlocked first (UnlockFirst), one whose box was set is
    // locked last (LockLast). A folder's lock is never written (its box is hidden).
    void SetFFlags(const fw::Ref<fw::FolderItem>& item);
    void EnableControls(bool) {}

    bool UpdateInfo = false;
    std::string OldName;
    fw::Ref<FolderSize> SizeThread;

private:
    // What the latest GetFileInfo read, so that Update writes only what the user changed.
    struct AsRead {
        bool directory = false;
        bool volume = false;
        std::string name;   // as the name field showed it
        std::string comment;
        std::string type, creator;   // as the fields showed them
        bool visible = true;
        bool locked = false;
        bool extensionVisible = true;
        fw::Ref<fw::Date> created, modified;   // as stored, at-once writes included
    };

    // What GetFileInfo shows of an item, read on a worker; the latest reading asked for wins.
    struct Shown;
    static Shown ReadShown(const std::string& path);
    uint64_t readings_ = 0;

    fw::Ref<fw::FolderItem> Item() const;   // CurrFolder resolved, nil when it is gone
    void ShowRowsFor(bool directory);
    void DateRowChosen(bool creation);
    // Writes the date now; a refused write is shown and the label goes back to the stored date.
    void WriteDateAtOnce(const fw::Ref<fw::FolderItem>& item, bool creation, const fw::Ref<fw::Date>& d);
    void ShowDate(bool creation, const fw::Ref<fw::Date>& d);
    void UnlockFirst(const fw::Ref<fw::FolderItem>& item);
    void LockLast(const fw::Ref<fw::FolderItem>& item);
    // Notes a failed write of Update (nothing for code 0).
    void Failed(const std::string& field, int32_t code);

    AsRead read_;
    fw::Ref<fw::Date> asReadCreated_, asReadModified_;   // the dates of row 0
    fw::Ref<fw::Date> created_, modified_;               // the dates the labels show
    bool loading_ = false;                               // GetFileInfo fills the comment
    bool cutting_ = false;
    std::vector<std::string> failures_;   // Update's failed writes
};
