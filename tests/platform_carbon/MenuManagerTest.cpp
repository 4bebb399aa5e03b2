/*
 * Drives menus through their Carbon handles: item texts, states and indents, deletion, pop-up
 * selection and disposal. The fixture gives each test a fresh menu of four items, and Texts reads
 * it back through CountMenuItems and TextOf. A callback set with SetPopUpAnswerForTesting takes
 * the place of the user when a menu pops up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/carbon/MenuManager.h"
#include "platform/fw/gui/Menu.h"

using namespace carbon;

namespace {

// Failures come back as marker strings, so a comparison of texts fails with a readable difference.
// The copied string belongs to this function and is released on both outcomes of the conversion.
std::string TextOf(MenuRef menu, MenuItemIndex item)
{
    CFStringRef s = 0;
    if (CopyMenuItemTextAsCFString(menu, item, &s) != kNoErr) return "<error>";
    char buffer[256] = {};
    const bool ok = CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(s);
    return ok ? buffer : "<unconvertible>";
}

void Append(MenuRef menu, const char* text)
{
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    ASSERT_EQ(AppendMenuItemTextWithCFString(menu, s, 0, 0, nullptr), kNoErr);
    CFRelease(s);   // the menu keeps its own copy
}

class MenuManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateNewMenu(4242, 0, &menu), kNoErr);
        for (const char* t : {"Alpha", "Bêta", "Gamma", "Delta"}) Append(menu, t);
    }
    void TearDown() override
    {
        // The pop-up callback captures locals of its test by reference, so it must not outlast
        // that test.
        fw::SetPopUpAnswerForTesting(nullptr);
        DisposeMenu(menu);
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> t;
        // Items count from 1, so the count itself is the last valid index.
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) t.push_back(TextOf(menu, i));
        return t;
    }
    MenuRef menu = 0;
};

}   // namespace

TEST_F(MenuManagerTest, ItemsKeepTheirTextsStatesAndIndents)
{
    EXPECT_EQ(GetMenuHandle(4242), menu);
    EXPECT_EQ(GetMenuID(menu), 4242);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Alpha", "Bêta", "Gamma", "Delta"}));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
    DisableMenuItem(menu, 2);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    CheckMenuItem(menu, 3, true);
    EXPECT_TRUE(IsMenuItemChecked(menu, 3));
    EXPECT_EQ(SetMenuItemIndent(menu, 4, 2), kNoErr);
    uint32_t indent = 9;
    EXPECT_EQ(GetMenuItemIndent(menu, 4, &indent), kNoErr);
    EXPECT_EQ(indent, 2u);
    // With four items, 5 is the first index past the end; 0 is no item either.
    EXPECT_EQ(GetMenuItemIndent(menu, 5, &indent), menuItemNotFoundErr);
    EXPECT_EQ(SetMenuItemIndent(menu, 0, 1), menuItemNotFoundErr);
    CFStringRef s = 0;
    EXPECT_EQ(CopyMenuItemTextAsCFString(menu, 5, &s), menuItemNotFoundErr);
    EXPECT_EQ(s, 0u);
}

TEST_F(MenuManagerTest, DeletingItemsStopsAtTheMenusEnd)
{
    const struct {
        MenuItemIndex first;
        uint32_t count;
        OSStatus status;
        std::vector<std::string> left;
    } cases[] = {
        {2, 2, kNoErr, {"Alpha", "Delta"}},
        {3, 100, kNoErr, {"Alpha", "Bêta"}},
        {1, 0, kNoErr, {"Alpha", "Bêta", "Gamma", "Delta"}},
        {5, 1, menuItemNotFoundErr, {"Alpha", "Bêta", "Gamma", "Delta"}},
        {1, 4, kNoErr, {}},
    };
    for (const auto& c : cases) {
        // Each row needs the same four items to start from, whatever the row before left behind.
        DeleteMenuItems(menu, 1, CountMenuItems(menu));
        for (const char* t : {"Alpha", "Bêta", "Gamma", "Delta"}) Append(menu, t);
        EXPECT_EQ(DeleteMenuItems(menu, c.first, c.count), c.status) << c.first << "+" << c.count;
        EXPECT_EQ(Texts(), c.left) << c.first << "+" << c.count;
    }
}

TEST_F(MenuManagerTest, PopUpAnswersTheMenuAndTheChosenEnabledItem)
{
    DisableMenuItem(menu, 1);
    CheckMenuItem(menu, 2, true);
    SetMenuItemIndent(menu, 3, 1);
    std::vector<std::string> shown;
    int32_t choose = 0;
    // The callback sees items counted from 0 while Carbon counts from 1, so choosing 2 picks
    // Gamma, which is reported as item 3.
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& m) -> fw::Ref<fw::MenuItem> {
        shown.clear();
        for (int32_t i = 0; i < m.Count(); ++i)
            shown.push_back(std::string(m.Item(i)->Checked() ? "*" : " ") + (m.Item(i)->Enabled() ? "" : "-") +
                            m.Item(i)->Text());
        return choose < 0 ? nullptr : m.Item(choose);
    });
    // The menu ID sits in the high 16 bits and the item in the low ones: 4242 and 3 give
    // 278003715. Choosing 0 hits the disabled Alpha and -1 chooses nothing; both answer 0.
    const struct {
        int32_t choose;
        int32_t result;
    } cases[] = {{2, (4242 << 16) | 3}, {3, (4242 << 16) | 4}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        choose = c.choose;
        EXPECT_EQ(PopUpMenuSelect(menu, 100, 50, 0), c.result) << c.choose;
    }
    // The first character is the check mark or a space, then "-" if disabled. Gamma's other three
    // spaces come from its indent of 1.
    EXPECT_EQ(shown, (std::vector<std::string>{" -Alpha", "*Bêta", "    Gamma", " Delta"}));
}

TEST_F(MenuManagerTest, DisposedMenuIsUnknownToEveryCall)
{
    MenuRef other = 0;
    ASSERT_EQ(CreateNewMenu(4243, 0, &other), kNoErr);
    DisposeMenu(other);
    EXPECT_FALSE(IsValidMenu(other));
    EXPECT_EQ(GetMenuHandle(4243), 0u);
    EXPECT_EQ(CountMenuItems(other), 0);
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "x", kCFStringEncodingUTF8);
    EXPECT_EQ(AppendMenuItemTextWithCFString(other, s, 0, 0, nullptr), menuNotFoundErr);
    CFRelease(s);
    EXPECT_EQ(SetMenuFont(other, 0, 12), menuNotFoundErr);
    EXPECT_EQ(PopUpMenuSelect(other, 0, 0, 0), 0);
    EXPECT_TRUE(IsValidMenu(menu)) << "the other menu is untouched";
    // The ID is free again after disposal, but the new menu must get a different handle, so that a
    // stale one cannot reach it.
    MenuRef again = 0;
    ASSERT_EQ(CreateNewMenu(4243, 0, &again), kNoErr);
    EXPECT_NE(again, other) << "handles are never reused";
    DisposeMenu(again);
}
