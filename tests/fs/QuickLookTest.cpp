/*
 * Opens the preview on real files in a temporary folder and then asks the preview window which
 * paths and which text it shows. The event loop is run between an Open and those questions, so
 * that the window can catch up. Beeps and dialogs are watched too, because closing has to be
 * silent.
 */
#include <gtest/gtest.h>

#include "fs/QuickLookPreview.h"
#include "platform/finder/PreviewWindow.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {
void Settle()
{
    for (int i = 0; i < 5; ++i) fw::DoEvents(5);
}
}   // namespace

TEST(QuickLookTest, OpenShowsTheItemsAndAnEmptySelectionClosesQuietly)
{
    TempDir dir;
    WriteFile(dir / "a b.txt", "hello");
    WriteFile(dir / "$(rm -rf x);.txt", "not a command");
    auto ql = fw::New<QuickLookPreview>();
    EXPECT_TRUE(ql->IsQuickLooksupported());
    EXPECT_FALSE(ql->IsOpen());
    ql->Open(std::vector<fw::Ref<fw::FolderItem>>{fw::FolderItem::FromPath(dir / "a b.txt"),
                                                  fw::FolderItem::FromPath(dir / "$(rm -rf x);.txt")});
    Settle();
    EXPECT_TRUE(ql->IsOpen());
    EXPECT_EQ(finder::PreviewWindow::ShownPaths(),
              (std::vector<std::string>{dir / "a b.txt", dir / "$(rm -rf x);.txt"}));
    EXPECT_EQ(finder::PreviewWindow::ShownText(), "hello");

    DialogRecorder dialogs;
    const int32_t beeps = fw::BeepCount();
    ql->Open(std::vector<fw::Ref<fw::FolderItem>>{});
    Settle();
    EXPECT_FALSE(ql->IsOpen());
    EXPECT_EQ(fw::BeepCount(), beeps);
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST(QuickLookTest, ANilItemRaisesBeforeAnythingChanges)
{
    TempDir dir;
    WriteFile(dir / "x", "x");
    auto ql = fw::New<QuickLookPreview>();
    ql->Open(std::vector<fw::Ref<fw::FolderItem>>{fw::FolderItem::FromPath(dir / "x")});
    Settle();
    // The nil comes second, after a good item, so a check made while the items are being shown
    // would come too late: the earlier preview of x has to stay up.
    EXPECT_THROW(ql->Open(std::vector<fw::Ref<fw::FolderItem>>{fw::FolderItem::FromPath(dir / "x"), nullptr}),
                 fw::NilObjectException);
    Settle();
    EXPECT_EQ(finder::PreviewWindow::ShownPaths(), std::vector<std::string>{dir / "x"});
    ql->Close();
    EXPECT_FALSE(ql->IsOpen());
}
