// The filter editor: its fresh state, the criterion rows with their operator, value control
// and typing limit, the name that enables OK, "Same As..." over real items, and the date editor.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QMessageBox>

#include <functional>
#include <string>

#include "controls/EDateWND.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Date.h"
#include "support/FileDialogUser.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"
#include "tools/filters/NewFilterWND.h"

namespace {

using fw::Ref;

// The clock the tests stand still at: 2026-06-15 12:00:00.
double Now() { return fw::Date(2026, 6, 15, 12, 0, 0).TotalSeconds(); }

// Gives each test the editor window in `w`, a temporary folder in `dir` for the items that "Same
// As..." picks, and a clock that stands still. The helpers below drive the window as a user would:
// TypeValue types, SameAs answers the open dialog, and OnDateEditor answers the modal date editor.
class NewFilterWNDTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The clock is pinned before the window is fetched, because a new window sets pDate to the
        // current time. Now() is evaluated once, in the capture, so every later reading returns
        // the same number and tests can compare seconds for exact equality.
        fw::SetNowForTesting([now = Now()] { return now; });
        w = NewFilterWND::Instance();
    }
    void TearDown() override
    {
        // The three hooks are global and outlive a test. Handlers may capture the fixture or a
        // test's local variables, so they are removed here, before those could be called after
        // their test. The reference to the window goes before the base class tears down.
        fw::test::OnModal(nullptr);
        fw::SetDialogAnswererForTesting(nullptr);
        fw::SetNowForTesting(nullptr);
        w = nullptr;
        GuiTest::TearDown();
    }
    // Types into the value field as the user does.
    void TypeValue(const std::string& text)
    {
        w->e1()->SetFocus();
        // The caret goes to the end so that typed text is appended to what the field already
        // holds.
        w->e1()->SelStart = static_cast<int32_t>(w->e1()->Text().size());
        fw::test::TypeText(*w, text);
    }
    std::string Path(const std::string& rel) const { return dir / rel; }
    Ref<fw::FolderItem> Item(const std::string& rel) const { return dir.Item(rel); }
    // An application package, with Contents/PkgInfo holding `pkgInfo` unless it is "-".
    void Package(const std::string& name, const std::string& pkgInfo)
    {
        dir.Dir(name);
        dir.Dir(name + "/Contents");
        if (pkgInfo != "-") dir.File(name + "/Contents/PkgInfo", pkgInfo);
    }
    // "Same As..." on the row with the item, answered through the open dialog.
    void SameAs(int32_t row, const std::string& rel)
    {
        // The row is chosen before the push, since it decides which value is read from the item
        // and where it goes.
        w->p1()->ListIndex = row;
        // The answerer serves this one push and is removed after it, so a later push does not get
        // the same item by accident. It also checks that the dialog allows folders: application
        // packages are directories and could not be chosen otherwise.
        fw::SetDialogAnswererForTesting([this, rel](const fw::DialogRequest& request) {
            EXPECT_EQ(request.kind, fw::DialogRequest::Kind::Open);
            EXPECT_TRUE(request.canChooseFolders);
            fw::DialogAnswer answer;
            answer.paths = {Path(rel)};
            return answer;
        });
        w->push2()->Push();
        fw::SetDialogAnswererForTesting(nullptr);
    }
    void OnDateEditor(std::function<void(EDateWND&)> user)
    {
        // Must be called before the push that opens the editor, since the handler runs while that
        // push is in progress. A failed ASSERT_NE returns from the handler alone, so `user` never
        // receives a null editor, but the test itself goes on. The handler stays in place until
        // the next call replaces it or TearDown clears it.
        fw::test::OnModal([user](fw::Window& window) {
            auto* editor = dynamic_cast<EDateWND*>(&window);
            ASSERT_NE(editor, nullptr);
            user(*editor);
        });
    }

    testfs::TempDir dir;
    Ref<NewFilterWND> w;
};

}   // namespace

TEST_F(NewFilterWNDTest, ANewWindowIsEmptyOnMacTypeWithOKDisabled)
{
    EXPECT_EQ(w->Title(), "New Filter");
    EXPECT_EQ(w->Width(), 418);
    EXPECT_EQ(w->Height(), 163);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->e2()->Text(), "");
    EXPECT_FALSE(w->btnOK()->Enabled());
    EXPECT_EQ(w->p1()->ListIndex(), NewFilterWND::kMacType);
    EXPECT_EQ(w->p1()->ListCount(), 6);
    // Rows count from zero, so 5 is the last of the six.
    EXPECT_EQ(w->p1()->List(5), "Extension");
    EXPECT_EQ(w->StaticText1()->Text(), "=");
    EXPECT_TRUE(w->e1()->Visible());
    EXPECT_EQ(w->ValueTypingLimit(), 4);
    EXPECT_FALSE(w->push1()->Visible());
    EXPECT_TRUE(w->push2()->Visible());
    ASSERT_TRUE(w->pDate);
    EXPECT_EQ(w->pDate->TotalSeconds(), Now());
    EXPECT_EQ(w->s2()->Text(), "File Name:");
}

// Each row: its operator, which value control shows, and how much typing the value takes.
TEST_F(NewFilterWNDTest, EachRowShowsItsOperatorValueControlAndTypingLimit)
{
    // `limit` 0 means typing is not limited. `typed` is what remains after typing ABCDEFG into an
    // empty field: ABCD under a limit of 4, all seven letters under 0.
    struct Row {
        int32_t row;
        std::string op;
        bool field;
        int32_t limit;
        std::string typed;
    } rows[] = {
        {NewFilterWND::kMacType, "=", true, 4, "ABCD"},   {NewFilterWND::kMacCreator, "=", true, 4, "ABCD"},
        {NewFilterWND::kDateModified, ">", false, 0, ""}, {NewFilterWND::kDateCreated, ">", false, 0, ""},
        {NewFilterWND::kSize, "=", true, 0, "ABCDEFG"},   {NewFilterWND::kExtension, "=", true, 0, "ABCDEFG"},
    };
    // Each row is entered once from a row that shows the text field and once from a date row that
    // shows the button, so a control left over from the previous row would be noticed.
    for (int32_t from : {NewFilterWND::kSize, NewFilterWND::kDateCreated}) {
        for (const Row& r : rows) {
            w->p1()->ListIndex = from;
            // Changing the row keeps the text, so without this the letters typed for the previous
            // row would still be there and use up the limit.
            w->e1()->Text = std::string();
            w->p1()->ListIndex = r.row;
            EXPECT_EQ(w->StaticText1()->Text(), r.op) << r.row;
            EXPECT_EQ(w->e1()->Visible(), r.field) << r.row;
            EXPECT_EQ(w->push1()->Visible(), !r.field) << r.row;
            EXPECT_EQ(w->ValueTypingLimit(), r.limit) << r.row;
            if (r.field) {
                TypeValue("ABCDEFG");
                EXPECT_EQ(w->e1()->Text(), r.typed) << r.row;
            }
        }
    }
}

// Changing the row clears neither the value nor the date; a value longer than the limit that
// the window set stays, and only typing past it is refused.
TEST_F(NewFilterWNDTest, ChangingTheRowKeepsTheValueAndTheLimitBindsTypingOnly)
{
    // 3,000,000 / 1,048,576 is about 2.861, shown as "2.86 MB". Those seven characters are more
    // than the four that the Mac type row takes, which the rest of the test depends on.
    dir.File("big", std::string(3000000, 'x'));
    SameAs(NewFilterWND::kSize, "big");
    ASSERT_EQ(w->e1()->Text(), "2.86 MB");
    const double date = w->pDate->TotalSeconds();
    // The Mac type row comes last, so the typing below happens under its limit of 4.
    for (int32_t row : {NewFilterWND::kDateModified, NewFilterWND::kMacType}) {
        w->p1()->ListIndex = row;
        EXPECT_EQ(w->e1()->Text(), "2.86 MB") << row;
        EXPECT_EQ(w->pDate->TotalSeconds(), date) << row;
    }
    TypeValue("Z");
    EXPECT_EQ(w->e1()->Text(), "2.86 MB") << "no typing past the limit";
    w->e1()->SetFocus();
    // Backspace leaves six characters, still over the limit of 4. The edit is accepted all the
    // same because it makes the text shorter.
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Backspace));
    EXPECT_EQ(w->e1()->Text(), "2.86 M") << "shortening is typing too";
}

TEST_F(NewFilterWNDTest, TheNameEnablesOKAndTakesAtMost254Characters)
{
    w->e2()->SetFocus();
    fw::test::TypeText(*w, "a");
    EXPECT_TRUE(w->btnOK()->Enabled());
    fw::test::KeyPress(*w, std::string(1, fw::Keys::Backspace));
    EXPECT_EQ(w->e2()->Text(), "");
    EXPECT_FALSE(w->btnOK()->Enabled());
    // Of the 300 letters typed the first 254 stay and the other 46 are refused.
    fw::test::TypeText(*w, std::string(300, 'n'));
    EXPECT_EQ(w->e2()->Text(), std::string(254, 'n'));

    // OK builds nothing yet: the window stays as it is.
    w->btnOK()->Push();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->e2()->Text(), std::string(254, 'n'));
}

TEST_F(NewFilterWNDTest, SameAsTakesTheValueTheRowAsksOfTheItem)
{
    // PkgInfo holds a four-character type followed by a four-character creator. "APPLabcd" gives
    // APPL and abcd, "APPLwxyzMORE" gives wxyz with the rest ignored, and "APPLab" gives the short
    // creator ab.
    Package("Edit.app", "APPLabcd");
    Package("Long.app", "APPLwxyzMORE");
    Package("Short.app", "APPLab");
    Package("Tool.bundle", "BNDLtool");
    dir.File("page.txt", "x");
    Item("page.txt")->MacType("TEXT");
    Item("page.txt")->MacCreator("ttxt");
    dir.File("four", std::string(4096, 'x'));
    dir.File("big", std::string(3000000, 'x'));
    dir.File("a.b.txt");
    dir.File("x.abcdefghij");
    dir.File("noext");
    // Stops here if the codes did not survive being set, since the page.txt cases would then fail
    // for a reason that has nothing to do with the editor.
    ASSERT_EQ(Item("page.txt")->MacType(), "TEXT") << "the fixture's file system keeps no type codes";

    // `before` is the text in the field ahead of the choice. Starting from "keep" tells a value
    // left alone from one that was emptied: the type of Tool.bundle leaves "keep", while a missing
    // extension, or the ten-character one, replaces it with an empty string.
    struct Case {
        int32_t row;
        std::string item;
        std::string before;
        std::string value;
    } cases[] = {
        {NewFilterWND::kMacType, "Edit.app", "", "APPL"},
        {NewFilterWND::kMacType, "Tool.bundle", "keep", "keep"},
        {NewFilterWND::kMacType, "page.txt", "", "TEXT"},
        {NewFilterWND::kMacCreator, "Edit.app", "", "abcd"},
        {NewFilterWND::kMacCreator, "Long.app", "", "wxyz"},
        {NewFilterWND::kMacCreator, "Short.app", "", "ab"},
        {NewFilterWND::kMacCreator, "Tool.bundle", "", "tool"},
        {NewFilterWND::kMacCreator, "page.txt", "", "ttxt"},
        {NewFilterWND::kSize, "four", "", "4 K"},
        {NewFilterWND::kSize, "big", "", "2.86 MB"},
        {NewFilterWND::kExtension, "a.b.txt", "", "txt"},
        {NewFilterWND::kExtension, "x.abcdefghij", "keep", ""},
        {NewFilterWND::kExtension, "noext", "keep", ""},
    };
    for (const Case& c : cases) {
        w->e1()->Text = c.before;
        // The beep count runs on across cases, so each case compares with the count taken just
        // before it.
        const int32_t beeps = fw::BeepCount();
        SameAs(c.row, c.item);
        EXPECT_EQ(w->e1()->Text(), c.value) << c.item << " on row " << c.row;
        EXPECT_EQ(fw::BeepCount(), beeps) << c.item;
    }
}

// In the real open dialog "Same As..." can choose a package, which is a folder.
TEST_F(NewFilterWNDTest, SameAsTakesAPackageChosenInTheOpenDialog)
{
    Package("Edit.app", "APPLabcd");
    const struct Case {
        int32_t row;
        const char* value;
    } cases[] = {{NewFilterWND::kMacType, "APPL"}, {NewFilterWND::kMacCreator, "abcd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w->e1()->Text = std::string();
        w->p1()->ListIndex = c.row;
        // The helper SameAs is not used here, as its answerer would stand in for the dialog. The
        // simulated user is created before the push and lives through it, and typedIn() shows that
        // the dialog really was used.
        testsupport::FileDialogUser user(Path("Edit.app"), QMessageBox::Ok);
        w->push2()->Push();
        EXPECT_TRUE(user.typedIn());
        EXPECT_EQ(w->e1()->Text(), c.value);
    }
}

// A package whose creator cannot be read beeps and leaves the value; a PkgInfo that is no
// regular file is never opened.
TEST_F(NewFilterWNDTest, ACreatorThatCannotBeReadBeepsAndKeepsTheValue)
{
    Package("NoInfo.app", "-");
    Package("Fifo.app", "-");
    // Opening a FIFO for reading blocks until a writer appears, so code that opened this one would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Path("Fifo.app/Contents/PkgInfo").c_str(), 0644), 0);
    Package("Folder.app", "-");
    dir.Dir("Folder.app/Contents/PkgInfo");
    Package("Device.app", "-");
    // Reading /dev/zero succeeds and yields zero bytes, so checking for read errors alone would
    // not catch this case; the link has to be followed to the kind of file behind it.
    ASSERT_EQ(symlink("/dev/zero", Path("Device.app/Contents/PkgInfo").c_str()), 0);
    for (const char* name : {"NoInfo.app", "Fifo.app", "Folder.app", "Device.app"}) {
        w->e1()->Text = std::string("kept");
        const int32_t beeps = fw::BeepCount();
        SameAs(NewFilterWND::kMacCreator, name);
        EXPECT_EQ(w->e1()->Text(), "kept") << name;
        EXPECT_EQ(fw::BeepCount(), beeps + 1) << name;
    }
}

TEST_F(NewFilterWNDTest, SameAsOnADateRowChangesOnlyTheDate)
{
    dir.File("dated", "x");
    auto item = Item("dated");
    // A date far from the pinned clock, so a match below can only come from the item.
    item->ModificationDate(fw::New<fw::Date>(2001, 2, 3, 4, 5, 6));
    w->e1()->Text = std::string("TEXT");
    SameAs(NewFilterWND::kDateModified, "dated");
    ASSERT_TRUE(w->pDate);
    EXPECT_EQ(w->pDate->TotalSeconds(), fw::Date(2001, 2, 3, 4, 5, 6).TotalSeconds());
    EXPECT_EQ(w->e1()->Text(), "TEXT");
    EXPECT_EQ(w->push1()->Caption(), "Select");

    // A cancelled dialog changes nothing.
    fw::SetDialogAnswererForTesting([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    // The answer holds no path, which counts as a cancel. The row is still the date row, so an
    // accepted item would have shown up in pDate.
    w->push2()->Push();
    EXPECT_EQ(w->pDate->TotalSeconds(), fw::Date(2001, 2, 3, 4, 5, 6).TotalSeconds());
}

// The date editor's OK gives the date; its Cancel forgets it, so the next Select starts at now.
TEST_F(NewFilterWNDTest, ACancelledDateEditorForgetsTheDate)
{
    w->p1()->ListIndex = NewFilterWND::kDateCreated;
    OnDateEditor([](EDateWND& e) {
        // One step up moves the year from the pinned 2026 to 2027.
        e.LittleArrows1_Up();
        e.PushButton1()->Push();
    });
    w->push1()->Push();
    ASSERT_TRUE(w->pDate);
    EXPECT_EQ(w->pDate->Year(), 2027);

    OnDateEditor([](EDateWND& e) { e.PushButton2()->Push(); });
    w->push1()->Push();
    EXPECT_FALSE(w->pDate);

    std::string yearShown;
    OnDateEditor([&](EDateWND& e) {
        yearShown = e.e1(2)->Text();
        e.PushButton1()->Push();
    });
    w->push1()->Push();
    // 2026 rather than 2027 shows that the editor began from the clock and not from the date
    // accepted earlier.
    EXPECT_EQ(yearShown, "2026");
    ASSERT_TRUE(w->pDate);
    EXPECT_EQ(w->pDate->Year(), 2026);
}

TEST_F(NewFilterWNDTest, CancelClosesTheWindowAndTheNextOneStartsAfresh)
{
    // Name and row are moved off their defaults first, so the checks on the next window can tell a
    // fresh state from a carried-over one.
    w->e2()->Text = std::string("mine");
    w->p1()->ListIndex = NewFilterWND::kSize;
    w->PushButton3()->Push();
    EXPECT_FALSE(w->IsOpen());
    const auto next = NewFilterWND::Instance();
    // `w` still holds the closed window, so its address cannot have been reused and the comparison
    // is sound.
    EXPECT_NE(next.get(), w.get());
    EXPECT_EQ(next->e2()->Text(), "");
    EXPECT_EQ(next->p1()->ListIndex(), NewFilterWND::kMacType);
    EXPECT_FALSE(next->pFilterWindow.lock());
}

TEST_F(NewFilterWNDTest, PictureOfTheEditorOnADateRow)
{
    w->e2()->Text = std::string("Recent reports");
    w->p1()->ListIndex = NewFilterWND::kDateModified;
    // The button is enabled directly, which fixes how it looks in the picture.
    w->btnOK()->Enabled = true;
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("filter-editor-date-row")));
}
