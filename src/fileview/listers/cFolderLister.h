#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/threads/OpenFoldersReader.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

// The folder tree of a browser window: a file view whose rows are folders, the mounted
// volumes and then the Trash at depth 1. Expanding a row raises ExpandRow, which the owner
// answers with ListFolder; collapsing removes the rows below and remembers which of them
// were open (SubDirs), for the owner to open again when the row's rows are in. The tree
// watches the folder of every row it lists open: a change reported for one (by another
// program or announced by this one) brings that row's sub-folder rows in line with the disk.
// Every folder is read on a worker (OpenFoldersReader) while the window goes on, user input
// included; the rows come in when the read does. So are the roots, and the folders a path
// opening or a followed folder names are looked at on a worker too: nothing of the tree
// waits on the disk on the window's thread.
class cFolderLister : public DragCanvas {
public:
    cFolderLister();
    ~cFolderLister() override;

    // A row was expanded. The owner has its sub-folders read with ListFolder(folder, row, -1)
    // and, once they are in, expands again the folders the row's SubDirs names and empties it.
    fw::Event<void(int32_t row)> ExpandRow;

    // Replaces the rows by the roots: each mounted volume that exists, then the Trash. The
    // roots are read on a worker; the rows change when they are in, then `listed` runs. A path
    // opening begun meanwhile waits for them.
    void ListSpecialFolder(std::function<void()> listed = {});
    // Replaces the rows by the folder's sub-folders, read on a worker, as ListSpecialFolder does.
    void ListRootFolder(const fw::Ref<fw::FolderItem>& folder);
    // Marks the row expanded and starts reading the folder's sub-folders, which go in below
    // the row when the read comes in, while the row still shows its folder and no newer read
    // of it began; then `listed` runs. A read that fails shows its status. `insert` 0 reads
    // nothing. A row that does not exist raises NilObjectException.
    void ListFolder(const fw::Ref<fw::FolderItem>& folder, int32_t row, int32_t insert,
                    std::function<void()> listed = {});
    // What an owner gives ListFolder to run once the row's rows are in: it expands again the
    // folders the row's SubDirs names now (inode numbers on the row's volume) that have rows
    // below the row showing that folder then, and empties that row's SubDirs. The folders
    // named after one it expands are handed on to that row's SubDirs, to be looked for when
    // its rows are in: being deeper down, they have no rows yet.
    std::function<void()> RememberedFoldersOpener(int32_t row);
    using DragCanvas::Expanded;
    // True raises ExpandRow for a collapsed row; False collapses an expanded one. A failure
    // beeps and goes no further.
    void Expanded(int32_t row, bool value) override;
    // Expands every row on the way down to the folder, the folder's own too, and selects
    // the folder's row; a level without a row (hidden, a package) is passed over. Each level
    // opens when the read of the one above came in; a newer opening, or a selection changed
    // meanwhile (the user moved on), ends it where it is. Rows that still show those folders at
    // a former place (a move not read yet) go first, so that the rows open where they went as
    // those were.
    void ExpandParents(const fw::Ref<fw::FolderItem>& folder);
    // Starts bringing the sub-folder rows of the folder's open row, if it has one, in line
    // with the disk, as a change reported for it does; the rows below an open folder renamed
    // come back once its folder was read again under the new name. The folder's identity is
    // read on a worker.
    void FollowFolder(const fw::Ref<fw::FolderItem>& folder);
    // The same for every open row, top to bottom (after the invisibles setting changed).
    void FollowAllFolders();
    // A row its owner put in below an open one (a folder a drop or the pane found new): when it
    // shows a folder whose open row went, it opens as that row was, its rows read on a worker.
    void RowPutIn(int32_t row);
    // Runs `look` on a worker, then `then` on the window's thread unless the tree closed
    // meanwhile: what the owner reads of a folder chosen in the tree (`look` reads the disk and
    // no program state; what it found goes to `then` through what both hold). Counted among the
    // tree's reads, so that whoever waits for them waits for this too.
    void LookThen(std::function<void()> look, std::function<void()> then);
    // How many folders the tree watches now.
    size_t WatchedFolders() const { return watches_.size(); }
    // True while every open row's live watch has told all it heard (tests wait for it).
    bool WatchesQuiet();
    // An open row that goes (its folder moved, renamed above, taken out by the program) keeps
    // what was open and selected below it, for the folder's row to open as it was when it comes
    // in below an open row: for this many rows at most, and for this long.
    static constexpr size_t kDroppedKept = 32;
    static constexpr std::chrono::minutes kDroppedFor{10};
    // True while a read of a folder is under way, its rows are going in (which may yield), or a
    // path opening waits for one.
    bool Reading() const
    {
        return !reads_.empty() || !relists_.empty() || opening_.has_value() || landing_ > 0 || !looks_.empty() ||
               roots_.number != 0;
    }
    // The number of the latest read asked for, and whether a read numbered up to `number`, a
    // listing or a path opening is still to come in: a test waits for the reads it caused, not
    // for a moment when a folder that keeps changing is not being read.
    uint64_t ReadsAskedFor() const { return readsBegun_; }
    bool ReadingUpTo(uint64_t number) const;
    // The nearest row at or above startRow that shows the folder; -1 when none does.
    int32_t FindRevItem(int32_t startRow, const fw::Ref<fw::FolderItem>& folder);
    // The same by the identity (device, inode) each row's folder was listed with: reads nothing.
    int32_t FindRevItem(int32_t startRow, uint64_t device, uint64_t inode) const;
    // As ExpandParents, but the folder's own row is only marked expanded, not listed, and
    // the tree is not redrawn. Answers the folder's row when a row shows that path already,
    // else -1 (the row is selected and marked when the path's reads came in).
    int32_t ExpandParentsAndSelectFolder(const fw::Ref<fw::FolderItem>& folder);

protected:
    void Closing() override;
    // A row's folder as it was listed: a read of the folder above tells when it went.
    fw::Ref<fw::FolderItem> InputFileOf(DragPic& row, bool checked) override;

private:
    using FolderKey = std::pair<uint64_t, uint64_t>;   // device, inode
    // The readers of renamed folders, first so that they go last: a reader killed while its
    // worker waits on the disk lets events run, which must find no watch of this tree.
    std::vector<std::unique_ptr<OpenFoldersReader>> readers_;
    void Collapse(int32_t row);
    // Starts watching the folder of an open row.
    void Watch(int32_t row);
    // The open row of the folder with that identity, -1 when none.
    int32_t OpenRowOf(const FolderKey& key) const;
    // The row showing that very record (RowOf) when it is open; -1 when none.
    int32_t OpenRowOf(const fw::Ref<FastFolderItem>& record) const;
    // The first row at or below `start` whose folder was listed at that path (the disk is not
    // looked at); -1 when none.
    int32_t RowShowingPath(int32_t start, const std::string& path) const;
    // The first row at or below `start` showing the folder with that identity; -1 when none.
    int32_t RowOfFolder(int32_t start, const FolderKey& key) const;
    void OpenRememberedFolders(const fw::Ref<FastFolderItem>& folder, const std::string& remembered, uint64_t device);
    // Runs `read` on a worker and `then` with its answer on the window's thread, once the
    // answer is in, while the tree still exists and is not closed.
    template <class Answer>
    void ReadThen(std::function<Answer()> read, std::function<void(Answer)> then);
    // Starts reading the folders of the open rows with these identities; each read is merged
    // into its row when it comes in. `number` gives the reads a number taken already.
    void ReadOpenRows(const std::vector<FolderKey>& keys, uint64_t number = 0);
    // Notes a read of the open row's folder as its latest and answers its number; a read
    // that it replaces hands on whether to show a failure and what to run once listed.
    // A read asked for while one is under way, or while the folder's rows are read again after
    // a rename, answers 0: it begins when that one is in, a listing as a listing. `number` gives
    // a read put off so its number.
    uint64_t BeginRead(const FolderKey& key, int32_t row, bool listing, std::function<void()> listed,
                       uint64_t number = 0);
    // Whether a read of the folder, or of its rows after a rename, is under way or waits for one.
    bool ReadUnderWay(const FolderKey& key) const { return reads_.count(key) || relists_.count(key); }
    // Starts one reader for the folders of these rows and the folders open below them; a folder
    // being read already is read so once that read is in.
    void RelistRenamedRows(const std::vector<RenamedRow>& renamed);
    void StartReader(std::vector<OpenFoldersReader::Folder> folders);
    // What a read of the folder waits for on its worker: its watch going in; nil when unwatched.
    std::function<void()> WatchSetUp(const FolderKey& key) const;
    // A reader's rows came in: each folder's go below its row while that row still shows the
    // folder read and no newer read of it began; renamed open folders are read again.
    friend class OpenFoldersReader;
    void OpenFoldersRead(const std::vector<OpenFoldersReader::Folder>& folders, std::vector<OpenFolderRows> read);
    void KeepWatchesToOpenRows();
    // The row of the folder that holds the row's folder; -1 for a root.
    int32_t RowAbove(int32_t row) const;
    // An open row is going from the view: what was open and selected below it is kept, and
    // when a drawing found its folder gone where it was read, the folder above is read again.
    void OpenRowGoing(int32_t row);
    // Keeps what was open and selected below an open row that went, forgetting the oldest kept.
    void KeepDropped(const RenamedRow& going);
    // Opens again, as they were, the closed rows below open ones that show folders whose open
    // rows went (found again in their folder, or moved to another), and forgets what was kept
    // too long ago.
    void ReopenDroppedRows(std::vector<RenamedRow>& reopened);
    void ReopenDroppedRows(std::vector<RenamedRow>& reopened, int32_t first, int32_t last);
    // Empties the tree and starts reading the roots on a worker: `read` runs there and answers
    // them, in name order once in when `sort`.
    void ReadRoots(std::function<Items()> read, bool sort, std::function<void()> listed);
    // Starts opening the rows from the volume's root down to the folder; the folder's own row
    // is expanded too when `expandFolder`, else only marked. Answers the folder's row when the
    // opening is over at once, else -1.
    int32_t OpenPathTo(const fw::Ref<fw::FolderItem>& folder, bool expandFolder);
    // One level of a path: the folder and its identity, as it was looked at.
    struct Level {
        fw::Ref<fw::FolderItem> folder;
        FolderKey key;
    };
    // The folder and each folder above it up to its volume's root, as far as they exist. Reads
    // the disk: a worker calls it.
    static std::vector<Level> LevelsOf(const fw::Ref<fw::FolderItem>& folder);
    // The levels of the path opening numbered `number` came in.
    void OpenPathLevels(uint64_t number, std::vector<Level> levels);
    // Takes the path opening on as far as the rows read allow; answers the folder's row when
    // it ended there, else -1.
    int32_t GoOnOpeningPath();
    // Whether GoOnOpeningPath, called now, takes a step and draws the tree.
    bool OpeningDrawsNext() const;
    int32_t StepOpeningPath();
    // Whether the path opening still waits for the reads of the folders that show its folders at
    // a former place; the first call asks for them.
    bool WaitsForFormerPlace();
    int32_t EndOpeningPath(int32_t row);
    // The folder of the selected row, none when no row is: by identity, since a row's file
    // moves to another cell as rows above it come and go.
    std::optional<FolderKey> SelectedFolder() const;

    std::map<FolderKey, std::unique_ptr<pluginkit::FolderChangedNotificationMBS>> watches_;
    // What runs once a read of a folder is in, and what is read of it after that one.
    // A change reported while a read is under way is read once that one is in (`again`, with
    // the number it was given): a folder that changes faster than it can be read still gets
    // its rows, and is read at most once at a time. So is a listing asked for meanwhile
    // (`againListing`): it takes `listed` and the failure to show on to the read that follows.
    struct ReadAfter {
        std::function<void()> listed;
        uint64_t again = 0;
        bool againListing = false;
    };
    // The latest read begun of each open folder that has one under way: its number, the row's
    // record when it began, whether it is the row's listing (which shows a failure, and after
    // which the folder is watched) and what comes after it.
    struct Read : ReadAfter {
        uint64_t number = 0;
        fw::Ref<FastFolderItem> record;
        bool listing = false;
    };
    std::map<FolderKey, Read> reads_;
    uint64_t readsBegun_ = 0;
    // A path being opened level by level: the levels from the target (first) up to its
    // volume's root (`resolving` while a worker looks at them), how many levels are left,
    // where the next level is looked for and the row of the level above it (nil at the roots),
    // whether that row was read again for the next level, the record of the row whose read it
    // waits for (files move between cells; the record goes with its file) and the folder it
    // left selected, with that row's record: another one selected meanwhile is the user moving
    // on, the selected row going with its folder is not.
    // A row listed a moment before its folder got a new sub-folder shows it only once the
    // change is reported (~150 ms later): a level missing below an open row is looked for
    // again in a new read of that row before it is passed over (hidden, a package).
    struct PathOpening {
        uint64_t number = 0;
        bool resolving = false;
        std::vector<Level> chain;
        size_t left = 0;
        int32_t start = 0;
        bool expandFolder = true;
        fw::Ref<FastFolderItem> above;
        bool reread = false;
        fw::Ref<FastFolderItem> waitingOn;
        std::optional<FolderKey> selected;
        fw::Ref<FastFolderItem> selectedRow;
        // The open rows holding rows that show folders of the path where they no longer are
        // (moved, or below a folder moved, and not read so yet): their reads come in before the
        // first step, so that the rows at the new place open as the ones that went were. Looked
        // for once (`formerLooked`).
        bool formerLooked = false;
        std::vector<fw::Ref<FastFolderItem>> former;
    };
    // Notes the row chosen now in the opening, to tell a choice made later.
    void NoteChoice(PathOpening& o) const;
    // Whether another row was chosen since the opening noted the choice: the user moved on.
    bool ChoseAnother(const PathOpening& o) const;
    std::optional<PathOpening> opening_;
    uint64_t openingsBegun_ = 0;
    bool openingStep_ = false;
    int32_t landing_ = 0;   // reads whose rows are going in now
    // Renamed open folders being read again: the number of the read under way (0 while it waits
    // for the folder's read under way to come in), whether the folder is to be read so again once
    // it is in (`more`: renamed again meanwhile), the row's record, and what was open and
    // selected below the row. What else is asked meanwhile is read after it, as for a Read; what
    // a read that came in meanwhile was to run once listed runs once this one is in.
    struct Relist : ReadAfter {
        uint64_t number = 0;
        bool more = false;
        fw::Ref<FastFolderItem> record;
        std::vector<FolderKey> open, selected;
    };
    std::map<FolderKey, Relist> relists_;
    // Open rows that went from the view, by their folder: the folder as its row had it (an inode
    // number given to a folder made later is not that folder), what was open and selected below
    // the row, and when it went. A row of that folder that comes in below an open row opens as
    // it was, wherever the folder went: a move keeps a folder's identity. At most kDroppedKept
    // are kept, none longer than kDroppedFor.
    struct Dropped {
        fw::fsys::ItemIdentity identity;
        std::vector<FolderKey> open, selected;
        uint64_t order = 0;
        std::chrono::steady_clock::time_point when;
    };
    std::map<FolderKey, Dropped> dropped_;
    uint64_t droppedCount_ = 0;
    // The numbers of the looks at the disk under way on workers (FollowFolder's, LookThen's).
    std::set<uint64_t> looks_;
    // The roots being read: the number of the latest listing (0 none) and what runs once in.
    struct Roots {
        uint64_t number = 0;
        std::function<void()> listed;
    };
    Roots roots_;
    bool closed_ = false;
    // Gone with the tree: a worker's answer that comes later finds it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
