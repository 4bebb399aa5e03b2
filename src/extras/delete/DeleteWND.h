#pragma once

// The window in which several items are deleted for good or moved to the Trash at once. The
// browser's delete command hands it the selected items (through BrowserHost's opener); more
// can be dropped on its list, and the list's Ctrl+Delete takes rows off. Nothing happens to
// any item until a button is pressed, and a volume is never taken.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "controls/ListFiles.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"

class DeleteWND : public fw::Window {
public:
    DeleteWND();
    ~DeleteWND() override;

    // The open window, or a new hidden one with an empty list.
    static fw::Ref<DeleteWND> Instance();
    // The opener: lists the items that are not listed yet and shows the window as a dialog
    // modal to `browser`, whose file pane the deletion then holds back and refreshes. When the
    // window is already showing, the items join its list.
    static void OpenFor(const fw::Array<fw::Ref<fw::FolderItem>>& items, fw::Window& browser);

    // Appends each item that exists and is not listed yet, in order; a volume is refused with
    // a message. An item is listed by its identity under its name in its real folder: two
    // names of one file (hard links) are two rows, one file reached through a link to its
    // folder is one.
    void AddItems(const fw::Array<fw::Ref<fw::FolderItem>>& items);
    // The browser window whose pane a deletion holds back; nil uses the host's front window.
    void SetBrowserWindow(fw::Window* browser);

    // The confirmation before deleting: 1 goes ahead; anything else (Cancel, a status that
    // the alert could not be shown) deletes nothing. Tests replace it; nil restores the alert.
    static void SetConfirmForTesting(std::function<int32_t(const std::string& text)> confirm);

    fw::Ref<ListFiles> ListBox1();   // the items to delete
    fw::Ref<fw::StaticText> s1();    // what the window does, at the top
    fw::Ref<fw::PushButton> p1();    // Delete: deletes the listed items, after asking
    fw::Ref<fw::PushButton> p3();    // Move to Trash: moves them to the Trash instead
    fw::Ref<fw::PushButton> p2();    // Cancel

    void ListBox1_DropObject(int32_t row, const fw::Ref<fw::FolderItem>& file);
    void p1_Action();
    void p3_Action();
    void p2_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    bool Event_KeyDown(const std::string& key) override;

private:
    using Identity = std::tuple<uint64_t, uint64_t, std::string>;   // device, inode, path
    // What adding an item takes, read on a worker.
    struct Candidate;
    static Candidate ReadCandidate(const std::string& path, const ABetterListbox::RowFacts& columns);
    // Adds an item as read on a worker unless it is gone, a volume or listed; `listed_` holds
    // the rows' identities.
    void AddOne(const Candidate& c);
    // Hands each row's item to `act` (Delete or Trash), rows in the given order, with the
    // record it was listed with; rows whose place now holds another item are left alone and
    // named in one message at the end, and a volume (mounted there since) is refused with its
    // message. The rows run as one operation: once a stop key was pressed (in any window, this
    // one included) or `stopped` answers True, no further row is acted on.
    void ActOnRows(bool lastFirst, const std::string& notListedText,
                   const std::function<bool(const fw::Ref<fw::FolderItem>&, const fw::fsys::ItemRecord&, bool&)>& act,
                   const std::function<bool()>& stopped = {});
    // Brings the identities of the listed rows up to date: rebuilt in one pass whenever the
    // list's rows changed behind the window's back (Ctrl+Delete).
    void SyncListed();
    fw::Ref<fw::Window> PaneWindow() const;

    std::set<Identity> listed_;
    int32_t listedRows_ = -1;
    std::weak_ptr<fw::Window> browser_;
};
