/*
 * Checks how display strings are looked up by language, how strings tables are parsed, and where
 * the program's resource folder is found. The fixture writes an English and a German table into a
 * temporary folder and points the lookup at it; a test then sets the user's languages and compares
 * what a key returns. The languages, the folders and the tables already read are state shared
 * across calls, so tests must set them before a lookup and reset them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/fw/files/Bundle.h"
#include "platform/fw/files/Localization.h"
#include "support/FileFixture.h"

namespace {

namespace fs = std::filesystem;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("en.lproj",
              "/* English */\n"
              "\"Localization.kAbout\" = \"About Trovex\";\n"
              "\"Localization.kOnlyEnglish\" = \"English only\";\n");
        // Bad entries sit between good ones to show that parsing recovers. The key kBroken lacks
        // its closing quote and kNoSemicolon its terminator, yet kAfterBad on the next line must
        // still be read.
        Write("de.lproj",
              "/* Deutsch: comments, escapes and a bad line */\n"
              "\"Localization.kAbout\" = \"\\U00DCber Trovex\";   // trailing comment\n"
              "\"Localization.kQuote\" = \"Sagte \\\"Hallo\\\" \\\\ fertig\";\n"
              "\"Localization.kLines\" = \"eins\\rzwei\\nDrei\\tVier\";\n"
              "\"Localization.kBroken = \"ohne Ende\";\n"
              "\"Localization.kNoSemicolon\" = \"x\"\n"
              "\"Localization.kAfterBad\" = \"noch da\";\n"
              "/* a comment\n spanning lines */ Localization.kBare = \"ohne Anf\\u00fchrungszeichen\";\n"
              "\"Localization.kEmoji\" = \"\\UD83D\\UDE00\";\n"
              "\"Localization.kMultiLine\" = \"a\nb\";\n");
        fw::SetLocalizationResourcesPathForTesting(root_.path());
    }
    void TearDown() override
    {
        // An empty path and an empty list drop the overrides, which would otherwise outlive the
        // temporary folder and reach later tests.
        fw::SetLocalizationResourcesPathForTesting("");
        fw::SetLocalizationLanguagesForTesting({});
    }
    void Write(const std::string& lproj, const std::string& text)
    {
        fs::create_directories(fs::path(root_.path()) / lproj);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next lookup. Opening it also replaces an earlier table.
        std::ofstream(fs::path(root_.path()) / lproj / "Localizable.strings", std::ios::binary) << text;
    }

    testfs::TempDir root_;
};

TEST_F(LocalizationTest, UserLanguagesComeFirstThenEnglishThenTheDefault)
{
    // The expected literals are split after \x9C because a hex escape takes in every hex digit
    // that follows, here the b and e of "ber".
    struct Case {
        std::vector<std::string> languages;
        std::string key, expected;
    } cases[] = {
        {{"de-DE", "en"},
         "Localization.kAbout",
         "\xC3\x9C"
         "ber Trovex"},
        {{"de_AT"},
         "Localization.kAbout",
         "\xC3\x9C"
         "ber Trovex"},
        {{"fr-FR", "de"},
         "Localization.kAbout",
         "\xC3\x9C"
         "ber Trovex"},
        {{"fr-FR"}, "Localization.kAbout", "About Trovex"},
        {{"en-GB", "de-DE"}, "Localization.kAbout", "About Trovex"},
        {{"de-DE"}, "Localization.kOnlyEnglish", "English only"},
        {{"de-DE"}, "Localization.kMissing", "Default text "},
        {{"de-DE"}, "localization.kabout", "Default text "},   // keys keep their case
    };
    for (const auto& c : cases) {
        // With fr-FR then de, no French folder exists, so the lookup moves on to de.lproj and
        // returns the German text.
        fw::SetLocalizationLanguagesForTesting(c.languages);
        EXPECT_EQ(fw::SystemGetLocalizedString(c.key, "Default text "), c.expected) << c.key << " " << c.languages[0];
    }
}

TEST_F(LocalizationTest, EscapesCommentsAndBadEntries)
{
    fw::SetLocalizationLanguagesForTesting({"de"});
    struct Case {
        std::string key, expected;
    } cases[] = {
        {"Localization.kQuote", "Sagte \"Hallo\" \\ fertig"},
        {"Localization.kLines", "eins\rzwei\nDrei\tVier"},
        {"Localization.kBroken", "-"},
        {"Localization.kNoSemicolon", "-"},
        {"Localization.kAfterBad", "noch da"},
        {"Localization.kBare", "ohne Anf\xC3\xBChrungszeichen"},
        {"Localization.kEmoji", "\xF0\x9F\x98\x80"},
        {"Localization.kMultiLine", "a\nb"},
    };
    // The default "-" matches no value in the table, so getting it back proves that the entry was
    // dropped.
    for (const auto& c : cases) EXPECT_EQ(fw::SystemGetLocalizedString(c.key, "-"), c.expected) << c.key;
}

TEST_F(LocalizationTest, EachFileIsReadOnce)
{
    fw::SetLocalizationLanguagesForTesting({"de"});
    EXPECT_EQ(fw::SystemGetLocalizedString("Localization.kAfterBad", "-"), "noch da");
    // The file changes but the languages do not, so the next lookup must still answer from the
    // table in memory.
    Write("de.lproj", "\"Localization.kAfterBad\" = \"changed\";\n");
    EXPECT_EQ(fw::SystemGetLocalizedString("Localization.kAfterBad", "-"), "noch da");
    fw::SetLocalizationLanguagesForTesting({"de"});   // clears the cache
    EXPECT_EQ(fw::SystemGetLocalizedString("Localization.kAfterBad", "-"), "changed");
}

TEST(LocalizationParseTest, GarbageNeverCrashesAndGoodEntriesSurvive)
{
    // The input with an embedded NUL passes its length, 12, because otherwise the string would end
    // at the NUL.
    const std::string inputs[] = {
        "",
        "\"",
        "\"a",
        "\"a\" =",
        "\"a\" = \"b",
        "/* never closed",
        "\"a\" = \"\\",
        "\"a\" = \"\\U\";",
        "= = = ;;;",
        std::string("\"a\0b\" = \"c\";", 12),
        "\xEF\xBB\xBF\"bom\" = \"ok\";",
    };
    // Results are ignored here: returning at all is the check.
    for (const auto& in : inputs) fw::ParseStringsFile(in);
    auto bom = fw::ParseStringsFile("\xEF\xBB\xBF\"bom\" = \"ok\";");
    ASSERT_EQ(bom.size(), 1u);
    EXPECT_EQ(bom[0], (std::pair<std::string, std::string>("bom", "ok")));
    // The junk line and k2, which has no value, are skipped, leaving k1 and k3 in file order.
    auto mixed = fw::ParseStringsFile("junk line\n\"k1\" = \"v1\";\n\"k2\" = ;\n\"k3\" = \"v3\";");
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].first, "k1");
    EXPECT_EQ(mixed[1].second, "v3");
}

TEST(BundleTest, BundleIsBesideTheExecutable)
{
    std::string contents = fw::BundleContentsPath();
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.front(), '/');
    std::string suffix = "/share/trovex/Contents";
    // Without this guard the unsigned subtraction below would wrap for a short path.
    ASSERT_GE(contents.size(), suffix.size());
    EXPECT_EQ(contents.substr(contents.size() - suffix.size()), suffix);
    EXPECT_EQ(contents.find("/../"), std::string::npos);
    EXPECT_EQ(contents.find("/./"), std::string::npos);
    EXPECT_EQ(fw::BundleResourcesPath(), contents + "/Resources");

    fw::SetBundleContentsPathForTesting("/tmp/elsewhere/Contents");
    EXPECT_EQ(fw::BundleResourcesPath(), "/tmp/elsewhere/Contents/Resources");
    // An empty path brings back the computed location, compared with the one saved at the start.
    fw::SetBundleContentsPathForTesting("");
    EXPECT_EQ(fw::BundleContentsPath(), contents);
}

}   // namespace
