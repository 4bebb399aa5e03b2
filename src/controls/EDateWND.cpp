/*
 * Runs a modal editor for one date and time and answers a new date. AskDate fills six text fields
 * and the AM/PM menu, shows the window and then answers EDate if ok is set. Meanwhile the field
 * texts are the working state: arrows and keys read them, check the range and write them back, and
 * ClampDay shortens the day when the month or year calls for it. The Update button parses the
 * fields into EDate and sets ok before it closes the window; Cancel just closes it.
 */
#include "controls/EDateWND.h"

#include <algorithm>
#include <memory>

#include "controls/Kit.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "strings/Localization.h"

namespace {

// Weak, so that this variable alone does not keep an editor alive.
std::weak_ptr<EDateWND> gInstance;

// At least two digits, as the fields show a date handed in ("07", "2024").
std::string TwoDigits(int32_t v)
{
    std::string s = std::to_string(v);
    return v >= 0 && v < 10 ? "0" + s : s;
}

}   // namespace

EDateWND::EDateWND() { Construct(); }
EDateWND::~EDateWND() = default;

fw::Ref<EDateWND> EDateWND::Instance() { return fw::SharedWindow(gInstance); }

void EDateWND::Layout()
{
    // Shown by AskDate once its fields hold the date.
    kit::Apply(*this, {.title = Localization::kSetDate(),
                       .width = 280,
                       .height = 201,
                       .liveResize = true,
                       .closeButton = false,
                       .visible = false});
}

void EDateWND::CreateControls()
{
    // Each date field has its name under it (month and day read alike), so the time row sits
    // lower than the date row by that line.
    constexpr int32_t kNames = 14;
    auto group =
        kit::Styled<fw::GroupBox>("gb", {.left = 20, .top = 13, .width = 240, .height = 130 + kNames, .tab = 0}, {});
    group->Caption = Localization::kEnterDateTime();
    AddControl(group);
    fw::RectControl* inside = group.get();

    auto label = [&](const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                     const std::string& text) {
        auto s = kit::Label(name, {.left = left, .top = top, .width = width, .height = 20, .tab = tab}, text);
        AddControl(s, inside);
        return s;
    };
    auto field = [&](int32_t index, int32_t tab, int32_t left, int32_t top, int32_t width, int32_t limit,
                     const std::string& text) {
        auto f =
            kit::Field<Field>("e1", {.left = left, .top = top, .width = width, .height = 22, .tab = tab}, {}, limit);
        // The six fields share the name "e1"; the index tells them apart when e1() looks one up.
        f->Index = index;
        f->Text = text;
        // Typed digits reach the text through FieldKey, which checks them against the field's
        // range.
        f->ReadOnly = true;
        f->KeyDown = [this, index](std::string key) { return FieldKey(index, key); };
        f->GotFocus = [this, index] { FieldGotFocus(index); };
        // A click gives a field the keys even where the window system has not yet made the
        // editor the active window.
        f->MouseDown = [f = f.get()](int32_t, int32_t) {
            if (!f->HasFocus()) f->SetFocus();
            return false;
        };
        f->LostFocus = [this, index] { FieldLostFocus(index); };
        AddControl(f, inside);
    };
    auto arrows = [&](int32_t number, int32_t tab, int32_t left, int32_t top, void (EDateWND::*up)(),
                      void (EDateWND::*down)()) {
        auto a = fw::NewControl<fw::UpDownArrows>("LittleArrows" + std::to_string(number), tab, left, top, 13, 23);
        a->Up = [this, up] { (this->*up)(); };
        a->Down = [this, down] { (this->*down)(); };
        AddControl(a, inside);
    };
    auto name = [&](const std::string& control, int32_t tab, int32_t left, int32_t width, const std::string& text) {
        // The date fields start at 56 and are 22 high, so the names begin at 79, one pixel below
        // them.
        auto s = label(control, tab, left, 56 + 23, width, text);
        s->TextSize = 10;
        s->Height = kNames - 1;
        s->TextColor = fw::Color::FromValue(0x505050);
    };

    label("St2", 0, 31, 35, 218, Localization::kDate());
    field(kMonth, 2, 31, 56, 37, 2, "00");
    // Arrows are numbered from right to left in their row: 3, 2, 1 for month, day, year and 6, 5,
    // 4 for hour, minute, second. The table in StepField relies on this pairing.
    arrows(3, 7, 73, 56, &EDateWND::LittleArrows3_Up, &EDateWND::LittleArrows3_Down);
    field(kDay, 3, 94, 56, 37, 2, "00");
    arrows(2, 6, 136, 56, &EDateWND::LittleArrows2_Up, &EDateWND::LittleArrows2_Down);
    field(kYear, 4, 158, 56, 74, 4, "0000");
    arrows(1, 5, 237, 56, &EDateWND::LittleArrows1_Up, &EDateWND::LittleArrows1_Down);
    name("MonthName", 15, 31, 55, Localization::kMonth());
    name("DayName", 16, 94, 55, Localization::kDay());
    name("YearName", 17, 158, 74, Localization::kYear());
    label("st3", 1, 31, 83 + kNames, 218, Localization::kTime());
    const int32_t timeTop = 107 + kNames;
    field(kHour, 8, 31, timeTop, 37, 2, "00");
    arrows(6, 13, 73, timeTop, &EDateWND::LittleArrows6_Up, &EDateWND::LittleArrows6_Down);
    field(kMinute, 9, 94, timeTop, 37, 2, "00");
    arrows(5, 12, 136, timeTop, &EDateWND::LittleArrows5_Up, &EDateWND::LittleArrows5_Down);
    field(kSecond, 10, 158, timeTop, 37, 2, "00");
    arrows(4, 11, 201, timeTop, &EDateWND::LittleArrows4_Up, &EDateWND::LittleArrows4_Down);

    // As wide as the style needs to show "AM" or "PM" and its arrow whole; the group, the
    // window and the buttons make room when that passes the group's edge.
    auto ampm = kit::Popup("p1", {.left = 218, .top = timeTop, .width = 42, .height = 20, .tab = 14});
    ampm->AddRow("AM");
    ampm->AddRow("PM");
    ampm->ListIndex = 0;
    ampm->Width = std::max<int32_t>(42, ampm->IdealWidth());
    ampm->Height = std::max<int32_t>(20, ampm->IdealHeight());
    AddControl(ampm, inside);
    // A menu at 218 that is 42 wide puts the edge at 218 + 42 + 10 = 270, which makes the group
    // 250 and the window 290 wide. The buttons below are placed back from the same edge and move
    // with it.
    const int32_t groupRight = std::max<int32_t>(20 + 240, ampm->Left() + ampm->Width() + 10);
    group->Width = groupRight - 20;
    Width = groupRight + 20;

    const int32_t buttonTop = 161 + kNames;
    Height = 201 + kNames;
    auto okButton =
        kit::Button("PushButton1", {.left = groupRight - 80, .top = buttonTop, .width = 69, .height = 20, .tab = 1},
                    kCommonStrings::kUpdate());
    okButton->Default = true;
    okButton->Action = [this] { PushButton1_Action(); };
    AddControl(okButton);

    auto cancelButton =
        kit::Button("PushButton2", {.left = groupRight - 160, .top = buttonTop, .width = 69, .height = 20, .tab = 2},
                    kCommonStrings::kCancel());
    cancelButton->Cancel = true;
    cancelButton->Action = [this] { PushButton2_Action(); };
    AddControl(cancelButton);
}

void EDateWND::Event_Open() {}

fw::Ref<fw::GroupBox> EDateWND::gb() { return ControlAs<fw::GroupBox>("gb"); }
fw::Ref<fw::StaticText> EDateWND::St2() { return ControlAs<fw::StaticText>("St2"); }
fw::Ref<fw::StaticText> EDateWND::st3() { return ControlAs<fw::StaticText>("st3"); }
fw::Ref<EDateWND::Field> EDateWND::e1(int32_t index) { return ControlAs<Field>("e1", index); }
fw::Ref<fw::UpDownArrows> EDateWND::LittleArrows(int32_t number)
{
    return ControlAs<fw::UpDownArrows>("LittleArrows" + std::to_string(number));
}
fw::Ref<fw::PopupMenu> EDateWND::p1() { return ControlAs<fw::PopupMenu>("p1"); }
fw::Ref<fw::PushButton> EDateWND::PushButton1() { return ControlAs<fw::PushButton>("PushButton1"); }
fw::Ref<fw::PushButton> EDateWND::PushButton2() { return ControlAs<fw::PushButton>("PushButton2"); }

fw::Ref<fw::Date> EDateWND::AskDate(const fw::Ref<fw::Date>& d)
{
    // A copy: the caller's date object stays as it was whatever the user does.
    const fw::Date start = d ? *d : fw::Date();
    EDate = fw::New<fw::Date>(start);
    e1(kMonth)->Text = TwoDigits(start.Month());
    e1(kDay)->Text = TwoDigits(start.Day());
    e1(kYear)->Text = TwoDigits(start.Year());
    // The usual 12-hour clock: midnight is 12 AM and noon 12 PM, so every hour can be
    // picked and comes back unchanged when the time is left alone.
    const int32_t hour = start.Hour();
    p1()->ListIndex = hour >= 12 ? 1 : 0;
    // Hour 0 shows as 12 AM, 12 as 12 PM and 15 as 3 PM; PushButton1_Action turns them back.
    const int32_t shown = hour % 12 == 0 ? 12 : hour % 12;
    e1(kHour)->Text = TwoDigits(shown);
    e1(kMinute)->Text = TwoDigits(start.Minute());
    e1(kSecond)->Text = TwoDigits(start.Second());
    // The buttons' handlers run while the window is modal, so ok and EDate are read after it has
    // closed.
    ShowModal();
    return ok ? EDate : nullptr;
}

// Reads the leading digits of a field: "07" gives 7, and an empty text gives 0.
int32_t EDateWND::Number(int32_t field)
{
    const std::string text = e1(field)->Text();
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Stops adding digits at 100000, so the result stays at or below 999999 and cannot
        // overflow.
        if (v < 100000) v = v * 10 + (c - '0');
    }
    return v;
}

// Stops at the limits instead of wrapping round: hour 12 stepped up stays 12. The result has no
// leading zero, so "07" becomes "8". A value below the range can still step up into it, as day 0
// does to 1.
void EDateWND::Step(int32_t field, int32_t delta, int32_t lo, int32_t hi)
{
    const int32_t v = Number(field);
    if ((delta > 0 && v < hi) || (delta < 0 && v > lo)) e1(field)->Text = std::to_string(v + delta);
}

// Lowers the day but does not raise it: 31 with February 2024 becomes 29, while a day of 0 stays.
// Where no month length is found, as a month still being typed may cause, the day is left alone.
void EDateWND::ClampDay()
{
    const int32_t length = fw::DaysInMonth(Number(kYear), Number(kMonth));
    if (length > 0 && Number(kDay) > length) e1(kDay)->Text = std::to_string(length);
}

// Gives FieldKey its limits. The LittleArrows handlers write the same numbers out for themselves,
// so a changed limit must be changed in both places. The day's top depends on the month and year
// fields as they read now.
void EDateWND::Range(int32_t field, int32_t& lo, int32_t& hi)
{
    switch (field) {
    case kMonth:
        lo = 1, hi = 12;
        return;
    case kDay:
        lo = 1, hi = fw::DaysInMonth(Number(kYear), Number(kMonth));
        return;
    case kYear:
        lo = 0, hi = 2100;
        return;
    case kHour:
        lo = 1, hi = 12;
        return;
    default:
        lo = 0, hi = 59;
        return;
    }
}

// Goes through the arrows' own handlers, so a key press clamps the day just as a click does. The
// rows must follow the order of FieldIndex, and the sign of delta alone picks the column.
void EDateWND::StepField(int32_t field, int32_t delta)
{
    using Handler = void (EDateWND::*)();
    // The arrows beside each field, by field: up, then down.
    static constexpr Handler kArrows[6][2] = {
        {&EDateWND::LittleArrows3_Up, &EDateWND::LittleArrows3_Down},
        {&EDateWND::LittleArrows2_Up, &EDateWND::LittleArrows2_Down},
        {&EDateWND::LittleArrows1_Up, &EDateWND::LittleArrows1_Down},
        {&EDateWND::LittleArrows6_Up, &EDateWND::LittleArrows6_Down},
        {&EDateWND::LittleArrows5_Up, &EDateWND::LittleArrows5_Down},
        {&EDateWND::LittleArrows4_Up, &EDateWND::LittleArrows4_Down},
    };
    (this->*kArrows[field][delta > 0 ? 0 : 1])();
}

// Typing builds a number digit by digit. In a month field that has just got the focus and shows
// "07", 1 gives "1", then 2 gives "12"; a further 5 would make three digits, so the field starts
// again at "5".
bool EDateWND::FieldKey(int32_t field, const std::string& key)
{
    if (key.size() != 1) return false;
    const char k = key[0];
    const auto f = e1(field);
    if (k == fw::Keys::Up || k == fw::Keys::Down) {
        StepField(field, k == fw::Keys::Up ? 1 : -1);
        // After a step the next digit replaces the number, as it does when the field has just got
        // the focus.
        freshField_ = field;
        f->SelectAll();
        return true;
    }
    if (k < '0' || k > '9') return false;
    int32_t lo = 0, hi = 0;
    Range(field, lo, hi);
    // The top of the range sets the full length: two digits for a month, four for a year up to
    // 2100.
    const size_t digits = std::to_string(hi).size();
    // A number of the field's full length must lie in the range; a shorter one may still
    // grow into it ("0" on the way to "07"), but never past the top.
    auto fits = [&](const std::string& t) {
        const int32_t v = std::stoi(t);
        return v <= hi && (t.size() < digits || v >= lo);
    };
    std::string typed = freshField_ == field ? std::string() : f->Text();
    typed += k;
    // A digit that the shown number cannot take starts a new number.
    if (typed.size() > digits || !fits(typed)) typed = std::string(1, k);
    // The key still counts as used, though a digit that does not fit even alone leaves the text as
    // it was.
    if (!fits(typed)) return true;
    freshField_ = -1;
    f->Text = typed;
    f->SelStart = static_cast<int32_t>(typed.size());
    f->SelLength = 0;
    return true;
}

void EDateWND::FieldGotFocus(int32_t field)
{
    freshField_ = field;
    e1(field)->SelectAll();
}

void EDateWND::FieldLostFocus(int32_t field)
{
    // Cleared just for this field, since the field that takes the focus may already have set its
    // own index.
    if (freshField_ == field) freshField_ = -1;
    // Clamping waits until the field is left. Done at each digit, it would cut 29 February to 28
    // on the way to 2024, because year 2 is no leap year.
    if (field == kMonth || field == kYear) ClampDay();
}

// From 29 February 2024 a step up gives 2025 and day 28; stepping back leaves 28.
void EDateWND::LittleArrows1_Up()
{
    Step(kYear, 1, 0, 2100);
    ClampDay();
}
void EDateWND::LittleArrows1_Down()
{
    Step(kYear, -1, 0, 2100);
    ClampDay();
}
// The day stops at the end of its month and does not carry into the next one.
void EDateWND::LittleArrows2_Up() { Step(kDay, 1, 1, fw::DaysInMonth(Number(kYear), Number(kMonth))); }
void EDateWND::LittleArrows2_Down() { Step(kDay, -1, 1, fw::DaysInMonth(Number(kYear), Number(kMonth))); }
// From 31 March a step up gives 30 April; the step back down gives 30 March, as the earlier day is
// not kept.
void EDateWND::LittleArrows3_Up()
{
    Step(kMonth, 1, 1, 12);
    ClampDay();
}
void EDateWND::LittleArrows3_Down()
{
    Step(kMonth, -1, 1, 12);
    ClampDay();
}
void EDateWND::LittleArrows4_Up() { Step(kSecond, 1, 0, 59); }
void EDateWND::LittleArrows4_Down() { Step(kSecond, -1, 0, 59); }
void EDateWND::LittleArrows5_Up() { Step(kMinute, 1, 0, 59); }
void EDateWND::LittleArrows5_Down() { Step(kMinute, -1, 0, 59); }
// The hour keeps to 1 to 12 and leaves the AM/PM menu alone, so passing noon or midnight takes a
// change of the menu too.
void EDateWND::LittleArrows6_Up() { Step(kHour, 1, 1, 12); }
void EDateWND::LittleArrows6_Down() { Step(kHour, -1, 1, 12); }

void EDateWND::PushButton1_Action()
{
    ClampDay();   // a month typed just now, its field still focused
    // Month, day, year is the order ParseDateMDY takes, as in 2/29/2024.
    const std::string text = e1(kMonth)->Text() + "/" + e1(kDay)->Text() + "/" + e1(kYear)->Text();
    fw::Date parsed(0.0);
    if (!fw::ParseDateMDY(text, parsed)) {
        fw::MsgBox(Localization::kInvalidDate());
    } else {
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM
        // gives 12 and 3 PM gives 15.
        const int32_t h = Number(kHour) % 12;
        parsed.SetHour(p1()->ListIndex() == 0 ? h : h + 12);
        parsed.SetMinute(Number(kMinute));
        parsed.SetSecond(Number(kSecond));
        EDate = fw::New<fw::Date>(parsed);
        ok = true;
    }
    // Reached after the message as well: a refused date ends the editor and does not lead back to
    // the fields.
    Close();
}

// Leaves ok and EDate untouched, so what was typed is dropped.
void EDateWND::PushButton2_Action() { Close(); }
