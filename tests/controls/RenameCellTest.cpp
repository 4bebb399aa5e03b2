// The inline rename field: it keeps the loaded item's file and grows with its text up to the
// room the view's name column leaves, wrapping beyond it.
#include "FileListFixture.h"

#include <cstdio>
#include <string>

#include "controls/RenameCell.h"
#include "controls/cColumnWidths.h"
#include "core/MGlobals.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Picture.h"
#include "support/TestHarness.h"

using namespace listtest;
using fw::Ref;

namespace {

// What the field needs of a file view and of its item.
struct FakeView {
    Ref<cColumnWidths> cWidths = fw::New<cColumnWidths>();
    int32_t IconSize = 16;
};
struct FakeItem {
    Ref<FastFolderItem> record;
    Ref<FastFolderItem> GetNativeFileRecord() const { return record; }
};

class RenameCellTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        MGlobals::ListTextFont = "System";
        MGlobals::ListTextSize = 12;
        // The view's columns right after it built them: the name column ends at IconSize + 205.
        for (int32_t e : {221, 421, 621, 721, 921, 922}) view->cWidths->ColumnWidths.Append(e);
        cell = fw::New<EditableCell>();
        cell->Left = 40;
        cell->Top = 40;
        cell->Width = 150;
        cell->Height = 16;
        window->AddControl(cell);
        other = fw::New<fw::TextField>();
        other->Left = 40;
        other->Top = 200;
        window->AddControl(other);
        cell->ListParent(view);
    }
    void Load(const std::string& name)
    {
        if (!dir.Exists(name)) dir.File(name, "x");
        item->record = fw::New<FastFolderItem>(dir.Item(name));
        cell->SetFile(item);
        cell->SetFocus();
        cell->selectAll();
    }
    void Type(const std::string& text)
    {
        cell->selectAll();
        if (text.empty()) fw::test::KeyPress(*window, std::string(1, fw::Keys::Backspace));
        else fw::test::TypeText(*window, text);
    }
    int32_t TextWidth(const std::string& text) const
    {
        Ref<fw::Picture> pic = fw::NewPicture(1, 1);
        pic->Graphics()->TextFont = "System";
        pic->Graphics()->TextSize = 12;
        return static_cast<int32_t>(pic->Graphics()->StringWidthF(text));
    }
    int32_t OneLine() const
    {
        Ref<fw::Picture> pic = fw::NewPicture(1, 1);
        pic->Graphics()->TextSize = 12;
        return pic->Graphics()->StringHeight("x", 1000);
    }

    Ref<FakeView> view = fw::New<FakeView>();
    Ref<FakeItem> item = fw::New<FakeItem>();
    Ref<EditableCell> cell;
    Ref<fw::TextField> other;
};

}   // namespace

TEST_F(RenameCellTest, TheFieldGrowsWithItsTextBetweenTheLoadedNameAndTheColumnEdge)
{
    Load("a medium name.txt");
    const int32_t loaded = cell->DefaultWidth;
    EXPECT_EQ(loaded, TextWidth("a medium name.txt"));
    EXPECT_EQ(cell->Text(), "a medium name.txt");
    const std::string wide(60, 'w');
    struct Case {
        std::string typed;
        int32_t width;
        bool wraps;
    } cases[] = {
        {"a", loaded, false},   // never below the loaded name
        {"", loaded, false},
        {"a medium name.txt plus", TextWidth("a medium name.txt plus") + 5, false},
        {wide, 205, true},   // at the edge it wraps instead
        {std::string(255, 'n'), 205, true},
    };
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(cell->Text(), c.typed);
        EXPECT_EQ(cell->Width(), c.width) << c.typed.size();
        // One line of the field is as high as it lays a line out, room for the glyphs' ink included.
        EXPECT_GE(cell->LinePitch(), OneLine());
        EXPECT_EQ(cell->Height() > cell->LinePitch(), c.wraps) << c.typed.size() << " height " << cell->Height();
    }
    // The user widened the name column: the limit follows its edge.
    view->cWidths->ColumnWidths[0] += 100;
    Type(wide);
    EXPECT_EQ(cell->Width(), std::min(305, TextWidth(wide) + 5));
}

TEST_F(RenameCellTest, ALongLoadedNameIsBoundedByTheColumnToo)
{
    Load(std::string(200, 'L'));
    EXPECT_GT(cell->DefaultWidth, 205);
    Type("");
    EXPECT_EQ(cell->Width(), 205);
}

TEST_F(RenameCellTest, OnlyTheLostFocusReachesTheWindowAndGetFileFindsTheItemAgain)
{
    EXPECT_FALSE(cell->GetFile());
    Load("old name");
    int lost = 0;
    cell->LostFocus = [&] { ++lost; };
    Type("typed");
    other->SetFocus();
    EXPECT_EQ(lost, 1);
    ASSERT_EQ(std::rename((dir / "old name").c_str(), (dir / "moved").c_str()), 0);
    Ref<fw::FolderItem> f = cell->GetFile();
    ASSERT_TRUE(FileCommands::FileIsOK(f));
    EXPECT_EQ(f->Name(), "moved");
    // Select All in the field selects its whole text, counted in characters.
    Load("caf\xC3\xA9");
    fw::test::ChooseMenu("EditSelectAll");
    EXPECT_EQ(cell->SelLength(), 4);
}
