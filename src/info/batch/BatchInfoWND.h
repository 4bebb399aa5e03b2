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
    fw::Ref<SelectAllField> fName();
    fw::Ref<fw::StaticText> st1();
    fw::Ref<fw::PopupMenu> spop();
    fw::Ref<fw::StaticText> st2();
    fw::Ref<fw::PopupMenu> pop2();
    fw::Ref<fw::StaticText> st3();
    fw::Ref<fw::StaticText> st4();
    fw::Ref<fw::PopupMenu> mpop();
    fw::Ref<fw::PopupMenu> cpop();
    fw::Ref<fw::StaticText> st5();
    fw::Ref<fw::CheckBox> flocked();
    fw::Ref<fw::CheckBox> fvisible();
    fw::Ref<fw::PushButton> p1();
    fw::Ref<fw::PushButton> p2();
    fw::Ref<fw::StaticText> st6();
    fw::Ref<fw::CheckBox> c1();
    fw::Ref<SelectAllField> rfield();
    fw::Ref<fw::StaticText> st7();
    fw::Ref<SelectAllField> fcom();
    fw::Ref<fw::CheckBox> ChangeTypeCHk();
    fw::Ref<fw::StaticText> StaticText1();
    fw::Ref<SelectAllField> Fmactype();
    fw::Ref<fw::StaticText> StaticText2();
    fw::Ref<SelectAllField> fmaccreator();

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
