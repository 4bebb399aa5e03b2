#pragma once

// A browser window showing the fixture folder in its pane (list view), driven through the
// harness: presses on a row's name or beside it, keys at the focus, and the clock the views
// read standing still unless the test moves it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/model/DragPic.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/runtime/Time.h"
#include "support/TestHarness.h"
#include "ViewRows.h"

template <class Window = TrovexWND>
class PaneTestBase : public BrowserWorld {
protected:
    using Names = std::vector<std::string>;
    struct Point {
        int32_t x, y;
    };

    void SetUp() override
    {
        BrowserWorld::SetUp();
        dblTime_ = MGlobals::DblTime;
        MGlobals::DblTime = 30;
        fw::SetTicksForTesting([this] { return now_; });
        fw::SetPopUpAnswerForTesting([](fw::MenuItem&) { return fw::Ref<fw::MenuItem>(); });
        MakeFiles();
        w = fw::New<Window>(false);
        // The tree's roots are read on a worker: they are in before a test changes its rows.
        EXPECT_TRUE(TreeSettled(*w));
        Show(FixturePath());
        Pane()->SetView(0);
    }
    void TearDown() override
    {
        fw::SetModifiersForTesting(std::nullopt);
        fw::SetPopUpAnswerForTesting(nullptr);
        fw::SetTicksForTesting(nullptr);
        MGlobals::DblTime = dblTime_;
        MGlobals::ToPaste.Clear();
        w = nullptr;
        BrowserWorld::TearDown();
    }
    // Files the test adds to the fixture folder before the window lists it.
    virtual void MakeFiles() {}

    // As a path typed into the path field goes there.
    void Show(const std::string& path) { w->PathField_GoToFolder(fw::FolderItem::FromPath(path)); }
    fw::Ref<cFileLister> Pane() const { return w->CanvFileList(); }
    Names Rows() const { return PaneRows(*Pane()); }
    int32_t IndexOf(const std::string& name) const { return PaneIndexOf(*Pane(), name); }
    void Select(const std::string& name)
    {
        Pane()->RemoveAllSelections();
        Pane()->Selected(IndexOf(name), true);
    }
    Point OnName(const std::string& name) const
    {
        const auto pane = Pane();
        const auto item = pane->Item(IndexOf(name));
        const cRect r = item->GetTextRect();
        return {pane->Left + item->x + r.Left - pane->ScrollPositionX + 3,
                pane->Top + item->y + r.Top + r.Height / 2 - pane->ScrollPositionY};
    }
    Point OffName(const std::string& name) const
    {
        const auto pane = Pane();
        const auto item = pane->Item(IndexOf(name));
        return {pane->Left + item->x + 150 - pane->ScrollPositionX,
                pane->Top + item->y + item->Height / 2 - pane->ScrollPositionY};
    }
    Point EmptySpace() const { return {Pane()->Left + 30, Pane()->Top + Pane()->Height() - 10}; }
    void Press(Point p, Qt::MouseButton button = Qt::LeftButton)
    {
        fw::test::MouseDown(*w, p.x, p.y, button);
        fw::test::MouseUp(*w, p.x, p.y);
        now_ += 100;   // the next press is a new click
    }
    std::string Shown() const { return CurrentFolderPath(*w); }

    fw::Ref<Window> w;
    int32_t now_ = 100000;

private:
    int32_t dblTime_ = 0;
};
