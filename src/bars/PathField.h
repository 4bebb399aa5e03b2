#pragma once

// The path field at the top of a browser window: it shows the current folder's path, goes
// to a typed path or opens a typed web address on Return, completes folder names from the
// completion window (WNDAutoComplete) opened by typing "/" ("~" is the home folder), takes a dropped folder's path
// and keeps the window's snap-back folder. It tells its window only through GoToFolder.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/SelectAllField.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class cAutoCompleteList;

class cPathField : public SelectAllField {
public:
    cPathField();

    fw::Ref<fw::FolderItem> pcurrFolder;   // the folder the completion list lists
    bool pAutoCompleteVisible = false;     // this field has the completion window open
    bool HasFocus = false;

    // The typed item (may be nil, may be a file) on Return or Enter, or from mGoToFolder.
    fw::Event<void(fw::Ref<fw::FolderItem> item)> GoToFolder;

    // Keeps the folder as the snap-back folder when it exists; otherwise keeps the old one.
    // The folder is looked at on a worker; GetSnapBack waits for the answer.
    virtual void SetSnapBack(const fw::Ref<fw::FolderItem>& folder);
    // The snap-back folder as its record resolves now; nil when none was ever set. Read on a
    // worker while the window's events run and the user's input waits.
    virtual fw::Ref<fw::FolderItem> GetSnapBack();
    // Completes the text with a subfolder name of pcurrFolder and closes the completion window.
    virtual void SetAutoCompleteFolder(const std::string& name);
    virtual void mGoToFolder(const fw::Ref<fw::FolderItem>& item);

    // Closes this field's completion window, and drops the folder a key asked to list while
    // it is still looked at.
    void DropCompletion();
    // A key asked to list a folder that is still looked at: its list opens when the disk answers.
    bool LookingForList() const { return looked_ != nullptr; }

    // The text after its last "/" while the text before it names `folder`; else "".
    std::string TypedAfter(const fw::Ref<fw::FolderItem>& folder) const;
    // The completion list's names of `folder` came: they narrow to what was typed since,
    // and a single name left is offered.
    void ListingArrived(const fw::Ref<fw::FolderItem>& folder);

protected:
    virtual void Event_GotFocus();
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_LostFocus();
    virtual void Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t action);

private:
    using fw::RectControl::DropObject;
    using fw::RectControl::GotFocus;
    using fw::RectControl::KeyDown;
    using fw::RectControl::LostFocus;

    // The item the text names: nil unless it is an absolute path, or one under "~" (the home
    // folder) as a shell reads it.
    static fw::Ref<fw::FolderItem> TypedItem(const std::string& text);
    void ReturnWithoutList(const std::string& text);
    // Raises GoToFolder with the typed item, and says so when the text names nothing.
    void GoToTyped(const std::string& text);
    // The folder `typed` names, looked at on a worker; the completion lists it once found, while
    // the text still goes on from `typed`, the field keeps the focus and nothing newer was asked.
    void ListWhenThere(const std::string& typed);
    struct Looked {
        fw::Ref<fw::FolderItem> folder;
        std::string typed;
    };
    void LookedAt(const std::weak_ptr<const Looked>& look, bool there);
    // `typed` is the text that named the folder.
    void OpenCompletion(const fw::Ref<fw::FolderItem>& folder, const std::string& typed);
    // The text as typed, the caret at its end.
    void ShowTyped(const std::string& typed);
    void CloseCompletion();
    // The completion list while this field has the window open, else nil.
    fw::Ref<cAutoCompleteList> OpenList() const;
    bool Narrow(const std::string& text, const std::string& key);
    // The path of `folder`'s member `name`, written under "~" when the folder was typed so.
    std::string ChildPath(const fw::Ref<fw::FolderItem>& folder, const std::string& name) const;
    // Shows `typed` followed, selected, by the rest of the one name left, so that the next
    // key goes after what was typed. False when pcurrFolder is gone.
    bool OfferCompletion(const std::string& typed, const std::string& name);
    // Whether the field still shows the offer, its selection untouched.
    bool OfferStands() const;

    // A folder given to SetSnapBack, its record made on a worker.
    struct SnapBackAsk;
    // Takes the newest answered folder that exists as the snap-back folder, and drops the asks
    // that it answers.
    void SettleSnapBack();

    fw::Ref<pluginkit::MacAliasMBS> SnapBackTo;
    std::vector<std::shared_ptr<SnapBackAsk>> snapBackAsks_;   // oldest first, not yet settled
    struct Offer {
        std::string shown;   // what was typed, then the offered rest
        std::string full;    // the completed path, spelt as the folder is
        std::string typed;   // what was typed
        int32_t selStart = 0;
        int32_t selLength = 0;
    };
    std::optional<Offer> offer_;
    std::string listedText_;                 // the text that named the folder the list lists
    std::shared_ptr<const Looked> looked_;   // the folder a key asked to list, still looked at
};
