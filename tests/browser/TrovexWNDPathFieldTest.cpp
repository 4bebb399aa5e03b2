/*
 * Drives a browser window's path field with key presses and checks where the file pane ends up,
 * what the snap-back button remembers and who holds the focus. The fixture builds a small folder
 * tree on disk; TypePath goes through the field, while ShowWithoutPathField moves the pane
 * directly, so a test can leave a folder without changing the snap-back target. PaneFolder reads
 * the result back from the pane. Outcomes are compared as native paths.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "BrowserWorld.h"
#include "bars/AutoCompleteList.h"
#include "bars/AutoCompleteWindow.h"
#include "bars/PathField.h"
#include "bars/ToolbarButton.h"
#include "browser/TrovexWND.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ModalKeys.h"
#include "support/TestHarness.h"

namespace {

class BrowserPathFieldTest : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        dir.Dir("a");
        dir.Dir("a/b");
        dir.File("a/note.txt", "x");
        dir.Dir("elsewhere");
    }

    // The folder the file pane lists ("" when none); a listing is in when its call returns.
    std::string PaneFolder()
    {
        // The pane keeps a record of its folder, not the folder itself, so it has to be resolved
        // first. Either step may yield null, and both cases come back as "".
        auto record = win->CanvFileList()->Folder;
        auto folder = record ? record->Resolve() : nullptr;
        return folder ? folder->NativePath() : "";
    }

    // Replaces the whole text in one assignment, then sends Return to the window. The focus must
    // be set first, since the key is not addressed to the field itself.
    void TypePath(const std::string& path)
    {
        auto field = win->PathField();
        field->SetFocus();
        field->Text = path;
        fw::test::KeyPress(*win, "\r");
    }

    // Browses without the path field, as the folder tree does.
    void ShowWithoutPathField(const std::string& path)
    {
        win->CanvFileList()->ListFolderContents(fw::FolderItem::FromPath(path));
        ASSERT_EQ(PaneFolder(), path);
    }

    testfs::TempDir dir;
};

}   // namespace

TEST_F(BrowserPathFieldTest, GoingToATypedPathShowsItsFolderAndArmsSnapBack)
{
    // Both paths are relative to the fixture's root: typing "a/note.txt" must leave the pane at
    // "a".
    struct Case {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"a/b", "a/b"},
        {"a/note.txt", "a"},   // a file: its folder
        {"a", "a"},
    };
    for (const auto& c : cases) {
        // Each case starts from a folder that none of them expects. The last two both end in "a",
        // so without this the third would pass even if Return did nothing.
        ShowWithoutPathField(dir / "elsewhere");
        // Disarmed by hand, so that an enabled button below can only come from this case's
        // navigation.
        win->btnSnapBAck()->enable(false);
        TypePath(dir / c.typed);
        EXPECT_EQ(PaneFolder(), dir / c.shown) << c.typed;
        EXPECT_TRUE(win->btnSnapBAck()->Enabled()) << c.typed;
        ASSERT_TRUE(win->PathField()->GetSnapBack()) << c.typed;
        EXPECT_EQ(win->PathField()->GetSnapBack()->NativePath(), dir / c.shown);
        EXPECT_EQ(win->Focus().get(), win->List1().get()) << "the tree takes the focus, not the path field";
    }
}

// Typed with the keys over the field's text, while the completion lists the folders the path
// passes, a path is what Return goes to.
TEST_F(BrowserPathFieldTest, ReturnGoesToThePathTypedWithTheKeys)
{
    for (const std::string& typed : {dir / "a/b", dir / "elsewhere"}) {
        SCOPED_TRACE(typed);
        ShowWithoutPathField(dir / "a");
        const auto field = win->PathField();
        field->SetFocus();
        // Selects the old text, so that the first typed character replaces it instead of being
        // inserted into it.
        fw::test::KeyPress(*win, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(field->SelLength(), static_cast<int32_t>(fw::Len(field->Text())));
        // The completion is at rest when the field has no lookup pending and its window is either
        // closed or done reading its list.
        const auto listed = [&] {
            const auto open = WNDAutoComplete::OpenInstance();
            return !field->LookingForList() && (!open || !open->LstDirChildren()->Reading());
        };
        std::string sofar;
        for (const char ch : typed) {
            fw::test::KeyPress(*win, std::string(1, ch));
            sofar += ch;
            // Only the text before the caret is compared, so anything the completion puts after
            // the caret does not count.
            EXPECT_EQ(fw::Left(field->Text(), field->SelStart()), sofar);
            // A slash completes a folder name, so the wait here lets that folder's listing finish
            // before the next key.
            if (ch == '/') {
                ASSERT_TRUE(testsupport::WaitUntil(listed));
            }
        }
        fw::test::KeyPress(*win, std::string(1, fw::Keys::Return));
        EXPECT_EQ(PaneFolder(), typed);
        EXPECT_EQ(field->Text(), typed);
        EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    }
}

// Return on a path that names nothing beeps, says so and keeps the text, selected to be typed over.
TEST_F(BrowserPathFieldTest, APathThatNamesNothingBeepsAndSelectsTheText)
{
    ShowWithoutPathField(dir / "elsewhere");
    // The count runs on across tests, so only the difference from this starting value is checked.
    const int32_t beeps = fw::BeepCount();
    testfs::DialogRecorder dialogs;
    TypePath(dir / "missing");
    ASSERT_EQ(dialogs.texts.size(), 1u) << "the user is told which path names nothing";
    EXPECT_NE(dialogs.texts[0].find(dir / "missing"), std::string::npos) << dialogs.texts[0];
    EXPECT_EQ(PaneFolder(), dir / "elsewhere");
    EXPECT_EQ(win->PathField()->Text(), dir / "missing") << "the typed text stays";
    EXPECT_EQ(win->PathField()->SelStart(), 0);
    EXPECT_EQ(win->PathField()->SelLength(), static_cast<int32_t>(fw::Len(dir / "missing")));
    EXPECT_FALSE(win->btnSnapBAck()->Enabled());
    EXPECT_FALSE(win->PathField()->GetSnapBack());
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
}

// The real box that tells of a path naming nothing comes after the worker's looks and is
// answered with Return: the key closes the box alone, goes nowhere else, and the typed text
// stays selected to be typed over.
TEST_F(BrowserPathFieldTest, TheRealMissingPathBoxTakesItsReturnAndLeavesTheTextSelected)
{
    ShowWithoutPathField(dir / "elsewhere");
    // With no answerer set, the real message box opens. The previous one is kept and put back
    // after the typing, before the checks that could end the test early.
    const fw::DialogAnswerer recorder = fw::SetDialogAnswererForTesting(nullptr);
    std::string boxText;
    int32_t boxes = 0;
    // Must be in place before TypePath, because the box opens during that call. The second
    // function picks out message boxes; the first reads the labels and presses Return in the box's
    // own window.
    testsupport::ModalWatch user(
        [&](QWidget& modal) {
            ++boxes;
            for (QLabel* l : modal.findChildren<QLabel*>()) boxText += l->text().toStdString();
            testsupport::KeyToWindow(*modal.windowHandle(), Qt::Key_Return);
        },
        [](const QWidget& modal) { return qobject_cast<const QMessageBox*>(&modal) != nullptr; });
    TypePath(dir / "missing");
    fw::SetDialogAnswererForTesting(recorder);

    ASSERT_TRUE(user.Acted());
    EXPECT_FALSE(user.GaveUp());
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(boxText.find(dir / "missing"), std::string::npos) << boxText;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(PaneFolder(), dir / "elsewhere");
    EXPECT_EQ(win->PathField()->Text(), dir / "missing");
    EXPECT_EQ(win->PathField()->SelStart(), 0);
    EXPECT_EQ(win->PathField()->SelLength(), static_cast<int32_t>(fw::Len(dir / "missing")));
}

TEST_F(BrowserPathFieldTest, SnapBackReturnsOnceAndKeepsTheFolder)
{
    auto button = win->btnSnapBAck();
    EXPECT_TRUE(button->icon && button->mask) << "the button has its pictures";
    // Arms snap-back with a/b; the direct browse that follows moves the pane away and leaves that
    // target alone.
    TypePath(dir / "a/b");
    ShowWithoutPathField(dir / "elsewhere");

    button->doAction();
    EXPECT_EQ(PaneFolder(), dir / "a/b");
    EXPECT_FALSE(button->Enabled()) << "used once";
    ASSERT_TRUE(win->PathField()->GetSnapBack());
    EXPECT_EQ(win->PathField()->GetSnapBack()->NativePath(), dir / "a/b");

    // The Go menu's command raises the action whatever the button's state: the folder is still there.
    ShowWithoutPathField(dir / "elsewhere");
    button->doAction();
    EXPECT_EQ(PaneFolder(), dir / "a/b");
    EXPECT_FALSE(button->Enabled());
}

TEST_F(BrowserPathFieldTest, SnapBackToAVanishedFolderOnlyDisablesTheButton)
{
    TypePath(dir / "a/b");
    ShowWithoutPathField(dir / "elsewhere");
    // rmdir succeeds only on an empty folder, which a/b is. The snap-back target now names a
    // folder that no longer exists.
    ASSERT_EQ(rmdir((dir / "a/b").c_str()), 0);

    win->btnSnapBAck()->doAction();
    EXPECT_EQ(PaneFolder(), dir / "elsewhere");
    EXPECT_FALSE(win->btnSnapBAck()->Enabled());
}
