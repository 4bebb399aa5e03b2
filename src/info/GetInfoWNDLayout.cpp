// The Get Info window's frame, its controls and toolbar items with their places, texts and
// event bindings, the shared instance, and its place in the Window menu while it is open.

#include <memory>

#include "controls/Kit.h"
#include "core/WindowManager.h"
#include "info/GetInfoWND.h"
#include "strings/Localization.h"

namespace {

std::weak_ptr<GetInfoWND> gShared;

}   // namespace

GetInfoWND::GetInfoWND() { Construct(); }
GetInfoWND::~GetInfoWND() = default;

fw::Ref<GetInfoWND> GetInfoWND::Instance() { return fw::SharedWindow(gShared); }

void GetInfoWND::Layout()
{
    kit::Apply(*this,
               {.title = {}, .frame = kFrameDocument, .width = 364, .height = 472});   // titled when it shows an item
}

void GetInfoWND::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void GetInfoWND::_CreateControls0()
{
    const kit::Style geneva{.size = 10, .font = "Geneva"};
    const kit::TextLayout right{.align = fw::StaticText::kAlignRight};
    // The Finder-flag boxes nobody sees: no caption, hidden, right of the window's width.
    auto flag = [&](const std::string& name, kit::Place f) {
        auto c = kit::Box(name, f, std::string(), geneva);
        c->Visible = false;
        AddControl(c);
    };
    auto name = kit::Field<SelectAllField>("FName", {0, 63, 20, 235, 20}, geneva, 255);
    name->UseFocusRing = false;
    name->GotFocus = [this] { FName_GotFocus(); };
    name->LostFocus = [this] { FName_LostFocus(); };
    name->KeyDown = [this](std::string key) { return FName_KeyDown(key); };
    AddControl(name);

    auto icon = fw::NewControl<CIconButton>("ficon", 1, 20, 20, 32, 32);
    icon->AcceptFocus = false;
    icon->EraseBackground = true;
    icon->selected = false;
    icon->MouseDown = [this] { ficon_MouseDown(); };
    icon->MouseDrag = [this] { ficon_MouseDrag(); };
    icon->Action = [this] { ficon_Action(); };
    AddControl(icon);

    flag("hasbundle", {2, 727, 84, 100, 14});

    auto comment = kit::Field<SelectAllField>("fcomment", {3, 6, 297, 353, 62}, geneva, 0);
    comment->TextChange = [this] { fcomment_TextChange(); };
    AddControl(comment);

    flag("namelocked", {4, 624, 136, 100, 14});
    flag("isstationary", {5, 727, 104, 100, 14});

    auto where = kit::Label("TLoc", {6, 20, 129, 80, 15}, Localization::kWhere(), {}, right);
    where->Open = [this] { TLoc_Open(); };
    AddControl(where);
    auto size = kit::Label("TSize", {7, 22, 100, 80, 22}, Localization::kInfoSize(), {}, right);
    size->Open = [this] { TSize_Open(); };
    AddControl(size);

    AddControl(kit::Box("fvisible", {8, 36, 370, 100, 21}, Localization::kVisible()));

    auto created = kit::Label("TCreated", {9, 22, 178, 80, 11}, Localization::kCreated(), {}, right);
    created->Open = [this] { TCreated_Open(); };
    AddControl(created);
    auto modified = kit::Label("TMod", {10, 22, 197, 80, 15}, Localization::kModified(), {}, right);
    modified->Open = [this] { TMod_Open(); };
    AddControl(modified);

    AddControl(kit::Box("flocked", {11, 36, 263, 100, 14}, Localization::kLocked()));
    flag("isalias", {12, 727, 124, 100, 14});
    flag("hascustomicon", {13, 624, 96, 100, 14});
    flag("hasbeeninited", {14, 624, 116, 100, 14});
    flag("hasnoinits", {15, 727, 164, 100, 14});
    flag("isshared", {16, 727, 144, 100, 14});

    auto rsize = kit::Label("TRSize", {17, 642, 260, 100, 11}, ">", {}, right);
    rsize->Bold = true;
    rsize->Open = [this] { TRSize_Open(); };
    AddControl(rsize);
    auto dsize = kit::Label("TDSize", {18, 642, 272, 100, 11}, ">", {}, right);
    dsize->Bold = true;
    dsize->Open = [this] { TDSize_Open(); };
    AddControl(dsize);

    AddControl(kit::Label("rforksize", {19, 751, 260, 110, 11}, "<"));
    AddControl(kit::Label("dforksize", {20, 751, 272, 110, 11}, "<"));
    AddControl(kit::Label("fkind", {21, 108, 76, 234, 18}, "<"));
    AddControl(kit::Label("fwhere", {22, 108, 129, 199, 49}, "<", {}, {.multiline = true}));
    AddControl(kit::Label("fsize", {23, 108, 103, 234, 25}, "<", {}, {.multiline = true}));
    AddControl(kit::Label("fcreated", {24, 108, 176, 190, 16}, "<"));
    AddControl(kit::Label("fmodified", {25, 108, 197, 190, 16}, "<"));

    auto version = kit::Label("TVers", {26, 22, 223, 80, 21}, Localization::kVersion(), {}, right);
    version->Visible = false;
    version->Open = [this] { TVers_Open(); };
    AddControl(version);
    auto versionText = kit::Label("fvers", {27, 108, 226, 220, 32}, "<", {}, {.multiline = true});
    versionText->Visible = false;
    AddControl(versionText);

    auto type = kit::Label("TType", {28, 36, 401, 64, 16}, Localization::kMacType(), {}, right);
    type->Open = [this] { TType_Open(); };
    AddControl(type);
    auto creator = kit::Label("TCreator", {29, 158, 401, 88, 20}, Localization::kMacCreator(), {}, right);
    creator->Open = [this] { TCreator_Open(); };
    AddControl(creator);
}

void GetInfoWND::_CreateControls1()
{
    const kit::TextLayout right{.align = fw::StaticText::kAlignRight};
    AddControl(kit::Field<SelectAllField>("Fmactype", {30, 108, 399, 40, 20}, {}, 4));
    AddControl(kit::Field<SelectAllField>("fmaccreator", {31, 258, 399, 40, 20}, {}, 4));

    auto codes = kit::Popup("SCodesPop", {32, 310, 398, 29, 21});
    codes->Change = [this] { SCodesPop_Change(); };
    AddControl(codes);

    auto update = kit::Button("PushButton1", {33, 272, 431, 72, 20}, kCommonStrings::kUpdate());
    update->Default = true;
    update->Action = [this] { PushButton1_Action(); };
    AddControl(update);
    auto cancel = kit::Button("PushButton2", {34, 192, 431, 72, 20}, kCommonStrings::kCancel());
    cancel->Cancel = true;
    cancel->Action = [this] { PushButton2_Action(); };
    AddControl(cancel);
    // Revert carries the cancel flag too; Escape reaches Cancel, the first of the two.
    auto revert = kit::Button("PushButton3", {35, 36, 431, 92, 21}, kCommonStrings::kRevert());
    revert->Cancel = true;
    revert->Action = [this] { PushButton3_Action(); };
    AddControl(revert);

    auto ext = kit::Box<EnhancedCheckbox>("extvis", {36, 63, 44, 235, 18}, Localization::kExtensionVisible());
    ext->Visible = false;
    ext->Action = [this] { extvis_Action(); };
    AddControl(ext);

    auto item = [this](const std::string& name, const std::string& caption, void (GetInfoWND::*open)(),
                       void (GetInfoWND::*action)()) {
        auto t = fw::New<fw::ToolbarItem>();
        t->Name = name;
        t->Caption = caption;
        t->Open = [this, open] { (this->*open)(); };
        t->Action = [this, action] { (this->*action)(); };
        fw::AddToolbarItem(*this, t);
    };
    item("ToolbarItem8", Localization::kGetFinderInfo(), &GetInfoWND::ToolbarItem8_Open,
         &GetInfoWND::ToolbarItem8_Action);
    item("ToolbarItem1", Localization::kFileRevealInFinder(), &GetInfoWND::ToolbarItem1_Open,
         &GetInfoWND::ToolbarItem1_Action);
    item("ToolbarItem2", Localization::kGoEnclosingFolder(), &GetInfoWND::ToolbarItem2_Open,
         &GetInfoWND::ToolbarItem2_Action);
    item("ToolbarItem4", Localization::kAliasOnDesktop(), &GetInfoWND::ToolbarItem4_Open,
         &GetInfoWND::ToolbarItem4_Action);
    auto space = fw::New<fw::StandardToolbarItem>();
    space->Name = "StandardToolbarItem1";
    space->Type = fw::StandardToolbarItem::kTypeFlexibleSpace;
    fw::AddToolbarItem(*this, space);
    item("ToolbarItem6", Localization::kFileMoveToTrash(), &GetInfoWND::ToolbarItem6_Open,
         &GetInfoWND::ToolbarItem6_Action);

    auto createdPop = kit::Popup("CPop", {43, 313, 173, 29, 14});
    createdPop->Change = [this] { CPop_Change(); };
    AddControl(createdPop);
    auto modifiedPop = kit::Popup("MPOP", {44, 313, 196, 29, 25});
    modifiedPop->Change = [this] { MPOP_Change(); };
    AddControl(modifiedPop);

    AddControl(fw::NewControl<fw::Separator>("sepInfo", 45, -4, 66, 382, 3));

    auto kind = kit::Label("TSize1", {46, 20, 74, 80, 22}, Localization::kKind(), {}, right);
    kind->Open = [this] { TSize1_Open(); };
    AddControl(kind);
}

// Controls raise Open once, when the window is built: the colon is added once per window.
void GetInfoWND::TSize1_Open() { TSize1()->Text = TSize1()->Text() + ":"; }

void GetInfoWND::Event_Open()
{
    WindowManager::AppendWindow(*this);
    for (auto [pop, other] :
         {std::pair{CPop(), Localization::kDateModified()}, std::pair{MPOP(), Localization::kDateCreated()}}) {
        pop->AddSeparator();
        pop->AddRow(Localization::kTodaysDate());
        pop->AddRow(other);
        pop->AddSeparator();
        pop->AddRow(kCommonStrings::kOther() + "...");
    }
}

void GetInfoWND::Event_Close()
{
    if (SizeThread) SizeThread->Stop();
    WindowManager::RemoveWindow(*this);
}

namespace {
template <class T>
fw::Ref<T> ToolbarMemberNamed(const fw::Window& w, const std::string& name)
{
    for (const auto& m : fw::ToolbarItems(w))
        if (m->Name == name) return m.template As<T>();
    return nullptr;
}
}   // namespace

fw::Ref<SelectAllField> GetInfoWND::FName() { return ControlAs<SelectAllField>("FName"); }
fw::Ref<CIconButton> GetInfoWND::ficon() { return ControlAs<CIconButton>("ficon"); }
fw::Ref<fw::CheckBox> GetInfoWND::hasbundle() { return ControlAs<fw::CheckBox>("hasbundle"); }
fw::Ref<SelectAllField> GetInfoWND::fcomment() { return ControlAs<SelectAllField>("fcomment"); }
fw::Ref<fw::CheckBox> GetInfoWND::namelocked() { return ControlAs<fw::CheckBox>("namelocked"); }
fw::Ref<fw::CheckBox> GetInfoWND::isstationary() { return ControlAs<fw::CheckBox>("isstationary"); }
fw::Ref<fw::StaticText> GetInfoWND::TLoc() { return ControlAs<fw::StaticText>("TLoc"); }
fw::Ref<fw::StaticText> GetInfoWND::TSize() { return ControlAs<fw::StaticText>("TSize"); }
fw::Ref<fw::CheckBox> GetInfoWND::fvisible() { return ControlAs<fw::CheckBox>("fvisible"); }
fw::Ref<fw::StaticText> GetInfoWND::TCreated() { return ControlAs<fw::StaticText>("TCreated"); }
fw::Ref<fw::StaticText> GetInfoWND::TMod() { return ControlAs<fw::StaticText>("TMod"); }
fw::Ref<fw::CheckBox> GetInfoWND::flocked() { return ControlAs<fw::CheckBox>("flocked"); }
fw::Ref<fw::CheckBox> GetInfoWND::isalias() { return ControlAs<fw::CheckBox>("isalias"); }
fw::Ref<fw::CheckBox> GetInfoWND::hascustomicon() { return ControlAs<fw::CheckBox>("hascustomicon"); }
fw::Ref<fw::CheckBox> GetInfoWND::hasbeeninited() { return ControlAs<fw::CheckBox>("hasbeeninited"); }
fw::Ref<fw::CheckBox> GetInfoWND::hasnoinits() { return ControlAs<fw::CheckBox>("hasnoinits"); }
fw::Ref<fw::CheckBox> GetInfoWND::isshared() { return ControlAs<fw::CheckBox>("isshared"); }
fw::Ref<fw::StaticText> GetInfoWND::TRSize() { return ControlAs<fw::StaticText>("TRSize"); }
fw::Ref<fw::StaticText> GetInfoWND::TDSize() { return ControlAs<fw::StaticText>("TDSize"); }
fw::Ref<fw::StaticText> GetInfoWND::rforksize() { return ControlAs<fw::StaticText>("rforksize"); }
fw::Ref<fw::StaticText> GetInfoWND::dforksize() { return ControlAs<fw::StaticText>("dforksize"); }
fw::Ref<fw::StaticText> GetInfoWND::fkind() { return ControlAs<fw::StaticText>("fkind"); }
fw::Ref<fw::StaticText> GetInfoWND::fwhere() { return ControlAs<fw::StaticText>("fwhere"); }
fw::Ref<fw::StaticText> GetInfoWND::fsize() { return ControlAs<fw::StaticText>("fsize"); }
fw::Ref<fw::StaticText> GetInfoWND::fcreated() { return ControlAs<fw::StaticText>("fcreated"); }
fw::Ref<fw::StaticText> GetInfoWND::fmodified() { return ControlAs<fw::StaticText>("fmodified"); }
fw::Ref<fw::StaticText> GetInfoWND::TVers() { return ControlAs<fw::StaticText>("TVers"); }
fw::Ref<fw::StaticText> GetInfoWND::fvers() { return ControlAs<fw::StaticText>("fvers"); }
fw::Ref<fw::StaticText> GetInfoWND::TType() { return ControlAs<fw::StaticText>("TType"); }
fw::Ref<fw::StaticText> GetInfoWND::TCreator() { return ControlAs<fw::StaticText>("TCreator"); }
fw::Ref<SelectAllField> GetInfoWND::Fmactype() { return ControlAs<SelectAllField>("Fmactype"); }
fw::Ref<SelectAllField> GetInfoWND::fmaccreator() { return ControlAs<SelectAllField>("fmaccreator"); }
fw::Ref<fw::PopupMenu> GetInfoWND::SCodesPop() { return ControlAs<fw::PopupMenu>("SCodesPop"); }
fw::Ref<fw::PushButton> GetInfoWND::PushButton1() { return ControlAs<fw::PushButton>("PushButton1"); }
fw::Ref<fw::PushButton> GetInfoWND::PushButton2() { return ControlAs<fw::PushButton>("PushButton2"); }
fw::Ref<fw::PushButton> GetInfoWND::PushButton3() { return ControlAs<fw::PushButton>("PushButton3"); }
fw::Ref<EnhancedCheckbox> GetInfoWND::extvis() { return ControlAs<EnhancedCheckbox>("extvis"); }
fw::Ref<fw::ToolbarItem> GetInfoWND::ToolbarItem8()
{
    return ToolbarMemberNamed<fw::ToolbarItem>(*this, "ToolbarItem8");
}
fw::Ref<fw::ToolbarItem> GetInfoWND::ToolbarItem1()
{
    return ToolbarMemberNamed<fw::ToolbarItem>(*this, "ToolbarItem1");
}
fw::Ref<fw::ToolbarItem> GetInfoWND::ToolbarItem2()
{
    return ToolbarMemberNamed<fw::ToolbarItem>(*this, "ToolbarItem2");
}
fw::Ref<fw::ToolbarItem> GetInfoWND::ToolbarItem4()
{
    return ToolbarMemberNamed<fw::ToolbarItem>(*this, "ToolbarItem4");
}
fw::Ref<fw::StandardToolbarItem> GetInfoWND::StandardToolbarItem1()
{
    return ToolbarMemberNamed<fw::StandardToolbarItem>(*this, "StandardToolbarItem1");
}
fw::Ref<fw::ToolbarItem> GetInfoWND::ToolbarItem6()
{
    return ToolbarMemberNamed<fw::ToolbarItem>(*this, "ToolbarItem6");
}
fw::Ref<fw::PopupMenu> GetInfoWND::CPop() { return ControlAs<fw::PopupMenu>("CPop"); }
fw::Ref<fw::PopupMenu> GetInfoWND::MPOP() { return ControlAs<fw::PopupMenu>("MPOP"); }
fw::Ref<fw::Separator> GetInfoWND::sepInfo() { return ControlAs<fw::Separator>("sepInfo"); }
fw::Ref<fw::StaticText> GetInfoWND::TSize1() { return ControlAs<fw::StaticText>("TSize1"); }
