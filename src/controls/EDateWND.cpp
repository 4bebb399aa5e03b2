#include "controls/EDateWND.h"

#include <memory>

#include "platform/fw/gui/Dialogs.h"
#include "strings/Localization.h"

namespace {

std::weak_ptr<EDateWND> gInstance;

// At least two digits, as the fields show a date handed in ("07", "2024").
std::string TwoDigits(int32_t v)
{
    std::string s = std::to_string(v);
    return v >= 0 && v < 10 ? "0" + s : s;
}

template <class T>
void SystemFont(const fw::Ref<T>& c)
{
    c->TextFont = std::string("System");
    c->TextSize = 12;
}

}  // namespace

EDateWND::EDateWND() { Construct(); }
EDateWND::~EDateWND() = default;

fw::Ref<EDateWND> EDateWND::Instance() { return fw::SharedWindow(gInstance); }

void EDateWND::Layout()
{
    Title = Localization::kSetDate();
    Frame = kFrameMovableModal;
    Placement = 0;
    Width = 280;
    Height = 201;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizeable = false;
    CloseButton = false;
    MaximizeButton = false;
    MinimizeButton = true;
    HasBackColor = false;
    MenuBarVisible = true;
    // Shown by AskDate once its fields hold the date.
    Visible = false;
}

void EDateWND::CreateControls()
{
    auto group = fw::NewControl<fw::GroupBox>("gb", 0, 20, 13, 240, 130);
    SystemFont(group);
    group->Caption = Localization::kEnterDateTime();
    AddControl(group);
    fw::RectControl* inside = group.get();

    auto label = [&](const std::string& name, int32_t tab, int32_t top, const std::string& text) {
        auto s = fw::NewControl<fw::StaticText>(name, tab, 31, top, 218, 20);
        SystemFont(s);
        s->Text = text;
        s->TextAlign = fw::StaticText::kAlignLeft;
        s->Multiline = false;
        s->TextColor = fw::Color::FromValue(0x000000);
        AddControl(s, inside);
    };
    auto field = [&](int32_t index, int32_t tab, int32_t left, int32_t top, int32_t width, int32_t limit,
                     const std::string& text) {
        auto f = fw::NewControl<Field>("e1", tab, left, top, width, 22);
        f->Index = index;
        SystemFont(f);
        f->Text = text;
        f->ReadOnly = true;
        f->LimitText = limit;
        f->Border = true;
        f->UseFocusRing = true;
        f->AcceptTabs = false;
        f->Alignment = fw::TextEdit::kAlignLeft;
        f->TextColor = fw::Color::FromValue(0x000000);
        f->BackColor = fw::Color::FromValue(0xFFFFFF);
        AddControl(f, inside);
    };
    auto arrows = [&](int32_t number, int32_t tab, int32_t left, int32_t top, void (EDateWND::*up)(),
                      void (EDateWND::*down)()) {
        auto a = fw::NewControl<fw::UpDownArrows>("LittleArrows" + std::to_string(number), tab, left, top, 13, 23);
        a->Up = [this, up] { (this->*up)(); };
        a->Down = [this, down] { (this->*down)(); };
        AddControl(a, inside);
    };

    label("St2", 0, 35, Localization::kDate());
    field(kMonth, 2, 31, 56, 37, 2, "00");
    arrows(3, 7, 73, 56, &EDateWND::LittleArrows3_Up, &EDateWND::LittleArrows3_Down);
    field(kDay, 3, 94, 56, 37, 2, "00");
    arrows(2, 6, 136, 56, &EDateWND::LittleArrows2_Up, &EDateWND::LittleArrows2_Down);
    field(kYear, 4, 158, 56, 74, 4, "0000");
    arrows(1, 5, 237, 56, &EDateWND::LittleArrows1_Up, &EDateWND::LittleArrows1_Down);
    label("st3", 1, 83, Localization::kTime());
    field(kHour, 8, 31, 107, 37, 2, "00");
    arrows(6, 13, 73, 107, &EDateWND::LittleArrows6_Up, &EDateWND::LittleArrows6_Down);
    field(kMinute, 9, 94, 107, 37, 2, "00");
    arrows(5, 12, 136, 107, &EDateWND::LittleArrows5_Up, &EDateWND::LittleArrows5_Down);
    field(kSecond, 10, 158, 107, 37, 2, "00");
    arrows(4, 11, 201, 107, &EDateWND::LittleArrows4_Up, &EDateWND::LittleArrows4_Down);

    // Wider than the arrow alone, so that the half of the day chosen shows.
    auto ampm = fw::NewControl<fw::PopupMenu>("p1", 14, 216, 107, 42, 20);
    SystemFont(ampm);
    ampm->TextSize = 11;
    ampm->AddRow("AM");
    ampm->AddRow("PM");
    ampm->ListIndex = 0;
    AddControl(ampm, inside);

    auto okButton = fw::NewControl<fw::PushButton>("PushButton1", 1, 180, 161, 69, 20);
    SystemFont(okButton);
    okButton->Caption = kCommonStrings::kUpdate();
    okButton->Default = true;
    okButton->Action = [this] { PushButton1_Action(); };
    AddControl(okButton);

    auto cancelButton = fw::NewControl<fw::PushButton>("PushButton2", 2, 100, 161, 69, 20);
    SystemFont(cancelButton);
    cancelButton->Caption = kCommonStrings::kCancel();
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
    const int32_t shown = hour % 12 == 0 ? 12 : hour % 12;
    e1(kHour)->Text = TwoDigits(shown);
    e1(kMinute)->Text = TwoDigits(start.Minute());
    e1(kSecond)->Text = TwoDigits(start.Second());
    ShowModal();
    return ok ? EDate : nullptr;
}

int32_t EDateWND::Number(int32_t field)
{
    const std::string text = e1(field)->Text();
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (v < 100000) v = v * 10 + (c - '0');
    }
    return v;
}

void EDateWND::Step(int32_t field, int32_t delta, int32_t lo, int32_t hi)
{
    const int32_t v = Number(field);
    if ((delta > 0 && v < hi) || (delta < 0 && v > lo)) e1(field)->Text = std::to_string(v + delta);
}

void EDateWND::ClampDay()
{
    const int32_t length = fw::DaysInMonth(Number(kYear), Number(kMonth));
    if (length > 0 && Number(kDay) > length) e1(kDay)->Text = std::to_string(length);
}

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
void EDateWND::LittleArrows2_Up() { Step(kDay, 1, 1, fw::DaysInMonth(Number(kYear), Number(kMonth))); }
void EDateWND::LittleArrows2_Down() { Step(kDay, -1, 1, fw::DaysInMonth(Number(kYear), Number(kMonth))); }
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
void EDateWND::LittleArrows6_Up() { Step(kHour, 1, 1, 12); }
void EDateWND::LittleArrows6_Down() { Step(kHour, -1, 1, 12); }

void EDateWND::PushButton1_Action()
{
    const std::string text = e1(kMonth)->Text() + "/" + e1(kDay)->Text() + "/" + e1(kYear)->Text();
    fw::Date parsed(0.0);
    if (!fw::ParseDateMDY(text, parsed)) {
        fw::MsgBox(Localization::kInvalidDate());
    } else {
        const int32_t h = Number(kHour) % 12;
        parsed.SetHour(p1()->ListIndex() == 0 ? h : h + 12);
        parsed.SetMinute(Number(kMinute));
        parsed.SetSecond(Number(kSecond));
        EDate = fw::New<fw::Date>(parsed);
        ok = true;
    }
    Close();
}

void EDateWND::PushButton2_Action() { Close(); }
