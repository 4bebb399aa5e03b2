/*
 * Checks how collections of themes, filters and windows turn into XML and come back. Themes return
 * inside the decoded object, in their original order, while a filter set is read by handing its
 * element straight to the constructor. Window sets take a different path: decoding leaves the
 * returned object empty and adds the window elements to the static list
 * TransportManager::TrovexWindowSets, where the tests look for them. That list outlives a single
 * test, so the window tests run under a fixture that empties it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fw/values/Text.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableFilterSet.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "prefs/TransportableTrovexWindows.h"

using fw::Ref;

namespace {

// Stands in for a browser window: its saved state is one "TrovexWindow" element.
class FakeWindow : public TransportableItem {
public:
    explicit FakeWindow(std::string name) : name_(std::move(name)) {}
    int32_t Type() const override { return 0; }
    Ref<fw::XmlElement> AsXMLElement() override
    {
        Ref<fw::XmlElement> e = TransportManager::NewXMLElement("TrovexWindow");
        Ref<fw::XmlElement> left = TransportManager::NewXMLElement("left");
        left->AppendChild(TransportManager::NewXMLText(name_));
        e->AppendChild(left);
        return e;
    }

private:
    std::string name_;
};

// Besides returning the item, this fills TrovexWindowSets when the text holds a TrovexSet, so a
// call can matter even if its result is dropped.
Ref<TransportableItem> Decode(const std::string& xml)
{
    Ref<fw::XmlDocument> doc = fw::XmlDocument::Create();
    doc->LoadXml(xml);
    return TransportManager::DecodeTransportableItem(doc);
}

// Position 0 holds the name and position 1 a run of 20 equal bytes; the round trip reads both back
// by these positions.
Ref<TransportableArray> Theme(const std::string& name, char fill)
{
    auto t = fw::New<TransportableArray>();
    t->Append(fw::New<TransportableString>(name));
    t->Append(fw::New<TransportableBinary>(std::string(20, fill)));
    return t;
}

// Clearing before and after keeps the exact counts below true whatever ran earlier, and leaves no
// windows behind for later tests.
class WindowSetTest : public ::testing::Test {
protected:
    void SetUp() override { TransportManager::TrovexWindowSets.Clear(); }
    void TearDown() override { TransportManager::TrovexWindowSets.Clear(); }
};

}   // namespace

TEST(ThemeSetTest, ThemesRoundTripInOrder)
{
    auto set = fw::New<TransportableThemes>();
    set->MyThemes.Append(Theme("Dusk", '\x10'));
    set->MyThemes.Append(Theme("Dawn", '\xf0'));
    std::string text = TransportManager::Save(set);
    EXPECT_NE(text.find("<All_Themes><array><string>Dusk</string><binary>"), std::string::npos) << text;

    auto back = Decode(text).As<TransportableThemes>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type(), 0);
    ASSERT_EQ(back->MyThemes.Count(), 2);
    const char* names[] = {"Dusk", "Dawn"};
    const char fills[] = {'\x10', '\xf0'};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->MyThemes[i]->Item(0).As<TransportableString>()->Value, names[i]);
        EXPECT_EQ(back->MyThemes[i]->Item(1).As<TransportableBinary>()->Value, std::string(20, fills[i]));
    }
    // A set without themes must come back as an empty set, not as nil.
    auto empty = Decode(TransportManager::Save(fw::New<TransportableThemes>())).As<TransportableThemes>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->MyThemes.Count(), 0);
    // Any child becomes an entry, whatever its name.
    EXPECT_EQ(
        Decode("<All_Themes><x><string>a</string></x><y/></All_Themes>").As<TransportableThemes>()->MyThemes.Count(),
        2);
    // A nil node is accepted here and gives no themes, whereas TransportableString throws for one.
    EXPECT_EQ(TransportableThemes(Ref<fw::XmlNode>()).MyThemes.Count(), 0);
}

TEST(FilterSetTest, WritesFiltersAndReadsAnyChild)
{
    TransportableFilterSet set;
    set.Filters.Append(Theme("f", 'a'));
    EXPECT_EQ(set.AsXMLElement()->Name(), "Filters");
    EXPECT_EQ(set.AsXMLElement()->ChildCount(), 1);
    Ref<fw::XmlDocument> doc = fw::XmlDocument::Create();
    doc->LoadXml("<Filters><array/><other/></Filters>");
    // The constructor is called directly because DecodeTransportableItem answers nil for a
    // "Filters" root.
    EXPECT_EQ(TransportableFilterSet(doc->DocumentElement()).Filters.Count(), 2);
    // A nil filter makes the writing throw; a nil window in a window set is passed over instead.
    set.Filters.Append(nullptr);
    EXPECT_THROW(set.AsXMLElement(), fw::NilObjectException);
}

TEST_F(WindowSetTest, WindowsAreWrittenFrontFirstAndCollectedInOrder)
{
    auto windows = std::make_shared<TransportableTrovexWindows::WindowArray>();
    windows->Append(fw::New<FakeWindow>("A"));
    windows->Append(nullptr);   // skipped
    windows->Append(fw::New<FakeWindow>("B"));
    auto set = fw::New<TransportableTrovexWindows>(windows);
    EXPECT_EQ(set->SavedWindows.get(), windows.get());   // shared, not copied

    // The nil between the windows leaves no trace: B's element follows directly on the end of A's.
    std::string text = TransportManager::Save(set);
    EXPECT_NE(text.find("<TrovexSet><TrovexWindow><left>A</left></TrovexWindow><TrovexWindow><left>B</left>"),
              std::string::npos)
        << text;

    auto decoded = Decode(text).As<TransportableTrovexWindows>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->SavedWindows->Count(), 0);
    ASSERT_EQ(TransportManager::TrovexWindowSets.Count(), 2);
    // An entry is the whole TrovexWindow element, so its first child is "left" and the child of
    // that is the text node with the name.
    EXPECT_EQ(TransportManager::TrovexWindowSets[0]->FirstChild()->FirstChild()->Value(), "A");
    EXPECT_EQ(TransportManager::TrovexWindowSets[1]->FirstChild()->FirstChild()->Value(), "B");
    // Written again, the decoded set is empty.
    EXPECT_EQ(decoded->AsXMLElement()->ToString(), "<TrovexSet/>");
}

TEST_F(WindowSetTest, TwoWindowSetsInOneDocumentBothReachTheList)
{
    // The result is dropped on purpose, since only the windows added to the list are checked.
    Decode(
        "<TransportableItem><dictionary>"
        "<item><key>one</key><TrovexSet><TrovexWindow><left>1</left></TrovexWindow></TrovexSet></item>"
        "<item><key>two</key><TrovexSet><TrovexWindow><left>2</left></TrovexWindow>"
        "<TrovexWindow><left>3</left></TrovexWindow></TrovexSet></item>"
        "</dictionary></TransportableItem>");
    ASSERT_EQ(TransportManager::TrovexWindowSets.Count(), 3);
    // The second set adds to the first one's window instead of replacing it, so entry 2 holds "3",
    // the last window of the second set.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TransportManager::TrovexWindowSets[i]->FirstChild()->FirstChild()->Value(), fw::Str(i + 1));
}
