// Every text against the reference table in fixtures/english-texts.tsv, in both directions.
// Each line of the table: key, a tab, the text as pieces in double quotes with the word CR for each
// carriage return between or after them ("Even Rows:" CR).

#include "strings/Localization.h"
#include "strings/LocalizedTexts.h"
#include "LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Reads the cell token by token and throws on whatever does not fit the format, so a slip in the
// table cannot pass for a wrong text. In "Even Rows:" CR the piece closes at index 11, the blank
// at 12 is skipped, and the CR at 13 adds one carriage return. An empty cell gives an empty text.
std::string DecodeCell(const std::string& cell)
{
    std::string text;
    size_t i = 0;
    while (i < cell.size()) {
        if (cell[i] == '"') {
            // There are no escapes: the next double quote ends the piece, so a text containing one
            // cannot be written in the table.
            size_t close = cell.find('"', i + 1);
            if (close == std::string::npos) throw std::runtime_error("unclosed quote in: " + cell);
            text += cell.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (cell.compare(i, 2, "CR") == 0) {
            text += '\r';
            i += 2;
        } else {
            throw std::runtime_error("unexpected token in: " + cell);
        }
        if (i < cell.size()) {
            // Only a single blank may follow a token, and only with another token after it. The L
            // of CRLF fails the first test, a blank at the end of the cell the second.
            if (cell[i] != ' ' || i + 1 == cell.size())
                throw std::runtime_error("pieces must be separated by one blank: " + cell);
            ++i;
        }
    }
    return text;
}

std::map<std::string, std::string> ReferenceTexts()
{
    // Starts from the path of this source file, so the source folder must be present when the test
    // runs.
    auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / "english-texts.tsv";
    // Binary mode keeps the bytes as they are. getline() drops only the line feed, so a table with
    // CR LF line ends would make DecodeCell() throw.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::map<std::string, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) throw std::runtime_error("line without tab: " + line);
        // emplace() leaves the earlier entry alone when the key exists, so without the check on
        // fresh a repeated line would be dropped unnoticed.
        auto [it, fresh] = texts.emplace(line.substr(0, tab), DecodeCell(line.substr(tab + 1)));
        if (!fresh) throw std::runtime_error("key twice in reference table: " + it->first);
    }
    return texts;
}

TEST(ReferenceCellDecoding, PiecesAndLineBreaks)
{
    struct Case {
        const char* cell;
        const char* text;
    };
    const Case cases[] = {
        {R"("OK")", "OK"},
        {R"("Even Rows:" CR)", "Even Rows:\r"},
        {R"("a" CR CR "Error: ")", "a\r\rError: "},
        {R"("" CR "x")", "\rx"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeCell(c.cell), c.text) << c.cell;
    // In order: no closing quote, no blank between tokens, a blank at the end, and letters
    // straight after CR.
    for (const char* bad : {R"("open)", R"("a"CR)", R"("a" CR )", R"(CRLF)"})
        EXPECT_THROW(DecodeCell(bad), std::runtime_error) << bad;
}

TEST(EnglishTexts, RegistryMatchesReferenceTableBothWays)
{
    const auto reference = ReferenceTexts();
    // 303 is the sum of the two module counts checked below, 22 + 281. A table of another size
    // stops the test before the comparison.
    ASSERT_EQ(reference.size(), 303u);

    std::set<std::string> seen;
    for (const auto& e : LocalizedTexts::All()) {
        const std::string key(e.key);
        // Keys go into seen even when the table lacks them; the last loop uses the set to find
        // table keys that the program does not have.
        EXPECT_TRUE(seen.insert(key).second) << "key twice in the program: " << key;
        auto it = reference.find(key);
        if (it == reference.end()) {
            ADD_FAILURE() << "key not in the reference table: " << key;
            continue;
        }
        EXPECT_EQ(std::string(e.english), it->second) << key;
    }
    for (const auto& [key, text] : reference) EXPECT_TRUE(seen.count(key)) << "key missing from the program: " << key;
}

TEST(EnglishTexts, ModulesHoldTheirCounts)
{
    size_t common = 0, localization = 0;
    for (const auto& e : LocalizedTexts::All()) {
        // The dot belongs to the prefix, so a module whose name merely starts the same way is not
        // counted here.
        if (e.key.starts_with("kCommonStrings.")) ++common;
        else if (e.key.starts_with("Localization.")) ++localization;
        else ADD_FAILURE() << "key outside both modules: " << e.key;
    }
    EXPECT_EQ(common, 22u);
    EXPECT_EQ(localization, 281u);
}

TEST(EnglishTexts, EveryAccessorReturnsItsEnglishTextWithoutTranslations)
{
    trovex_test::LocaleFolder folder;   // a bundle with no language files at all
    folder.Activate({"de", "en"});
    // With no file for either language, each accessor must fall back to the English text built
    // into the program.
    for (const auto& e : LocalizedTexts::All()) EXPECT_EQ(e.accessor(), e.english) << e.key;
}

TEST(EnglishTexts, TrickyTextsByteForByte)
{
    trovex_test::LocaleFolder folder;
    folder.Activate({"en"});
    // The ^0 is expected unreplaced, as the accessor returns the text with its placeholder.
    EXPECT_EQ(Localization::kCantDeleteItem(),
              "The item '^0' can not be deleted because the system reported an error.\r\rError: ");
    EXPECT_EQ(Localization::kCantLaunchFiles(),
              "Some files could not be launched because the system reported an error:\r\r");
    // Every option ends in a carriage return, the last one included.
    EXPECT_EQ(Localization::kPrefsOpenAtOptions(), "Last Place Visited\rHome Directory\rOther...\r");
    EXPECT_EQ(Localization::kPrefsEvenRows(), "Even Rows:\r");
    EXPECT_EQ(Localization::kTodaysDate(), "Today's Date");
    EXPECT_EQ(kCommonStrings::KDelete(), "Delete");
    EXPECT_EQ(Localization::NotEnoughMemory(), "Not enough memory to perform this task.");
}

TEST(EnglishTexts, KeysKeepTheMembersCase)
{
    // Accessors are compared by address, not by text, so two entries with equal texts cannot stand
    // in for each other.
    const std::pair<std::string_view, std::string (*)()> cases[] = {
        {"kCommonStrings.KDelete", &kCommonStrings::KDelete},
        {"kCommonStrings.kCancel", &kCommonStrings::kCancel},
        {"Localization.NotEnoughMemory", &Localization::NotEnoughMemory},
        {"Localization.DefaultDirName", &Localization::DefaultDirName},
        {"Localization.kViewArangeBy", &Localization::kViewArangeBy},
        {"Localization.kCantGetFIleInfo", &Localization::kCantGetFIleInfo},
        {"Localization.kCantuseName", &Localization::kCantuseName},
    };
    for (const auto& [key, accessor] : cases) {
        const auto* entry = LocalizedTexts::Find(key);
        // An ASSERT, because the next line reads through entry.
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->accessor, accessor) << key;
    }
    // Each differs from a key above only in the case of one letter, so a lookup that ignored case
    // would find it.
    EXPECT_EQ(LocalizedTexts::Find("kCommonStrings.kDelete"), nullptr);
    EXPECT_EQ(LocalizedTexts::Find("localization.NotEnoughMemory"), nullptr);
}

TEST(EnglishTexts, OnlyPrintableAsciiAndCarriageReturns)
{
    for (const auto& e : LocalizedTexts::All()) {
        // Stricter than for the texts: a key may not hold a blank (32) either.
        for (char c : e.key) EXPECT_TRUE(c > 32 && c < 127) << e.key;
        // Read as unsigned char so that a byte above 127 is reported by its real code and not as a
        // negative number.
        for (unsigned char c : e.english)
            EXPECT_TRUE(c == '\r' || (c >= 32 && c < 127)) << e.key << " holds code " << int(c);
    }
}

}   // namespace
