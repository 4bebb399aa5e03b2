/*
 * Checks the XML form of each basic settings value and the rules for reading it back. Values are
 * saved to text, parsed and decoded again, while hand-written XML covers input that the classes
 * themselves would not write, such as missing parts, unknown elements and repeated keys. Reading
 * is mostly lenient and falls back to zero, empty or nil, but a dictionary entry without a usable
 * key, or an empty root, throws. The container tests also fix which entries are left out on
 * writing. The file tests work on real paths in a temporary folder, because a saved file is looked
 * up again when it is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/files/TextStreams.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableBoolean.h"
#include "prefs/TransportableColor.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableDouble.h"
#include "prefs/TransportableFolderItem.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableString.h"
#include "support/FileFixture.h"
#include "support/StartPatience.h"
#include "support/StatWatch.h"

using fw::Ref;

namespace {

Ref<fw::XmlDocument> Parse(const std::string& text)
{
    Ref<fw::XmlDocument> doc = fw::XmlDocument::Create();
    doc->LoadXml(text);
    return doc;
}

// Goes through real text, so escaping, parsing and the choice of class by element name are all
// covered, not just the object's own conversion.
Ref<TransportableItem> RoundTrip(const Ref<TransportableItem>& item)
{
    return TransportManager::DecodeTransportableItem(Parse(TransportManager::Save(item)));
}

// The element as the document holds it: the value's element under the root.
Ref<fw::XmlNode> Written(const Ref<TransportableItem>& item)
{
    return Parse(TransportManager::Save(item))->DocumentElement()->FirstChild();
}

// Takes the bare value element as well as a full document with the TransportableItem root.
Ref<TransportableItem> Decode(const std::string& xml) { return TransportManager::DecodeTransportableItem(Parse(xml)); }

}   // namespace

TEST(ScalarValuesTest, EveryKindRoundTrips)
{
    auto s = RoundTrip(fw::New<TransportableString>("a < b & c")).As<TransportableString>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Value, "a < b & c");
    EXPECT_EQ(s->Type(), 1);

    // The lowest value is spelled as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not give an int32_t.
    for (int32_t v : {-1, 0, 7, 2147483647, -2147483647 - 1}) {
        auto i = RoundTrip(fw::New<TransportableInteger>(v)).As<TransportableInteger>();
        ASSERT_TRUE(i);
        EXPECT_EQ(i->Value, v);
    }
    // 2.5 has an exact binary form, so any difference would come from the text conversion.
    auto d = RoundTrip(fw::New<TransportableDouble>(2.5)).As<TransportableDouble>();
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->Value, 2.5);

    for (bool v : {true, false}) {
        auto b = RoundTrip(fw::New<TransportableBoolean>(v)).As<TransportableBoolean>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Value, v);
    }
    auto c = RoundTrip(fw::New<TransportableColor>(fw::Color(255, 128, 0))).As<TransportableColor>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Value, fw::Color(255, 128, 0));

    std::string bytes;
    // Each byte value appears once, including zero and bytes that XML text could not hold as they
    // are.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    auto bin = RoundTrip(fw::New<TransportableBinary>(bytes)).As<TransportableBinary>();
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->Value, bytes);
}

TEST(ScalarValuesTest, TextForms)
{
    struct Case {
        Ref<TransportableItem> item;
        std::string element;
        std::string text;
    };
    const Case cases[] = {
        {fw::New<TransportableBoolean>(true), "boolean", "1"},
        {fw::New<TransportableBoolean>(false), "boolean", "0"},
        {fw::New<TransportableInteger>(-1), "integer", "-1"},
        {fw::New<TransportableInteger>(0), "integer", "0"},
        {fw::New<TransportableColor>(fw::Color(255, 128, 0)), "color", "255,128,0"},
        {fw::New<TransportableString>("x<&y"), "string", "x<&y"},
    };
    // The text is compared after parsing, so the string case expects "x<&y" with its markup
    // characters already restored.
    for (const Case& c : cases) {
        Ref<fw::XmlNode> e = Written(c.item);
        EXPECT_EQ(e->Name(), c.element);
        ASSERT_EQ(e->ChildCount(), 1);
        EXPECT_EQ(e->FirstChild()->Value(), c.text);
    }
    // The markup characters are escaped by the XML layer, not stored raw.
    std::string doc = TransportManager::Save(fw::New<TransportableString>("x<&y"));
    EXPECT_NE(doc.find("x&lt;&amp;y"), std::string::npos) << doc;
}

// The text must be exactly "1": the word "true", a leading space and an empty element all read as
// false, without an error.
TEST(ScalarValuesTest, BooleanReadsTrueOnlyForOne)
{
    const std::pair<std::string, bool> cases[] = {
        {"<boolean>1</boolean>", true},   {"<boolean>0</boolean>", false}, {"<boolean>true</boolean>", false},
        {"<boolean> 1</boolean>", false}, {"<boolean/>", false},
    };
    for (const auto& [xml, expected] : cases) {
        auto b = Decode(xml).As<TransportableBoolean>();
        ASSERT_TRUE(b) << xml;
        EXPECT_EQ(b->Value, expected) << xml;
    }
}

// Parts are taken from the left, so "10,20" gives 10, 20, 0, and a fourth number is ignored.
TEST(ScalarValuesTest, ColourWithMissingPartsReadsThemAsZero)
{
    const std::pair<std::string, fw::Color> cases[] = {
        {"<color>0,0,255,9</color>", fw::Color(0, 0, 255)},
        {"<color>10,20</color>", fw::Color(10, 20, 0)},
        {"<color>10</color>", fw::Color(10, 0, 0)},
        {"<color/>", fw::Color(0, 0, 0)},
    };
    for (const auto& [xml, expected] : cases) {
        auto c = Decode(xml).As<TransportableColor>();
        ASSERT_TRUE(c) << xml;
        EXPECT_EQ(c->Value, expected) << xml;
    }
}

// Base64 turns each started group of 3 bytes into 4 characters. 20 bytes make 7 groups and 28
// characters, which fit on one line; 100 bytes make 34 groups and 136 characters, split into 76
// and 60.
TEST(ScalarValuesTest, BinaryIsWrittenInBase64LinesOf76)
{
    for (size_t size : {size_t(20), size_t(100)}) {
        std::string bytes;
        // The cast keeps the low byte, so the values wrap: index 7 gives 270, stored as 14.
        for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 37 + 11);
        Ref<fw::XmlNode> e = Written(fw::New<TransportableBinary>(bytes));
        std::string text = e->FirstChild()->Value();
        // Both kinds of line end are brought to one first, so the line count does not depend on
        // which of them the parsed text holds.
        fw::Array<std::string> lines = fw::SplitB(fw::ReplaceAllB(text, "\r\n", "\n"), "\n");
        if (size == 20) {
            ASSERT_EQ(lines.Count(), 1);
            EXPECT_EQ(lines[0].size(), 28u);
        } else {
            ASSERT_EQ(lines.Count(), 2);
            EXPECT_EQ(lines[0].size(), 76u);
            EXPECT_EQ(lines[1].size(), 60u);
        }
        auto back = RoundTrip(fw::New<TransportableBinary>(bytes)).As<TransportableBinary>();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Value, bytes);
    }
}

TEST(ScalarValuesTest, EmptyElementsGiveDefaultsAndOnlyTheFirstChildIsRead)
{
    EXPECT_EQ(Decode("<string/>").As<TransportableString>()->Value, "");
    EXPECT_EQ(Decode("<binary/>").As<TransportableBinary>()->Value, "");
    EXPECT_EQ(Decode("<integer/>").As<TransportableInteger>()->Value, 0);
    // The comment splits the text into two nodes, and the value stops at the first of them.
    EXPECT_EQ(Decode("<string>first<!--c-->second</string>").As<TransportableString>()->Value, "first");
    // An empty string is written with an empty text and reads back empty.
    EXPECT_EQ(RoundTrip(fw::New<TransportableString>("")).As<TransportableString>()->Value, "");
    // An empty element is a valid empty string, but a missing node is an error.
    EXPECT_THROW(TransportableString(Ref<fw::XmlNode>()), fw::NilObjectException);
}

TEST(ScalarValuesTest, FileValues)
{
    testfs::TempDir dir;
    const std::string path = dir / "kept file";
    // The file has to exist for the first half, which expects the decoded value to find it again.
    fw::FolderItem(path).CreateTextFile()->Close();

    auto back =
        RoundTrip(fw::New<TransportableFolderItem>(fw::FolderItem::FromPath(path))).As<TransportableFolderItem>();
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->Value);
    EXPECT_EQ(back->Value->NativePath(), path);
    EXPECT_EQ(back->Type(), 8);

    // Written while the file existed, read after it was deleted: nil.
    std::string doc = TransportManager::Save(fw::New<TransportableFolderItem>(fw::FolderItem::FromPath(path)));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    auto gone = TransportManager::DecodeTransportableItem(Parse(doc)).As<TransportableFolderItem>();
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->Value);

    // A nil file writes no element.
    EXPECT_FALSE(TransportableFolderItem(Ref<fw::FolderItem>()).AsXMLElement());
}

// A folder setting is found again on a worker as the settings are read: on a disk that does not
// answer, it names the folder by the path it was saved at, and the reading does not wait for it
// (the watch fails the test on a read of the folder on this thread).
TEST(FolderSettingTest, AFolderOnADiskThatDoesNotAnswerIsReadByItsSavedPath)
{
    testfs::TempDir dir;
    const std::string path = dir / "slow";
    testfs::MakeDir(path);
    // Saving comes before the watch is set up, so the watch covers just the decoding and the
    // checks after it.
    const std::string doc = TransportManager::Save(fw::New<TransportableFolderItem>(fw::FolderItem::FromPath(path)));
    testsupport::StatWatch watch(path);
    testsupport::StartPatience none(0);
    const auto back = TransportManager::DecodeTransportableItem(Parse(doc)).As<TransportableFolderItem>();
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->Value);
    EXPECT_EQ(back->Value->NativePath(), path);
}

// The empty array sits two levels below the top dictionary, and must come back as an empty array
// rather than vanish or turn into nil.
TEST(ContainerValuesTest, NestedArraysAndDictionariesRoundTrip)
{
    auto inner = fw::New<TransportableDictionary>();
    inner->Value("n", fw::New<TransportableInteger>(-1));
    inner->Value("deeper", fw::New<TransportableArray>());
    auto arr = fw::New<TransportableArray>();
    arr->Append(fw::New<TransportableString>("s"));
    // The length is given because the leading zero byte would otherwise end the literal and leave
    // an empty string.
    arr->Append(fw::New<TransportableBinary>(std::string("\0\1\2", 3)));
    arr->Append(inner);
    auto top = fw::New<TransportableDictionary>();
    top->Value("list", arr);
    top->Value("flag", fw::New<TransportableBoolean>(true));

    auto back = RoundTrip(top).As<TransportableDictionary>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 2);
    auto list = back->Value("list").As<TransportableArray>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(0).As<TransportableString>()->Value, "s");
    EXPECT_EQ(list->Item(1).As<TransportableBinary>()->Value, std::string("\0\1\2", 3));
    auto d = list->Item(2).As<TransportableDictionary>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value("n").As<TransportableInteger>()->Value, -1);
    ASSERT_TRUE(d->Value("deeper").As<TransportableArray>());
    EXPECT_EQ(d->Value("deeper").As<TransportableArray>()->Count(), 0);
    EXPECT_TRUE(back->Value("flag").As<TransportableBoolean>()->Value);
}

TEST(ContainerValuesTest, ArrayPositions)
{
    TransportableArray a;
    a.Append(fw::New<TransportableString>("One"));
    a.Append(nullptr);
    a.Append(fw::New<TransportableInteger>(3));
    EXPECT_EQ(a.Count(), 3);
    // Reading outside the range gives nil, which looks the same as the empty position 1; Count
    // tells them apart.
    EXPECT_FALSE(a.Item(-1));
    EXPECT_FALSE(a.Item(3));
    // Position 3 equals the count, and the two-argument form throws there instead of growing the
    // array.
    EXPECT_THROW(a.Item(3, nullptr), fw::OutOfBoundsException);
    EXPECT_THROW(a.Remove(-1), fw::OutOfBoundsException);
    // The match ignores case, and looks at string items only: the integer 3 is not found as "3".
    EXPECT_TRUE(a.HasString("one"));
    EXPECT_FALSE(a.HasString("3"));
    // The empty position is skipped when written; the others keep their order.
    Ref<fw::XmlElement> e = a.AsXMLElement();
    ASSERT_EQ(e->ChildCount(), 2);
    EXPECT_EQ(e->Child(0)->Name(), "string");
    EXPECT_EQ(e->Child(1)->Name(), "integer");
    // The later positions move down, so the nil from position 1 is now at position 0.
    a.Remove(0);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_FALSE(a.Item(0));
}

TEST(ContainerValuesTest, DecodingStructureRules)
{
    // Unknown child of an array: a nil position.
    auto a = Decode("<array><mystery/><string>x</string></array>").As<TransportableArray>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_FALSE(a->Item(0));
    // "TransportableItem" inside an array is passed over to its first child.
    auto b =
        Decode("<array><TransportableItem><integer>4</integer></TransportableItem></array>").As<TransportableArray>();
    EXPECT_EQ(b->Item(0).As<TransportableInteger>()->Value, 4);

    // Key and value may stand in either order. For "k" the values 1, 2 and "s" are read in turn
    // and the last stays, both within an item and across items. With "empty" and "odd", which keep
    // their keys but hold nil, that makes three entries.
    auto d = Decode(
                 "<dictionary>"
                 "<item><integer>1</integer><key>k</key></item>"                     // value before key
                 "<item><key>k</key><integer>2</integer><string>s</string></item>"   // later wins
                 "<item><key>empty</key></item>"
                 "<item><key>odd</key><mystery/></item>"
                 "</dictionary>")
                 .As<TransportableDictionary>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Count(), 3);
    EXPECT_EQ(d->Value("k").As<TransportableString>()->Value, "s");
    EXPECT_TRUE(d->HasKey("empty"));
    EXPECT_FALSE(d->Value("empty"));
    EXPECT_FALSE(d->Value("odd"));
    EXPECT_FALSE(d->Value("absent"));
    auto dflt = fw::New<TransportableInteger>(9);
    // The default is for absent keys only. "empty" is present with a nil value, so LookUp answers
    // nil for it and not 9.
    EXPECT_EQ(d->LookUp("absent", dflt), dflt);
    EXPECT_FALSE(d->LookUp("empty", dflt));

    // An entry with no key, or with an empty unmarked one, makes the whole decoding throw rather
    // than being skipped.
    EXPECT_THROW(Decode("<dictionary><item><integer>1</integer></item></dictionary>"), fw::NilObjectException);
    EXPECT_THROW(Decode("<dictionary><item><key/><integer>1</integer></item></dictionary>"), fw::NilObjectException);
    EXPECT_THROW(Decode("<TransportableItem/>"), fw::NilObjectException);
    // Filters and single windows are not values that can stand at the root, so they decode to nil
    // without an exception.
    EXPECT_FALSE(Decode("<Filters><array/></Filters>"));
    EXPECT_FALSE(Decode("<TrovexWindow/>"));
    EXPECT_FALSE(TransportManager::DecodeTransportableItem(nullptr));
}

TEST(ContainerValuesTest, DictionaryWritesOnlyEntriesWithValues)
{
    TransportableDictionary d;
    d.Value("none", nullptr);
    // The item itself is not nil, but its nil file yields no element, so the entry is dropped
    // together with its key.
    d.Value("file", fw::New<TransportableFolderItem>(Ref<fw::FolderItem>()));
    d.Value("n", fw::New<TransportableInteger>(5));
    Ref<fw::XmlElement> e = d.AsXMLElement();
    ASSERT_EQ(e->ChildCount(), 1);
    EXPECT_EQ(e->ToString(), "<dictionary><item><key>n</key><integer>5</integer></item></dictionary>");
    // An empty dictionary at the top still writes its element, as a root without a child could not
    // be decoded again.
    EXPECT_EQ(TransportManager::Save(fw::New<TransportableDictionary>()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary/></TransportableItem>");
}
