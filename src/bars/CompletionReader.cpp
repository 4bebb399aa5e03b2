/*
 * Runs one folder listing on a worker and delivers it to the list together with the request
 * number, by which the list recognises an outdated answer.
 */
#include "bars/CompletionReader.h"

#include <memory>
#include <utility>
#include <vector>

#include "bars/AutoCompleteList.h"
#include "bars/Completion.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/runtime/EventLoop.h"

CompletionReader::CompletionReader(std::weak_ptr<cAutoCompleteList> list, int64_t request, std::string folderPath,
                                   bool showInvisibles)
    : list_(std::move(list)), request_(request), folderPath_(std::move(folderPath)), showInvisibles_(showInvisibles)
{}

void CompletionReader::Event_Run()
{
    // Shared with the worker, which may outlive a thread that is killed while it waits.
    struct Answer {
        std::vector<std::string> names;
        bool there = false;
    };
    auto answer = std::make_shared<Answer>();
    fw::RunOnWorkerThread(
        [answer, path = folderPath_, show = showInvisibles_] {
            fw::WorkerCheckpoint();
            answer->names = Completion::ListSubfolders(path, show);
            // Tested after the listing, so a folder that vanished during the read counts as gone,
            // and its empty result is not taken for a folder without subfolders.
            answer->there = FileCommands::FileIsOK(fw::New<fw::FolderItem>(path));
        },
        fw::WorkerWait::TakeInput);
    // Locked only after the wait, since the list may have been destroyed meanwhile.
    if (auto list = list_.lock()) list->ListingArrived(request_, std::move(answer->names), answer->there);
}
