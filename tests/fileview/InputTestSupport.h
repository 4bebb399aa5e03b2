#pragma once

// What the file view input tests share: a folder pane window over a fixture folder in one
// view mode, a log of the events the view raises, points on items in window coordinates,
// and a tick clock the test moves by hand.

#include <cstdint>
#include <string>
#include <vector>

#include <Qt>

#include "core/MGlobals.h"
#include "fileview/DragCanvas.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Menu.h"
#include "fs/FastFolderItem.h"
#include "support/GuiFixture.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Ref.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/FileViewHarness.h"
#include "support/TestHarness.h"

namespace inputtest {

using Names = std::vector<std::string>;

// Settings read from an empty folder of their own, never the user's.
struct FreshSettings {
    testfs::TempDir folder;
    testfs::ConfigHome home{folder.path()};
};

// Ticks stand still at `now` until the test moves them; the double-click time is 30 ticks.
class TickClock {
public:
    TickClock() : dblTime_(MGlobals::DblTime)
    {
        MGlobals::DblTime = 30;
        fw::SetTicksForTesting([this] { return now; });
    }
    ~TickClock()
    {
        fw::SetTicksForTesting(nullptr);
        MGlobals::DblTime = dblTime_;
    }
    TickClock(const TickClock&) = delete;
    TickClock& operator=(const TickClock&) = delete;
    int32_t now = 100000;

private:
    int32_t dblTime_;
};

// The view's events as short texts, in the order raised.
inline void Record(DragCanvas& v, Names& log)
{
    auto name = [](const fw::Ref<fw::FolderItem>& f) { return f ? f->Name() : std::string("<nil>"); };
    // A contextual click shows the view's menu: nothing is chosen from it here.
    fw::SetPopUpAnswerForTesting([](fw::MenuItem&) { return fw::Ref<fw::MenuItem>(); });
    v.HideEditableCell = [&log] { log.push_back("hide"); };
    v.EditCell = [&log](fw::Ref<DragPic> item, int32_t, int32_t, int32_t, bool atOnce) {
        log.push_back(std::string(atOnce ? "rename:" : "arm:") + item->GetNativeFileRecord()->Name);
    };
    v.MouseDown = [&log](int32_t index, fw::Ref<DragPic>, int32_t, int32_t) {
        log.push_back("down:" + std::to_string(index));
        return true;
    };
    v.Change = [&log, name](fw::Ref<fw::FolderItem> f) { log.push_back("change:" + name(f)); };
    v.FileClicked = [&log, name](fw::Ref<fw::FolderItem> f) {
        log.push_back("clicked:" + name(f));
        return false;
    };
    v.OpenTab = [&log, name](fw::Ref<fw::FolderItem> f) { log.push_back("tab:" + name(f)); };
    v.FileDoubleClicked = [&log, name](fw::Ref<fw::FolderItem> f) { log.push_back("open:" + name(f)); };
    v.GoUpDir = [&log, name](fw::Ref<fw::FolderItem> f) { log.push_back("up:" + name(f)); };
}

// The selection as names, in selection order.
inline Names Selection(const DragCanvas& v)
{
    Names out;
    for (const auto& item : v.SelectedItems()) out.push_back(item->GetNativeFileRecord()->Name);
    return out;
}

// A folder pane window of 640 x 400 over `dir` in `mode`, icons sized for the mode, its
// events logged into `log`.
inline fw::Ref<fw::test::FileViewHarness> Pane(const testfs::TempDir& dir, int32_t mode, Names& log,
                                               int32_t height = 400)
{
    auto w = fw::New<fw::test::FileViewHarness>(mode, 640, height, mode == 3 ? 64 : (mode == 1 ? 32 : 16));
    w->List(dir.Item());
    Record(*w->View, log);
    return w;
}

// A folder tree filling the window, whose rows expand as a browser window expands them,
// with one root row (depth 1) for each of `roots` below `dir`; its events logged into `log`.
inline fw::Ref<cFolderLister> Tree(fw::Window& w, const testfs::TempDir& dir, const Names& roots, Names& log)
{
    auto tree = Put<cFolderLister>(w, 0, 0, w.Width, w.Height);
    tree->IconSize = 16;
    tree->SetView(0);
    cFolderLister* t = tree.get();
    tree->ExpandRow = [t](int32_t row) { t->ListFolder(t->GetFileRef(row), row, -1); };
    for (const auto& name : roots) tree->AddFile(fw::New<FastFolderItem>(dir.Item(name)), 1);
    Record(*tree, log);
    return tree;
}

// Points on item i in window coordinates (the view sits at the window's origin).
struct At {
    int32_t x, y;
};
inline At OnName(const DragCanvas& v, int32_t i)
{
    auto item = v.Item(i);
    const cRect r = item->GetTextRect();
    return {item->x + r.Left + 3 - v.ScrollPositionX, item->y + r.Top + r.Height / 2 - v.ScrollPositionY};
}
// Away from the name: the icon in the icon modes, the row's right part in the others.
inline At OffName(const DragCanvas& v, int32_t i)
{
    auto item = v.Item(i);
    if (v.View == 1 || v.View == 3)
        return {item->x + 82 - v.ScrollPositionX, item->y + item->iconSize / 2 - v.ScrollPositionY};
    return {item->x + (v.View == 4 ? 200 : 300) - v.ScrollPositionX, item->y + item->Height / 2 - v.ScrollPositionY};
}

}   // namespace inputtest
