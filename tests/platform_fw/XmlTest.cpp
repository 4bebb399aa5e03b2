/*
 * Exercises the XML wrapper classes through their public calls: loading, navigating, editing,
 * writing and the refusal of unsuitable input. The usual path runs from a text through LoadXml to
 * a document, from there by DocumentElement and Child to nodes, and often back through ToString
 * and a second parse that must give the same content. Nodes are made by a document and join its
 * tree only when appended or inserted. Refusals are expected as XmlException, and several tests
 * then check what the document still holds. The tests share no state, only the small parsing
 * helper.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fw/values/Text.h"
#include "platform/fw/values/Xml.h"
#include "support/FileFixture.h"

using fw::Ref;
using fw::XmlDocument;
using fw::XmlNode;

namespace {

// An XmlException from LoadXml passes through to the caller, so a whole call can stand inside
// EXPECT_THROW. A test that must look at the document after a failed load calls LoadXml itself.
Ref<XmlDocument> Parse(const std::string& text)
{
    Ref<XmlDocument> doc = XmlDocument::Create();
    doc->LoadXml(text);
    return doc;
}

}   // namespace

TEST(XmlTest, NavigatesParsedDocument)
{
    Ref<XmlDocument> doc = Parse("<?xml version=\"1.0\"?><a x=\"1\"><b>t</b><!--c--><d/></a>");
    Ref<XmlNode> a = doc->DocumentElement();
    // Fatal on failure, because the lines below dereference the node.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "a");
    EXPECT_EQ(a->GetAttribute("x"), "1");
    // A missing attribute reads as an empty string and does not raise.
    EXPECT_EQ(a->GetAttribute("missing"), "");
    EXPECT_EQ(a->ChildCount(), 3);
    EXPECT_EQ(a->Child(0)->Name(), "b");
    EXPECT_EQ(a->Child(0)->FirstChild()->Name(), "#text");
    EXPECT_EQ(a->Child(0)->FirstChild()->Value(), "t");
    EXPECT_EQ(a->Child(0)->FirstChild()->Type(), fw::XmlNodeType::TEXT_NODE);
    EXPECT_EQ(a->Child(1)->Type(), fw::XmlNodeType::COMMENT_NODE);
    EXPECT_EQ(a->Child(2)->Name(), "d");
    // With three children the valid indexes are 0 to 2; one past either end answers an empty Ref.
    EXPECT_FALSE(a->Child(3));
    EXPECT_FALSE(a->Child(-1));
    // Identity is asked through IsSameNode because two wrappers can stand for one node.
    EXPECT_TRUE(a->LastChild()->IsSameNode(a->Child(2)));
    EXPECT_TRUE(a->Child(2)->PreviousSibling()->IsSameNode(a->Child(1)));
    EXPECT_FALSE(a->Child(2)->NextSibling());
    EXPECT_TRUE(a->Child(0)->Parent()->IsSameNode(a));
    EXPECT_EQ(doc->Name(), "#document");
    EXPECT_EQ(doc->Type(), fw::XmlNodeType::DOCUMENT_NODE);
    // The XML declaration at the start of the text is no child: the first one is already the root
    // element.
    EXPECT_TRUE(doc->FirstChild()->IsSameNode(a));
    EXPECT_TRUE(a->Child(0)->OwnerDocument()->IsSameNode(doc));
    EXPECT_TRUE(a.As<fw::XmlElement>());
    EXPECT_TRUE(a->Child(0)->FirstChild().As<fw::XmlTextNode>());
}

TEST(XmlTest, MalformedInputRaisesAndLeavesDocumentEmpty)
{
    // Each row breaks the input in its own way, from no root at all to an unquoted attribute
    // value. The NUL row uses the count constructor, since a string built from a literal would end
    // at the first NUL.
    const std::string cases[] = {
        "",
        "<a>",
        "<a><b></a>",
        "<a></a><b></b>",
        std::string(64, '\0'),
        "<a>\xff\xfe</a>",   // not UTF-8
        "<a>&undefined;</a>",
        "just text",
        "<a x=1></a>",
    };
    for (const std::string& text : cases) {
        // Starting from a loaded document makes the checks below meaningful: the failed load must
        // also have dropped the earlier <ok/> root.
        Ref<XmlDocument> doc = Parse("<ok/>");
        try {
            doc->LoadXml(text);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const fw::XmlException& e) {
            EXPECT_NE(std::string(e.Message).find("line"), std::string::npos) << e.Message;
        }
        EXPECT_FALSE(doc->DocumentElement()) << text;
        EXPECT_EQ(doc->ChildCount(), 0) << text;
    }
}

TEST(XmlTest, DocumentTypeDeclarationsAreRefusedSoNoEntityIsExpanded)
{
    testfs::TempDir dir;
    // A fatal failure inside a helper only returns from that helper; this macro stops the test as
    // well. Without the file, the SYSTEM row could not show that its content stays out.
    ASSERT_NO_FATAL_FAILURE(dir.File("secret.txt", "SECRET"));
    const std::string secretPath = dir / "secret.txt";
    // The third row nests entities: l1 is eight times l0 and l2 eight times l1, so &l2; would grow
    // to 64 characters. The last row uses no entity, so the declaration alone must be enough for a
    // refusal.
    const std::string cases[] = {
        "<!DOCTYPE a [<!ENTITY e \"EXPANDED\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secretPath + "\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY l0 \"x\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
        "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">]><a>&l2;</a>",
        "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>",
    };
    for (const std::string& text : cases) {
        Ref<XmlDocument> doc = XmlDocument::Create();
        EXPECT_THROW(doc->LoadXml(text), fw::XmlException) << text;
        EXPECT_EQ(doc->ToString().find("EXPANDED"), std::string::npos);
        EXPECT_EQ(doc->ToString().find("SECRET"), std::string::npos);
    }
}

TEST(XmlTest, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::string deep;
    // Overflowing the stack would end the process instead of raising, so catching an exception
    // here is itself the proof.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    EXPECT_THROW(Parse(deep), fw::XmlException);
    std::string ok;
    // Exactly kMaxXmlDepth nested elements must still load: the limit is inclusive.
    for (int i = 0; i < fw::kMaxXmlDepth; ++i) ok += "<a>";
    for (int i = 0; i < fw::kMaxXmlDepth; ++i) ok += "</a>";
    EXPECT_TRUE(Parse(ok)->DocumentElement());
}

TEST(XmlTest, LayoutSpaceIsDroppedButTextOnlyContentIsKept)
{
    // The line breaks and indents between the elements vanish, leaving two children, while the
    // single space in b stays because it is all that b contains.
    Ref<XmlDocument> doc = Parse("<a>\n  <b> </b>\n  <c>  x  </c>\n</a>\n");
    Ref<XmlNode> a = doc->DocumentElement();
    ASSERT_EQ(a->ChildCount(), 2);
    EXPECT_EQ(a->Child(0)->FirstChild()->Value(), " ");
    EXPECT_EQ(a->Child(1)->FirstChild()->Value(), "  x  ");
}

TEST(XmlTest, TextSurvivesWritingAndParsing)
{
    // A parser turns a raw carriage return into a line feed, and a raw tab or line break in an
    // attribute into a space, so the writer has to escape them. A literal "]]>" is not allowed in
    // character data either.
    const std::string texts[] = {"a < b && c > d",
                                 "\"quoted\" 'single'",
                                 "line1\rline2\nline3\r\nend",
                                 "tab\there",
                                 "  padded  ",
                                 "caf\xc3\xa9 \xe2\x82\xac",
                                 "]]>"};
    for (const std::string& text : texts) {
        Ref<XmlDocument> doc = XmlDocument::Create();
        Ref<XmlNode> root = doc->CreateElement("r");
        root->AppendChild(doc->CreateTextNode(text));
        root->SetAttribute("v", text);
        doc->AppendChild(root);
        std::string xml = doc->ToString();
        // Searching backwards from position 0 can match only there, so this tests that the text
        // begins with the declaration.
        EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
        Ref<XmlDocument> back = Parse(xml);
        EXPECT_EQ(back->DocumentElement()->FirstChild()->Value(), text);
        EXPECT_EQ(back->DocumentElement()->GetAttribute("v"), text);
    }
}

TEST(XmlTest, ToStringAddsNoWhiteSpace)
{
    Ref<XmlDocument> doc = XmlDocument::Create();
    Ref<XmlNode> a = doc->CreateElement("a");
    Ref<XmlNode> b = doc->CreateElement("b");
    b->AppendChild(doc->CreateTextNode("t"));
    a->AppendChild(b);
    a->AppendChild(doc->CreateElement("c"));
    EXPECT_EQ(a->ToString(), "<a><b>t</b><c/></a>");
}

TEST(XmlTest, TreeEditing)
{
    Ref<XmlDocument> doc = XmlDocument::Create();
    Ref<XmlNode> root = doc->AppendChild(doc->CreateElement("root"));
    Ref<XmlNode> b = root->AppendChild(doc->CreateElement("b"));
    // Insert places the new node before the one given second; a null there, as in the next call,
    // puts it at the end.
    Ref<XmlNode> a = root->Insert(doc->CreateElement("a"), b);
    root->Insert(doc->CreateElement("c"), nullptr);
    EXPECT_EQ(root->ToString(), "<root><a/><b/><c/></root>");
    root->RemoveChild(b);
    EXPECT_EQ(root->ToString(), "<root><a/><c/></root>");
    // The Ref keeps b usable after its removal, but it is no longer a child of root, so removing
    // it twice raises.
    EXPECT_THROW(root->RemoveChild(b), fw::XmlException);
    // Appending a node that is already in the tree moves it.
    root->AppendChild(a);
    EXPECT_EQ(root->ToString(), "<root><c/><a/></root>");
    EXPECT_THROW(a->AppendChild(root), fw::XmlException);   // into its own descendant
    // A document takes a single root element, and only elements take attributes, as the next line
    // checks on a text node.
    EXPECT_THROW(doc->AppendChild(doc->CreateElement("second")), fw::XmlException);
    EXPECT_THROW(doc->CreateTextNode("x")->SetAttribute("k", "v"), fw::XmlException);
    EXPECT_THROW(root->AppendChild(nullptr), fw::XmlException);
}

// A wrapper read by index keeps answering the document as it is now, whichever wrapper,
// document or reload changed it since its last read.
TEST(XmlTest, ChildrenByIndexFollowEveryChangeToTheDocument)
{
    Ref<XmlDocument> doc = Parse("<root><a/><b/><c/></root>");
    Ref<XmlNode> root = doc->DocumentElement();
    auto names = [&] {
        std::string out;
        for (int32_t i = 0; i < root->ChildCount(); ++i) out += root->Child(i)->Name();
        return out;
    };
    // This first read matters: root has now answered by index once, so anything it remembered
    // would show as stale below.
    ASSERT_EQ(names(), "abc");
    Ref<XmlNode> other = doc->DocumentElement();   // another wrapper of the same element
    other->AppendChild(doc->CreateElement("d"));
    EXPECT_EQ(names(), "abcd");
    other->Insert(doc->CreateElement("z"), other->Child(0));
    EXPECT_EQ(names(), "zabcd");
    // Index 2 of "zabcd" is b, which leaves "zacd".
    other->RemoveChild(other->Child(2));
    EXPECT_EQ(names(), "zacd");
    root->Child(3)->AppendChild(doc->CreateElement("deeper"));   // below a child: the children stay
    EXPECT_EQ(names(), "zacd");
    other->AppendChild(root->Child(0));   // a move
    EXPECT_EQ(names(), "acdz");
    // The move kept the count at four, so index 4 is just past the end.
    EXPECT_FALSE(root->Child(4));

    // A change inside another document leaves this one's answers as they were.
    Ref<XmlDocument> second = Parse("<x><y/></x>");
    Ref<XmlNode> x = second->DocumentElement();
    ASSERT_EQ(x->ChildCount(), 1);
    root->AppendChild(doc->CreateElement("e"));
    EXPECT_EQ(x->ChildCount(), 1);
    EXPECT_EQ(names(), "acdze");

    // A node attached to nothing, filled after it was first read.
    Ref<XmlNode> loose = doc->CreateElement("loose");
    EXPECT_EQ(loose->ChildCount(), 0);
    loose->AppendChild(doc->CreateTextNode("t"));
    ASSERT_EQ(loose->ChildCount(), 1);
    EXPECT_EQ(loose->Child(0)->Value(), "t");

    // The document reloaded under the same wrapper.
    ASSERT_EQ(doc->ChildCount(), 1);
    // A comment beside the root counts as a child of the document, so the count goes from 1 to 2.
    doc->LoadXml("<!--c--><r><s/></r>");
    EXPECT_EQ(doc->ChildCount(), 2);
    EXPECT_EQ(doc->Child(1)->Name(), "r");
}

TEST(XmlTest, NodesOfAnotherDocumentMustBeImported)
{
    Ref<XmlDocument> one = XmlDocument::Create();
    Ref<XmlDocument> two = XmlDocument::Create();
    Ref<XmlNode> e = one->CreateElement("e");
    e->AppendChild(one->CreateTextNode("deep"));
    Ref<XmlNode> root = two->AppendChild(two->CreateElement("root"));
    EXPECT_THROW(root->AppendChild(e), fw::XmlException);
    // True copies the element with everything below it, false only the element itself, hence <e/>
    // in the result.
    root->AppendChild(two->ImportNode(e, true));
    root->AppendChild(two->ImportNode(e, false));
    EXPECT_EQ(root->ToString(), "<root><e>deep</e><e/></root>");
    EXPECT_EQ(e->Parent().get(), nullptr);   // the original stays where it was
}

TEST(XmlTest, NodesOutliveTheirDocumentObject)
{
    Ref<XmlNode> kept;
    {
        Ref<XmlDocument> doc = Parse("<a><w><n>5</n></w></a>");
        // Keeps a node from the middle of the tree, so that both its descendants and its parent
        // must outlive the document object.
        kept = doc->DocumentElement()->FirstChild();
    }
    EXPECT_EQ(kept->Name(), "w");
    EXPECT_EQ(kept->FirstChild()->FirstChild()->Value(), "5");
    EXPECT_EQ(kept->Parent()->Name(), "a");
}

TEST(XmlTest, IsXmlTextAcceptsExactlyWhatXmlCanCarry)
{
    // Rows sit on both sides of each limit: U+D7FF passes, the surrogate U+D800 fails, U+E000
    // passes again.
    struct Case {
        std::string bytes;
        bool ok;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\t\n\r", true},
        {" ", true},
        {std::string(1, '\0'), false},
        {"\x01", false},
        {"\x08", false},
        {"\x0b", false},
        {"\x0c", false},
        {"\x1b", false},
        {"\x1f", false},
        {"\x7f", true},                // DEL is an XML character
        {"\xc2\x80", true},            // so are the C1 controls
        {"\xed\x9f\xbf", true},        // U+D7FF
        {"\xed\xa0\x80", false},       // a surrogate
        {"\xee\x80\x80", true},        // U+E000
        {"\xef\xbf\xbd", true},        // U+FFFD
        {"\xef\xbf\xbe", false},       // U+FFFE
        {"\xef\xbf\xbf", false},       // U+FFFF
        {"\xf0\x90\x80\x80", true},    // U+10000
        {"\xf4\x8f\xbf\xbf", true},    // U+10FFFF
        {"\xf4\x90\x80\x80", false},   // above U+10FFFF
        {"\xc0\xaf", false},           // overlong
        {"\xe0\x80\xaf", false},       // overlong
        {"\xff", false},
        {"\x80", false},
        {"caf\xe9", false},    // Latin-1
        {"\xe6\x97", false},   // cut short
        {"ok\xc3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::IsXmlText(c.bytes), c.ok) << testing::PrintToString(c.bytes);
}

// A document can never hold what it could not write and read back: creating such text,
// attributes or names raises, where a writer would otherwise save a document its own
// parser refuses or alters.
TEST(XmlTest, WhatCannotBeWrittenIsRefusedWhenCreated)
{
    Ref<XmlDocument> doc = XmlDocument::Create();
    Ref<XmlNode> root = doc->AppendChild(doc->CreateElement("r"));
    Ref<XmlNode> text = root->AppendChild(doc->CreateTextNode("fine"));
    // A NUL, a control character in otherwise valid UTF-8, and bytes that are not UTF-8 after a
    // good first letter.
    for (const std::string& bad : {std::string(1, '\0'), std::string("\x1b[0m"), std::string("n\xff\xfe")}) {
        EXPECT_THROW(doc->CreateTextNode(bad), fw::XmlException);
        EXPECT_THROW(root->SetAttribute("a", bad), fw::XmlException);
        EXPECT_THROW(text->Value(bad), fw::XmlException);
    }
    for (const std::string name : {"", "1st", "a b", "a<b", "-x", "x\xff", "x\x01"})
        EXPECT_THROW(doc->CreateElement(name), fw::XmlException) << name;
    for (const std::string name : {"a", "_x", "a-b.c_9", "ns:e", "caf\xc3\xa9"}) EXPECT_TRUE(doc->CreateElement(name));
    // The refused calls left no trace: the text is still "fine" and no attribute was added. The
    // elements created above were never appended, so they are not written.
    EXPECT_EQ(Parse(doc->ToString())->DocumentElement()->ToString(), "<r>fine</r>");
}

// Every Unicode character that IsXmlText accepts, in text and in an attribute, comes
// back unchanged from the writer and the parser.
TEST(XmlTest, EveryAcceptedCharacterSurvivesWritingAndParsing)
{
    std::string all;
    for (int32_t c = 1; c <= 0x10FFFF; ++c) {
        const std::string one = fw::Chr(c);
        if (fw::IsXmlText(one)) all += one;
    }
    // Guards against an almost empty sample. The 1,048,576 characters from U+10000 up take four
    // bytes each, 4,194,304 in all, which exceeds the bound by themselves.
    ASSERT_GT(all.size(), 4000000u);
    Ref<XmlDocument> doc = XmlDocument::Create();
    Ref<XmlNode> root = doc->AppendChild(doc->CreateElement("r"));
    root->AppendChild(doc->CreateTextNode(all));
    root->SetAttribute("v", all);
    Ref<XmlDocument> back = Parse(doc->ToString());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of several
    // megabytes.
    EXPECT_TRUE(back->DocumentElement()->FirstChild()->Value() == all);
    EXPECT_TRUE(back->DocumentElement()->GetAttribute("v") == all);
}
