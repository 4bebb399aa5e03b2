// The batch info changer's OK: the checks before a run, the run over the front browser
// window's pane with the pane held still, one notice per changed folder, and the report.

#include <utility>

#include "host/BrowserHost.h"
#include "fs/FileCommands.h"
#include "info/batch/BatchChange.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"

void BatchInfoWND::p1_Action()
{
    BrowserHost* host = BrowserHost::Get();
    const fw::Ref<fw::Window> browser = host ? host->FrontBrowserWindow() : nullptr;
    if (!browser) {
        fw::MsgBox(Localization::kNoBrowserWindowOpened());
        return;
    }
    const fw::Ref<fw::FolderItem> folder = FileCommands::ResolveAlias(host->ListedFolder(*browser));
    if (!FileCommands::FileIsOK(folder)) {
        fw::MsgBox(Localization::kCantFindDirInTrovexWindow());
        return;
    }

    BatchChange::Options o;
    o.scope = spop()->ListIndex();
    o.find = fName()->Text();
    o.nameOp = pop2()->ListIndex();
    o.replacement = rfield()->Text();
    if (cpop()->ListIndex() > 0) o.createDate = createdate;
    if (mpop()->ListIndex() > 0) o.modDate = moddate;
    o.comment = fcom()->Text();
    o.changeFlags = c1()->Value();
    o.visible = fvisible()->Value();
    o.locked = flocked()->Value();
    o.changeCodes = ChangeTypeCHk()->Value();
    o.type = Fmactype()->Text();
    o.creator = fmaccreator()->Text();

    BatchChange run(o);
    run.TakeSnapshot(host->PaneItems(*browser));
    {
        // The pane would otherwise re-read and redraw after every rename the run makes.
        BrowserHost::PaneHold hold(host, browser);
        run.Run();
    }

    for (const std::string& path : run.ChangedFolders()) {
        const fw::Ref<fw::FolderItem> changed = fw::FolderItem::FromPath(path);
        const bool listed = browser->IsOpen() && changed->DeviceNumber() == folder->DeviceNumber() &&
                            changed->InodeNumber() == folder->InodeNumber();
        if (listed) {
            // The run changes dates and flags too, which a merge of names alone would miss.
            host->NotifyPaneOfChangedEntries(*browser);
        } else {
            FileCommands::NotifyFolderChange(changed);
        }
    }
    if (browser->IsOpen()) host->UpdatePane(*browser);

    if (!run.Failures().empty()) {
        Err = true;
        ErrNum = run.LastRenameError() != 0 ? run.LastRenameError() : run.Failures().back().code;
    }
    const std::string report = run.Report();
    if (!report.empty()) {
        fw::Beep();
        fw::MsgBox(report);
    }
    Close();
}
