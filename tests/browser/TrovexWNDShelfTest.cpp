#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include <unistd.h>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/windowSplitter.h"
#include "browser/OneWindowTest.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "strings/Localization.h"
#include "support/TestHarness.h"

namespace {

class TrovexWNDShelfTest : public OneWindowTest {
protected:
    int32_t FieldBottom() const { return win->PathField()->Top() + win->PathField()->Height(); }

    // An existing file under the temporary folder, made on first use.
    fw::Ref<fw::FolderItem> Made(const std::string& name)
    {
        testfs::WriteFile(temp / name, name);
        return Item(temp / name);
    }

    // Shelf buttons from index 1 while they exist.
    std::vector<fw::Ref<NavLink>> Links() const
    {
        std::vector<fw::Ref<NavLink>> out;
        for (int32_t i = 1; auto link = win->FileLink(i); ++i) out.push_back(link);
        return out;
    }

    static std::string LinkedPath(const NavLink& link)
    {
        auto item = FileCommands::ResolveAlias(link.TheFile);
        return item ? item->NativePath() : std::string("<gone>");
    }
};

}  // namespace

TEST_F(TrovexWNDShelfTest, SizeCodesSetTheRowAndLayTheViewsOutBelowIt)
{
    win->ShelveItem(Made("one"), -1);
    win->ShelveItem(Made("two"), -1);
    const std::vector<int32_t> widths = {Links()[0]->Width(), Links()[1]->Width()};
    const int32_t windowHeight = win->Height();

    struct Case {
        int32_t code;
        int32_t linksSize;     // the row's height afterwards
        int32_t treeBelow;     // the folder tree's top, below the path field's bottom
        int32_t buttonHeight;  // -1: the buttons are hidden
    } cases[] = {
        {2, 48, 50, 44}, {0, 0, 5, -1}, {1, 20, 22, 16}, {3, 63, 65, 59},
        // Any other code keeps the size and lays out again.
        {7, 63, 65, 59}, {-1, 63, 65, 59}, {0, 0, 5, -1}, {4, 0, 5, -1},
    };
    for (const Case& c : cases) {
        TrovexWNDTestAccess::ShowLinksBar(*win, c.code);
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(win->LinksSize, c.linksSize);
        const int32_t top = win->List1()->Top();
        EXPECT_EQ(top, FieldBottom() + c.treeBelow);
        EXPECT_EQ(win->FolderListvScroll()->Top(), top);
        EXPECT_EQ(win->RBar()->Top(), top);
        EXPECT_EQ(win->CanvFileList()->Top(), top);
        EXPECT_EQ(win->ScrollBar1()->Top(), top);
        EXPECT_EQ(win->List1()->Height(), win->HorizontalResize()->Top() - top);
        EXPECT_EQ(win->FolderListvScroll()->Height(), win->List1()->Height());
        const int32_t paneHeight = windowHeight - top - win->ScrollBar2()->Height();
        EXPECT_EQ(win->CanvFileList()->Height(), paneHeight);
        EXPECT_EQ(win->ScrollBar1()->Height(), paneHeight);
        EXPECT_EQ(win->RBar()->Height(), paneHeight + win->ScrollBar2()->Height());
        const auto links = Links();
        ASSERT_EQ(links.size(), 2u);
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i]->Visible(), c.buttonHeight >= 0);
            if (c.buttonHeight >= 0) {
                EXPECT_EQ(links[i]->Height(), c.buttonHeight);
            }
            EXPECT_EQ(links[i]->Width(), widths[i]) << "the width stays what adding gave";
            EXPECT_EQ(links[i]->Top(), FieldBottom() + 1);
        }
        auto templ = win->FileLink(0);
        EXPECT_EQ(templ->Left(), -155);
        EXPECT_EQ(templ->Top(), 83);
        EXPECT_EQ(templ->Height(), 33);
    }
}

TEST_F(TrovexWNDShelfTest, AddedButtonsTakeTheirSizeFromTheShelfAndLineUp)
{
    struct Case {
        int32_t code, width, height;
    } cases[] = {{1, 120, 16}, {2, 204, 44}, {3, 249, 59}};
    for (const Case& c : cases) {
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::ShowLinksBar(*w, c.code);
        const int32_t row = w->PathField()->Top() + w->PathField()->Height() + 1;
        auto first = w->ShelveItem(Made("first"), -1);
        auto second = w->ShelveItem(Made("second"), -1);
        SCOPED_TRACE("code " + std::to_string(c.code));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->Index(), 1);
        EXPECT_EQ(second->Index(), 2);
        EXPECT_EQ(first->Left(), 5);
        EXPECT_EQ(second->Left(), 5 + c.width + 5);
        for (const auto& link : {first, second}) {
            EXPECT_EQ(link->Top(), row);
            EXPECT_EQ(link->Width(), c.width);
            EXPECT_EQ(link->Height(), c.height);
            EXPECT_TRUE(link->Visible());
        }
        EXPECT_EQ(first->Caption, "first");
        EXPECT_EQ(LinkedPath(*second), temp / "second");
        // A drop onto a button puts the item on that very button.
        auto third = w->ShelveItem(Made("third"), 1);
        EXPECT_EQ(third, first);
        EXPECT_EQ(LinkedPath(*first), temp / "third");
        EXPECT_FALSE(w->FileLink(3));
        // and the next new button still goes after the last one.
        auto fourth = w->ShelveItem(Made("fourth"), -1);
        EXPECT_EQ(fourth->Index(), 3);
        EXPECT_EQ(fourth->Left(), second->Left() + c.width + 5);
        w->Close();
    }
}

TEST_F(TrovexWNDShelfTest, AHiddenShelfKeepsEveryLinkThatStillResolves)
{
    struct Case {
        const char* what;
        int32_t shelf;           // size code while adding the third item
        bool lastVanished;       // the second item is deleted first
        bool lastHiddenByHand;   // a shown shelf whose last button was hidden for its item
        int32_t buttons;         // buttons afterwards
        std::vector<std::string> linked;   // their items, in order
    } cases[] = {
        {"hidden shelf, both items there", 0, false, false, 3, {"a", "b", "c"}},
        {"hidden shelf, last item gone", 0, true, false, 2, {"a", "c"}},
        {"shown shelf, last button hidden", 2, false, true, 2, {"a", "c"}},
        {"shown shelf, nothing hidden", 2, false, false, 3, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = fw::New<TrovexWND>(false);
        TrovexWNDTestAccess::ShowLinksBar(*w, 2);
        w->ShelveItem(Made("a"), -1);
        w->ShelveItem(Made("b"), -1);
        if (c.lastVanished) ::unlink((temp / "b").c_str());
        TrovexWNDTestAccess::ShowLinksBar(*w, c.shelf);
        if (c.lastHiddenByHand) w->FileLink(2)->Visible = false;
        auto added = w->ShelveItem(Made("c"), -1);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Visible(), c.shelf != 0);
        EXPECT_GE(added->Height(), 0);

        std::vector<std::string> linked;
        int32_t count = 0;
        for (int32_t i = 1; auto link = w->FileLink(i); ++i, ++count)
            linked.push_back(fw::fsys::BaseName(LinkedPath(*link)));
        EXPECT_EQ(count, c.buttons);
        EXPECT_EQ(linked, c.linked);

        // Shown again, every button is there at the shelf's height.
        TrovexWNDTestAccess::ShowLinksBar(*w, 3);
        for (int32_t i = 1; auto link = w->FileLink(i); ++i) {
            EXPECT_TRUE(link->Visible()) << i;
            EXPECT_EQ(link->Height(), 59) << i;
        }
        w->Close();
        testfs::WriteFile(temp / "b", "b");
    }
}

TEST_F(TrovexWNDShelfTest, MissingItemsAreNotShelvedAndTheTemplateStaysEmpty)
{
    TrovexWNDTestAccess::ShowLinksBar(*win, 1);
    EXPECT_FALSE(win->ShelveItem(nullptr, -1));
    EXPECT_FALSE(win->ShelveItem(Item(temp / "never-made"), -1));
    EXPECT_FALSE(win->FileLink(1));
    // The template never takes an item: index 0 adds a button, the first at 5.
    auto added = win->ShelveItem(Made("kept"), 0);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Index(), 1);
    EXPECT_EQ(added->Left(), 5);
    EXPECT_FALSE(win->FileLink(0)->TheFile);
    EXPECT_EQ(win->FileLink(0)->Left(), -155);
    EXPECT_EQ(win->ShelveItem(Made("next"), -1)->Left(), 5 + 120 + 5);
}

TEST_F(TrovexWNDShelfTest, TheSizeMenuAnswersOnlyInsideTheRowOfEachSize)
{
    QCoreApplication::processEvents();
    int32_t offered = 0;
    std::string choose;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
        ++offered;
        for (int32_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Text() == choose) return menu.Item(i);
        return nullptr;
    });
    struct Case {
        int32_t code;
        int32_t y;          // below the path field's bottom
        bool offered;
        int32_t linksSize;  // afterwards
    } cases[] = {
        {1, 0, false, 20},  {1, 1, true, 0},    {1, 21, true, 0},   {1, 22, false, 20},
        {2, 49, true, 0},   {2, 50, false, 48}, {3, 64, true, 0},   {3, 65, false, 63},
        {0, 4, true, 0},    {0, 5, false, 0},
    };
    choose = Localization::kShelfSizeHide();
    const int32_t x = win->Width() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", y " + std::to_string(c.y));
        TrovexWNDTestAccess::ShowLinksBar(*win, c.code);
        offered = 0;
        fw::SetContextualClick(true);
        EXPECT_EQ(win->Event_MouseDown(x, FieldBottom() + c.y), c.offered);
        fw::SetContextualClick(false);
        EXPECT_EQ(offered > 0, c.offered);
        EXPECT_EQ(win->LinksSize, c.linksSize);
    }
    fw::SetPopUpAnswerForTesting(nullptr);
}
