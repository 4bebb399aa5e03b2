#pragma once

// The program's file list box: a list box in which every row stands for one file or folder.
// The file of each row lives in two arrays that run parallel to the rows; only the row
// operations below change rows, so the arrays stay in step. The list sorts its own rows when
// a heading is clicked, paints its rows in the theme's colours with each file's current name,
// and turns keys, drops and row drags into events of its own. Subclasses: ListFiles (one
// folder's items, ListFiles.h) and ListFolders (a folder tree, FolderList.h).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/runtime/LookSlots.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class ABetterListbox : public fw::Listbox {
public:
    // Columns of a row.
    static constexpr int32_t kColumnName = 0;
    static constexpr int32_t kColumnCreated = 1;
    static constexpr int32_t kColumnModified = 2;   // a folder tree keeps the row's depth here
    static constexpr int32_t kColumnSize = 3;
    static constexpr int32_t kColumnKind = 4;
    // Sort kinds of Sort.
    static constexpr int32_t kSortText = 0;
    static constexpr int32_t kSortNumber = 1;
    static constexpr int32_t kSortDate = 2;

    ABetterListbox();
    ~ABetterListbox() override;

    // --- properties ---
    int32_t lastKeyPressedAt = 0;   // ticks of the last type-ahead key
    std::string lastKeyPressed;     // the type-ahead prefix so far
    bool KeyPressed = false;
    int32_t c = 0;   // the column sorted last
    bool HasFocus = false;
    fw::Ref<pluginkit::MacAliasMBS> Folder;   // the folder a subclass listed last
    bool NoUpdate = false;                    // True while the rows are sorted or a folder is listed
    bool WithinTrovexWin = false;
    std::string SColumnWidths;   // ColumnWidths as the list opened

    // --- events ---
    fw::Event<void(int32_t row, fw::Ref<fw::FolderItem> file)> DropObject;
    fw::Event<void()> LeftArrowPressed;
    fw::Event<void()> RightArrowPressed;
    fw::Event<void()> LostFocus;
    fw::Event<void()> DeleteKey;
    fw::Event<void()> InitProps;
    fw::Event<void()> GotFocus;

    // --- sorting ---
    // Sorts every row by the column as text, number or date; ascending unless descending.
    virtual void Sort(int32_t column, int32_t kind, bool descending);

    // --- selection and look-ups ---
    virtual void selectall();
    virtual int32_t FindItem(int32_t start, const std::string& text, int32_t column);
    virtual int32_t FindRevItem(int32_t start, const std::string& text, int32_t column);
    virtual int32_t ListRowHeight();
    virtual bool IsSelected(int32_t row);
    virtual void SelectItem(int32_t row, bool selected);

    // --- rows ---
    virtual void RemoveFile(int32_t row);
    virtual void RefreshRow(int32_t row);
    // The row's file: the item the row was made of, where it stands now (renamed in its
    // folder too), found by the row's saved record; nil when that item is no longer in that
    // folder, whatever now stands under its name, and for a row out of range.
    virtual fw::Ref<fw::FolderItem> GetFileRef(int32_t row);
    // The item `listed` records, where it stands now as GetFileRef finds it: at `kept` (where
    // the row last found it) or the recorded path while it is there, else renamed in its
    // folder; nil when it is no longer in that folder. Reads no program state: any thread may
    // call it.
    static fw::Ref<fw::FolderItem> FindListed(const fw::fsys::ItemRecord& listed, const std::string& kept = {});
    // The row's saved record (the item's path and identity as listed, and its folder's);
    // False for a row out of range.
    bool GetFileRecord(int32_t row, fw::fsys::ItemRecord& out) const;
    virtual void DeleteAllFiles();
    // A row for an existing file at the end; a vanished file adds nothing, nil raises.
    virtual void AddFile(const fw::Ref<fw::FolderItem>& file, bool asFolder);
    // What a row shows of its file, read in one go without the list box, so that a caller may
    // read it on a worker; the columns 1 to 4 are read where `columns` says they show.
    struct RowFacts {
        bool exists = false, directory = false, alias = false;
        bool columns[4] = {false, false, false, false};
        std::string cells[4];   // created, modified, size, kind
        std::string saveInfo;
    };
    RowFacts ColumnsToRead();
    static void ReadRow(const fw::Ref<fw::FolderItem>& file, RowFacts& facts);
    // The row AddFile(file, False) makes, from what was read of the file.
    void AddReadFile(const fw::Ref<fw::FolderItem>& file, const RowFacts& facts);
    virtual void InsertFile(int32_t row, const fw::Ref<fw::FolderItem>& file);
    virtual void AddFile(const fw::Ref<fw::FolderItem>& file);
    // Drops the array entries of a row the list box removes by itself (a collapse).
    virtual void RemoveFileRef(int32_t row);
    // The first row from start on that shows the same file-system object; -1 when none.
    virtual int32_t FindFileInList(int32_t start, const fw::Ref<fw::FolderItem>& file);
    virtual int32_t GetColumnSize(int32_t column);
    virtual bool IsColumnVisible(int32_t column);
    virtual double ReturnNumFromBytes(const std::string& text);
    virtual bool UpdateFileInfo(int32_t row);
    virtual void InsertFileInCorrectLoc(const fw::Ref<fw::FolderItem>& file, const fw::Ref<fw::FolderItem>& reference);
    virtual void GetFileInfo(const fw::Ref<fw::FolderItem>& file, int32_t row);
    virtual void OpenInList2(const fw::Ref<fw::FolderItem>& folder);
    virtual void UpdateProperties();

    // --- drag-over tracking (window coordinates) ---
    virtual void DragOverRow(int32_t row) {}
    virtual void DragExitRow(int32_t row) {}
    virtual void DragEnterRow(int32_t row) {}
    virtual void ScrollDown(int32_t row) {}
    virtual void ScrollUp(int32_t row) {}
    virtual void DragEnter() {}
    virtual void DragExit() {}
    virtual void DragOver(int32_t x, int32_t y);

    // The row the drag-over tracking marks as the drop target, -1 for none.
    int32_t DropTarget() const { return DroppedIndex; }
    // The number of rows the arrays hold (the same as ListCount while the rows are in step).
    int32_t FileCount() const { return static_cast<int32_t>(FolderItems.Count()); }
    // A look of a painted row's file is still to come in (tests wait for it, then paint again).
    bool LooksPending() const;

    // Type-ahead clock in ticks (tests replace it); nil restores fw::Ticks.
    static void SetTicksSource(std::function<int32_t()> ticks);

protected:
    // NoUpdate is True for the scope and False again on every way out.
    class NoUpdateScope {
    public:
        explicit NoUpdateScope(ABetterListbox& list) : list_(list) { list_.NoUpdate = true; }
        ~NoUpdateScope() { list_.NoUpdate = false; }
        NoUpdateScope(const NoUpdateScope&) = delete;
        NoUpdateScope& operator=(const NoUpdateScope&) = delete;

    private:
        ABetterListbox& list_;
    };
    // The automatic wait cursor is off for the scope: the list's steps are quick.
    struct WaitCursorOff {
        WaitCursorOff();
        ~WaitCursorOff();
        WaitCursorOff(const WaitCursorOff&) = delete;
        WaitCursorOff& operator=(const WaitCursorOff&) = delete;
    };

    // --- the handlers of the list box's events ---
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual void Event_MouseMove(int32_t x, int32_t y);
    virtual bool Event_CellKeyDown(int32_t row, int32_t column, const std::string& key) { return false; }
    virtual void Event_CellLostFocus(int32_t row, int32_t column);
    virtual bool Event_CellClick(int32_t row, int32_t column, int32_t x, int32_t y) { return false; }
    virtual bool Event_CellTextPaint(const fw::Ref<fw::Graphics>& g, int32_t row, int32_t column, int32_t x, int32_t y);
    virtual bool Event_CellBackgroundPaint(const fw::Ref<fw::Graphics>& g, int32_t row, int32_t column);
    virtual void Event_Open();
    virtual void Event_LostFocus();
    virtual void Event_DropObject(const fw::Ref<fw::DragItem>& drag, int32_t action);
    virtual void Event_MouseEnter();
    virtual void Event_GotFocus();
    virtual bool Event_SortColumn(int32_t column);
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_EnableMenuItems();
    virtual bool Event_DragRow(const fw::Ref<fw::DragItem>& drag, int32_t row);
    virtual bool _EditSelectAll_Action();

    // --- sorting ---
    virtual void aSort(int32_t first, int32_t last, int32_t direction);
    virtual void dSort(int32_t first, int32_t last, int32_t direction);
    virtual void swap(int32_t rowA, int32_t rowB);
    virtual void nSort(int32_t first, int32_t last, int32_t direction);
    virtual int32_t BinarySearch(const fw::Ref<fw::FolderItem>& file);

    // The type-ahead step of KeyDown: selects the first row whose file name starts with the
    // prefix typed so far.
    void TypeAhead(const std::string& key);
    // Columns 1 to 4 of a row, each when visible.
    void WriteInfoColumns(int32_t row, const fw::Ref<fw::FolderItem>& file);
    void WriteInfoColumns(int32_t row, const RowFacts& facts);

    fw::Array<std::string> FileRecords;
    int32_t CurrentDepth = 0;
    int32_t DroppedIndex = 0;
    int32_t COunter = 0;
    int32_t LastDraggedIndex = 0;
    fw::Array<fw::Ref<fw::FolderItem>> FolderItems;

private:
    // Taken over from the list box: these events reach neither subclasses nor holders.
    using fw::Listbox::CellBackgroundPaint;
    using fw::Listbox::CellClick;
    using fw::Listbox::CellKeyDown;
    using fw::Listbox::CellLostFocus;
    using fw::Listbox::CellTextPaint;
    using fw::Listbox::DragRow;
    using fw::Listbox::EnableMenuItems;
    using fw::Listbox::KeyDown;
    using fw::Listbox::MouseEnter;
    using fw::Listbox::MouseMove;
    using fw::Listbox::MouseUp;
    using fw::Listbox::Open;
    using fw::Listbox::SortColumn;

    // Sorts rows first..last by keys made once per row and moves them in one step.
    void SortRange(int32_t first, int32_t last, int32_t direction, int32_t kind);

    // What a worker read of a row's file for painting the row: whether it is still there (where
    // it stands now, renamed in its folder too), its name, kind and label, and the icon made of
    // them. Each painting of a row wants a fresh one; the row is painted from its cells until
    // one is in, and a look that differs from the row's last one paints the row again.
    struct RowLook {
        bool there = false, folder = false;
        std::string name, path;
        int32_t label = 0;
        fw::Ref<fw::Picture> icon;
        bool Same(const RowLook& o) const
        {
            return there == o.there && folder == o.folder && name == o.name && path == o.path && label == o.label;
        }
    };
    using LookSlot = fw::LookSlot<RowLook>;
    // What the worker looks for a row's file by: its saved record and where the row kept it.
    struct LookPlace {
        std::string record, kept;
    };
    static RowLook ReadRowLook(const LookPlace& place);
    // The 16 x 16 icon with the file's label.
    static fw::Ref<fw::Picture> RowIcon(const std::string& path, bool folder, int32_t label);
    // The row was painted: its look is read afresh, with those of the other rows painted now.
    const LookSlot& WantLook(int32_t row);
    void ReadWantedLooks();
    void ReadLooks(std::vector<std::pair<std::shared_ptr<LookSlot>, LookPlace>> jobs);
    void RefreshRowsOf(const LookSlot& slot);
    // By the row's saved record, which stays with the row whatever moves it.
    std::map<std::string, std::shared_ptr<LookSlot>> looks_;
    std::vector<std::pair<std::shared_ptr<LookSlot>, LookPlace>> wanted_;
    bool lookReadPosted_ = false;
    // Clears DroppedIndex and redraws the row it marked.
    void ClearDropTarget();
};
