// Renaming in place in a real window: the field is started by Return or a slow click, typed into
// through the harness and committed when it loses the focus; the disk shows what happened.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QLabel>
#include <QtTest/QTest>

#include <cstdio>

#include <functional>
#include <optional>
#include <string>

#include "PaneFixture.h"
#include "bars/PathField.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Text.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ModalKeys.h"
#include "support/StatWatch.h"

namespace {

namespace ft = fw::test;
namespace Keys = fw::Keys;

std::string K(char c) { return std::string(1, c); }

const std::string kLatin1Name = "caf\xE9.txt";   // not UTF-8

class TrovexWNDRenameTest : public PaneTestBase<> {
protected:
    void MakeFiles() override { testfs::WriteFile(FixturePath() + "/" + kLatin1Name, "latin"); }

    std::string At(const std::string& name) const { return FixturePath() + "/" + name; }
    fw::Ref<EditableCell> Cell() const { return w->EditableCell1(); }
    void ExpectFieldIdle() const
    {
        EXPECT_FALSE(Cell()->Visible());
        EXPECT_EQ(Cell()->Text(), "");
        EXPECT_EQ(Cell()->Left(), -50);
        EXPECT_EQ(Cell()->Top(), -50);
    }
    // Return on the selected row shows the field with the whole name; then the name is typed
    // (nullopt: left as loaded, "": erased).
    void StartAndType(const std::string& name, const std::optional<std::string>& typed)
    {
        Show(FixturePath());
        Select(name);
        Pane()->SetFocus();
        ft::KeyPress(*w, K(Keys::Return));
        ASSERT_TRUE(Cell()->Visible());
        ASSERT_TRUE(Cell()->HasFocus());
        if (!typed) return;
        if (typed->empty()) ft::KeyPress(*w, K(Keys::Backspace));
        else ft::TypeText(*w, *typed);
        ASSERT_EQ(Cell()->Text(), *typed);
    }
};

// Return starts the rename, typing replaces the selected name, Return commits it and leaves the
// focus in the pane. The disk shows the result; a failure shows the code's text and keeps the name.
TEST_F(TrovexWNDRenameTest, ReturnCommitsTheTypedName)
{
    const std::string n255 = std::string(251, 'n') + ".txt";
    struct Case {
        const char* what;
        std::string from;
        std::optional<std::string> typed;
        std::string after;   // the item's name on disk afterwards
        int32_t error;       // the code whose text is shown, 0 for none
    } cases[] = {
        {"a new name", "alpha.txt", "omega.txt", "omega.txt", 0},
        {"case only", "alpha.txt", "ALPHA.txt", "ALPHA.txt", 0},
        {"a folder", "beta", "Zeta", "Zeta", 0},
        {"the same name", "alpha.txt", "alpha.txt", "alpha.txt", 0},
        {"left as loaded", "alpha.txt", std::nullopt, "alpha.txt", 0},
        {"erased", "alpha.txt", "", "alpha.txt", 0},
        {"taken", "alpha.txt", "gamma.txt", "alpha.txt", -48},
        {"a slash", "alpha.txt", "sub/omega.txt", "alpha.txt", -37},
        {"dot dot", "alpha.txt", "..", "alpha.txt", -37},
        {"255 bytes", "alpha.txt", n255, n255, 0},
        {"not UTF-8, left as loaded", kLatin1Name, std::nullopt, kLatin1Name, 0},
        {"not UTF-8, renamed by its bytes", kLatin1Name, "cafe.txt", "cafe.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string content = testfs::ReadFile(At(c.from));
        const auto before = testfs::Snap(FixturePath());
        testfs::DialogRecorder dialogs;
        const int32_t beeps = fw::BeepCount();

        StartAndType(c.from, c.typed);
        ft::KeyPress(*w, K(Keys::Return));

        ExpectFieldIdle();
        EXPECT_TRUE(Pane()->fw::RectControl::HasFocus());
        EXPECT_EQ(testfs::ReadFile(At(c.after)), content);
        if (c.after != c.from) {
            EXPECT_FALSE(testfs::Exists(At(c.from)));
        } else {
            EXPECT_EQ(testfs::Diff(before, testfs::Snap(FixturePath())), "");
        }
        if (c.error == 0) {
            EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
            EXPECT_EQ(fw::BeepCount(), beeps);
        } else {
            ASSERT_EQ(dialogs.texts.size(), 1u);
            EXPECT_NE(dialogs.texts[0].find(FileCommands::GetFileSystemError(c.error)), std::string::npos)
                << dialogs.texts[0];
            EXPECT_EQ(fw::BeepCount(), beeps + 1);
        }
        if (c.after != c.from) {
            ASSERT_EQ(::rename(At(c.after).c_str(), At(c.from).c_str()), 0);
        }
    }
}

// A name longer than the folder's file system takes (255 bytes here) is refused before the rename:
// the box says the name is too long and the field stays open with the typed name and the focus.
TEST_F(TrovexWNDRenameTest, ANameTooLongKeepsTheFieldOpen)
{
    const std::string n256 = std::string(252, 'n') + ".txt";
    ASSERT_EQ(::pathconf(FixturePath().c_str(), _PC_NAME_MAX), 255);
    const auto before = testfs::Snap(FixturePath());
    testfs::DialogRecorder dialogs;
    const int32_t beeps = fw::BeepCount();

    StartAndType("alpha.txt", n256);
    ft::KeyPress(*w, K(Keys::Return));

    ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
    EXPECT_NE(dialogs.texts[0].find("The name is too long. Names in this folder can be at most 255 bytes long."),
              std::string::npos)
        << dialogs.texts[0];
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(testfs::Diff(before, testfs::Snap(FixturePath())), "");
    EXPECT_TRUE(Cell()->Visible());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Cell()->HasFocus(); }, 10000));
    EXPECT_EQ(Cell()->Text(), n256);
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.All();

    // Shortened by one byte, the same field renames the item.
    ft::KeyPress(*w, K(Keys::Backspace));
    ft::KeyPress(*w, K(Keys::Return));
    const std::string n255 = n256.substr(0, 255);
    EXPECT_TRUE(testfs::Exists(At(n255)));
    EXPECT_FALSE(testfs::Exists(At("alpha.txt")));
    EXPECT_EQ(dialogs.texts.size(), 1u);
    ExpectFieldIdle();
    ASSERT_EQ(::rename(At(n255).c_str(), At("alpha.txt").c_str()), 0);
}

// The folder's longest name is asked of its file system on a worker when the field is loaded, not
// on the window's thread when the field is left: a file system that does not answer would freeze
// the window there. The limit still refuses a name too long.
TEST_F(TrovexWNDRenameTest, TheNameLimitIsReadOnAWorker)
{
    const std::string n256 = std::string(252, 'n') + ".txt";
    ASSERT_EQ(::pathconf(FixturePath().c_str(), _PC_NAME_MAX), 255);
    testfs::DialogRecorder dialogs;
    Show(FixturePath());
    Select("alpha.txt");
    Pane()->SetFocus();
    ft::KeyPress(*w, K(Keys::Return));
    ASSERT_TRUE(Cell()->HasFocus());
    ft::TypeText(*w, n256);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Cell()->NameLimitRead(); }));
    testsupport::StatWatch watch;
    ft::KeyPress(*w, K(Keys::Return));
    ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
    EXPECT_NE(dialogs.texts[0].find("at most 255 bytes long."), std::string::npos) << dialogs.texts[0];
    EXPECT_TRUE(testfs::Exists(At("alpha.txt")));
    for (const std::string& path : watch.OnWindowThread())
        EXPECT_NE(path, FixturePath()) << "the window's thread asked the folder's file system";
}

// The box comes once per attempt: a changed name that is still too long is told again, but
// leaving the field with the name it was told of ends the edit. The item keeps its name and
// the click's target keeps the focus and what is typed into it.
TEST_F(TrovexWNDRenameTest, LeavingTheFieldAfterTheTooLongBoxEndsTheEditWithTheOldName)
{
    const std::string n257 = std::string(253, 'n') + ".txt";
    ASSERT_EQ(::pathconf(FixturePath().c_str(), _PC_NAME_MAX), 255);
    const auto before = testfs::Snap(FixturePath());
    testfs::DialogRecorder dialogs;
    auto told = [&](size_t boxes) {
        EXPECT_EQ(dialogs.texts.size(), boxes) << dialogs.All();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Cell()->Visible() && Cell()->HasFocus(); }, 10000));
    };

    StartAndType("alpha.txt", n257);
    ft::KeyPress(*w, K(Keys::Return));
    told(1);
    ft::KeyPress(*w, K(Keys::Backspace));   // 256 bytes: a new attempt, still too long
    ft::KeyPress(*w, K(Keys::Return));
    told(2);

    const auto field = w->PathField();
    // A press as the window system delivers it, which moves the focus as a user's click does.
    const QPoint at(field->Left() + 20, field->Top() + field->Height() / 2);
    QWidget* under = w->content()->childAt(at);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(w->content(), at));
    ft::TypeText(*w, "x");
    EXPECT_EQ(dialogs.texts.size(), 2u) << dialogs.All();
    ExpectFieldIdle();
    EXPECT_TRUE(field->fw::RectControl::HasFocus());
    EXPECT_NE(field->Text().find('x'), std::string::npos) << field->Text();
    EXPECT_EQ(testfs::Diff(before, testfs::Snap(FixturePath())), "");
    // The next rename starts afresh.
    StartAndType("alpha.txt", "omega.txt");
    ft::KeyPress(*w, K(Keys::Return));
    EXPECT_TRUE(testfs::Exists(At("omega.txt")));
    ASSERT_EQ(::rename(At("omega.txt").c_str(), At("alpha.txt").c_str()), 0);
}

// The same refusal through the real message box, answered by Return as a user would: once the
// box's loop ends the field has the keyboard again, with the name the user typed.
TEST_F(TrovexWNDRenameTest, ANameTooLongShowsARealBoxAndTheFieldTakesTheKeysAfter)
{
    const std::string n256 = std::string(252, 'n') + ".txt";
    if (::pathconf(FixturePath().c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "names here are not 255 bytes";
    std::string boxText;
    testsupport::ModalWatch user([&](QWidget& modal) {
        for (QLabel* l : modal.findChildren<QLabel*>()) boxText += l->text().toStdString();
        testsupport::KeyToWindow(*modal.windowHandle(), Qt::Key_Return);
    });

    StartAndType("alpha.txt", n256);
    ft::KeyPress(*w, K(Keys::Return));

    ASSERT_TRUE(user.Acted());
    EXPECT_FALSE(user.GaveUp());
    EXPECT_NE(boxText.find("The name is too long."), std::string::npos) << boxText;
    EXPECT_TRUE(testfs::Exists(At("alpha.txt")));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Cell()->Visible() && Cell()->HasFocus(); }, 10000));
    EXPECT_EQ(Cell()->Text(), n256);
    ft::KeyPress(*w, K(Keys::Backspace));
    ft::KeyPress(*w, K(Keys::Return));
    const std::string n255 = n256.substr(0, 255);
    EXPECT_TRUE(testfs::Exists(At(n255)));
    ExpectFieldIdle();
    ASSERT_EQ(::rename(At(n255).c_str(), At("alpha.txt").c_str()), 0);
}

// Escape is typed into the field like any key: the rename goes on and the text is committed
// when the focus moves on.
TEST_F(TrovexWNDRenameTest, EscapeDoesNotCancel)
{
    StartAndType("alpha.txt", "omega.txt");
    ft::KeyPress(*w, K(Keys::Escape));
    EXPECT_TRUE(Cell()->Visible());
    EXPECT_EQ(Cell()->Text(), "omega.txt");
    ft::KeyPress(*w, K(Keys::Tab));
    ExpectFieldIdle();
    EXPECT_EQ(testfs::ReadFile(At("omega.txt")), "alpha");
    EXPECT_FALSE(testfs::Exists(At("alpha.txt")));
}

// A rename begun in the tree also ends with the focus in the pane.
TEST_F(TrovexWNDRenameTest, ReturnInAFieldStartedByTheTreeFocusesThePane)
{
    const auto item = Pane()->Item(IndexOf("gamma.txt"));
    w->List1()->EditCell(item, 40, 60, 90, true);
    ASSERT_TRUE(Cell()->HasFocus());
    ft::TypeText(*w, "tree.txt");
    ft::KeyPress(*w, K(Keys::Return));
    EXPECT_TRUE(Pane()->fw::RectControl::HasFocus());
    EXPECT_EQ(testfs::ReadFile(At("tree.txt")), "gamma");
}

// A press on the selected row's name shows the field after the delay; what the user does
// meanwhile cancels it, and the field never shows.
TEST_F(TrovexWNDRenameTest, TheSlowClickIsCancelledByWhatComesBeforeTheDelay)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* listed;   // the pane's first row afterwards
    } cases[] = {
        {"a key in the pane", [&] { ft::KeyPress(*w, K(Keys::Down)); }, "alpha.txt"},
        {"a press beside another name", [&] { Press(OffName("gamma.txt")); }, "alpha.txt"},
        {"a press on the empty area", [&] { Press(EmptySpace()); }, "alpha.txt"},
        {"scrolling", [&] { Pane()->ScrollMe(0, 10); }, "alpha.txt"},
        {"a double click",
         [&] {
             ft::Click(*w, OnName("beta").x, OnName("beta").y);
             ft::Click(*w, OnName("beta").x, OnName("beta").y);
         },
         "inner"},
    };
    testfs::MakeDir(FixturePath() + "/beta/inner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(FixturePath());
        Press(OffName("beta"));
        Press(OnName("beta"));
        ASSERT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);
        c.act();
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
        testsupport::RunEventsFor(700);
        EXPECT_FALSE(Cell()->Visible());
        EXPECT_EQ(Rows().front(), c.listed);
    }
}

// A slow click shows the field after the delay; a press elsewhere in the pane commits it.
TEST_F(TrovexWNDRenameTest, ASlowClickRenamesWhenThePaneTakesTheFocus)
{
    Press(OffName("gamma.txt"));
    Press(OnName("gamma.txt"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Cell()->Visible(); }, 3000));
    EXPECT_EQ(Cell()->SelLength(), static_cast<int32_t>(fw::Len("gamma.txt")));
    ft::TypeText(*w, "Gamma.txt");
    Press(OffName("alpha.txt"));
    ExpectFieldIdle();
    EXPECT_EQ(testfs::ReadFile(At("Gamma.txt")), "gamma");
    EXPECT_FALSE(testfs::Exists(At("gamma.txt")));
}

// The item is found again by its reference: when it went away meanwhile, nothing is renamed
// and nothing is reported.
TEST_F(TrovexWNDRenameTest, AnItemGoneMeanwhileIsLeftAlone)
{
    testfs::DialogRecorder dialogs;
    StartAndType("alpha.txt", "omega.txt");
    ASSERT_EQ(::unlink(At("alpha.txt").c_str()), 0);
    ft::KeyPress(*w, K(Keys::Return));
    ExpectFieldIdle();
    EXPECT_FALSE(testfs::Exists(At("omega.txt")));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

}   // namespace
