// Texts of another language replace the English ones key by key, and are looked up on every call.

#include "strings/Localization.h"
#include "strings/LocalizedTexts.h"
#include "LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Checks that the text accessors follow the language settings, first with the German strings file
// kept beside this source, then with a generated file that covers every key. The path and the
// language list outlive a test, so the fixture sets the path before each one and clears both
// afterwards. Each test chooses its languages and then calls the accessors, which must answer by
// the settings of that moment.
std::string FixturesPath() { return (std::filesystem::path(__FILE__).parent_path() / "fixtures").string(); }

class GermanFixture : public ::testing::Test {
protected:
    void SetUp() override { fw::SetLocalizationResourcesPathForTesting(FixturesPath()); }
    void TearDown() override
    {
        fw::SetLocalizationResourcesPathForTesting("");
        fw::SetLocalizationLanguagesForTesting({});
    }
};

TEST_F(GermanFixture, TranslatedKeysReplaceTheEnglishTextOthersFallBack)
{
    fw::SetLocalizationLanguagesForTesting({"de"});
    struct Case {
        std::string (*accessor)();
        std::string expected;
    };
    const Case cases[] = {
        {&kCommonStrings::kCancel, "Abbrechen"},
        {&kCommonStrings::KDelete, "L\xC3\xB6schen"},
        {&Localization::kFileGetInfo, "Informationen"},
        {&Localization::DefaultDirName, "Neuer Ordner"},
        {&Localization::kCantDeleteItem, "Das Objekt '^0' kann nicht gel\xC3\xB6scht werden.\r\rFehler: "},
        {&Localization::kPrefsOpenAtOptions, "Zuletzt besuchter Ort\rBenutzerordner\rAndere \xE2\x80\xA6\r"},
        // not in the German file
        {&kCommonStrings::kOK, "OK"},
        {&Localization::kFileNewTab, "New Tab"},
        {&Localization::kCantLaunchFiles, "Some files could not be launched because the system reported an error:\r\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.accessor(), c.expected) << c.expected;
}

TEST_F(GermanFixture, LanguageWithoutFileGivesEnglishAndLaterLanguagesAreTried)
{
    fw::SetLocalizationLanguagesForTesting({"fr"});
    EXPECT_EQ(kCommonStrings::kCancel(), "Cancel");
    EXPECT_EQ(Localization::kFileGetInfo(), "Get Info");

    // A language without a file is passed over instead of ending the search in English, so German,
    // second in the list, supplies the text.
    fw::SetLocalizationLanguagesForTesting({"fr", "de"});
    EXPECT_EQ(kCommonStrings::kCancel(), "Abbrechen");
}

TEST_F(GermanFixture, EveryCallLooksTheTextUpAgain)
{
    fw::SetLocalizationLanguagesForTesting({"de"});
    const std::string first = kCommonStrings::kCancel();
    EXPECT_EQ(kCommonStrings::kCancel(), first);   // a run-time menu recognises its own item
    // No file exists for this language, so a text kept from the earlier call would show up here as
    // "Abbrechen".
    fw::SetLocalizationLanguagesForTesting({"fr"});
    EXPECT_EQ(kCommonStrings::kCancel(), "Cancel");
    fw::SetLocalizationLanguagesForTesting({"de"});
    EXPECT_EQ(kCommonStrings::kCancel(), first);
}

// A language file that names every key proves each accessor asks with its own key.
TEST(LocaleOverride, EveryAccessorReadsItsOwnKey)
{
    trovex_test::LocaleFolder folder;
    std::string file;
    // Each line has the form "key" = "<key>\r"; with the CR written as a backslash and an r, so
    // the look-up must also turn the escape back into the character.
    for (const auto& e : LocalizedTexts::All())
        file += trovex_test::StringsLiteral(e.key) + " = " +
                trovex_test::StringsLiteral("<" + std::string(e.key) + ">\r") + ";\n";
    folder.Write("xx", file);
    folder.Activate({"xx"});

    std::set<std::string> texts;
    for (const auto& e : LocalizedTexts::All()) {
        const std::string text = e.accessor();
        EXPECT_EQ(text, "<" + std::string(e.key) + ">\r");
        texts.insert(text);
    }
    // Two entries sharing one key would both pass the comparison above but add a single text to
    // the set, so the sizes would differ.
    EXPECT_EQ(texts.size(), LocalizedTexts::All().size());
}

}   // namespace
