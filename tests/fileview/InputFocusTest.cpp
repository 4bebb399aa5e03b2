#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/AppShell.h"
#include "core/Appearance.h"
#include "fileview/DragCanvas.h"
#include "fileview/InputTestSupport.h"
#include "fileview/input/FileViewOwner.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"

using fw::New;
using fw::Ref;
using inputtest::Names;
using testfs::TempDir;
namespace ft = fw::test;

namespace {

// Fills a view with the folder's entries, in the order given.
void Fill(DragCanvas& v, const TempDir& dir, const Names& names)
{
    for (const auto& n : names) v.AddFile(New<FastFolderItem>(dir.Item(n)), 0);
    v.Resized(true);
    v.Update();
}

// A browser window stand-in: two views side by side, and a log of the window operations
// the views call. Its current folder is `current` while that is set.
class OwnerWindow : public fw::Window, public FileViewOwner {
public:
    OwnerWindow() { Construct(); }
    Ref<DragCanvas> Left, Right;
    Names calls;
    Ref<fw::FolderItem> current;

    void ToPasteFiles(bool cut) override { calls.push_back(cut ? "cut" : "copy"); }
    void PasteFiles(Ref<fw::FolderItem> destination) override { calls.push_back("paste:" + destination->NativePath()); }
    void PasteIntoCurrentFolder() override { calls.push_back("paste:" + (current ? current->NativePath() : "none")); }
    void AddLink(Ref<fw::FolderItem>, bool, int32_t) override { calls.push_back("link"); }

protected:
    void Layout() override
    {
        Width = 640;
        Height = 300;
    }
    void CreateControls() override
    {
        for (auto* v : {&Left, &Right}) {
            *v = New<DragCanvas>();
            (*v)->Left = v == &Left ? 0 : 320;
            (*v)->Top = 0;
            (*v)->Width = 320;
            (*v)->Height = 300;
            (*v)->IconSize = 16;
            AddControl(*v);
            (*v)->SetView(0);
        }
    }
};

// An application object that is also the application shell.
class ShellApp : public TestApp, public AppShell {};

// The Edit menu of the program's menu bar, enough for the commands to be chosen by name.
Ref<fw::MenuBar> EditMenuBar()
{
    auto bar = New<fw::MenuBar>();
    auto edit = New<fw::MenuItem>("Edit");
    edit->Name = "EditMenu";
    bar->Append(edit);
    for (const char* name : {"EditSelectAll", "EditCopy", "EditCut", "EditPaste"}) {
        auto item = New<fw::MenuItem>(name);
        item->Name = name;
        edit->Append(item);
    }
    return bar;
}

class InputFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* n : {"a", "b", "c", "d", "e"}) dir.File(n, "x");
        app = std::make_unique<ShellApp>();
        app->MenuBar = EditMenuBar();
        Appearance::cHighlightColor = fw::Color::FromValue(0x3875D7);
        Appearance::EvenRowsColor = fw::Color(255, 255, 255);
        Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
    }
    void TearDown() override
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        QCoreApplication::processEvents();
        app.reset();
    }
    Ref<OwnerWindow> Window()
    {
        auto w = New<OwnerWindow>();
        Fill(*w->Left, dir, {"a", "b", "c", "d", "e"});
        Fill(*w->Right, dir, {"a", "b", "c", "d", "e"});
        return w;
    }

    inputtest::FreshSettings settings;
    TempDir dir;
    std::unique_ptr<ShellApp> app;
};

using Paints = std::map<int32_t, int32_t>;

// Counts how often each item is painted, by index, into `counts`.
void CountPaints(DragCanvas& v, Paints& counts)
{
    v.RowBackGroundPaint = [&counts](Ref<fw::Graphics>, Ref<DragPic> item, int32_t, int32_t) {
        ++counts[item->SortOrder];
    };
}

// Waits until every row drawn has the look a worker reads of its file and the view has drawn
// what came in: a look coming in later draws its row again.
bool LooksIn(const DragCanvas& v)
{
    return testsupport::WaitUntil([&] {
        if (v.UpdatePending()) return false;
        for (int32_t i = 0; i <= v.ListCount(); ++i)
            if (v.Item(i)->LookPending()) return false;
        return true;
    });
}

}   // namespace

// Focus moves the selection between the two colours; one selected item repaints alone,
// several repaint the view; an empty view still changes its flag and raises its events.
TEST_F(InputFocusTest, FocusSwitchesTheSelectionColour)
{
    auto w = Window();
    auto& left = *w->Left;
    auto& right = *w->Right;
    Names events;
    left.StartGotFocus = [&] { events.push_back("start:" + std::to_string(left.HasFocus)); };
    left.GotFocus = [&] { events.push_back("got"); };
    left.LostFocus = [&] { events.push_back("lost"); };
    left.Selected(1, true);
    left.Selected(3, true);
    right.Selected(4, true);

    Paints leftPaints, rightPaints;
    CountPaints(left, leftPaints);
    left.SetFocus();
    EXPECT_TRUE(left.HasFocus);
    EXPECT_EQ(events, (Names{"start:1", "got"}));
    for (int32_t i : {1, 3}) EXPECT_FALSE(left.Item(i)->NotHasFocus);
    // Two selected: the whole view is redrawn once.
    EXPECT_EQ(leftPaints, (Paints{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    leftPaints.clear();
    CountPaints(right, rightPaints);
    right.SetFocus();
    EXPECT_FALSE(left.HasFocus);
    EXPECT_TRUE(right.HasFocus);
    EXPECT_EQ(events, (Names{"start:1", "got", "lost"}));
    for (int32_t i : {1, 3}) {
        EXPECT_TRUE(left.Item(i)->NotHasFocus);
        EXPECT_TRUE(left.Item(i)->Selected);
    }
    EXPECT_FALSE(right.Item(4)->NotHasFocus);
    // One selected, the last item: only it is repainted.
    EXPECT_EQ(rightPaints, (Paints{{4, 1}}));

    // An empty view.
    left.DeleteAllFiles();
    events.clear();
    left.SetFocus();
    EXPECT_TRUE(left.HasFocus);
    EXPECT_EQ(events, (Names{"start:1", "got"}));
}

// The focused and the not-focused selection, side by side, for a person to look at.
TEST_F(InputFocusTest, SelectionColoursPicture)
{
    auto w = Window();
    w->Left->Selected(1, true);
    w->Left->Selected(2, true);
    w->Right->Selected(1, true);
    w->Right->Selected(2, true);
    w->Right->SetFocus();
    w->Left->SetFocus();
    w->Left->PaintNow();
    w->Right->PaintNow();
    const QImage& focused = w->Left->BackingImage();
    const QImage& unfocused = w->Right->BackingImage();
    const int32_t y = w->Left->Item(1)->y + 10;
    EXPECT_EQ(focused.pixel(200, y) & 0xFFFFFF, 0x3875D7u);
    const QRgb grey = unfocused.pixel(200, y) & 0xFFFFFF;
    EXPECT_NE(grey, 0x3875D7u);
    EXPECT_NE(grey, 0xFFFFFFu);
    EXPECT_NE(grey, 0xEDF3FEu);
    // An unselected row keeps its stripe in both.
    EXPECT_EQ(focused.pixel(200, w->Left->Item(3)->y + 10) & 0xFFFFFF, 0xEDF3FEu);
    EXPECT_EQ(unfocused.pixel(200, w->Right->Item(3)->y + 10) & 0xFFFFFF, 0xEDF3FEu);
    EXPECT_TRUE(ft::SavePNG(*w, ft::BuildFolderPNG("fileview-input-focus")));
}

// The Edit items go to the focused view, which hands Copy, Cut and Paste to its window.
TEST_F(InputFocusTest, EditItemsFollowTheFocus)
{
    auto w = Window();
    w->current = dir.Item();
    w->Left->SetFocus();
    EXPECT_TRUE(ft::MenuEnabled("EditSelectAll"));
    EXPECT_TRUE(ft::ChooseMenu("EditSelectAll"));
    EXPECT_EQ(w->Left->SelCount(), 5);
    EXPECT_EQ(w->Right->SelCount(), 0);
    EXPECT_TRUE(w->Left->RunMenuHandler("EditCopy", 0));
    EXPECT_TRUE(w->Left->RunMenuHandler("EditCut", 0));
    EXPECT_TRUE(w->Left->RunMenuHandler("EditPaste", 0));
    EXPECT_EQ(w->calls, (Names{"copy", "cut", "paste:" + dir.path()}));

    // The view without the focus leaves every Edit item to the window and the application.
    w->calls.clear();
    for (const char* item : {"EditSelectAll", "EditCopy", "EditCut", "EditPaste"})
        EXPECT_FALSE(w->Right->RunMenuHandler(item, 0)) << item;
    EXPECT_EQ(w->Right->SelCount(), 0);
    EXPECT_EQ(w->calls, Names{});
}

// A view on a window that is no browser window sends Copy, Cut and Paste to the browser
// window activated last; with none they are not handled.
TEST_F(InputFocusTest, ViewOnAnotherWindowUsesTheMainWindow)
{
    EmptyWindow tool(300, 200);
    auto v = Put<DragCanvas>(tool, 0, 0, 300, 200);
    v->IconSize = 16;
    v->SetView(0);
    Fill(*v, dir, {"a", "b"});
    v->SetFocus();
    for (const char* item : {"EditCopy", "EditCut", "EditPaste"}) EXPECT_FALSE(v->RunMenuHandler(item, 0)) << item;

    auto main = Window();
    main->current = dir.Item();
    app->MainWin = main;
    EXPECT_TRUE(v->RunMenuHandler("EditCopy", 0));
    EXPECT_TRUE(v->RunMenuHandler("EditCut", 0));
    EXPECT_TRUE(v->RunMenuHandler("EditPaste", 0));
    EXPECT_EQ(main->calls, (Names{"copy", "cut", "paste:" + dir.path()}));
    app->MainWin = nullptr;
}

// At 100,000 items Select All and a Shift range over all of them repaint the view once.
TEST_F(InputFocusTest, LargeSelectionsRepaintOnce)
{
    auto w = Window();
    auto& v = *w->Left;
    v.DeleteAllFiles();
    auto record = New<FastFolderItem>(dir.Item("a"));
    v.NoUpdate = true;
    for (int32_t i = 0; i < 100000; ++i) v.AddFile(record, 0);
    v.Resized(true);
    v.NoUpdate = false;
    v.SetFocus();
    ASSERT_TRUE(LooksIn(v));

    Paints paints;
    CountPaints(v, paints);
    EXPECT_TRUE(v.RunMenuHandler("EditSelectAll", 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.SelCount(), 100000);
    EXPECT_EQ(paints[0], 1);
    EXPECT_EQ(paints[5], 1);

    // From the first row to the last: select row 0, scroll to the end, Shift-click the last.
    v.RemoveAllSelections();
    ft::Click(*w, 100, v.Item(0)->y + 5);
    v.ScrollPositionY = v.Item(99999)->y - 100;
    v.Update();
    ASSERT_TRUE(LooksIn(v));
    paints.clear();
    ft::MouseDown(*w, 100, 105, Qt::LeftButton, Qt::ShiftModifier);
    ft::MouseUp(*w, 100, 105);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.SelCount(), 100000);
    EXPECT_FALSE(v.NoUpdate);
    EXPECT_EQ(paints[99999], 1);
    EXPECT_EQ(paints[99995], 1);
    EXPECT_TRUE(v.IsConsistent());
}
