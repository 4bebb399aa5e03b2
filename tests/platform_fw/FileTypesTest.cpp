/*
 * Tests the registry of file types: what it keeps of a definition, how names are looked up, and
 * which patterns it derives from the extension text. Tests define types through static calls and
 * read them back, so the fixture empties the shared registry around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fw/files/FileTypes.h"

using namespace fw;

namespace {

// Clearing before as well as after also removes types defined before the first test ran.
class FileTypeRegistry : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (const FileType& t : FileTypes::List()) FileTypes::Undefine(t.Name);
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (const FileType& t : FileTypes::List()) out.push_back(t.Name);
        return out;
    }
};

}   // namespace

TEST_F(FileTypeRegistry, KeepsDefinitionOrderAndTheExtensionTextAsGiven)
{
    FileTypes::Define("zeta", "ZZZZ", "????", ".b;.a;.b");
    FileTypes::Define("alpha", "????", "TRVX", "");
    FileTypes::Define("mid", "TEXT", "????", ".Txt;.gif.jfif; .x");
    EXPECT_EQ(Names(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    // FileType lists the extensions second, whereas Define takes them last.
    EXPECT_EQ(FileTypes::List()[2], (FileType{"mid", ".Txt;.gif.jfif; .x", "TEXT", "????"}));
    EXPECT_EQ(FileTypes::List()[0].Extensions, ".b;.a;.b");

    // A name defined again (case ignored) keeps its place and takes the new values.
    FileTypes::Define("ZETA", "YYYY", "????", ".c");
    // The new spelling replaces the old one too, though the place is still the first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"ZETA", "alpha", "mid"}));
    EXPECT_EQ(FileTypes::List()[0].Extensions, ".c");

    FileTypes::Undefine("Alpha");
    EXPECT_EQ(Names(), (std::vector<std::string>{"ZETA", "mid"}));
    EXPECT_FALSE(FileTypes::Known("alpha"));
    FileTypes::Undefine("never defined");
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(FileTypeRegistry, AnyIsBuiltInButListedOnlyWhenDefined)
{
    EXPECT_TRUE(FileTypes::List().empty());
    EXPECT_TRUE(FileTypes::Known("any"));
    EXPECT_TRUE(FileTypes::Matches("any", "/"));
    FileTypes::Define("any", "????", "????", "");
    EXPECT_EQ(Names(), std::vector<std::string>{"any"});
    FileTypes::Undefine("any");
    // Undefine removes only the listed entry; the built-in name stays known.
    EXPECT_TRUE(FileTypes::Known("any"));
}

TEST_F(FileTypeRegistry, PatternsComeFromTheExtensionText)
{
    FileTypes::Define("web", "TEXT", "????", ".html;.HTM;;css");
    // Letters are lowered, the empty part between the two semicolons is dropped, and css gains its
    // missing dot.
    EXPECT_EQ(FileTypes::Patterns("web"), (std::vector<std::string>{"*.html", "*.htm", "*.css"}));
    EXPECT_TRUE(FileTypes::Patterns("any").empty());
    EXPECT_TRUE(FileTypes::Patterns("unknown").empty());
}
