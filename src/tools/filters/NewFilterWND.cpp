/*
 * Builds the dialog and keeps its value controls in step with the chosen criterion. The popup row
 * decides whether the text field or the date button shows and how many characters may be typed,
 * and the same row decides what is taken from an item chosen through Same As. Text values end up
 * in e1 and dates in pDate. Text set by the window goes through SetValue, which bypasses the
 * typing limit that e1_TextChange applies to the user.
 */
#include "tools/filters/NewFilterWND.h"

#include "controls/EDateWND.h"
#include "controls/Kit.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/BinaryStream.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "strings/Localization.h"

namespace {

// Held weakly, so this variable does not keep a closed editor alive.
std::weak_ptr<NewFilterWND> gInstance;

// The most bytes of a PkgInfo file that are read: the package type and the creator code.
constexpr int64_t kPkgInfoBytes = 8;

}   // namespace

NewFilterWND::NewFilterWND() { Construct(); }
NewFilterWND::~NewFilterWND() = default;

fw::Ref<NewFilterWND> NewFilterWND::Instance()
{
    // Read before SharedWindow is called, because afterwards a fresh window could not be told from
    // one that was already there. The object may outlive its window while someone still holds it,
    // so IsOpen is asked as well.
    const auto open = gInstance.lock();
    const bool wasOpen = open && open->IsOpen();
    fw::Ref<NewFilterWND> w = fw::SharedWindow(gInstance);
    // Modal from the start, never first an ordinary window.
    if (!wasOpen) w->Show();
    return w;
}

void NewFilterWND::Show() { ShowModalReturning(); }

void NewFilterWND::Layout()
{
    kit::Apply(*this, {.title = Localization::kNewFilter(),
                       .placement = 3,
                       .width = 418,
                       .height = 163,
                       .liveResize = true,
                       .visible = false});
}

void NewFilterWND::CreateControls()
{
    auto description = kit::Label("s1", {.left = 20, .top = 14, .width = 364, .height = 30, .tab = 0},
                                  Localization::kNewFilterDesc(), {.size = 10}, {.multiline = true});
    AddControl(description);

    auto name = kit::Field("e2", {.left = 105, .top = 49, .width = 290, .height = 22, .tab = 1}, {}, kNameLimit);
    name->TextChange = [this] { e2_TextChange(); };
    AddControl(name);

    auto criterion = kit::Popup("p1", {.left = 20, .top = 83, .width = 156, .height = 20, .tab = 2});
    criterion->AddRows([] {
        std::vector<std::string> rows;
        const fw::Array<std::string> lines = fw::Split(Localization::kFilterOptions(), "\r");
        for (int64_t i = 0; i <= lines.Ubound(); ++i) rows.push_back(lines[i]);
        return rows;
    }());
    // Set before Change is attached: p1_Change works on e1, push1 and StaticText1, which are not
    // created yet at this point.
    criterion->ListIndex = kMacType;
    criterion->Change = [this] { p1_Change(); };
    AddControl(criterion);

    auto value = kit::Field("e1", {.left = 199, .top = 82, .width = 100, .height = 22, .tab = 3});
    // The field and the Select button share almost the same place (left 199 and 204, both 100
    // wide). Both start hidden, and p1_Change then shows one of them.
    value->Visible = false;
    value->TextChange = [this] { e1_TextChange(); };
    AddControl(value);

    auto ok =
        kit::Button("btnOK", {.left = 316, .top = 123, .width = 79, .height = 20, .tab = 4}, kCommonStrings::kOK());
    ok->Default = true;
    // Matches the empty name field; e2_TextChange enables the button once there is a name.
    ok->Enabled = false;
    ok->Action = [this] { btnOK_Action(); };
    AddControl(ok);

    AddControl(kit::Label("StaticText1", {.left = 185, .top = 83, .width = 20, .height = 20, .tab = 5}, "="));

    auto sameAs =
        kit::Button("push2", {.left = 310, .top = 82, .width = 88, .height = 21, .tab = 6}, Localization::kSameAs());
    sameAs->Action = [this] { push2_Action(); };
    AddControl(sameAs);

    auto cancel = kit::Button("PushButton3", {.left = 224, .top = 123, .width = 80, .height = 20, .tab = 7},
                              kCommonStrings::kCancel());
    cancel->Cancel = true;
    cancel->Action = [this] { PushButton3_Action(); };
    AddControl(cancel);

    auto select =
        kit::Button("push1", {.left = 204, .top = 82, .width = 100, .height = 20, .tab = 8}, kCommonStrings::kSelect());
    select->Visible = false;
    select->Action = [this] { push1_Action(); };
    AddControl(select);

    AddControl(
        kit::Label("s2", {.left = 20, .top = 50, .width = 73, .height = 20, .tab = 9}, Localization::kFilterName()));
}

void NewFilterWND::Event_Open()
{
    p1()->ListIndex = kMacType;
    // Called directly so that the controls are set up even if choosing the row already chosen
    // raises no Change. A second run does no harm, since p1_Change sets everything from the
    // current row.
    p1_Change();
    pDate = fw::New<fw::Date>();
}

// One character is enough, and a blank counts as one; clearing the name disables OK again.
void NewFilterWND::e2_TextChange() { btnOK()->Enabled = fw::Len(e2()->Text()) >= 1; }

// Resets everything to the plain state first, so each case sets just what differs from it and
// nothing is left over from the previous row. The text in e1 is kept across a change of criterion;
// a new limit takes effect at the next edit.
void NewFilterWND::p1_Change()
{
    e1()->Visible = false;
    push1()->Visible = false;
    valueLimit_ = 0;
    StaticText1()->Text = std::string("=");
    switch (p1()->ListIndex()) {
    case kMacType:
    case kMacCreator:
        e1()->Visible = true;
        valueLimit_ = 4;
        break;
    case kDateModified:
    case kDateCreated:
        StaticText1()->Text = std::string(">");
        push1()->Visible = true;
        break;
    // Size and extension values have no typing limit, so valueLimit_ stays 0.
    default:
        e1()->Visible = true;
        break;
    }
}

void NewFilterWND::e1_TextChange()
{
    // The change comes from SetValue, which records the accepted text itself. Without this test,
    // putting the old text back below would enter this handler again.
    if (settingValue_) return;
    const std::string now = e1()->Text();
    const int64_t length = fw::Len(now);
    // With limit 4 and "TEXT" accepted, a fifth character is refused, as 5 exceeds both. If the
    // window set 6 characters, deleting one gives 5, which is over the limit but not longer than
    // before, so it is accepted; typing a sixth again is then refused, as 6 exceeds 5.
    if (valueLimit_ > 0 && length > valueLimit_ && length > fw::Len(acceptedValue_)) {
        // Typing past the limit is refused; a longer value the window set stays editable.
        SetValue(acceptedValue_);
        return;
    }
    acceptedValue_ = now;
}

void NewFilterWND::SetValue(const std::string& text)
{
    settingValue_ = true;
    e1()->Text = text;
    settingValue_ = false;
    // Read back from the field, so the accepted text is what the field really holds.
    acceptedValue_ = e1()->Text();
}

// Nothing is built from the window's values yet: OK leaves it open as it is.
void NewFilterWND::btnOK_Action() {}

void NewFilterWND::push2_Action()
{
    // A package is a folder: the dialog must let one be chosen.
    fw::OpenDialog dialog;
    dialog.Filter = "any";
    dialog.CanChooseFolders = true;
    // A cancelled dialog gives nil and leaves the value as it was.
    if (const fw::Ref<fw::FolderItem> item = dialog.ShowModal()) TakeValueFrom(item);
}

void NewFilterWND::TakeValueFrom(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return;
    switch (p1()->ListIndex()) {
    case kMacType:
        // A package is a folder, so its type is not read from the item: a name ending in ".app",
        // in upper or lower case, gives "APPL", and for other packages the value stays unchanged.
        if (!FileCommands::IsPackage(item)) SetValue(item->MacType());
        else if (fw::EqualsCI(fw::Right(item->Name(), 4), ".app")) SetValue("APPL");
        break;
    case kMacCreator:
        // For a package the creator is looked up inside it; when that fails, e1 keeps its text.
        if (!FileCommands::IsPackage(item)) {
            SetValue(item->MacCreator());
        } else if (std::string creator; PackageCreator(item, creator)) {
            SetValue(creator);
        }
        break;
    case kDateModified:
        pDate = item->ModificationDate();
        break;
    case kDateCreated:
        pDate = item->CreationDate();
        break;
    case kSize:
        // Goes in as formatted size text, not as a bare byte count.
        SetValue(FileCommands::FormatFileSize(static_cast<double>(pluginkit::PhysicalFileTotalLengthMBS(item))));
        break;
    case kExtension:
        SetValue(FileCommands::ExtractExtension(item));
        break;
    default:
        break;
    }
}

bool NewFilterWND::PackageCreator(const fw::Ref<fw::FolderItem>& package, std::string& creator)
{
    const fw::Ref<fw::FolderItem> contents = package->Child("Contents");
    // PkgInfo is looked up only inside a usable Contents folder. Otherwise info is nil and passes
    // through the next test, so a missing folder and a missing file end in the same beep.
    const fw::Ref<fw::FolderItem> info = FileCommands::FileIsOK(contents) ? contents->Child("PkgInfo") : nullptr;
    // Only a regular file is opened, and only its first bytes are read: a FIFO or device
    // named PkgInfo is never waited on.
    const fw::Ref<fw::BinaryStream> stream = FileCommands::FileIsOK(info) ? info->OpenAsBinaryFile(false) : nullptr;
    if (!stream) {
        fw::Beep();
        return false;
    }
    const std::string text = stream->Read(kPkgInfoBytes);
    stream->Close();
    // Positions count from 1: in "APPLttxt" characters 1 to 4 are the type, and four from position
    // 5 give the creator "ttxt".
    creator = fw::Mid(text, 5, 4);
    return true;
}

void NewFilterWND::PushButton3_Action() { Close(); }

// The answer replaces pDate even when it is nil, so code that reads pDate must test it first.
void NewFilterWND::push1_Action() { pDate = EDateWND::Instance()->AskDate(pDate); }

// The names must match those given in CreateControls.
fw::Ref<fw::StaticText> NewFilterWND::s1() const { return ControlAs<fw::StaticText>("s1"); }
fw::Ref<fw::TextField> NewFilterWND::e2() const { return ControlAs<fw::TextField>("e2"); }
fw::Ref<fw::PopupMenu> NewFilterWND::p1() const { return ControlAs<fw::PopupMenu>("p1"); }
fw::Ref<fw::TextField> NewFilterWND::e1() const { return ControlAs<fw::TextField>("e1"); }
fw::Ref<fw::PushButton> NewFilterWND::btnOK() const { return ControlAs<fw::PushButton>("btnOK"); }
fw::Ref<fw::StaticText> NewFilterWND::StaticText1() const { return ControlAs<fw::StaticText>("StaticText1"); }
fw::Ref<fw::PushButton> NewFilterWND::push2() const { return ControlAs<fw::PushButton>("push2"); }
fw::Ref<fw::PushButton> NewFilterWND::PushButton3() const { return ControlAs<fw::PushButton>("PushButton3"); }
fw::Ref<fw::PushButton> NewFilterWND::push1() const { return ControlAs<fw::PushButton>("push1"); }
fw::Ref<fw::StaticText> NewFilterWND::s2() const { return ControlAs<fw::StaticText>("s2"); }
