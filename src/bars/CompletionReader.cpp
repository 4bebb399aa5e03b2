#include "bars/CompletionReader.h"

#include <utility>
#include <vector>

#include "bars/AutoCompleteList.h"
#include "bars/Completion.h"
#include "platform/fw/runtime/EventLoop.h"

CompletionReader::CompletionReader(std::weak_ptr<cAutoCompleteList> list, int64_t request, std::string folderPath,
                                   bool showInvisibles)
    : list_(std::move(list)), request_(request), folderPath_(std::move(folderPath)), showInvisibles_(showInvisibles)
{}

void CompletionReader::Event_Run()
{
    // Shared with the worker, which may outlive a thread that is killed while it waits.
    auto names = std::make_shared<std::vector<std::string>>();
    fw::RunOnWorkerThread(
        [names, path = folderPath_, show = showInvisibles_] {
            fw::WorkerCheckpoint();
            *names = Completion::ListSubfolders(path, show);
        },
        fw::WorkerWait::TakeInput);
    if (auto list = list_.lock()) list->ListingArrived(request_, std::move(*names));
}
