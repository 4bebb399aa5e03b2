#pragma once

// What the drag, drop, spring-loading and contextual-menu tests share: an application object
// that is an AppShell, a folder pane window that plays a browser window (FileViewOwner) and
// records what it is asked, and a recorder of the drags the view starts.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <string>
#include <vector>

#include "core/AppShell.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "fileview/DragCanvas.h"
#include "fileview/ListingTestSupport.h"
#include "fileview/input/FileViewOwner.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Application.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/FileViewHarness.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

namespace droptest {

class ShellApp : public TestApp, public AppShell {};

// A folder pane in a window that answers for a browser window and records the calls.
class OwnerWindow : public listingtest::PaneWindow, public FileViewOwner {
public:
    explicit OwnerWindow(int32_t mode = 0, int32_t width = 400, int32_t height = 300) : PaneWindow(mode, width, height)
    {}

    std::vector<std::string> calls;
    void ToPasteFiles(bool cut) override { calls.push_back(cut ? "cut" : "copy"); }
    void PasteFiles(fw::Ref<fw::FolderItem> destination) override
    {
        calls.push_back("paste " + (destination ? destination->Name() : std::string("nil")));
    }
    void PasteIntoCurrentFolder() override { calls.push_back("paste here"); }
    void AddLink(fw::Ref<fw::FolderItem> item, bool allWindows, int32_t index) override
    {
        calls.push_back("link " + (item ? item->Name() : std::string("nil")) + (allWindows ? " all " : " one ") +
                        std::to_string(index));
    }
};

// The index of the row showing `name`, -1 when none.
inline int32_t IndexOf(const DragCanvas& view, const std::string& name)
{
    for (int32_t i = 0; i <= view.ListCount(); ++i)
        if (view.List(i) == name) return i;
    return -1;
}

// A point inside the row of item `index`, in the pane's (and window's) coordinates.
inline std::pair<int32_t, int32_t> RowPoint(DragCanvas& view, int32_t index)
{
    auto item = view.Item(index);
    return {item->x - view.ScrollPositionX + 30, item->y - view.ScrollPositionY + item->Height / 2};
}

// The drop the view took has ended: it goes on after the drag's events.
inline bool DropEnded(const DragCanvas& view)
{
    return testsupport::WaitUntil([&] { return !view.DropUnderWay(); });
}

// A drag carrying these files, as another view or program would send them.
inline fw::Ref<fw::DragItem> FileDrag(const std::vector<std::string>& paths)
{
    fw::Ref<fw::DragItem> drag;
    for (const auto& p : paths) {
        if (!drag) drag = fw::New<fw::DragItem>(0, 0, 10, 10);
        else drag->AddItem(0, 0, 10, 10);
        drag->FolderItem = fw::New<fw::FolderItem>(p);
    }
    return drag;
}

// Each test gets an AppShell application; windows left open are closed afterwards.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ShellApp>();
        fw::test::FileViewHarness::UseStartUpLook();
    }
    void TearDown() override
    {
        fw::test::DragLeave();
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        QCoreApplication::processEvents();
        app.reset();
    }
    std::unique_ptr<ShellApp> app;
};

}   // namespace droptest
