// The path field and the snap-back button: going to a typed folder, and returning once to the
// folder last reached that way.

#include "browser/TrovexWND.h"

#include "bars/PathField.h"
#include "bars/ToolbarButton.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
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
        // A path that names nothing beeps and leaves the typed text selected for the user to
        // correct or type over.
        if (!FileCommands::FileIsOK(folder)) {
            fw::Beep();
            if (const auto field = PathField()) {
                field->SetFocus();
                field->SelStart = 0;
                field->SelLength = static_cast<int32_t>(fw::Len(field->Text()));
            }
            return;
        }
        if (!folder->Directory()) folder = folder->Parent();
        const uint64_t step = BeginNavigation();
        SetCurrFolder(folder, true, true);
        List1()->ExpandParents(folder);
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
    auto folder = PathField()->GetSnapBack();
    if (FileCommands::FileIsOK(folder)) PathField()->mGoToFolder(folder);
    // A snap-back is used once; the folder stays stored for the Go menu.
    btnSnapBAck()->enable(false);
}
