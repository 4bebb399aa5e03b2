// The Get Info window's frame, its controls and toolbar items with their places, texts and
// event bindings, the shared instance, and its place in the Window menu while it is open.

#include <memory>

#include "controls/Kit.h"
#include "core/WindowManager.h"
#include "info/GetInfoWND.h"
#include "strings/Localization.h"

namespace {

// Builds the Get Info window in code: its frame, then its controls in two passes, with the toolbar
// items made during the second. Each control or item gets a string name, and the accessors at the
// end look it up again by that name, so the strings are the only link between creation and use.
// Events are bound as small lambdas that forward to the window's own handler methods. Opening
// registers the window and fills the two date menus; closing stops any running size task and
// unregisters it. The shared pointer is weak, so it does not keep the window alive by itself.
std::weak_ptr<GetInfoWND> gShared;

}   // namespace

// Because the call is made in this class's own constructor, virtual calls under it reach
// GetInfoWND's versions. No shared pointer owns the object yet, so code run from here must not
// count on weak_from_this(), which GetFileInfo uses later.
GetInfoWND::GetInfoWND() { Construct(); }
GetInfoWND::~GetInfoWND() = default;

fw::Ref<GetInfoWND> GetInfoWND::Instance() { return fw::SharedWindow(gShared); }

void GetInfoWND::Layout()
{
    // The width does more than frame the rows: controls parked at left 624 and beyond stay out of
    // sight only while the window is narrower than that. The lowest buttons end at 431 + 21 = 452,
    // which leaves 20 below them.
    kit::Apply(*this,
               {.title = {}, .frame = kFrameDocument, .width = 364, .height = 472});   // titled when it shows an item
}

void GetInfoWND::CreateControls()
{
    // Tab numbers run on from this pass into the second, 0 to 29 here and 30 onwards there. They
    // skip 37 to 42, as the six toolbar items made in between carry none.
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
        // ShowRowsFor does not switch these boxes back on, so this setting outlasts a change of
        // item.
        c->Visible = false;
        AddControl(c);
    };
    auto name =
        kit::Field<SelectAllField>("FName", {.left = 63, .top = 20, .width = 235, .height = 20, .tab = 0}, geneva, 255);
    name->UseFocusRing = false;
    // The handlers hold a bare this. A strong reference stored in the window's own control would
    // form a cycle and could keep the window alive after its last outside owner has gone.
    // GetFileInfo also calls FName_GotFocus directly after writing the name, so that handler must
    // bear running without a real change of focus.
    name->GotFocus = [this] { FName_GotFocus(); };
    name->LostFocus = [this] { FName_LostFocus(); };
    // The handler's answer goes back to the field, so this lambda has to return it, unlike its
    // neighbours.
    name->KeyDown = [this](std::string key) { return FName_KeyDown(key); };
    AddControl(name);

    // The numbers are positional here: tab 1, then left 20, top 20, width 32 and height 32. The
    // button has no file yet; GetFileInfo sets TheFile and then refreshes it.
    auto icon = fw::NewControl<CIconButton>("ficon", 1, 20, 20, 32, 32);
    icon->AcceptFocus = false;
    icon->EraseBackground = true;
    icon->selected = false;
    icon->MouseDown = [this] { ficon_MouseDown(); };
    icon->MouseDrag = [this] { ficon_MouseDrag(); };
    icon->Action = [this] { ficon_Action(); };
    AddControl(icon);

    flag("hasbundle", {.left = 727, .top = 84, .width = 100, .height = 14, .tab = 2});

    auto comment = kit::Field<SelectAllField>("fcomment", {.left = 6, .top = 297, .width = 353, .height = 62, .tab = 3},
                                              geneva, 0);
    // GetFileInfo raises loading_ around its own write to this field, which lets a change made by
    // loading be told from one made by typing.
    comment->TextChange = [this] { fcomment_TextChange(); };
    AddControl(comment);

    flag("namelocked", {.left = 624, .top = 136, .width = 100, .height = 14, .tab = 4});
    flag("isstationary", {.left = 727, .top = 104, .width = 100, .height = 14, .tab = 5});

    // Right alignment makes the captions end at 100 or 102 (here 20 + 80), just short of the value
    // column that starts at 108. A caption moved or widened has to keep clear of that column.
    auto where = kit::Label("TLoc", {.left = 20, .top = 129, .width = 80, .height = 15, .tab = 6},
                            Localization::kWhere(), {}, right);
    where->Open = [this] { TLoc_Open(); };
    AddControl(where);
    auto size = kit::Label("TSize", {.left = 22, .top = 100, .width = 80, .height = 22, .tab = 7},
                           Localization::kInfoSize(), {}, right);
    size->Open = [this] { TSize_Open(); };
    AddControl(size);

    // Stays in view for folders and volumes too: GetFileInfo sets its value before it branches on
    // the kind of item.
    AddControl(
        kit::Box("fvisible", {.left = 36, .top = 370, .width = 100, .height = 21, .tab = 8}, Localization::kVisible()));

    auto created = kit::Label("TCreated", {.left = 22, .top = 178, .width = 80, .height = 11, .tab = 9},
                              Localization::kCreated(), {}, right);
    created->Open = [this] { TCreated_Open(); };
    AddControl(created);
    auto modified = kit::Label("TMod", {.left = 22, .top = 197, .width = 80, .height = 15, .tab = 10},
                               Localization::kModified(), {}, right);
    modified->Open = [this] { TMod_Open(); };
    AddControl(modified);

    // For files only. ShowRowsFor hides it for a directory, and GetFileInfo returns before setting
    // it there, so the box then still holds an earlier file's value.
    AddControl(
        kit::Box("flocked", {.left = 36, .top = 263, .width = 100, .height = 14, .tab = 11}, Localization::kLocked()));
    flag("isalias", {.left = 727, .top = 124, .width = 100, .height = 14, .tab = 12});
    flag("hascustomicon", {.left = 624, .top = 96, .width = 100, .height = 14, .tab = 13});
    flag("hasbeeninited", {.left = 624, .top = 116, .width = 100, .height = 14, .tab = 14});
    flag("hasnoinits", {.left = 727, .top = 164, .width = 100, .height = 14, .tab = 15});
    flag("isshared", {.left = 727, .top = 144, .width = 100, .height = 14, .tab = 16});

    // Unlike the flag boxes, the fork-size labels and values are made visible by ShowRowsFor
    // whenever a file is shown. Only their place, at 642 or beyond in a window 364 wide, keeps
    // them out of view.
    auto rsize = kit::Label("TRSize", {.left = 642, .top = 260, .width = 100, .height = 11, .tab = 17}, ">", {}, right);
    rsize->Bold = true;
    rsize->Open = [this] { TRSize_Open(); };
    AddControl(rsize);
    auto dsize = kit::Label("TDSize", {.left = 642, .top = 272, .width = 100, .height = 11, .tab = 18}, ">", {}, right);
    dsize->Bold = true;
    dsize->Open = [this] { TDSize_Open(); };
    AddControl(dsize);

    // The "<" is a starting text that GetFileInfo overwrites. The two fork sizes are written for
    // files alone, so they keep their old text, hidden, while a folder is shown.
    AddControl(kit::Label("rforksize", {.left = 751, .top = 260, .width = 110, .height = 11, .tab = 19}, "<"));
    AddControl(kit::Label("dforksize", {.left = 751, .top = 272, .width = 110, .height = 11, .tab = 20}, "<"));
    AddControl(kit::Label("fkind", {.left = 108, .top = 76, .width = 234, .height = 18, .tab = 21}, "<"));
    AddControl(kit::Label("fwhere", {.left = 108, .top = 129, .width = 199, .height = 49, .tab = 22}, "<", {},
                          {.multiline = true}));
    // Takes texts from several sources: the calculating notice, a volume's space, the sum of a
    // file's two forks, or the output of the FolderSize task, which is handed this very label. It
    // ends at 103 + 25 = 128, one above fwhere.
    AddControl(kit::Label("fsize", {.left = 108, .top = 103, .width = 234, .height = 25, .tab = 23}, "<", {},
                          {.multiline = true}));
    AddControl(kit::Label("fcreated", {.left = 108, .top = 176, .width = 190, .height = 16, .tab = 24}, "<"));
    AddControl(kit::Label("fmodified", {.left = 108, .top = 197, .width = 190, .height = 16, .tab = 25}, "<"));

    auto version = kit::Label("TVers", {.left = 22, .top = 223, .width = 80, .height = 21, .tab = 26},
                              Localization::kVersion(), {}, right);
    // The version caption and its value start hidden and go together: ShowRowsFor hides both for
    // each item, and GetFileInfo shows them again only for a file whose version text is not empty.
    version->Visible = false;
    version->Open = [this] { TVers_Open(); };
    AddControl(version);
    auto versionText = kit::Label("fvers", {.left = 108, .top = 226, .width = 220, .height = 32, .tab = 27}, "<", {},
                                  {.multiline = true});
    versionText->Visible = false;
    AddControl(versionText);

    auto type = kit::Label("TType", {.left = 36, .top = 401, .width = 64, .height = 16, .tab = 28},
                           Localization::kMacType(), {}, right);
    type->Open = [this] { TType_Open(); };
    AddControl(type);
    auto creator = kit::Label("TCreator", {.left = 158, .top = 401, .width = 88, .height = 20, .tab = 29},
                              Localization::kMacCreator(), {}, right);
    creator->Open = [this] { TCreator_Open(); };
    AddControl(creator);
}

void GetInfoWND::_CreateControls1()
{
    const kit::TextLayout right{.align = fw::StaticText::kAlignRight};
    // After filling the type and creator fields, GetFileInfo reads their text back into read_, so
    // later comparisons are with what the fields really hold, not with what was assigned.
    AddControl(
        kit::Field<SelectAllField>("Fmactype", {.left = 108, .top = 399, .width = 40, .height = 20, .tab = 30}, {}, 4));
    AddControl(kit::Field<SelectAllField>("fmaccreator",
                                          {.left = 258, .top = 399, .width = 40, .height = 20, .tab = 31}, {}, 4));

    auto codes = kit::Popup("SCodesPop", {.left = 310, .top = 398, .width = 29, .height = 21, .tab = 32});
    codes->Change = [this] { SCodesPop_Change(); };
    AddControl(codes);

    auto update = kit::Button("PushButton1", {.left = 272, .top = 431, .width = 72, .height = 20, .tab = 33},
                              kCommonStrings::kUpdate());
    update->Default = true;
    update->Action = [this] { PushButton1_Action(); };
    AddControl(update);
    auto cancel = kit::Button("PushButton2", {.left = 192, .top = 431, .width = 72, .height = 20, .tab = 34},
                              kCommonStrings::kCancel());
    // Keep this block ahead of Revert's: both buttons carry the flag, and the order in which they
    // are added decides which one Escape reaches.
    cancel->Cancel = true;
    cancel->Action = [this] { PushButton2_Action(); };
    AddControl(cancel);
    // Revert carries the cancel flag too; Escape reaches Cancel, the first of the two.
    auto revert = kit::Button("PushButton3", {.left = 36, .top = 431, .width = 92, .height = 21, .tab = 35},
                              kCommonStrings::kRevert());
    revert->Cancel = true;
    revert->Action = [this] { PushButton3_Action(); };
    AddControl(revert);

    auto ext = kit::Box<EnhancedCheckbox>("extvis", {.left = 63, .top = 44, .width = 235, .height = 18, .tab = 36},
                                          Localization::kExtensionVisible());
    // Hidden until ShowRowsFor finds a file and Aqua present.
    ext->Visible = false;
    // Loading a file sets the box through SetValueNoAction, so this handler is not run by
    // GetFileInfo.
    ext->Action = [this] { extvis_Action(); };
    AddControl(ext);

    auto item = [this](const std::string& name, const std::string& caption, void (GetInfoWND::*open)(),
                       void (GetInfoWND::*action)()) {
        auto t = fw::New<fw::ToolbarItem>();
        t->Name = name;
        t->Caption = caption;
        // The member pointers are captured by value, since the parameters open and action are gone
        // by the time the toolbar raises these events.
        t->Open = [this, open] { (this->*open)(); };
        t->Action = [this, action] { (this->*action)(); };
        fw::AddToolbarItem(*this, t);
    };
    // Items are added in the order of these calls, not of the numbers in their names: 8, 1, 2, 4,
    // the flexible space, then 6.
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
    // The flexible space takes up the spare width, which sets the Move to Trash item apart from
    // the four before it.
    space->Type = fw::StandardToolbarItem::kTypeFlexibleSpace;
    fw::AddToolbarItem(*this, space);
    item("ToolbarItem6", Localization::kFileMoveToTrash(), &GetInfoWND::ToolbarItem6_Open,
         &GetInfoWND::ToolbarItem6_Action);

    // Both date menus start at 313, past the date texts that end at 108 + 190 = 298. They are
    // created empty; Event_Open adds the fixed rows and GetFileInfo the date at row 0.
    auto createdPop = kit::Popup("CPop", {.left = 313, .top = 173, .width = 29, .height = 14, .tab = 43});
    createdPop->Change = [this] { CPop_Change(); };
    AddControl(createdPop);
    auto modifiedPop = kit::Popup("MPOP", {.left = 313, .top = 196, .width = 29, .height = 25, .tab = 44});
    modifiedPop->Change = [this] { MPOP_Change(); };
    AddControl(modifiedPop);

    // Runs from -4 to 378, so the line overshoots both sides of the 364-wide window and shows no
    // ends.
    AddControl(fw::NewControl<fw::Separator>("sepInfo", 45, -4, 66, 382, 3));

    // Despite its name, this is the caption of the kind row, beside fkind; the size caption is
    // TSize.
    auto kind = kit::Label("TSize1", {.left = 20, .top = 74, .width = 80, .height = 22, .tab = 46},
                           Localization::kKind(), {}, right);
    kind->Open = [this] { TSize1_Open(); };
    AddControl(kind);
}

// Controls raise Open once, when the window is built: the colon is added once per window.
void GetInfoWND::TSize1_Open() { TSize1()->Text = TSize1()->Text() + ":"; }

void GetInfoWND::Event_Open()
{
    WindowManager::AppendWindow(*this);
    // Each menu offers the opposite date: the created menu gets the modified date's row, and the
    // other way round. Five entries go in, separators included, and the date that GetFileInfo
    // inserts at row 0 moves them to 1 through 5. GetFileInfo compares the row count with
    // kRowOther to tell whether an old date must go first, so a row added or dropped here has to
    // be matched there.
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
    // A folder's size task holds the fsize label and would otherwise go on counting for a closed
    // window. The pointer is null when no folder has been measured or a file or volume was shown
    // last.
    if (SizeThread) SizeThread->Stop();
    WindowManager::RemoveWindow(*this);
}

namespace {
// Searches the toolbar in order and stops at the first item with that name; without a match the
// result is null, so a misspelt name shows up only at run time.
template <class T>
fw::Ref<T> ToolbarMemberNamed(const fw::Window& w, const std::string& name)
{
    for (const auto& m : fw::ToolbarItems(w))
        if (m->Name == name) return m.template As<T>();
    return nullptr;
}
}   // namespace

// Each accessor looks its control up afresh by name. The string and the type must both agree with
// the creation code above, and the compiler checks neither; renaming a control means changing both
// places.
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
// Typed as EnhancedCheckbox, not plain CheckBox, because GetFileInfo needs its SetValueNoAction.
fw::Ref<EnhancedCheckbox> GetInfoWND::extvis() { return ControlAs<EnhancedCheckbox>("extvis"); }
// Toolbar items are added through AddToolbarItem, not AddControl, so they are found by walking the
// toolbar instead of through ControlAs.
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
// TSize1_Open reads and rewrites the caption through this lookup, so the label must already be
// added under this name when its Open event is raised.
fw::Ref<fw::StaticText> GetInfoWND::TSize1() { return ControlAs<fw::StaticText>("TSize1"); }
