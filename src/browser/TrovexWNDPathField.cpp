// The path field and the snap-back button: going to a typed folder, and returning once to the
// folder last reached that way.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/ToolbarButton.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {
constexpr int32_t kSnapBackIcon = 176;
constexpr int32_t kSnapBackMask = 177;
}   // namespace

void TrovexWND::PathField_GoToFolder(fw::Ref<fw::FolderItem> folder)
{
    try {
        // The item is looked at on a worker (the disk may not answer): a file stands for the
        // folder it is in. A navigation begun meanwhile leaves this one.
        struct Target {
            bool there = false;
            FolderLook look;
        };
        const uint64_t before = navigationStep_;
        const Target target = ReadOnWorker<Target>([folder] {
            Target t;
            if (!FileCommands::FileIsOK(folder)) return t;
            t.there = true;
            t.look = FolderLook::Read(folder->Directory() ? folder : folder->Parent());
            return t;
        });
        if (Destroying() || Superseded(before)) return;
        // A path that names nothing beeps and leaves the typed text selected for the user to
        // correct or type over.
        if (!target.there || !target.look.exists) {
            fw::Beep();
            if (const auto field = PathField()) {
                field->SetFocus();
                field->SelStart = 0;
                field->SelLength = static_cast<int32_t>(fw::Len(field->Text()));
            }
            return;
        }
        folder = target.look.folder;
        const uint64_t step = BeginNavigation();
        SetCurrFolder(target.look, true, true);
        OpenTreeTo(folder);
        if (!ListInPane(step, folder)) return;
        PathField()->SetSnapBack(folder);
        btnSnapBAck()->enable(true);
        List1()->SetFocus();
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "PathField.GotoFolder");
    }
}

void TrovexWND::PathField_Open()
{
    auto field = PathField();
    field->AcceptFileDrop("any");
    field->AcceptFileDrop("APPL");
    field->AcceptFileDrop("TextFile");
}

void TrovexWND::btnSnapBAck_Open()
{
    auto button = btnSnapBAck();
    auto pictures = fw::App().ResourceFork();
    button->icon = pictures->GetPicture(kSnapBackIcon);
    button->mask = pictures->GetPicture(kSnapBackMask);
    button->HelpTag = Localization::kSnapBackHelp();
}

void TrovexWND::btnSnapBAck_Action()
{
    // The record was resolved on a worker: nil when its folder is gone.
    if (auto folder = PathField()->GetSnapBack()) PathField()->mGoToFolder(folder);
    // A snap-back is used once; the folder stays stored for the Go menu.
    btnSnapBAck()->enable(false);
}
