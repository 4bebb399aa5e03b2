#pragma once

// The browser tests of a folder whose status reads the disk holds: a window over it, and what
// the window must go on doing while a worker waits on the held read.

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <string>

#include "Access.h"
#include "PaintCount.h"
#include "ViewRows.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "support/EventWait.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

// A shown browser window whose tree has the one root `root`, open, and that shows `shown`, every
// read of its tree done.
inline fw::Ref<TrovexWND> WindowShowing(const std::string& root, const std::string& shown)
{
    auto w = fw::New<TrovexWND>(false);
    w->Show();
    const auto tree = w->List1();
    EXPECT_TRUE(testsupport::ReadsDone(*tree));
    tree->DeleteAllFiles();
    tree->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(root)), 1);
    tree->Expanded(0, true);
    EXPECT_TRUE(testsupport::ReadsDone(*tree));
    TrovexWNDTestAccess::ShowFolder(*w, fw::FolderItem::FromPath(shown));
    EXPECT_TRUE(testsupport::ReadsDone(*tree));
    return w;
}

// While a worker waits on a read that the watch holds, the window goes on: a timer of the
// window's sees the read held, has the file pane paint and posts a key to the folder tree, waits
// for both, then lets the read go.
class WindowWhileHeld {
public:
    WindowWhileHeld(testsupport::StatWatch& watch, TrovexWND& w) : paints_(w.CanvFileList()->widget())
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, &watch, &w] {
            if (seen || !watch.Holding()) return;
            seen = true;
            poll_.stop();
            const auto pane = w.CanvFileList();
            const auto tree = w.List1();
            paints_.painted = 0;
            pane->widget()->update();
            painted = testsupport::WaitUntil([&] { return paints_.painted > 0; });
            tree->KeyPressed = false;
            tree->SetFocus();
            fw::test::PostKey(w, " ");
            keyTaken = testsupport::WaitUntil([&] { return tree->KeyPressed; });
            watch.LetGo();
        });
        poll_.start(1);
    }
    WindowWhileHeld(const WindowWhileHeld&) = delete;
    WindowWhileHeld& operator=(const WindowWhileHeld&) = delete;

    bool seen = false;       // a read was held
    bool painted = false;    // the pane painted while it was
    bool keyTaken = false;   // the tree took a key while it was

private:
    PaintCount paints_;
    QTimer poll_;
};
