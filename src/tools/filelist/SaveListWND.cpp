/*
 * Builds the save-list window and carries out one save from it. OpenFor brings up the shared
 * window and ties it to a browser window; SaveBut_Action then asks for a target, turns the
 * controls into FileListWriter settings, takes the pane's items and runs the writer. The writer
 * calls back after each item, and the callback moves the bar, lets events through and reports a
 * user's stop. As events run in the middle of a save, saving_ guards against a second save and
 * against closing the window.
 */
#include "tools/filelist/SaveListWND.h"

#include <vector>

#include "host/BrowserHost.h"
#include "controls/Kit.h"
#include "core/StdAlert.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"
#include "tools/filelist/FileListWriter.h"

namespace {

// Weak, so this variable alone does not keep a closed window alive.
std::weak_ptr<SaveListWND> gInstance;

// Everything that stays untouchable while a list is written, and comes back on every way out.
class SavingState {
public:
    // Keeps references only, so it has to end before the window does. The flag goes up before the
    // controls change.
    explicit SavingState(SaveListWND& w, bool& flag) : w_(w), flag_(flag)
    {
        flag_ = true;
        Set(true);
    }
    // Runs on a normal end, a stop, a failure or an exception alike, so the window cannot be left
    // locked.
    ~SavingState()
    {
        flag_ = false;
        Set(false);
    }
    // A copy would unlock the window when it was destroyed, while the first one still stood for a
    // running save.
    SavingState(const SavingState&) = delete;
    SavingState& operator=(const SavingState&) = delete;

private:
    // One function for both directions, so whatever is switched off at the start is switched back
    // at the end. The bar returns to 0 both times and the next run starts empty.
    void Set(bool saving)
    {
        w_.SaveBut()->Enabled = !saving;
        w_.CancelBut()->Enabled = !saving;
        w_.Progress()->Value = 0;
        w_.Progress()->Visible = saving;
        w_.StopLbl()->Visible = saving;
    }
    SaveListWND& w_;
    bool& flag_;
};

}   // namespace

// Construct is called from this class's own constructor because virtual calls made here reach its
// Layout and CreateControls; during the base constructor they would not.
SaveListWND::SaveListWND() { Construct(); }
SaveListWND::~SaveListWND() = default;

fw::Ref<SaveListWND> SaveListWND::Instance() { return fw::SharedWindow(gInstance); }

// Ties the window to the latest caller even if it was open already. A save under way is not
// affected, as it took its items before writing began.
void SaveListWND::OpenFor(fw::Window& browser)
{
    fw::Ref<SaveListWND> w = Instance();
    w->SetBrowserWindow(&browser);
    w->Show();
}

// Held weakly, so this window does not keep the browser window alive; null clears the tie.
// shared_from_this requires that the browser window is already owned by a shared_ptr.
void SaveListWND::SetBrowserWindow(fw::Window* browser)
{
    browser_ = browser ? std::weak_ptr<fw::Window>(browser->shared_from_this()) : std::weak_ptr<fw::Window>();
}

// Takes the tied window if it still exists and is open; a closed one may still be held by another
// owner, so the lock alone is not enough. Otherwise the front browser window steps in, and without
// a host the result is null, which callers must check.
fw::Ref<fw::Window> SaveListWND::BrowserWindow() const
{
    if (auto w = browser_.lock(); w && w->IsOpen()) return fw::Ref<fw::Window>(w);
    BrowserHost* host = BrowserHost::Get();
    return host ? host->FrontBrowserWindow() : nullptr;
}

void SaveListWND::Layout()
{
    kit::Apply(*this, {.title = Localization::kSaveFileList(),
                       .placement = 3,
                       .width = 288,
                       .height = 246,
                       .resizeable = true,
                       .maximizeButton = true});
}

// The name given to each control is the one its accessor at the end of the file looks up, so the
// two must change together.
void SaveListWND::CreateControls()
{
    AddControl(kit::Box("ChkModeDate", {.left = 20, .top = 71, .width = 130, .height = 26, .tab = 0},
                        Localization::kDateModified()));

    auto save =
        kit::Button("SaveBut", {.left = 199, .top = 206, .width = 69, .height = 20, .tab = 1}, kCommonStrings::kSave());
    save->Default = true;
    save->Action = [this] { SaveBut_Action(); };
    AddControl(save);

    AddControl(kit::Label("FormatLbl", {.left = 20, .top = 14, .width = 52, .height = 19, .tab = 2}, "Format:"));

    auto sep = kit::Popup("SepPop", {.left = 74, .top = 13, .width = 194, .height = 21, .tab = 3});
    // One row per line of the localized text.
    const fw::Array<std::string> rows = fw::Split(fw::ReplaceAll(Localization::kFormatOptions(), "\n", "\r"), "\r");
    // Ubound is the last index, hence <=. Skipping empty pieces lets a translation use \n, \r or
    // \r\n: the last turns into two \r with an empty piece between them. A \r at the end of the
    // text adds no blank row either.
    for (int64_t i = 0; i <= rows.Ubound(); ++i)
        if (!rows[i].empty()) sep->AddRow(rows[i]);
    // Set before Change is attached, so this line cannot run SepPop_Change, which looks up
    // CharField and CharLbl before they have been made. Those two are therefore disabled by hand
    // below, to match row 0.
    sep->ListIndex = 0;
    sep->Change = [this] { SepPop_Change(); };
    AddControl(sep);

    auto cancel = kit::Button("CancelBut", {.left = 118, .top = 206, .width = 69, .height = 20, .tab = 4},
                              kCommonStrings::kCancel());
    cancel->Cancel = true;
    cancel->Action = [this] { CancelBut_Action(); };
    AddControl(cancel);

    AddControl(kit::Box("ChkCreatDate", {.left = 20, .top = 93, .width = 130, .height = 26, .tab = 5},
                        Localization::kDateCreated()));

    auto field = kit::Field<SelectAllField>("CharField", {.left = 145, .top = 41, .width = 123, .height = 20, .tab = 6},
                                            {.size = 10}, 5);
    field->AcceptTabs = true;
    field->Enabled = false;
    AddControl(field);

    auto charLabel =
        kit::Label("CharLbl", {.left = 74, .top = 42, .width = 66, .height = 20, .tab = 7}, Localization::kCharacter());
    charLabel->Enabled = false;
    AddControl(charLabel);

    AddControl(
        kit::Box("ChkSize", {.left = 20, .top = 117, .width = 130, .height = 26, .tab = 8}, Localization::kSize()));
    AddControl(
        kit::Box("ChkKind", {.left = 20, .top = 142, .width = 130, .height = 26, .tab = 9}, Localization::kKind()));
    AddControl(kit::Box("ChkComment", {.left = 20, .top = 168, .width = 130, .height = 26, .tab = 10},
                        Localization::kComment()));
    AddControl(kit::Box("ChkLocation", {.left = 156, .top = 71, .width = 130, .height = 26, .tab = 11},
                        Localization::kLocation()));
    AddControl(kit::Box("ChkVisible", {.left = 156, .top = 93, .width = 130, .height = 26, .tab = 12},
                        Localization::kVisibility()));
    AddControl(kit::Box("ChkLocked", {.left = 156, .top = 117, .width = 130, .height = 26, .tab = 13},
                        Localization::kLocked()));
    AddControl(kit::Box("ChkType", {.left = 156, .top = 142, .width = 130, .height = 26, .tab = 14},
                        Localization::kMacType()));
    AddControl(kit::Box("ChkCreator", {.left = 156, .top = 168, .width = 130, .height = 26, .tab = 15},
                        Localization::kMacCreator()));

    auto progress = fw::NewControl<fw::ProgressBar>("Progress", 16, 20, 209, 90, 14);
    // The scale that the progress callback in SaveBut_Action counts in; change both together.
    progress->Maximum = 1000;
    // SavingState shows the bar and the stop label for the length of a save.
    progress->Visible = false;
    AddControl(progress);
    auto stop = kit::Label("StopLbl", {.left = 20, .top = 228, .width = 248, .height = 16, .tab = 17},
                           Localization::kControlPeriodOrEscToStop(), {.size = 10});
    stop->Visible = false;
    AddControl(stop);
}

void SaveListWND::Event_Open() {}

// True refuses the close. The progress callback yields to the event loop, so a close request can
// arrive while SaveBut_Action is still running and using this window and its controls.
bool SaveListWND::Event_CancelClose(bool)
{
    // A list being written finishes or is stopped first.
    return saving_;
}

void SaveListWND::SepPop_Change()
{
    // Index 2 is the third line of kFormatOptions, the one choice that uses the typed separator.
    const bool other = SepPop()->ListIndex() == 2;
    CharField()->Enabled = other;
    CharLbl()->Enabled = other;
}

void SaveListWND::CancelBut_Action() { Close(); }

// Leaves in one of four ways: without a host or browser window it beeps and closes, without a
// target it closes, after a full write it closes, and after a failure or a stop it stays open so
// the user can try again with the same settings.
void SaveListWND::SaveBut_Action()
{
    // Events run during a save, so this can be entered again before the first call has returned.
    if (saving_) return;
    BrowserHost* host = BrowserHost::Get();
    // This reference keeps the browser window alive through the save dialog and up to the reading
    // of its pane.
    fw::Ref<fw::Window> browser = BrowserWindow();
    if (!host || !browser) {
        fw::Beep();
        Close();
        return;
    }

    fw::SaveAsDialog dialog;
    dialog.PromptText = Localization::kSelectSaveListLocation();
    // A folder that is gone gives no suggestion rather than a wrong one.
    fw::Ref<fw::FolderItem> folder = FileCommands::ResolveAlias(host->CurrFolder(*browser));
    if (FileCommands::FileIsOK(folder)) dialog.SuggestedFileName = folder->DisplayName() + ".txt";
    fw::Ref<fw::FolderItem> target = dialog.ShowModal();
    if (!target) {
        Close();
        return;
    }

    FileListWriter writer;
    const int32_t row = SepPop()->ListIndex();
    // Row 0 gives a tab and row 1 a comma; any other index takes the typed text as it stands,
    // which may be longer than one character.
    writer.separator = row == 0 ? std::string("\t") : row == 1 ? std::string(",") : CharField()->Text();
    // Must follow the order of FileListWriter::Column, since the loop below pairs them by index:
    // boxes[2], ChkSize, sets kSize. A box out of place would silently write the wrong column, and
    // as the loop runs to the size of columns, a new column needs its box here too.
    const fw::Ref<fw::CheckBox> boxes[] = {ChkModeDate(), ChkCreatDate(), ChkSize(),   ChkKind(), ChkComment(),
                                           ChkLocation(), ChkVisible(),   ChkLocked(), ChkType(), ChkCreator()};
    for (size_t c = 0; c < writer.columns.size(); ++c) writer.columns[c] = boxes[c]->Value();

    // The pane's items as they are now: an item gone by its turn gives an empty line.
    std::vector<fw::Ref<fw::FolderItem>> items;
    // Collected before writing starts, because the callback lets events run and the pane may
    // change meanwhile.
    for (const BrowserHost::PaneItem& item : host->PaneItems(*browser)) items.push_back(item.file);

    FileListWriter::Result result;
    {
        // The inner block ends this object before the code below calls Close; with saving_ still
        // true, Event_CancelClose would refuse.
        SavingState state(*this, saving_);
        writer.progress = [this](int64_t done, int64_t total) {
            // Scales to the bar's 1000 steps, multiplying first because integer division would
            // otherwise give 0 until the end: 3 of 8 items gives 3000 / 8 = 375.
            Progress()->Value = static_cast<int32_t>(total > 0 ? done * 1000 / total : 1000);
            // Gives the window a chance to redraw and the stop keys a chance to arrive before
            // UserCancelled is asked; its answer goes back to Write, where true discards the new
            // file.
            fw::YieldToEventLoop();
            return fw::UserCancelled();
        };
        result = writer.Write(target, items);
    }
    if (result == FileListWriter::Result::Written) {
        Close();
        return;
    }
    // A stop was the user's own choice, so it passes without a message.
    if (result == FileListWriter::Result::Failed) StdAlert::STDMsg(Localization::kCantCreateTextFile());
}

// The accessors look the control up by name on each call and hold no pointers. A name that differs
// from the one in CreateControls still compiles, so a mismatch shows only at run time.
fw::Ref<fw::CheckBox> SaveListWND::ChkModeDate() { return ControlAs<fw::CheckBox>("ChkModeDate"); }
fw::Ref<fw::PushButton> SaveListWND::SaveBut() { return ControlAs<fw::PushButton>("SaveBut"); }
fw::Ref<fw::StaticText> SaveListWND::FormatLbl() { return ControlAs<fw::StaticText>("FormatLbl"); }
fw::Ref<fw::PopupMenu> SaveListWND::SepPop() { return ControlAs<fw::PopupMenu>("SepPop"); }
fw::Ref<fw::PushButton> SaveListWND::CancelBut() { return ControlAs<fw::PushButton>("CancelBut"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkCreatDate() { return ControlAs<fw::CheckBox>("ChkCreatDate"); }
fw::Ref<SelectAllField> SaveListWND::CharField() { return ControlAs<SelectAllField>("CharField"); }
fw::Ref<fw::StaticText> SaveListWND::CharLbl() { return ControlAs<fw::StaticText>("CharLbl"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkSize() { return ControlAs<fw::CheckBox>("ChkSize"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkKind() { return ControlAs<fw::CheckBox>("ChkKind"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkComment() { return ControlAs<fw::CheckBox>("ChkComment"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkLocation() { return ControlAs<fw::CheckBox>("ChkLocation"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkVisible() { return ControlAs<fw::CheckBox>("ChkVisible"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkLocked() { return ControlAs<fw::CheckBox>("ChkLocked"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkType() { return ControlAs<fw::CheckBox>("ChkType"); }
fw::Ref<fw::CheckBox> SaveListWND::ChkCreator() { return ControlAs<fw::CheckBox>("ChkCreator"); }
fw::Ref<fw::ProgressBar> SaveListWND::Progress() { return ControlAs<fw::ProgressBar>("Progress"); }
fw::Ref<fw::StaticText> SaveListWND::StopLbl() { return ControlAs<fw::StaticText>("StopLbl"); }
