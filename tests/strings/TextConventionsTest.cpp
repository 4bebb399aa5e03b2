// The shapes of the English texts that their users rely on: placeholders, pop-up row lists,
// alert message and explanation, and menus whose items are recognised by their text.

#include "strings/Localization.h"
#include "strings/LocalizedTexts.h"
#include "LocaleTestSupport.h"
#include "platform/fw/values/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the form of the English texts against what the code that shows them expects: where a
// placeholder stands, how CRs divide a text into rows or paragraphs, and which texts must differ
// from each other. The fixture gives each test a fresh, empty language folder, so the accessors
// fall back to their English texts whatever the machine's language. The tests call the accessors
// and take the results apart with two small helpers, one counting substrings and one splitting
// rows.
class EnglishOnly : public ::testing::Test {
protected:
    // No strings file is ever written into this folder, so nothing can replace an English text;
    // the folder's destructor resets the look-up after the test.
    void SetUp() override { folder_.Activate({"en"}); }
    trovex_test::LocaleFolder folder_;
};

// Counts matches that do not overlap, since the search goes on behind each match: "\r\r\r" holds
// "\r\r" once. `what` must not be empty, or the position would never advance and the loop never
// end.
size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

// Rows of a pop-up filled from a list text: CR separates rows, a CR at the very end adds no row.
std::vector<std::string> Rows(std::string text)
{
    // Only one closing CR is dropped: "a\rb\r" gives the rows a and b, while "a\r\r" gives a and
    // an empty row.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        rows.push_back(text.substr(start, cr - start));
    // What follows the last CR is added even when empty, so there is at least one row and front()
    // and back() can be called on any result.
    rows.push_back(text.substr(start));
    return rows;
}

TEST_F(EnglishOnly, ExactlyTheseTextsHoldThePlaceholderOnce)
{
    const std::set<std::string> expected = {"kCommonStrings.kOpenInWebMsg",
                                            "Localization.kCantDeleteItem",
                                            "Localization.kConfirmDelete",
                                            "Localization.kFileWithNameAlreadyExists",
                                            "Localization.kCantAddToShelfInvisible",
                                            "Localization.kCantAddToShelf",
                                            "Localization.kBatchMoreFailures",
                                            "Localization.kBatchStoppedLeft",
                                            "Localization.kNoApplicationForDocument",
                                            "Localization.kAliasOriginalNotFound",
                                            "Localization.kAliasLoops",
                                            "Localization.kCantTrashVolume",
                                            "Localization.kAttributesNotKept",
                                            "Localization.kCantDeleteVolume",
                                            "Localization.kEmptyTrashConfirm",
                                            "Localization.kUpdateCheckFailed",
                                            "Localization.kNameTooLong",
                                            "Localization.kFolderGone",
                                            "Localization.kFolderLookedFor"};
    // Comparing whole sets catches both a text that lost its placeholder and one that gained it; a
    // new text with a placeholder has to be added to the list above.
    std::set<std::string> found;
    for (const auto& e : LocalizedTexts::All()) {
        const std::string text = e.accessor();
        const size_t n = Count(text, "^0");
        // Replacement fills the first occurrence only, so a second one would reach the user as a
        // bare ^0.
        EXPECT_LE(n, 1u) << e.key;
        if (n) found.insert(std::string(e.key));
    }
    EXPECT_EQ(found, expected);
}

TEST_F(EnglishOnly, PlaceholderReplacementTouchesTheFirstOccurrenceOnly)
{
    // The inserted text contains ^0 itself and must come out unchanged: a file name holding those
    // characters is not filled in a second time.
    EXPECT_EQ(fw::Replace(kCommonStrings::kOpenInWebMsg(), "^0", "x^0y"),
              "Would you like to open, x^0y in your web browser?");
    EXPECT_EQ(fw::Replace(Localization::kCantDeleteItem(), "^0", "a'b"),
              "The item 'a'b' can not be deleted because the system reported an error.\r\rError: ");
    EXPECT_EQ(fw::Replace(Localization::kCantAddToShelf(), "^0", "'Notes'"),
              "Could not add the Item to the Shelf\r\r"
              "The file 'Notes' could not be added to the shelf because it has already been added.");
}

TEST_F(EnglishOnly, ListTextsFillTheirRows)
{
    struct Case {
        std::string (*accessor)();
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {&Localization::kPrefsOpenAtOptions, {"Last Place Visited", "Home Directory", "Other..."}},
        {&Localization::kFormatOptions, {"Tab Delimited", "Comma Delimited", "Other"}},
        {&Localization::kFilterOptions,
         {"Mac Type", "Mac Creator", "Date Modified", "Date Created", "Size", "Extension"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.accessor()), c.rows);
    EXPECT_EQ(Rows(Localization::kPrefsEvenRows()).front(), "Even Rows:");
}

TEST_F(EnglishOnly, AlertTextsSeparateMessageFromExplanation)
{
    // The update alert: one CR, so STDAsk-style splitting finds the explanation on the next line.
    const std::string update = Localization::kNewVersionAvailable();
    // The message is cut at this CR in the next check, so the test stops here if the count is
    // wrong.
    ASSERT_EQ(Count(update, "\r"), 1u);
    EXPECT_EQ(update.substr(0, update.find('\r')),
              "A newer version of Quenbrook Trovex is available. Would you like to update your version?");

    // The shelf alerts: message, an empty line, the explanation.
    for (auto accessor : {&Localization::kCantAddToShelfInvisible, &Localization::kCantAddToShelf}) {
        const std::string text = accessor();
        // Two CRs in all and one adjacent pair mean that the pair is all there is: a single empty
        // line and no further break.
        EXPECT_EQ(Count(text, "\r"), 2u);
        EXPECT_EQ(Count(text, "\r\r"), 1u);
    }
    // Such a text splits into three rows, the message, an empty one and the explanation, so
    // front() is the message and back() the explanation.
    EXPECT_EQ(Rows(Localization::kCantAddToShelf()).front(), "Could not add the Item to the Shelf");
    EXPECT_EQ(Rows(Localization::kCantAddToShelfInvisible()).back(),
              "Warning: Making invisible files visible may result in unpredictable behavior from the Finder "
              "or other applications. ");
}

// Menus built at run time recognise the chosen item by comparing its text with the constant,
// so the texts of one menu must differ.
TEST_F(EnglishOnly, RunTimeMenusHaveDistinctTexts)
{
    using namespace Localization;
    using Accessor = std::string (*)();
    struct Menu {
        const char* name;
        std::vector<Accessor> items;
    };
    const Menu menus[] = {
        {"toolbar view menu", {kViewAsList, kViewAsDetailed, kViewAsCompactList, kViewAsIcons, kViewAsThumbnail}},
        {"shelf-size menu", {kShelfSizeHide, kShelfSizeSmall, kShelfSizeMedium, kShelfSizeLarge}},
        {"search scope list", {kSearch, kLocalDisk, kHome, kSelection, kEverywhere}},
        {"tab menu", {kFileNewTab, kFileCloseTab, kCloseOtherTabs, kHideTabs}},
        {"shelf link menu", {kFileOpen, kFileRevealInFinder, kDisplayInList, kFileGetInfo, kRemove}},
        {"file stack menu", {kRemoveTop, kSendToBack, kRemoveAll, kFileOpen, kFileGetInfo, kFileRevealInFinder}},
        {"folder pane background menu", {kFileNewFolder, kNewTextFile, kFileGetInfo, kFileRevealInFinder, kEditPaste}},
        {"file view contextual menu",
         {kFileOpen, kFileOpenWith, kOpenInNewTab, kFileGetInfo, kFileDuplicate, kFileMakeAlias, kFileAddToShelf,
          kFileRevealInFinder, kFileMoveToTrash, kLabel, kPasteInFolder, kShowPackageContents, kEditCopy}},
    };
    for (const Menu& m : menus) {
        std::set<std::string> texts;
        // insert() reports false for a text already in the set, which is how a repeated item
        // shows. The set is made anew for each menu, so the same text may appear in different
        // menus.
        for (Accessor a : m.items) EXPECT_TRUE(texts.insert(a()).second) << m.name << ": \"" << a() << "\" twice";
    }

    // The contextual menu's Copy item is recognised by its leading text alone.
    const std::string copy = kEditCopy();
    // Index 7 is the file view contextual menu, the last of the eight above; a menu inserted
    // before it shifts the index.
    for (Accessor a : menus[7].items) {
        // Copy begins with its own text, so it is left out by comparing function addresses. Any
        // other item starting with the same text, as "Copy Path" would if Copy read "Copy", would
        // be taken for it.
        if (a != &kEditCopy) {
            EXPECT_FALSE(a().starts_with(copy)) << a();
        }
    }
}

}   // namespace
