#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/fw/values/Xml.h"
#include "prefs/Preferences.h"
#include "prefs/TransportManager.h"
#include "prefs/TransportableDictionary.h"
#include "prefs/TransportableInteger.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"

using fw::Ref;

namespace {

std::string Shown(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    return out;
}

// Every byte alone and inside text, all 256 bytes in one string, the odd names of the
// file fixtures, and texts that are valid UTF-8 but no XML characters.
std::vector<std::string> ByteStrings()
{
    std::vector<std::string> out;
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        out.push_back(one);
        out.push_back("Folder " + one + " name");
        all += one;
    }
    out.push_back(all);
    out.push_back(std::string(all.rbegin(), all.rend()));
    const char* const odd[] = {
        "n\xff\xfe",
        "new\nline",
        "a:b",
        "x:y/z\xff",
        ".hidden",
        "z\xff/deep",
        "caf\xe9",   // Latin-1
        "\xef\xbf\xbe",
        "\xef\xbf\xbf",   // U+FFFE, U+FFFF
        "\xed\xa0\x80",
        "\xc0\xaf",           // an encoded surrogate, an overlong "/"
        "\xf4\x90\x80\x80",   // above U+10FFFF
        "\x1b[1mBold theme\x1b[0m",
        "tab\tcr\rlf\ncrlf\r\n",
        "  padded  ",
        "]]>",
        "a < b & c",
        "\xf0\x9f\x98\x80 \xe6\x97\xa5",
        "\xef\xbf\xbd",   // valid text stays as it is
    };
    for (const char* s : odd) out.push_back(s);
    out.push_back(std::string("nul\0inside", 10));
    return out;
}

Ref<TransportableItem> Decode(const std::string& xml)
{
    Ref<fw::XmlDocument> doc = fw::XmlDocument::Create();
    doc->LoadXml(xml);
    return TransportManager::DecodeTransportableItem(doc);
}

std::string Written(const Ref<TransportableItem>& item)
{
    Ref<fw::XmlDocument> doc = fw::XmlDocument::Create();
    doc->LoadXml(TransportManager::Save(item));
    return doc->DocumentElement()->FirstChild()->ToString();
}

}   // namespace

// Text that XML can carry is written as it always was, so documents stay readable and
// older readers understand them; only the rest takes the marked Base64 form.
TEST(TextFormTest, OnlyTextXmlCannotCarryIsMarkedAndEncoded)
{
    struct Case {
        std::string text;
        std::string element;
    } cases[] = {
        {"", "<string/>"},
        {"Lucida Grande", "<string>Lucida Grande</string>"},
        {"a < b & c", "<string>a &lt; b &amp; c</string>"},
        {"caf\xc3\xa9", "<string>caf\xc3\xa9</string>"},
        {"\x01", "<string encoding=\"base64\">AQ==</string>"},
        {std::string("\0\xff", 2), "<string encoding=\"base64\">AP8=</string>"},
        {"n\xff\xfe", "<string encoding=\"base64\">bv/+</string>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(fw::New<TransportableString>(c.text)), c.element) << Shown(c.text);

    auto dict = fw::New<TransportableDictionary>();
    dict->Value("\x1b", fw::New<TransportableInteger>(1));
    dict->Value("", fw::New<TransportableInteger>(2));
    dict->Value("Use_Tabs", fw::New<TransportableInteger>(3));
    EXPECT_EQ(Written(dict),
              "<dictionary>"
              "<item><key encoding=\"base64\">Gw==</key><integer>1</integer></item>"
              "<item><key encoding=\"base64\"/><integer>2</integer></item>"
              "<item><key>Use_Tabs</key><integer>3</integer></item>"
              "</dictionary>");
}

TEST(TextFormTest, OldAndMarkedDocumentsRead)
{
    struct Case {
        std::string xml;
        std::string text;
    } cases[] = {
        {"<string>AQ==</string>", "AQ=="},   // unmarked: plain text
        {"<string>a &amp; b&#13;&#x9;</string>", "a & b\r\t"},
        {"<string encoding=\"base64\">AP8=</string>", std::string("\0\xff", 2)},
        {"<string encoding=\"base64\">\r\nAP\n8=</string>", std::string("\0\xff", 2)},
        {"<string encoding=\"base64\"/>", ""},
        {"<string encoding=\"other\">AQ==</string>", "AQ=="},
    };
    for (const Case& c : cases) {
        auto s = Decode(c.xml).As<TransportableString>();
        ASSERT_TRUE(s) << c.xml;
        EXPECT_EQ(Shown(s->Value), Shown(c.text)) << c.xml;
    }
    auto d = Decode(
                 "<dictionary><item><key encoding=\"base64\"/><integer>2</integer></item>"
                 "<item><key encoding=\"base64\">Gw==</key><integer>1</integer></item></dictionary>")
                 .As<TransportableDictionary>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value("").As<TransportableInteger>()->Value, 2);
    EXPECT_EQ(d->Value("\x1b").As<TransportableInteger>()->Value, 1);
    // An unmarked empty key is still a broken entry.
    EXPECT_THROW(Decode("<dictionary><item><key/><integer>1</integer></item></dictionary>"), fw::NilObjectException);
}

// A writer that puts such text into a node directly gets an exception, not a document
// that the next start refuses.
TEST(TextFormTest, PlainTextNodesRefuseWhatXmlCannotCarry)
{
    EXPECT_THROW(TransportManager::NewXMLText("\x1b[0m"), fw::XmlException);
    EXPECT_THROW(TransportManager::NewXMLText("z\xff"), fw::XmlException);
    EXPECT_EQ(TransportManager::ElementText(TransportManager::NewTextElement("name", "z\xff")), "z\xff");
}

using TextRoundTripTest = PrefsFolderTest;

// Each text is stored as a value, as a key and as a theme's name; one Save and one Load
// must give every one of them back byte for byte.
TEST_F(TextRoundTripTest, EveryByteStringSurvivesSaveAndLoad)
{
    const std::vector<std::string> texts = ByteStrings();
    auto themes = fw::New<TransportableThemes>();
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string n = std::to_string(i);
        Preferences::SetStringValue("value " + n, texts[i]);
        Preferences::SetIntegerValue("key " + n + ":" + texts[i], static_cast<int32_t>(i));
        auto theme = fw::New<TransportableArray>();
        theme->Append(fw::New<TransportableString>(texts[i]));
        theme->Append(fw::New<TransportableBinary>(std::string(20, static_cast<char>(i))));
        themes->MyThemes.Append(theme);
    }
    Preferences::SetObjectValue("ThemeSet", themes);
    Preferences::SetStringValue("", "the empty key");
    ASSERT_TRUE(Preferences::Save()) << Preferences::LastSaveError();

    Preferences::ResetForTesting();
    Preferences::Load();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(prefstest::Names(folder_), std::set<std::string>{"com.quenbrook.trovex.xml"});
    auto back = Preferences::ObjectValue("ThemeSet").As<TransportableThemes>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->MyThemes.Count(), static_cast<int64_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Shown(Preferences::StringValue("value " + n, "lost")), Shown(texts[i]));
        EXPECT_EQ(Preferences::IntegerValue("key " + n + ":" + texts[i], -1), static_cast<int32_t>(i))
            << Shown(texts[i]);
        auto name = back->MyThemes[static_cast<int64_t>(i)]->Item(0).As<TransportableString>();
        ASSERT_TRUE(name);
        EXPECT_EQ(Shown(name->Value), Shown(texts[i]));
    }
    EXPECT_EQ(Preferences::StringValue("", "lost"), "the empty key");
}
