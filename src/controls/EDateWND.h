#pragma once

// The one modal date and time editor: month, day and year, hour, minute and second on a
// 12-hour clock, each stepped with its arrows or the Up and Down keys, or typed in digits.
// Get Info, the filter editor and the batch changer ask it for a date through AskDate on its
// shared instance.

#include <cstdint>
#include <string>

#include "platform/fw/controls/GroupBox.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/controls/UpDownArrows.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Ref.h"

class EDateWND : public fw::Window {
public:
    // The kind of the six number fields: the editor, not the text widget, writes their text.
    class Field : public fw::TextField {};

    EDateWND();
    ~EDateWND() override;

    // The open editor, or a new one when none is open.
    static fw::Ref<EDateWND> Instance();

    // Shows the editor modally on `d` (nil: the current date and time) and answers a new
    // date after an accepted OK, nil after Cancel or a refused date. `d` is never changed.
    fw::Ref<fw::Date> AskDate(const fw::Ref<fw::Date>& d);

    bool ok = false;

    fw::Ref<fw::GroupBox> gb();                               // the frame round date and time
    fw::Ref<fw::StaticText> St2();                            // "Date" above the date row
    fw::Ref<fw::StaticText> st3();                            // "Time" above the time row
    fw::Ref<Field> e1(int32_t index);                         // the six number fields, kMonth to kSecond
    fw::Ref<fw::UpDownArrows> LittleArrows(int32_t number);   // 1 to 6, each beside its field
    fw::Ref<fw::PopupMenu> p1();                              // AM or PM
    fw::Ref<fw::PushButton> PushButton1();                    // Update: answers the date
    fw::Ref<fw::PushButton> PushButton2();                    // Cancel

    void LittleArrows1_Up();
    void LittleArrows1_Down();
    void LittleArrows2_Up();
    void LittleArrows2_Down();
    void LittleArrows3_Up();
    void LittleArrows3_Down();
    void LittleArrows4_Up();
    void LittleArrows4_Down();
    void LittleArrows5_Up();
    void LittleArrows5_Down();
    void LittleArrows6_Up();
    void LittleArrows6_Down();
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

    fw::Ref<fw::Date> EDate;

private:
    enum FieldIndex : int32_t { kMonth = 0, kDay, kYear, kHour, kMinute, kSecond };
    int32_t Number(int32_t field);
    // One arrow click: the field moves by `delta` while it stays within lo..hi.
    void Step(int32_t field, int32_t delta, int32_t lo, int32_t hi);
    // Keeps the day within the month that the month and year fields now name.
    void ClampDay();
    // The range a field keeps to, as its arrows do.
    void Range(int32_t field, int32_t& lo, int32_t& hi);
    // The field's arrows, by their number.
    void StepField(int32_t field, int32_t delta);
    // A key in a field: digits make its number, Up and Down step it. True: the key is used.
    bool FieldKey(int32_t field, const std::string& key);
    void FieldGotFocus(int32_t field);
    void FieldLostFocus(int32_t field);

    // The field whose next digit starts a new number instead of extending the shown one.
    int32_t freshField_ = -1;
};
