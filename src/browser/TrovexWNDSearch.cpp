// The search field of the browser window: its scope menu, starting a search by name on Return
// or Enter, stopping it from the clear button, and telling the user of a failed system call.

#include "browser/TrovexWND.h"

#include "tools/search/SearchTask.h"
#include "controls/NotifyingEditField.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "core/CarbonModule.h"
#include "fs/FileCommands.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

void TrovexWND::CNVRoundField_Open()
{
    auto field = CNVRoundField();
    field->Visible = CarbonModule::IsAquaPresent();

    field->AddListItem(Localization::kSearch());
    field->ListItemEnabled(0, false);
    for (const std::string& scope :
         {Localization::kLocalDisk(), Localization::kHome(), Localization::kSelection(), Localization::kEverywhere()}) {
        field->AddListItem(scope);
        field->ListItemIndent(field->ListCount() - 1, 1);
    }
    field->ListIndex(SearchTask::kLocalDisks);
}

bool TrovexWND::EdiRoundField_KeyDown(const std::string& key)
{
    if (key != "\r" && key != "\x03") return false;
    const std::string text = EdiRoundField()->Text;
    if (text.empty()) return false;

    const auto& newSearch = BrowserHost::Installed().searchTask;
    const fw::Ref<SearchTask> search = newSearch ? newSearch() : nullptr;
    if (!search) {
        // No search engine in this build: say so and leave the text for the user.
        BrowserHost::NotAvailable();
        return false;
    }
    if (!FilterWindowVisible) {
        // The hits go to the filter column: without one there is no search.
        if (!ShowFilterWindow()) return false;
        FilterWindowVisible = true;
    }
    // The earlier search would go on filling the list this one empties, out of reach of the
    // clear button.
    StopSearch();

    Searcher = search;
    search->FileName = text;
    search->theList = pFilterFolder ? pFilterFolder->FilterFileLst() : nullptr;
    search->searchMode = CNVRoundField()->ListIndex();
    if (search->searchMode == SearchTask::kSelection) {
        GetSelectedFiles();
        for (int64_t i = 0; i <= SelectedFiles.Ubound(); ++i) {
            // A record that no longer resolves stays as nil, so the search tells the user.
            search->searchFolders.Append(FileCommands::ResolveAlias(SelectedFiles[i]));
            fw::YieldToEventLoop();
        }
    }
    search->Arrows = ArrowsSearch();
    search->Run();
    return false;
}

bool TrovexWND::CNVRoundField_ClearClicked()
{
    StopSearch();
    return false;
}

void TrovexWND::CNVRoundField_ToolboxError(const std::string& message, int32_t code)
{
    fw::MsgBox("A toolbox error occurred." + fw::EndOfLine() + fw::EndOfLine() + message + ": " + fw::Str(code));
}
