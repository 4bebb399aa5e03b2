#pragma once

// What the two views of a browser window show, in forms a test states in one line.

#include <string>
#include <vector>

#include <QPoint>

#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"

// The tree's rows: each name indented by one "." per level below the first ("a .b ..c .d").
inline std::string TreeRows(const cFolderLister& tree)
{
    std::string out;
    for (int32_t i = 0; i <= tree.ListCount(); ++i) {
        if (!out.empty()) out += " ";
        // A row whose folder went since it was read names it so.
        const auto file = tree.GetFileRef(i);
        out += std::string(tree.GetItemDepth(i) - 1, '.') + (file ? file->Name() : std::string("<gone>"));
    }
    return out;
}

// The pane's rows as it names them, in row order.
inline std::vector<std::string> PaneRows(const cFileLister& pane)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i <= pane.ListCount(); ++i) out.push_back(pane.List(i));
    return out;
}

// The pane's row of that name; -1 when none.
inline int32_t PaneIndexOf(const cFileLister& pane, const std::string& name)
{
    for (int32_t i = 0; i <= pane.ListCount(); ++i)
        if (pane.List(i) == name) return i;
    return -1;
}

// The path of the window's current folder; "<none>" when it has none or it is gone.
inline std::string CurrentFolderPath(const TrovexWND& w)
{
    const auto folder = FileCommands::ResolveAlias(w.CurrFolder);
    return folder ? folder->NativePath() : std::string("<none>");
}

// The tree's row showing the folder at `path`, by the row's record; -1 when none does.
inline int32_t TreeRowOf(cFolderLister& tree, const std::string& path)
{
    for (int32_t i = 0; i <= tree.ListCount(); ++i)
        if (tree.Item(i)->GetNativeFileRecord()->RecordedPath() == path) return i;
    return -1;
}

// Scrolls the view to the row when it is out of sight, as a user does before clicking it: rows
// above it come and go while a test runs (a tree lists the shared temporary folder that holds the
// test's home, where other tests make and remove folders), and the view keeps its scroll meanwhile.
// The bars are fitted to the rows first: the view fits them when it draws, which rows that came in
// since have not waited for.
inline void ScrollToRow(DragCanvas& view, int32_t row)
{
    view.AdjustBars();
    const auto value = view.Layout().ListIndexScrollValue(row, view.ScrollPositionY);
    if (value && view.ScrollBarV) view.ScrollBarV->Value = *value;
}

// Where a user presses the row's name, in the coordinates of the window content holding the
// view, once the row is in sight.
inline QPoint OnRowName(DragCanvas& view, int32_t row)
{
    ScrollToRow(view, row);
    const auto item = view.Item(row);
    const cRect text = item->GetTextRect();
    return {view.Left + item->x + text.Left + 3 - view.ScrollPositionX,
            view.Top + item->y + item->Height / 2 - view.ScrollPositionY};
}

// Selects the pane's row of that name alone, with the focus in the pane; False when no row has it.
inline bool SelectPaneRow(TrovexWND& w, const std::string& name)
{
    const auto pane = w.CanvFileList();
    pane->SetFocus();
    const int32_t row = PaneIndexOf(*pane, name);
    if (row < 0) return false;
    const auto item = pane->Item(row);
    pane->RemoveAllSelections();
    pane->SelectFile(item, true);
    pane->ListIndex(item->SortOrder);
    return true;
}
