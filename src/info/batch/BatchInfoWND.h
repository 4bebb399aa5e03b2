#pragma once

// The batch info changer: the tool window in which the user states once what is to change on
// many items of the front browser window (names, dates, comment, flags, codes). Its options
// live in the controls; OK hands them to a BatchChange run over the pane's items, reached
// through BrowserHost. Opened from the browser's Tools menu through the host's openers.

#include <cstdint>
#include <string>

#include "controls/SelectAllField.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Ref.h"

class BatchChange;

class BatchInfoWND : public fw::Window {
public:
    BatchInfoWND();
    ~BatchInfoWND() override;

    // The open window, or a new one when none is open; the caller shows it.
    static fw::Ref<BatchInfoWND> Instance();

    // The controls, in creation order.
    fw::Ref<SelectAllField> fName();   // the text to find in the names
    fw::Ref<fw::StaticText> st1();     // "Type", before spop
    fw::Ref<fw::PopupMenu> spop();     // which items: files and folders, files, folders, selected
    fw::Ref<fw::StaticText> st2();     // "Name", before fName
    fw::Ref<fw::PopupMenu> pop2();     // what to do with the name: replace, append, remove...
    fw::Ref<fw::StaticText> st3();     // "Modified", before mpop
    fw::Ref<fw::StaticText> st4();     // "Created", before cpop
    fw::Ref<fw::PopupMenu> mpop();     // the modification date to set
    fw::Ref<fw::PopupMenu> cpop();     // the creation date to set
    fw::Ref<fw::StaticText> st5();     // "Comment", before fcom
    fw::Ref<fw::CheckBox> flocked();   // the Finder flags to set, while c1 is on
    fw::Ref<fw::CheckBox> fvisible();
    fw::Ref<fw::PushButton> p1();            // OK: makes the changes
    fw::Ref<fw::PushButton> p2();            // Cancel
    fw::Ref<fw::StaticText> st6();           // the window's description at the top
    fw::Ref<fw::CheckBox> c1();              // whether the Finder flags change
    fw::Ref<SelectAllField> rfield();        // the text that replaces or is added to the names
    fw::Ref<fw::StaticText> st7();           // "With", before rfield
    fw::Ref<SelectAllField> fcom();          // the comment to set
    fw::Ref<fw::CheckBox> ChangeTypeCHk();   // whether type and creator change
    fw::Ref<fw::StaticText> StaticText1();   // "Type", holding Fmactype
    fw::Ref<SelectAllField> Fmactype();      // the type code to set
    fw::Ref<fw::StaticText> StaticText2();   // "Creator", before fmaccreator
    fw::Ref<SelectAllField> fmaccreator();   // the creator code to set
    // Control event handlers.
    bool fName_KeyDown(const std::string& key);
    void spop_Open();
    void pop2_Change();
    void pop2_Open();
    void mpop_Change();
    void mpop_Open();
    void cpop_Change();
    void cpop_Open();
    void p1_Action();
    void p2_Action();
    void c1_Action();
    bool rfield_KeyDown(const std::string& key);
    void ChangeTypeCHk_Action();

    // For tests: the dates picked so far and the run's failure state.
    fw::Ref<fw::Date> ModDate() const { return moddate; }
    fw::Ref<fw::Date> CreateDate() const { return createdate; }
    bool HasErr() const { return Err; }
    int32_t ErrorNumber() const { return ErrNum; }

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

    fw::Ref<fw::Date> moddate;
    fw::Ref<fw::Date> createdate;
    bool Err = false;
    int32_t ErrNum = 0;

private:
    void DateMenuOpen(fw::PopupMenu& menu);
    // The date that a date menu's choice gives (kept, replaced, or nil when cancelled).
    void DateMenuChange(fw::PopupMenu& menu, fw::Ref<fw::Date>& date);
    bool ColonFilter(SelectAllField& field, const std::string& key);
};
