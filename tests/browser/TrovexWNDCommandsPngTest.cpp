#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "bars/ShelfLink.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "bars/windowSplitter.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Application.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

namespace {

using fw::FolderItem;

class TrovexWNDCommandsPngTest : public BrowserWorld {
protected:
    void TearDown() override
    {
        fw::SetPopUpAnswerForTesting(nullptr);
        MGlobals::pShowFileConnections = false;
        MGlobals::pEjectVolume = nullptr;
        BrowserWorld::TearDown();
    }
};

// The texts of a pop-up menu as a person reads them: separators as "-", disabled items in
// brackets.
std::vector<std::string> MenuTexts(fw::MenuItem& menu)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < menu.Count(); ++i) {
        auto item = menu.Item(i);
        const std::string text = item->Text();
        texts.push_back(text == "-" ? "-" : item->Enabled() ? text : "[" + text + "]");
    }
    return texts;
}

// The menu drawn as a plain list beside the window's picture, where the pop-up would show.
QImage WithMenuBeside(const QImage& window, const std::vector<std::string>& texts, int32_t top)
{
    constexpr int32_t kRow = 20, kWidth = 220;
    QImage out(window.width() + kWidth + 10, std::max(window.height(), top + int32_t(texts.size()) * kRow + 10),
               QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, window);
    const QRect panel(window.width() + 5, top, kWidth, int32_t(texts.size()) * kRow + 6);
    p.fillRect(panel, QColor(245, 245, 245));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(panel.adjusted(0, 0, -1, -1));
    int32_t y = top + 3;
    for (const std::string& t : texts) {
        if (t == "-") {
            p.drawLine(panel.left() + 6, y + kRow / 2, panel.right() - 6, y + kRow / 2);
        } else {
            const bool off = t.front() == '[';
            p.setPen(off ? QColor(160, 160, 160) : QColor(0, 0, 0));
            const std::string shown = off ? t.substr(1, t.size() - 2) : t;
            p.drawText(QRect(panel.left() + 10, y, kWidth - 20, kRow), Qt::AlignVCenter,
                       QString::fromUtf8(shown.data(), qsizetype(shown.size())));
            p.setPen(QColor(120, 120, 120));
        }
        y += kRow;
    }
    return out;
}

}   // namespace

// Tree lines, an eject badge on a volume row, three shelf links and the file pane's empty-area
// menu, for a person to look at.
TEST_F(TrovexWNDCommandsPngTest, TreeLinesEjectBadgeShelfAndEmptyAreaMenu)
{
    // A volume of the test's own in a mount namespace of its own.
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string disk = HomePath() + "/Backup";
    testfs::MakeDir(disk);
    if (!testfs::MountTmpfs(disk, "size=1m")) return testfs::SkipInChild("tmpfs mount failed");
    for (const char* rel :
         {"Music", "Projects", "Projects/site", "Projects/site/css", "Projects/site/img", "Projects/tools"})
        testfs::MakeDir(disk + "/" + rel);
    for (const char* rel : {"Music", "Projects"}) testfs::MakeDir(HomePath() + "/" + rel);
    MGlobals::pShowFileConnections = true;
    MGlobals::pEjectVolume = fw::App().ResourceFork()->GetPicture(252);
    ASSERT_TRUE(MGlobals::pEjectVolume) << "the eject badge picture";

    auto w = NewWindow();
    w->Width = 760;
    w->Height = 460;
    w->_ShelfSizeMedium_Action();
    for (const std::string rel : {"Projects", "Music", "fixture"})
        ASSERT_TRUE(w->ShelveItem(FolderItem::FromPath(HomePath() + "/" + rel), -1));
    w->Show();

    // The tree from its top level, the test's volume with its badge and opened two levels down.
    auto tree = w->List1();
    w->_GoComputer_Action();
    ASSERT_TRUE(TreeSettled(*w));   // the roots are read on a worker
    const int32_t volume = tree->FindFileInList(0, FolderItem::FromPath(disk));
    ASSERT_GE(volume, 2) << "the mounted volume has a top row";
    ASSERT_TRUE(tree->Item(volume)->FileRecord()->IsVolume);
    ASSERT_TRUE(TreeSettled(*w));
    for (const std::string rel : {"", "/Projects", "/Projects/site"}) {
        tree->Expanded(tree->FindFileInList(0, FolderItem::FromPath(disk + rel)), true);
        ASSERT_TRUE(TreeSettled(*tree));
    }
    ASSERT_EQ(tree->GetItemDepth(tree->FindFileInList(0, FolderItem::FromPath(disk + "/Projects/site/css"))), 4);
    // The folder tree over the whole height: the preview group's splitter at the bottom.
    auto split = w->HorizontalResize();
    w->HorizontalResize_windowSplit(0, w->Height() - 30 - split->Top(), true);
    TrovexWNDTestAccess::SetCurrFolder(*w, FolderItem::FromPath(FixturePath()), true, true);
    w->CanvFileList()->ListFolderContents(FolderItem::FromPath(FixturePath()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->CanvFileList()->ListCount() == 2; }));
    tree->Update();
    QCoreApplication::processEvents();

    // The empty area's menu, by a right click below the pane's last row.
    std::vector<std::string> texts;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) {
        texts = MenuTexts(menu);
        return fw::Ref<fw::MenuItem>();
    });
    auto pane = w->CanvFileList();
    const int32_t clickX = pane->Left() + pane->Width() / 2, clickY = pane->Top() + pane->Height() - 30;
    fw::test::Click(*w, clickX, clickY, Qt::RightButton);
    ASSERT_FALSE(texts.empty()) << "the empty area showed no menu";
    EXPECT_EQ(texts.front(), "New Folder");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "[Paste]"), texts.end()) << "nothing to paste";
    EXPECT_NE(std::find(texts.begin(), texts.end(), fw::FolderItem::FromPath(HomePath())->DisplayName()), texts.end())
        << "an ancestor of the folder";

    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(w->FileLink(i));
        EXPECT_TRUE(w->FileLink(i)->Visible());
    }
    const QImage shot = fw::test::Render(*w);
    const int32_t top = shot.height() - w->Height();
    const QImage out = WithMenuBeside(shot, texts, top + clickY);
    const std::string file = fw::test::BuildFolderPNG("TrovexWNDCommands");
    EXPECT_TRUE(out.save(QString::fromUtf8(file.data(), qsizetype(file.size())), "PNG"));
}
