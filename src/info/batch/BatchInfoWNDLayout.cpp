// The batch info changer's frame, its controls with their places and texts, their event
// bindings, the shared instance, and its place in the Window menu while it is open.

#include <memory>

#include "core/WindowManager.h"
#include "info/batch/BatchInfoWND.h"

#include "controls/CaptionedControl.h"
#include "strings/Localization.h"

namespace {

std::weak_ptr<BatchInfoWND> gInstance;


fw::Ref<fw::StaticText> Label(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                              int32_t height, const std::string& text)
{
    auto s = fw::NewControl<fw::StaticText>(name, tab, left, top, width, height);
    s->TextFont = std::string("System");
    s->TextSize = 12;
    s->Text = text;
    s->TextAlign = fw::StaticText::kAlignLeft;
    s->Multiline = false;
    s->TextColor = fw::Color::FromValue(0x000000);
    return s;
}

fw::Ref<SelectAllField> Field(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                              int32_t height, int32_t limit)
{
    auto f = fw::NewControl<SelectAllField>(name, tab, left, top, width, height);
    f->TextFont = std::string("Geneva");
    f->TextSize = 10;
    f->Text = std::string();
    f->LimitText = limit;
    f->Border = true;
    f->UseFocusRing = true;
    f->AcceptTabs = false;
    f->ReadOnly = false;
    f->Password = false;
    f->Alignment = fw::TextEdit::kAlignLeft;
    f->TextColor = fw::Color::FromValue(0x000000);
    f->BackColor = fw::Color::FromValue(0xFFFFFF);
    return f;
}

fw::Ref<fw::PopupMenu> Popup(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width)
{
    auto p = fw::NewControl<fw::PopupMenu>(name, tab, left, top, width, 20);
    p->TextFont = std::string("System");
    p->TextSize = 12;
    return p;
}

fw::Ref<fw::CheckBox> Box(const std::string& name, int32_t tab, int32_t left, int32_t top, int32_t width,
                          const std::string& caption, bool enabled)
{
    auto c = NewCaptioned<fw::CheckBox>(name, tab, left, top, width, 20, caption);
    c->Value = false;
    c->Enabled = enabled;
    return c;
}

fw::Ref<fw::PushButton> Button(const std::string& name, int32_t tab, int32_t left, const std::string& caption)
{
    return NewCaptioned<fw::PushButton>(name, tab, left, 407, 69, 20, caption);
}

}  // namespace

BatchInfoWND::BatchInfoWND() { Construct(); }
BatchInfoWND::~BatchInfoWND() = default;

fw::Ref<BatchInfoWND> BatchInfoWND::Instance() { return fw::SharedWindow(gInstance); }

void BatchInfoWND::Layout()
{
    Title = Localization::kBatchInfoChanger();
    Frame = kFrameDocument;
    Placement = 0;
    Width = 321;
    Height = 447;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizeable = false;
    CloseButton = true;
    MinimizeButton = true;
    MaximizeButton = false;
    FullScreen = false;
    HasBackColor = false;
    MenuBarVisible = true;
    Visible = true;
}

void BatchInfoWND::CreateControls()
{
    auto name = Field("fName", 0, 90, 88, 183, 20, 31);
    name->KeyDown = [this](std::string key) { return fName_KeyDown(key); };
    AddControl(name);

    AddControl(Label("st1", 1, 21, 60, 65, 20, kCommonStrings::kType()));

    auto scope = Popup("spop", 2, 90, 60, 211);
    scope->Open = [this] { spop_Open(); };
    AddControl(scope);

    AddControl(Label("st2", 3, 21, 87, 65, 20, kCommonStrings::kName()));

    auto nameOp = Popup("pop2", 4, 279, 87, 22);
    nameOp->Open = [this] { pop2_Open(); };
    nameOp->Change = [this] { pop2_Change(); };
    AddControl(nameOp);

    AddControl(Label("st3", 5, 21, 140, 65, 20, Localization::kModified()));
    AddControl(Label("st4", 6, 21, 164, 65, 20, Localization::kCreated()));

    auto modified = Popup("mpop", 7, 90, 139, 211);
    modified->Open = [this] { mpop_Open(); };
    modified->Change = [this] { mpop_Change(); };
    AddControl(modified);

    auto created = Popup("cpop", 8, 90, 165, 211);
    created->Open = [this] { cpop_Open(); };
    created->Change = [this] { cpop_Change(); };
    AddControl(created);

    AddControl(Label("st5", 9, 21, 191, 65, 20, Localization::kComment()));
    AddControl(Box("flocked", 10, 84, 313, 100, Localization::kLocked(), false));
    AddControl(Box("fvisible", 11, 84, 291, 100, Localization::kVisible(), false));

    auto cancel = Button("p2", 13, 152, kCommonStrings::kCancel());
    cancel->Cancel = true;
    cancel->Action = [this] { p2_Action(); };
    auto ok = Button("p1", 12, 232, kCommonStrings::kOK());
    ok->Default = true;
    ok->Action = [this] { p1_Action(); };
    AddControl(ok);
    AddControl(cancel);

    auto desc = Label("st6", 14, 21, 14, 278, 39, Localization::kBatchInfoDesc());
    desc->Multiline = true;
    desc->TextFont = std::string("Geneva");
    desc->TextSize = 10;
    AddControl(desc);

    auto flags = Box("c1", 15, 75, 262, 221, Localization::kChangeFinderFlags(), true);
    flags->Action = [this] { c1_Action(); };
    AddControl(flags);

    auto with = Field("rfield", 16, 90, 113, 183, 20, 31);
    with->KeyDown = [this](std::string key) { return rfield_KeyDown(key); };
    AddControl(with);

    AddControl(Label("st7", 17, 21, 112, 65, 20, kCommonStrings::kWith()));

    // A single-line field drawn 66 high.
    AddControl(Field("fcom", 18, 90, 192, 211, 66, 255));

    auto codes = Box("ChangeTypeCHk", 19, 92, 340, 204, Localization::kChangeTypeCreator(), true);
    codes->Action = [this] { ChangeTypeCHk_Action(); };
    AddControl(codes);

    auto typeLabel = Label("StaticText1", 20, 92, 368, 92, 20, kCommonStrings::kType());
    AddControl(typeLabel);

    // The type field lies over the right-hand part of its label and is the label's child, so
    // it comes first in the label's own tab order.
    auto type = Field("Fmactype", 0, 131, 368, 40, 20, 4);
    type->Enabled = false;
    AddControl(type, typeLabel.get());

    AddControl(Label("StaticText2", 21, 185, 368, 51, 20, Localization::kCreator()));

    auto creator = Field("fmaccreator", 22, 240, 368, 40, 20, 4);
    creator->Enabled = false;
    AddControl(creator);
}

void BatchInfoWND::Event_Open() { WindowManager::AppendWindow(*this); }
void BatchInfoWND::Event_Close() { WindowManager::RemoveWindow(*this); }

void BatchInfoWND::p2_Action() { Close(); }

fw::Ref<SelectAllField> BatchInfoWND::fName() { return ControlAs<SelectAllField>("fName"); }
fw::Ref<fw::StaticText> BatchInfoWND::st1() { return ControlAs<fw::StaticText>("st1"); }
fw::Ref<fw::PopupMenu> BatchInfoWND::spop() { return ControlAs<fw::PopupMenu>("spop"); }
fw::Ref<fw::StaticText> BatchInfoWND::st2() { return ControlAs<fw::StaticText>("st2"); }
fw::Ref<fw::PopupMenu> BatchInfoWND::pop2() { return ControlAs<fw::PopupMenu>("pop2"); }
fw::Ref<fw::StaticText> BatchInfoWND::st3() { return ControlAs<fw::StaticText>("st3"); }
fw::Ref<fw::StaticText> BatchInfoWND::st4() { return ControlAs<fw::StaticText>("st4"); }
fw::Ref<fw::PopupMenu> BatchInfoWND::mpop() { return ControlAs<fw::PopupMenu>("mpop"); }
fw::Ref<fw::PopupMenu> BatchInfoWND::cpop() { return ControlAs<fw::PopupMenu>("cpop"); }
fw::Ref<fw::StaticText> BatchInfoWND::st5() { return ControlAs<fw::StaticText>("st5"); }
fw::Ref<fw::CheckBox> BatchInfoWND::flocked() { return ControlAs<fw::CheckBox>("flocked"); }
fw::Ref<fw::CheckBox> BatchInfoWND::fvisible() { return ControlAs<fw::CheckBox>("fvisible"); }
fw::Ref<fw::PushButton> BatchInfoWND::p1() { return ControlAs<fw::PushButton>("p1"); }
fw::Ref<fw::PushButton> BatchInfoWND::p2() { return ControlAs<fw::PushButton>("p2"); }
fw::Ref<fw::StaticText> BatchInfoWND::st6() { return ControlAs<fw::StaticText>("st6"); }
fw::Ref<fw::CheckBox> BatchInfoWND::c1() { return ControlAs<fw::CheckBox>("c1"); }
fw::Ref<SelectAllField> BatchInfoWND::rfield() { return ControlAs<SelectAllField>("rfield"); }
fw::Ref<fw::StaticText> BatchInfoWND::st7() { return ControlAs<fw::StaticText>("st7"); }
fw::Ref<SelectAllField> BatchInfoWND::fcom() { return ControlAs<SelectAllField>("fcom"); }
fw::Ref<fw::CheckBox> BatchInfoWND::ChangeTypeCHk() { return ControlAs<fw::CheckBox>("ChangeTypeCHk"); }
fw::Ref<fw::StaticText> BatchInfoWND::StaticText1() { return ControlAs<fw::StaticText>("StaticText1"); }
fw::Ref<SelectAllField> BatchInfoWND::Fmactype() { return ControlAs<SelectAllField>("Fmactype"); }
fw::Ref<fw::StaticText> BatchInfoWND::StaticText2() { return ControlAs<fw::StaticText>("StaticText2"); }
fw::Ref<SelectAllField> BatchInfoWND::fmaccreator() { return ControlAs<SelectAllField>("fmaccreator"); }
