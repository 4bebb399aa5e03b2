// The batch info changer's frame, its controls with their places and texts, their event
// bindings, the shared instance, and its place in the Window menu while it is open.

#include <memory>

#include "core/WindowManager.h"
#include "info/batch/BatchInfoWND.h"

#include "controls/Kit.h"
#include "strings/Localization.h"

namespace {

// Held weakly, so this variable never keeps the window alive: once the last strong reference is
// gone it expires, and Instance() has nothing old to hand out.
std::weak_ptr<BatchInfoWND> gInstance;

}   // namespace

// Called from this constructor and not left to the base one, because virtual calls made while a
// base constructor runs would not reach the Layout and CreateControls overrides below.
BatchInfoWND::BatchInfoWND() { Construct(); }
BatchInfoWND::~BatchInfoWND() = default;

fw::Ref<BatchInfoWND> BatchInfoWND::Instance() { return fw::SharedWindow(gInstance); }

void BatchInfoWND::Layout()
{
    // The size leaves a margin of 20 past the outermost controls: the popups and OK end at 90 +
    // 211 = 232 + 69 = 301 of 321, and the buttons at 407 + 20 = 427 of 447. Moving either edge
    // means moving those controls too.
    kit::Apply(*this, {.title = Localization::kBatchInfoChanger(),
                       .frame = kFrameDocument,
                       .width = 321,
                       .height = 447,
                       .liveResize = true});
}

// Each control gets its handlers and starting state before AddControl takes it. The handlers find
// controls by name through the accessors at the end, so the name strings here and there must
// agree.
void BatchInfoWND::CreateControls()
{
    // The fields write in Geneva 10.
    const kit::Style geneva{.size = 10, .font = "Geneva"};
    auto name =
        kit::Field<SelectAllField>("fName", {.left = 90, .top = 88, .width = 183, .height = 20, .tab = 0}, geneva, 31);
    // Answers true only for a typed colon, which ColonFilter has by then replaced with "-" at the
    // selection; other keys get false. The lambda keeps a plain pointer to the window and must not
    // outlive it.
    name->KeyDown = [this](std::string key) { return fName_KeyDown(key); };
    AddControl(name);

    AddControl(
        kit::Label("st1", {.left = 21, .top = 60, .width = 65, .height = 20, .tab = 1}, kCommonStrings::kType()));

    auto scope = kit::Popup("spop", {.left = 90, .top = 60, .width = 211, .height = 20, .tab = 2});
    // The row order set by spop_Open is a contract: p1_Action passes ListIndex on as
    // BatchChange::Scope, so row 3, the selected items, must stay equal to kSelectedOnly.
    scope->Open = [this] { spop_Open(); };
    AddControl(scope);

    AddControl(
        kit::Label("st2", {.left = 21, .top = 87, .width = 65, .height = 20, .tab = 3}, kCommonStrings::kName()));

    auto nameOp = kit::Popup("pop2", {.left = 279, .top = 87, .width = 22, .height = 20, .tab = 4});
    // Rows match BatchChange::NameOp by number, for example row 2 is kAppend. Inserting a row in
    // the middle would silently change the operation that OK runs.
    nameOp->Open = [this] { pop2_Open(); };
    // The handler enables rfield for rows 0 and 1 only. As rfield is added further down, this
    // event must not arrive before that.
    nameOp->Change = [this] { pop2_Change(); };
    AddControl(nameOp);

    AddControl(
        kit::Label("st3", {.left = 21, .top = 140, .width = 65, .height = 20, .tab = 5}, Localization::kModified()));
    AddControl(
        kit::Label("st4", {.left = 21, .top = 164, .width = 65, .height = 20, .tab = 6}, Localization::kCreated()));

    auto modified = kit::Popup("mpop", {.left = 90, .top = 139, .width = 211, .height = 20, .tab = 7});
    modified->Open = [this] { mpop_Open(); };
    // Separators count as rows, so today's date is row 2 and the date editor row 4. Cancelling the
    // editor puts the menu back to row 0, and p1_Action ignores the stored date while row 0 is
    // chosen.
    modified->Change = [this] { mpop_Change(); };
    AddControl(modified);

    auto created = kit::Popup("cpop", {.left = 90, .top = 165, .width = 211, .height = 20, .tab = 8});
    created->Open = [this] { cpop_Open(); };
    // Shares its logic with mpop but fills createdate, so the two dates are picked independently.
    created->Change = [this] { cpop_Change(); };
    AddControl(created);

    AddControl(
        kit::Label("st5", {.left = 21, .top = 191, .width = 65, .height = 20, .tab = 9}, Localization::kComment()));
    auto locked =
        kit::Box("flocked", {.left = 84, .top = 313, .width = 100, .height = 20, .tab = 10}, Localization::kLocked());
    // Both flag boxes start disabled and then follow c1. While c1 is on, an unchecked box is an
    // instruction too: the run unlocks or hides the items.
    locked->Enabled = false;
    AddControl(locked);
    auto visible =
        kit::Box("fvisible", {.left = 84, .top = 291, .width = 100, .height = 20, .tab = 11}, Localization::kVisible());
    visible->Enabled = false;
    AddControl(visible);

    auto cancel =
        kit::Button("p2", {.left = 152, .top = 407, .width = 69, .height = 20, .tab = 13}, kCommonStrings::kCancel());
    cancel->Cancel = true;
    cancel->Action = [this] { p2_Action(); };
    auto ok = kit::Button("p1", {.left = 232, .top = 407, .width = 69, .height = 20, .tab = 12}, kCommonStrings::kOK());
    ok->Default = true;
    ok->Action = [this] { p1_Action(); };
    // OK is added before Cancel, although built after it, to keep the order of adding in step with
    // the tab numbers 12 and 13.
    AddControl(ok);
    AddControl(cancel);

    auto desc = kit::Label("st6", {.left = 21, .top = 14, .width = 278, .height = 39, .tab = 14},
                           Localization::kBatchInfoDesc(), geneva, {.multiline = true});
    AddControl(desc);

    auto flags = kit::Box("c1", {.left = 75, .top = 262, .width = 221, .height = 20, .tab = 15},
                          Localization::kChangeFinderFlags());
    flags->Action = [this] { c1_Action(); };
    AddControl(flags);

    auto with = kit::Field<SelectAllField>("rfield", {.left = 90, .top = 113, .width = 183, .height = 20, .tab = 16},
                                           geneva, 31);
    // Same colon filter as fName, since this text can end up in the new names as well.
    with->KeyDown = [this](std::string key) { return rfield_KeyDown(key); };
    AddControl(with);

    AddControl(
        kit::Label("st7", {.left = 21, .top = 112, .width = 65, .height = 20, .tab = 17}, kCommonStrings::kWith()));

    // A single-line field drawn 66 high.
    AddControl(kit::Field<SelectAllField>("fcom", {.left = 90, .top = 192, .width = 211, .height = 66, .tab = 18},
                                          geneva, 255));

    auto codes = kit::Box("ChangeTypeCHk", {.left = 92, .top = 340, .width = 204, .height = 20, .tab = 19},
                          Localization::kChangeTypeCreator());
    // Only enables or disables the two code fields; their text stays. With the box on, an empty
    // field still leaves that code unchanged.
    codes->Action = [this] { ChangeTypeCHk_Action(); };
    AddControl(codes);

    auto typeLabel = kit::Label("StaticText1", {.left = 92, .top = 368, .width = 92, .height = 20, .tab = 20},
                                kCommonStrings::kType());
    AddControl(typeLabel);

    // The type field lies over the right-hand part of its label and is the label's child, so
    // it comes first in the label's own tab order.
    auto type = kit::Field<SelectAllField>("Fmactype", {.left = 131, .top = 368, .width = 40, .height = 20, .tab = 0},
                                           geneva, 4);
    // Disabled until ChangeTypeCHk is turned on. The run counts bytes, not characters: "abcé" is
    // four characters but five bytes in UTF-8, so it is reported as a failure for each item it
    // reaches and not set.
    type->Enabled = false;
    // The label must exist and be added first, as it is the parent here. The field's place is
    // still given in window coordinates: 131 to 171 lies within the label's 92 to 184.
    AddControl(type, typeLabel.get());

    AddControl(kit::Label("StaticText2", {.left = 185, .top = 368, .width = 51, .height = 20, .tab = 21},
                          Localization::kCreator()));

    auto creator = kit::Field<SelectAllField>(
        "fmaccreator", {.left = 240, .top = 368, .width = 40, .height = 20, .tab = 22}, geneva, 4);
    creator->Enabled = false;
    AddControl(creator);
}

// Paired with RemoveWindow in Event_Close; without that call the manager would go on listing a
// closed window.
void BatchInfoWND::Event_Open() { WindowManager::AppendWindow(*this); }
void BatchInfoWND::Event_Close() { WindowManager::RemoveWindow(*this); }

// Nothing needs undoing, because the choices stay in the controls and the two date members until
// p1_Action copies them into a BatchChange.
void BatchInfoWND::p2_Action() { Close(); }

// Each accessor looks its control up by name on every call, so no member can go stale. The type
// asked for must fit what CreateControls built under that name.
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
