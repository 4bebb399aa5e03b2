#pragma once

// The filter editor: a small modal dialog in which the user describes a file filter for the
// filter column (a name, one criterion out of six and the value it compares with). The value
// is typed, taken from another item through "Same As...", or for the two date criteria
// picked in the shared date editor. OK keeps the window as it is: no filter is built yet.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Ref.h"

class FilterFolderDRW;

class NewFilterWND : public fw::Window {
public:
    // The criterion rows of p1, in order.
    enum Row : int32_t { kMacType = 0, kMacCreator, kDateModified, kDateCreated, kSize, kExtension };
    // The most characters the name takes.
    static constexpr int32_t kNameLimit = 254;

    NewFilterWND();
    ~NewFilterWND() override;

    // The open editor, or a new one, which is shown at once.
    static fw::Ref<NewFilterWND> Instance();
    // Shows the editor as a movable modal dialog: the other windows wait until it closes, while
    // the caller goes on at once (the drawer stores itself in pFilterWindow after showing it).
    void Show();

    // The date of the two date criteria; nil after the date editor was cancelled.
    fw::Ref<fw::Date> pDate;
    // The drawer that opened the window (nothing in the window reads it).
    std::weak_ptr<FilterFolderDRW> pFilterWindow;

    // The controls, in creation order.
    fw::Ref<fw::StaticText> s1() const;            // what a filter is, at the top
    fw::Ref<fw::TextField> e2() const;             // the filter's name
    fw::Ref<fw::PopupMenu> p1() const;             // the criterion: type, creator, extension, a date...
    fw::Ref<fw::TextField> e1() const;             // the value the criterion compares with
    fw::Ref<fw::PushButton> btnOK() const;         // makes the filter
    fw::Ref<fw::StaticText> StaticText1() const;   // "=" between criterion and value
    fw::Ref<fw::PushButton> push2() const;         // Same As: takes the value from a chosen item
    fw::Ref<fw::PushButton> PushButton3() const;   // Cancel
    fw::Ref<fw::PushButton> push1() const;         // Select: the date editor, for the date criteria
    fw::Ref<fw::StaticText> s2() const;            // the name's caption, before e2

    // How many characters the user may type into e1 (0: no limit). A longer value set by the
    // window itself stays as it is.
    int32_t ValueTypingLimit() const { return valueLimit_; }

    // Control event handlers.
    void e2_TextChange();
    void p1_Change();
    void btnOK_Action();
    void push2_Action();
    void PushButton3_Action();
    void push1_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

private:
    // The value that "Same As..." takes from the item for the criterion row, applied to the
    // window as the row asks (e1 or pDate); a package without a readable creator beeps.
    void TakeValueFrom(const fw::Ref<fw::FolderItem>& item);
    // Sets e1 from the window's own code: the typing limit does not cut it.
    void SetValue(const std::string& text);
    // Keeps what the user types into e1 within the typing limit.
    void e1_TextChange();
    // The creator code in a package's Contents/PkgInfo; False (after a beep) when it has none.
    static bool PackageCreator(const fw::Ref<fw::FolderItem>& package, std::string& creator);

    int32_t valueLimit_ = 0;
    std::string acceptedValue_;
    bool settingValue_ = false;
};
