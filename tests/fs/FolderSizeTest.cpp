/*
 * Runs the folder size thread in its two modes, writing to a text label or filling in the rows of
 * a list, and compares the outcome with du or with fixed texts. A test sets the thread's fields
 * first, then calls Run, then lets WaitUntilDone turn the event loop until the thread has ended,
 * and only then reads the results. View and Row stand in for the file view: they count the calls
 * they get, and their callbacks can stop the thread in the middle of its work.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "fs/FolderSize.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/controls/StaticText.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {

// Events run at least once, even if the thread has already ended. After ten seconds it returns
// without failing, so a stuck thread shows up in the caller's expectations.
void WaitUntilDone(const fw::Ref<FolderSize>& t)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        fw::DoEvents(5);
    } while (t->State() != fw::Thread::NotRunning && std::chrono::steady_clock::now() < end);
}

// Allocated space in bytes, including the folder's own blocks, rather than the sum of file
// lengths. stoll reads the leading number and stops at the tab before the path.
int64_t DuBytes(const std::string& path)
{
    std::string out;
    RunProgram({"du", "-s", "-B1", path}, &out);
    return std::stoll(out);
}

std::string Grouped(int64_t n)
{
    std::string s = std::to_string(n), out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3 left, giving 1,234,567. The test on i keeps 123456 from starting
        // with a comma.
        if (i && (s.size() - i) % 3 == 0) out += ',';
        out += s[i];
    }
    return out;
}

// A size of -1 marks a row not sized yet; the thread leaves other values alone.
struct Row : FolderSizeRow {
    double size;
    bool dir;
    fw::Ref<fw::FolderItem> file;
    Row(double s, bool d, const std::string& p) : size(s), dir(d), file(fw::FolderItem::FromPath(p)) {}
    double FileSize() const override { return size; }
    void SetFileSize(double b) override { size = b; }
    bool IsDirectory() const override { return dir; }
    fw::Ref<fw::FolderItem> File() const override { return file; }
};

struct View : FolderSizeList {
    std::vector<fw::Ref<Row>> rows;
    fw::Ref<FolderSize> thread;
    int refreshed = 0, killed = 0;
    std::function<void()> onRefresh;
    // Answers the last index, not the number of rows: 2 for three rows and -1 for none.
    int32_t ListCount() override { return static_cast<int32_t>(rows.size()) - 1; }
    fw::Ref<FolderSizeRow> Item(int32_t i) override
    {
        return i < 0 || i >= static_cast<int32_t>(rows.size()) ? nullptr
                                                               : fw::Ref<FolderSizeRow>(rows[static_cast<size_t>(i)]);
    }
    void RefreshPic(const fw::Ref<FolderSizeRow>&) override
    {
        ++refreshed;
        if (onRefresh) onRefresh();
    }
    void KillFolderSizeCounter() override
    {
        ++killed;
        // The thread is stopped through this reference, so Stop has to come before the reference
        // is dropped.
        if (thread) thread->Stop();
        thread = nullptr;
    }
};

}   // namespace

TEST(FolderSizeTest, LabelModeWritesSizeAndItemCount)
{
    TempDir dir;
    MakeDir(dir / "f");
    WriteFile(dir / "f/a", RandomBytes(10000));
    MakeDir(dir / "f/sub");
    WriteFile(dir / "f/sub/b", RandomBytes(5000));
    auto label = fw::New<fw::StaticText>();
    label->Text = std::string("Calculating Size...");
    auto t = fw::New<FolderSize>();
    t->sText = label;
    t->sFIle = fw::FolderItem::FromPath(dir / "f");
    t->Run();
    WaitUntilDone(t);
    const std::string text = label->Text;
    // The items are a, sub and sub/b. The folder f itself is not counted as an item, though its
    // blocks are part of the size.
    EXPECT_NE(text.find("(" + Grouped(DuBytes(dir / "f")) + " bytes) for 3 Items"), std::string::npos) << text;
}

TEST(FolderSizeTest, ALabelWhoseWalkFailsShowsTheUnknownSize)
{
    TempDir dir;
    auto label = fw::New<fw::StaticText>();
    // The starting text differs from the expected one, so a label that was never written would
    // fail the test.
    label->Text = std::string("Calculating Size...");
    auto t = fw::New<FolderSize>();
    t->sText = label;
    t->sFIle = fw::FolderItem::FromPath(dir / "missing");
    t->Run();
    WaitUntilDone(t);
    EXPECT_EQ(std::string(label->Text), "- -");
}

TEST(FolderSizeTest, LabelTextCountsZeroAsZero)
{
    struct Case {
        double bytes;
        int32_t items;
        const char* expected;
    };
    // Units step by 1024, so 4096 is 4 K. Decimals are cut, not rounded: 1234567 / 1048576 is
    // 1.177, shown as 1.17. The byte count is grouped by commas, the item count is not.
    const Case cases[] = {
        {0, 0, "0 bytes (0 bytes) for 0 Items"},
        {0, 2, "0 bytes (0 bytes) for 2 Items"},
        {512, 1, "512 bytes (512 bytes) for 1 Items"},
        {4096, 0, "4 K (4,096 bytes) for 0 Items"},
        {1234567, 1200, "1.17 MB (1,234,567 bytes) for 1200 Items"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderSize::LabelText(c.bytes, c.items), c.expected) << c.bytes;
}

TEST(FolderSizeTest, NothingIsWrittenAfterStop)
{
    TempDir dir;
    MakeDir(dir / "f");
    WriteFile(dir / "f/a", "a");
    auto label = fw::New<fw::StaticText>();
    label->Text = std::string("before");
    auto t = fw::New<FolderSize>();
    t->sText = label;
    t->sFIle = fw::FolderItem::FromPath(dir / "f");
    t->Run();
    // Stop follows Run with no event handling in between, and the events run afterwards must not
    // bring a late write to the label.
    t->Stop();
    WaitUntilDone(t);
    EXPECT_EQ(std::string(label->Text), "before");

    // A view whose first sized row stops the thread: no later row is written.
    auto view = std::make_shared<View>();
    for (int i = 0; i < 3; ++i) {
        MakeDir(dir / ("d" + std::to_string(i)));
        view->rows.push_back(fw::New<Row>(-1, true, dir / ("d" + std::to_string(i))));
    }
    auto vt = fw::New<FolderSize>();
    view->thread = vt;
    vt->List = view;
    // The stop comes from inside the first row's RefreshPic, so that row already has its size
    // while the other two keep -1.
    view->onRefresh = [&] { vt->Stop(); };
    vt->Run();
    WaitUntilDone(vt);
    EXPECT_GT(view->rows[0]->size, 0);
    EXPECT_EQ(view->rows[1]->size, -1);
    EXPECT_EQ(view->rows[2]->size, -1);
    EXPECT_EQ(view->refreshed, 1);
    EXPECT_EQ(view->killed, 0) << "a stopped thread does not detach itself again";
}

TEST(FolderSizeTest, ViewModeSizesOnlyUnsizedFolderRowsThenDetaches)
{
    TempDir dir;
    MakeDir(dir / "a");
    WriteFile(dir / "a/x", RandomBytes(20000));
    MakeDir(dir / "b");
    WriteFile(dir / "file", "f");
    auto view = std::make_shared<View>();
    // Only the first row qualifies: the second is unsized but a file, the third is a folder but
    // already has a size. Its 777 is not the real size, so sizing it again would be noticed.
    view->rows.push_back(fw::New<Row>(-1, true, dir / "a"));
    view->rows.push_back(fw::New<Row>(-1, false, dir / "file"));
    view->rows.push_back(fw::New<Row>(777, true, dir / "b"));
    auto t = fw::New<FolderSize>();
    view->thread = t;
    t->List = view;
    t->Run();
    WaitUntilDone(t);
    EXPECT_EQ(view->rows[0]->size, static_cast<double>(DuBytes(dir / "a")));
    EXPECT_EQ(view->rows[1]->size, -1);
    EXPECT_EQ(view->rows[2]->size, 777);
    EXPECT_EQ(view->killed, 1);

    // With no rows ListCount answers -1, and the thread must still detach itself once.
    auto empty = std::make_shared<View>();
    auto e = fw::New<FolderSize>();
    empty->thread = e;
    e->List = empty;
    e->Run();
    WaitUntilDone(e);
    EXPECT_EQ(empty->killed, 1) << "an empty view is detached at once";
}
