#pragma once

// The plug-in kit's catalogue search: finds the items below a folder whose names contain a
// text, without regard to case. A walker on a worker OS thread reads the folders (never
// through a link, never opening a FIFO, device or socket, staying on the folder's mount,
// skipping what it cannot read) and hands its hits over in batches; the caller takes them one
// by one with SearchNext and Result.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

class CatSearchMBS {
public:
    // What SearchNext answers besides 0 (a hit in Result) and a positive "nothing yet".
    static constexpr int32_t kEnd = -39;            // no more items
    static constexpr int32_t kCannotSearch = -50;   // no folder was given to search

    CatSearchMBS();
    // Ends the walk: the worker stops at its next entry and keeps nothing of this object.
    ~CatSearchMBS();
    CatSearchMBS(const CatSearchMBS&) = delete;
    CatSearchMBS& operator=(const CatSearchMBS&) = delete;

    // Milliseconds SearchNext (and Search, while it opens the folder) waits for the worker
    // before answering; 0 answers at once.
    int32_t ResponseTimeout = 0;
    // The text to look for. Bytes that are not UTF-8 are compared as bytes.
    std::string Name;
    // True: a name matches when it contains Name; False: when it equals Name. Case is ignored
    // either way.
    bool PartialName = false;

    // Set before the first SearchNext, it is called on the walk's worker with each folder's
    // hits (the folder's path and the names found in it, in the order SearchNext gives them)
    // before they are handed out, so the caller can read there what it needs of them and its
    // own thread reads nothing of the file system. One folder's hits may come in several calls.
    std::function<void(const std::string& folder, const std::vector<std::string>& names)> ReadHits;

    // Sets the folder to search (each entry below it, at every depth with
    // allowRecursiveSearch) or a file (its own name is checked); a link stands for the item
    // it points to, whose path the hits then begin with. The item is looked at on a worker.
    // False when the item is gone or cannot be read, or does not answer within
    // ResponseTimeout; SearchNext then answers kEnd. The walk itself begins at the first
    // SearchNext, so Name can be set afterwards.
    bool Search(const fw::Ref<fw::FolderItem>& volume, bool allowRecursiveSearch);
    // After a Search that answered False: True when there is no item (none given, or a link
    // whose item is gone), False when the item could not be read or did not answer in time.
    bool NotFound() const { return notFound_; }
    // 0: one more item is in Result; kEnd: no more; kCannotSearch: Search was not called;
    // a positive value: none arrived within ResponseTimeout, ask again. With an empty Name
    // nothing is searched and the answer is kEnd.
    int32_t SearchNext();
    // The item of the last SearchNext that answered 0.
    fw::Ref<fw::FolderItem> Result() const { return result_; }

    struct Shared;

private:
    bool Start();

    std::shared_ptr<Shared> shared_;
    std::string rootPath_;
    bool recursive_ = true;
    bool searched_ = false;
    bool unanswered_ = false;   // the root did not answer in time
    bool notFound_ = false;
    bool started_ = false;
    std::vector<std::string> batch_;   // paths taken from the worker, handed out in order
    size_t taken_ = 0;
    fw::Ref<fw::FolderItem> result_;
};

// Whether `name` contains (or with `partial` False, equals) `folded`, a text already passed
// through fw::FoldedKey, without regard to case; ASCII names take a fast path. The matcher the
// search uses, exposed for its tests and its benchmark.
bool CatSearchNameMatches(std::string_view name, const std::string& folded, bool partial);

}   // namespace pluginkit
