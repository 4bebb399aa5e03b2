#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/fsys/Volumes.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ReadsDone.h"

using fw::New;
using Names = std::vector<std::string>;

namespace {

// Mount points whose servers went away: a status read of one, or of anything below it, made on
// another thread waits until LetGo. One made on the window's thread is recorded and let through,
// so that a window that would freeze fails the test instead of hanging it.
class DeadMounts {
public:
    explicit DeadMounts(Names points) : s_(std::make_shared<State>())
    {
        s_->points = std::move(points);
        fw::fsys::SetStatHook([s = s_, window = std::this_thread::get_id()](const std::string& path) {
            if (!s->Below(path)) return;
            std::unique_lock<std::mutex> lock(s->m);
            if (std::this_thread::get_id() == window) {
                s->onWindow.push_back(path);
                return;
            }
            s->held = true;
            s->cv.notify_all();
            s->cv.wait(lock, [&] { return s->letGo; });
        });
    }
    ~DeadMounts()
    {
        LetGo();
        fw::fsys::SetStatHook(nullptr);
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(s_->m);
        return s_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return s_->held; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->letGo = true;
        s_->cv.notify_all();
    }
    Names OnWindowThread() const
    {
        std::lock_guard<std::mutex> lock(s_->m);
        return s_->onWindow;
    }

private:
    struct State {
        Names points, onWindow;
        std::mutex m;
        std::condition_variable cv;
        bool held = false, letGo = false;
        bool Below(const std::string& path) const
        {
            return std::any_of(points.begin(), points.end(), [&](const std::string& p) {
                return path == p ||
                       (path.size() > p.size() && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/');
            });
        }
    };
    std::shared_ptr<State> s_;
};

// What a root's row shows of its record, and what finds its volume again.
std::string Fields(const FastFolderItem& r)
{
    std::ostringstream out;
    const auto key = r.NodeKey();
    out << r.Name << " folder=" << r.Directory << " volume=" << r.IsVolume << " visible=" << r.Visible
        << " ids=" << r.VolumeID << "/" << r.ParentID << "/" << r.FileID << " dates=" << std::fixed << r.CreationSeconds
        << "," << r.ModificationSeconds << " node=" << key.dev << ":" << key.ino;
    return out.str();
}

// A tree filling a window, as a browser window holds it.
struct TreeWindow {
    TreeWindow()
    {
        window = New<EmptyWindow>(300, 400);
        tree = Put<cFolderLister>(*window, 0, 0, 300, 400);
        tree->IconSize = 16;
        tree->SetView(0);
    }
    ~TreeWindow() { window->Close(); }
    Names Paths() const
    {
        Names out;
        for (int32_t i = 0; i <= tree->ListCount(); ++i) out.push_back(tree->Item(i)->FileRecord()->RecordedPath());
        return out;
    }
    fw::Ref<EmptyWindow> window;
    fw::Ref<cFolderLister> tree;
};

}   // namespace

// While a worker waits on a mount point that does not answer, the window lists the roots and
// draws them, in the list and in the icon view, without reading any mount point; the rows are
// the records a catalogue read of each volume's root gives, then the Trash.
TEST(TreeRootsTest, ListingAndDrawingTheRootsWaitOnNoMountPoint)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir dir;
    for (const char* d : {"disk", "shared", "bound"}) dir.Dir(d);
    if (!testfs::MountTmpfs(dir / "disk") || !testfs::BindMount(dir / "shared", dir / "bound"))
        return testfs::SkipInChild("cannot mount here");
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const Names dead{dir / "disk", dir / "bound"};

    // Read while every mount point answers.
    const Names volumes = fw::fsys::VolumeRoots();
    for (const auto& p : dead) ASSERT_NE(std::find(volumes.begin(), volumes.end(), p), volumes.end()) << p;
    std::vector<fw::Ref<FastFolderItem>> read;
    for (const auto& p : volumes) read.push_back(New<FastFolderItem>(New<fw::FolderItem>(p)));

    TreeWindow w;
    for (int32_t view : {0, 1}) {
        SCOPED_TRACE(view);
        w.tree->SetView(view);
        DeadMounts mounts(dead);
        std::thread worker([&] { fw::fsys::StatPath(dir / "disk/inside", false); });
        ASSERT_TRUE(mounts.WaitHeld());
        w.tree->ListSpecialFolder();
        ASSERT_TRUE(testsupport::ReadsDone(*w.tree));
        const Names listing = mounts.OnWindowThread();
        w.tree->PaintNow();
        Names drawing = mounts.OnWindowThread();
        drawing.erase(drawing.begin(), drawing.begin() + static_cast<std::ptrdiff_t>(listing.size()));
        mounts.LetGo();
        worker.join();
        EXPECT_EQ(listing, Names{});
        EXPECT_EQ(drawing, Names{});

        Names expected = volumes;
        expected.push_back(dir / "data/Trash/files");
        ASSERT_EQ(w.Paths(), expected);
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(volumes[i]);
            const auto row = w.tree->Item(static_cast<int32_t>(i));
            EXPECT_EQ(row->LastImageState(), DragPic::ImageState::Drawn);
            EXPECT_EQ(Fields(*row->FileRecord()), Fields(*read[i]));
        }
    }
}

// A volume's row, drawn from the volume list, still leaves the tree once the volume is
// unmounted or another is mounted over it.
TEST(TreeRootsTest, ARootWhoseVolumeWentLeavesTheTreeWhenDrawn)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> change;
    };
    const Case cases[] = {
        {"unmounted", [](const std::string& p) { return ::umount2(p.c_str(), 0) == 0; }},
        {"another mounted over it", [](const std::string& p) { return testfs::MountTmpfs(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir / c.what;
        dir.Dir(c.what);
        if (!testfs::MountTmpfs(disk)) return testfs::SkipInChild("tmpfs cannot be mounted here");
        TreeWindow w;
        w.tree->ListSpecialFolder();
        ASSERT_TRUE(testsupport::ReadsDone(*w.tree));
        Names before = w.Paths();
        ASSERT_NE(std::find(before.begin(), before.end(), disk), before.end());
        ASSERT_TRUE(c.change(disk));
        before.erase(std::find(before.begin(), before.end(), disk));
        // Drawing reads nothing: the row goes at the drawing after a worker's look found it gone.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            w.tree->PaintNow();
            return w.Paths() == before;
        })) << ::testing::PrintToString(w.Paths());
    }
}
