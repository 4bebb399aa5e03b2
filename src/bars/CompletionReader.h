#pragma once

// The cooperative thread that reads a folder's subfolders for the completion list: the read
// runs on a worker while the window goes on taking keys and painting, and the names go to
// the list that asked, when it still exists and has asked for nothing newer, with whether the
// folder was still there once read.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/runtime/Thread.h"

class cAutoCompleteList;

class CompletionReader : public fw::Thread {
public:
    CompletionReader(std::weak_ptr<cAutoCompleteList> list, int64_t request, std::string folderPath,
                     bool showInvisibles);

protected:
    void Event_Run() override;

private:
    std::weak_ptr<cAutoCompleteList> list_;
    int64_t request_;
    std::string folderPath_;
    bool showInvisibles_;
};
