#pragma once

// One OK of the batch info changer, as a job apart from its window: it snapshots the pane's
// items by identity before it changes anything, then applies every chosen change to each of
// them exactly once, collects what failed, reports progress through one event and stops
// between items on a stop key. The window gathers the options and shows the report.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

class BatchChange {
public:
    enum Scope : int32_t { kFilesAndFolders = 0, kFilesOnly = 1, kFoldersOnly = 2, kSelectedOnly = 3 };
    enum NameOp : int32_t {
        kReplaceFirst = 0,
        kReplaceAll = 1,
        kAppend = 2,
        kPrepend = 3,
        kRemoveFirst = 4,
        kRemoveAll = 5
    };

    // What the window's controls say; every piece has a state that changes nothing.
    struct Options {
        int32_t scope = kFilesAndFolders;
        std::string find;   // empty: no rename
        int32_t nameOp = kReplaceFirst;
        std::string replacement;        // for the two Replace operations
        fw::Ref<fw::Date> createDate;   // nil: unchanged
        fw::Ref<fw::Date> modDate;      // nil: unchanged
        std::string comment;            // empty: unchanged
        bool changeFlags = false;
        bool visible = false;
        bool locked = false;
        bool changeCodes = false;
        std::string type;      // empty: unchanged
        std::string creator;   // empty: unchanged
    };

    // One change that the file system refused.
    struct Failure {
        std::string name;   // raw bytes of the item's name when it failed
        std::string what;   // which change, as the report names it
        int32_t code = 0;
    };

    explicit BatchChange(Options options);

    // The new name by the name operation: matches ignore case, Replace All and Remove All
    // are one left-to-right pass, and bytes outside a match stay as they were.
    static std::string NewName(const std::string& name, const std::string& find, const std::string& replacement,
                               int32_t nameOp);

    // Takes the items the run will visit, in the pane's order, before anything changes.
    void TakeSnapshot(const std::vector<BrowserHost::PaneItem>& items);
    size_t Count() const { return entries_.size(); }

    // Visits every item of the snapshot once; answers when done or stopped by a stop key.
    void Run();

    // Raised after each item: items visited so far, items in the snapshot.
    fw::Event<void(size_t done, size_t total)> Progress;

    const std::vector<Failure>& Failures() const { return failures_; }
    // Items not visited because a stop key ended the run.
    size_t Left() const { return left_; }
    // The folders of the items the run visited (raw paths), one entry each.
    const std::set<std::string>& ChangedFolders() const { return changedFolders_; }
    // The report: "" when nothing failed and the run was not stopped.
    std::string Report() const;
    // The code of the last failed rename, 0 when none failed.
    int32_t LastRenameError() const { return lastRenameError_; }

private:
    struct Entry {
        fw::Ref<fw::FolderItem> file;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool selected = false;
    };
    // A name to list in (or take out of) its folder's ".hidden" once the run is over.
    struct ListedName {
        std::string name;
        bool failed = false;   // its flag could not be written, and was reported
    };
    void ChangeFileinfo(Entry& entry);
    void SetVisible(const fw::FolderItem& item);
    void WriteHiddenLists();
    void Fail(const fw::FolderItem& item, const std::string& what, int32_t code);

    Options options_;
    std::vector<Entry> entries_;
    std::vector<Failure> failures_;
    std::set<std::string> changedFolders_;
    std::map<std::string, std::vector<ListedName>> hiddenLists_;   // by folder (raw path)
    size_t left_ = 0;
    int32_t lastRenameError_ = 0;
};
