/*
 * Feeds a table of names and find texts to BatchChange::NewName and compares the string it builds
 * with the expected one. The rows cover case folding, empty or absent find text, repeated and
 * overlapping matches, and bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "info/batch/BatchChange.h"

namespace {

struct NameCase {
    const char* what;
    std::string name, find, replacement;
    int32_t op;
    std::string expected;
};

TEST(BatchNameTest, NameOperationsBuildTheNewName)
{
    using B = BatchChange;
    // Neither byte can occur in valid UTF-8. The stray-byte row searches for the encoding of
    // U+FFFD, because folding that decoded bad bytes to that character would find a false match
    // there.
    const std::string bad("\xff\xfe", 2);
    // Matches are taken from the left: in "aaa" the first two letters become b and the lone a left
    // over cannot match, giving "ba".
    const NameCase cases[] = {
        {"replace first ignores case", "Report Copy copy", "copy", "final", B::kReplaceFirst, "Report final copy"},
        {"replace all", "Report Copy copy", "copy", "final", B::kReplaceAll, "Report final final"},
        {"remove all keeps the spaces", "Report Copy copy", "copy", "", B::kRemoveAll, "Report  "},
        {"remove first", "Report Copy copy", "copy", "", B::kRemoveFirst, "Report  copy"},
        {"append takes the find text", "Report", "X", "ignored", B::kAppend, "ReportX"},
        {"prepend takes the find text", "Report", "X", "ignored", B::kPrepend, "XReport"},
        {"replace first with nothing removes", "a-b-c", "-", "", B::kReplaceFirst, "ab-c"},
        {"find text absent", "Report", "zz", "y", B::kReplaceAll, "Report"},
        {"empty find renames nothing", "Report", "", "y", B::kAppend, "Report"},
        {"a replacement holding the find text is not searched again", "aa", "a", "aa", B::kReplaceAll, "aaaa"},
        {"matches do not overlap", "aaa", "aa", "b", B::kReplaceAll, "ba"},
        {"case folding beyond ASCII", "ÉTÉ été", "été", "x", B::kReplaceAll, "x x"},
        {"bytes that are not UTF-8 stay", bad + " copy " + bad, "COPY", "x", B::kReplaceAll, bad + " x " + bad},
        {"a stray byte never matches", "a" + bad + "b", "\xef\xbf\xbd", "x", B::kReplaceAll, "a" + bad + "b"},
        {"a match after a stray byte", bad + "copy", "copy", "", B::kRemoveFirst, bad},
        {"append to a name that is not UTF-8", bad, "x", "", B::kAppend, bad + "x"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(B::NewName(c.name, c.find, c.replacement, c.op), c.expected) << c.what;
}

}   // namespace
