#pragma once

// The scene of the tests of a folder whose disk does not answer: below a case's own folder, P
// holding the folders b and slow (slow holding x), shown in a browser window whose tree has P as
// its one root, expanded.

#include <cstdint>
#include <string>

#include "Access.h"
#include "ViewRows.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"

// P and slow of one case, made on the disk below `caseFolder`.
struct SlowFolderPlace {
    explicit SlowFolderPlace(const std::string& caseFolder) : p(caseFolder + "/P"), slow(p + "/slow")
    {
        testfs::MakeDir(caseFolder);
        for (const char* d : {"", "/b", "/slow", "/slow/x"}) testfs::MakeDir(p + d);
    }
    std::string p, slow;
};

// Makes P the window's tree's one root, expanded, and shows `shown` in the window, each once
// the tree's reads are in: False when they did not come.
inline bool ShowPlace(TrovexWND& w, const SlowFolderPlace& place, const std::string& shown)
{
    const auto tree = w.List1();
    tree->DeleteAllFiles();
    tree->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(place.p)), 1);
    tree->Expanded(0, true);
    if (!testsupport::ReadsDone(*tree)) return false;
    TrovexWNDTestAccess::ShowFolder(w, fw::FolderItem::FromPath(shown));
    return testsupport::ReadsDone(*tree);
}
