/*
 * Checks how a saved window's XML element is turned into plain values, and how those values become
 * bounds that fit the screens. Each table row supplies child elements as text, which are wrapped
 * in a TrovexWindow root, parsed and handed to SavedWindow::Read. The fixture's tests compare the
 * numbers, tabs and links that come back, the latter two against real items in a temporary folder.
 * The bounds tests pass the result on to FittedBounds with screens given as plain rectangles, so
 * no display has to match them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "browser/SavedWindow.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Xml.h"
#include "support/FileFixture.h"

// The saved window's element read into plain values, without a window.
namespace {

using Number = std::optional<int32_t>;
using Paths = std::vector<std::string>;

class SavedWindowRead : public ::testing::Test {
protected:
    // The children go into the root unescaped, so a row has to be well-formed XML. Each call
    // replaces the document held by the fixture.
    SavedWindow Read(const std::string& children)
    {
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml("<TrovexWindow>" + children + "</TrovexWindow>");
        return SavedWindow::Read(doc_->DocumentElement());
    }
    // Called while the item is on the disk: the text for a folder that is to vanish is taken
    // before the folder is removed.
    std::string Reference(const std::string& rel) const { return SavedReferenceText(dir.Item(rel)); }
    // Resolves the tabs through FindTabs and marks the selected one with a trailing "*", so a
    // single list comparison covers which folders survive, their order and the selection.
    static Paths TabPaths(const SavedWindow& w)
    {
        Paths paths;
        for (const FoundTab& t : SavedWindow::FindTabs(w.tabs))
            paths.push_back(t.folder->NativePath() + (t.selected ? "*" : ""));
        return paths;
    }
    // Takes the path written in each record, without looking for the item. That is why a removed
    // folder still appears here but not in TabPaths.
    static Paths LinkPaths(const SavedWindow& w)
    {
        Paths paths;
        for (const auto& record : w.links) paths.push_back(record->RecordedPath());
        return paths;
    }

    testfs::TempDir dir;

private:
    // Kept past the return of Read, so the document is still there while FindTabs works on the
    // returned value's tabs.
    fw::Ref<fw::XmlDocument> doc_;
};

// Numbers outside the 32-bit range are expected to stop at these limits. 1099511627776 is 2^40,
// whose low 32 bits are all zero, so plain truncation would show up as 0 instead of kMax.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST_F(SavedWindowRead, NumbersAreReadByNameFromTheirLeadingDigits)
{
    struct Case {
        const char* name;
        std::string children;
        // Rows fill these in this order. An empty {} means no value, which differs from 0:
        // <width>x</width> has text without digits and gives 0, while <height/> or a missing
        // element gives no value. For digits followed by other text the leading part counts, so
        // 250.9 gives 250.
        Number left, top, width, height, folderWidth, linksSize, flavor;
    } cases[] = {
        {"all",
         "<left>10</left><top>120</top><width>500</width><height>300</height><FolderWidth>180</FolderWidth>"
         "<Links_Size>48</Links_Size><Selected_Flavor>2</Selected_Flavor>",
         10, 120, 500, 300, 180, 48, 2},
        {"none", "", {}, {}, {}, {}, {}, {}, {}},
        {"order free",
         "<Selected_Flavor>4</Selected_Flavor><height>310</height><left>3</left>",
         3,
         {},
         {},
         310,
         {},
         {},
         4},
        {"leading digits",
         "<left>12abc</left><top> 107</top><width>450x</width><height>250.9</height>",
         12,
         107,
         450,
         250,
         {},
         {},
         {}},
        {"signs and words", "<left>-40</left><top>+7</top><width>x</width><height/>", -40, 7, 0, {}, {}, {}, {}},
        {"saturated",
         "<left>1099511627776</left><top>-1099511627776</top><width>99999999999999999999</width>",
         kMax,
         kMin,
         kMax,
         {},
         {},
         {},
         {}},
        {"first of a name", "<left>1</left><left>2</left>", 1, {}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedWindow w = Read(c.children);
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.top, c.top);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.folderWidth, c.folderWidth);
        EXPECT_EQ(w.linksSize, c.linksSize);
        EXPECT_EQ(w.flavor, c.flavor);
    }
}

// A tab needs a folder that can still be opened, so references to a removed folder, a file or a
// link are dropped. Links keep their record even when the item is gone. Elements with another
// name, such as tab4 inside Links, are passed over in both.
TEST_F(SavedWindowRead, TabsKeepTheFoldersThatStillExistAndLinksTheirRecords)
{
    dir.Dir("A");
    dir.Dir("B");
    dir.Dir("gone");
    dir.File("notes.txt", "x");
    const std::string refA = Reference("A"), refB = Reference("B"), refGone = Reference("gone");
    const std::string refFile = Reference("notes.txt");
    dir.Link(dir.path(), "up");   // a link to an ancestor
    const std::string refLink = Reference("up");
    // Removed only after its reference was taken. The rows with refGone depend on this, hence the
    // assertion.
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
    // Proper Base64 around bytes that are no usable reference, so decoding succeeds and the
    // content itself must be refused. The row's "!!!" covers text outside the Base64 alphabet.
    const std::string garbage = fw::EncodeBase64("TVAM" + std::string(40, '\x7f') + "/x");
    const std::string huge(20000, 'Q');
    const std::string A = dir / "A", B = dir / "B";

    struct Case {
        const char* name;
        std::string children;
        // ActiveTab is matched with the number in the element's name, not with the position: 5
        // selects tab5 although it is the second tab. When the tab it names is gone, no other tab
        // is marked in its place.
        Paths tabs;   // "*" marks the selected one
        Paths links;
    } cases[] = {
        {"none", "", {}, {}},
        {"no ActiveTab", "<Tabs><tab0>" + refA + "</tab0><tab1>" + refB + "</tab1></Tabs>", {A, B}, {}},
        {"ActiveTab by name",
         "<ActiveTab>5</ActiveTab><Tabs><tab0>" + refA + "</tab0><tab5>" + refB + "</tab5></Tabs>",
         {A, B + "*"},
         {}},
        {"ActiveTab of a gone tab",
         "<ActiveTab>0</ActiveTab><Tabs><tab0>" + refGone + "</tab0><tab1>" + refA + "</tab1></Tabs>",
         {A},
         {}},
        {"bad tabs",
         "<ActiveTab>1</ActiveTab><Tabs><tab0>" + garbage + "</tab0><tab1>" + refA + "</tab1><tab2>" + huge +
             "</tab2><tab3>" + refGone + "</tab3><tab4>" + refLink + "</tab4><tab5>!!!</tab5><tab6/><other>" + refB +
             "</other><tab7>" + refFile + "</tab7></Tabs>",
         {A + "*"},
         {}},
        {"links",
         "<Links><link0>" + refB + "</link0><link1>" + refFile + "</link1><link2>" + refGone + "</link2><link3>" +
             garbage + "</link3><tab4>" + refA + "</tab4></Links>",
         {},
         {B, dir / "notes.txt", dir / "gone"}},
        {"links and tabs apart",
         "<Tabs><tab0>" + refA + "</tab0></Tabs><Links><link0>" + refB + "</link0></Links>",
         {A},
         {B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedWindow w = Read(c.children);
        EXPECT_EQ(TabPaths(w), c.tabs);
        EXPECT_EQ(LinkPaths(w), c.links);
    }
}

TEST(SavedWindowBounds, SizesAreFittedToTheScreensBeforeTheyAreApplied)
{
    using Bounds = SavedWindow::Bounds;
    // Areas are left, top, width and height, so this screen covers y 25 to 800, and the second one
    // below covers x 1024 to 2944.
    const std::vector<SavedWindow::Area> one = {{0, 25, 1280, 775}};
    const std::vector<SavedWindow::Area> two = {{0, 0, 1024, 768}, {1024, 0, 1920, 1080}};
    // Stands in value by value for whatever was not saved: a row with only a width and height
    // keeps left 50 and top 60.
    const Bounds current{50, 60, 694, 543};
    struct Case {
        const char* name;
        std::string children;
        std::vector<SavedWindow::Area> screens;
        // A size is held between the minimum and the largest screen, then the position is
        // adjusted: far right and down, a 500 by 300 window ends at 1280 - 500 = 780 and 800 - 300
        // = 500. With no screens the size stops at 32000 each way.
        Bounds fitted;
    } cases[] = {
        {"nothing saved", "", one, current},
        {"as saved", "<left>40</left><top>150</top><width>620</width><height>480</height>", one, {40, 150, 620, 480}},
        {"below the minimum", "<width>-99999</width><height>3</height>", one, {50, 60, 400, 200}},
        {"20000 square",
         "<left>0</left><top>25</top><width>20000</width><height>20000</height>",
         one,
         {0, 25, 1280, 775}},
        {"the largest of two screens",
         "<left>1100</left><top>0</top><width>20000</width><height>20000</height>",
         two,
         {1100, 0, 1920, 1080}},
        {"no screen", "<width>2147483647</width><height>2147483647</height>", {}, {50, 60, 32000, 32000}},
        {"far left and up",
         "<left>-99999</left><top>-99999</top><width>500</width><height>300</height>",
         one,
         {0, 25, 500, 300}},
        {"far right and down",
         "<left>1099511627776</left><top>1099511627776</top><width>500</width><height>300</height>",
         one,
         {780, 500, 500, 300}},
        {"all saturated",
         "<left>-1099511627776</left><top>-1099511627776</top><width>1099511627776</width>"
         "<height>1099511627776</height>",
         one,
         {0, 25, 1280, 775}},
        {"on the second screen",
         "<left>2000</left><top>100</top><width>600</width><height>400</height>",
         two,
         {2000, 100, 600, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = fw::XmlDocument::Create();
        doc->LoadXml("<TrovexWindow>" + c.children + "</TrovexWindow>");
        // 400 and 200 are the smallest width and height, so a saved width of -99999 becomes 400
        // and a height of 3 becomes 200.
        const Bounds b = SavedWindow::Read(doc->DocumentElement()).FittedBounds(current, c.screens, 400, 200);
        EXPECT_EQ(b.left, c.fitted.left);
        EXPECT_EQ(b.top, c.fitted.top);
        EXPECT_EQ(b.width, c.fitted.width);
        EXPECT_EQ(b.height, c.fitted.height);
    }
}

// A window always comes back where its title bar can be taken: a window whose edge lies on a
// screen's far edge, or that shows less of its bar than a grip, or whose top is above the
// screen, is moved onto the nearest screen.
TEST(SavedWindowBounds, TheTitleBarAlwaysComesBackOnAScreen)
{
    using Bounds = SavedWindow::Bounds;
    const std::vector<SavedWindow::Area> one = {{0, 25, 1280, 775}};   // right edge 1280, bottom 800
    const std::vector<SavedWindow::Area> two = {{0, 0, 1024, 768}, {1024, 0, 1920, 1080}};
    struct Case {
        const char* name;
        std::vector<SavedWindow::Area> screens;
        // With left 1240, 40 columns remain on the screen and the window stays; with 1279 only one
        // does, and it moves to 780. Likewise top 780 leaves 20 rows and stays, while 799 moves to
        // 500. On two screens, top 900 is below the shorter one, giving 768 - 300 = 468, unless
        // enough of the bar reaches the taller one, as from x 1024 to 1500.
        Bounds saved, fitted;
    } cases[] = {
        {"left edge on the right edge", one, {1280, 100, 500, 300}, {780, 100, 500, 300}},
        {"top edge on the bottom edge", one, {100, 800, 500, 300}, {100, 500, 500, 300}},
        {"both at once", one, {1280, 800, 500, 300}, {780, 500, 500, 300}},
        {"one column on the screen", one, {1279, 100, 500, 300}, {780, 100, 500, 300}},
        {"a grip's width on the screen", one, {1240, 100, 500, 300}, {1240, 100, 500, 300}},
        {"one row on the screen", one, {100, 799, 500, 300}, {100, 500, 500, 300}},
        {"a bar's height on the screen", one, {100, 780, 500, 300}, {100, 780, 500, 300}},
        {"right edge on the left edge", one, {-500, 100, 500, 300}, {0, 100, 500, 300}},
        {"top above the screen", one, {100, -100, 500, 300}, {100, 25, 500, 300}},
        {"under the shorter of two screens", two, {100, 900, 500, 300}, {100, 468, 500, 300}},
        {"across two screens", two, {1000, 900, 500, 300}, {1000, 900, 500, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = fw::XmlDocument::Create();
        doc->LoadXml("<TrovexWindow><left>" + std::to_string(c.saved.left) + "</left><top>" +
                     std::to_string(c.saved.top) + "</top><width>" + std::to_string(c.saved.width) +
                     "</width><height>" + std::to_string(c.saved.height) + "</height></TrovexWindow>");
        // Every row saves all four values, so none of the current bounds given here should appear
        // in the result.
        const Bounds b =
            SavedWindow::Read(doc->DocumentElement()).FittedBounds({50, 60, 694, 543}, c.screens, 400, 200);
        EXPECT_EQ(b.left, c.fitted.left);
        EXPECT_EQ(b.top, c.fitted.top);
        EXPECT_EQ(b.width, c.fitted.width);
        EXPECT_EQ(b.height, c.fitted.height);
    }
}

}   // namespace
