#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "support/FileFixture.h"
#include "tools/filelist/FileListWriter.h"

namespace {

using Fields = std::vector<std::string>;

// Reads a delimited text back: records end at a line feed outside quotes; a field that
// starts with a double quote runs to the closing one, doubled quotes standing for one.
std::vector<Fields> ReadBack(const std::string& text, const std::string& sep)
{
    std::vector<Fields> records;
    Fields fields;
    std::string field;
    size_t i = 0;
    bool fieldStart = true;
    while (i < text.size()) {
        if (fieldStart && text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (text[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += text[i++];
                }
            }
            fieldStart = false;
            continue;
        }
        if (text.compare(i, sep.size(), sep) == 0) {
            fields.push_back(field);
            field.clear();
            i += sep.size();
            fieldStart = true;
            continue;
        }
        if (text[i] == '\n') {
            fields.push_back(field);
            records.push_back(fields);
            fields.clear();
            field.clear();
            ++i;
            fieldStart = true;
            continue;
        }
        field += text[i++];
        fieldStart = false;
    }
    return records;
}

struct Separator {
    const char* name;
    std::string text;
};

const std::vector<Separator> kSeparators = {
    {"tab", "\t"},
    {"comma", ","},
    {"other tab", "\t"},
    {"other five", "<|,|>"},
};

// Files whose names hold what a delimited file must survive: the separators, quotes, line
// breaks, bytes that are not UTF-8 and the longest name there is.
class FileListWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = {"plain",           "a,b",           "say \"hi\"",   "tab\there", "line\nbreak",
                 "caf\xE9",         "<|,|> sep",     std::string(255, 'n'), "\"quoted\" first"};
        for (const std::string& n : names) t.File(n, n);
        t.Dir("folder");
        names.push_back("folder");
        for (const std::string& n : names) items.push_back(t.Item(n));
    }

    testfs::TempDir t;
    std::vector<std::string> names;
    std::vector<fw::Ref<fw::FolderItem>> items;
};

// Every combination of the ten columns with every separator: each line reads back as the
// name and then the ticked columns' values, field for field, whatever the names hold.
TEST_F(FileListWriterTest, EveryColumnCombinationReadsBackFieldForField)
{
    // The values as the system gives them, taken once per item.
    std::vector<std::vector<std::string>> values;
    for (const auto& item : items) {
        std::vector<std::string> v;
        for (int c = 0; c < FileListWriter::kColumnCount; ++c)
            v.push_back(FileListWriter::Value(static_cast<FileListWriter::Column>(c), item));
        values.push_back(v);
    }
    // Spot checks of the values themselves.
    EXPECT_EQ(values[0][FileListWriter::kLocation], t / "plain");
    EXPECT_EQ(values[0][FileListWriter::kVisible], "TRUE");
    EXPECT_EQ(values[0][FileListWriter::kLocked], "FALSE");
    EXPECT_EQ(values[5][FileListWriter::kLocation], fw::fsys::DisplayText(t / "caf\xE9"));

    for (const Separator& s : kSeparators) {
        SCOPED_TRACE(s.name);
        FileListWriter writer;
        writer.separator = s.text;
        for (unsigned mask = 0; mask < (1u << FileListWriter::kColumnCount); ++mask) {
            Fields wantedTemplate;
            for (int c = 0; c < FileListWriter::kColumnCount; ++c) writer.columns[c] = (mask >> c) & 1u;
            for (size_t i = 0; i < items.size(); ++i) {
                Fields wanted{fw::fsys::DisplayText(names[i])};
                for (int c = 0; c < FileListWriter::kColumnCount; ++c)
                    if (writer.columns[c]) wanted.push_back(values[i][c]);
                const std::vector<Fields> got = ReadBack(writer.Line(items[i]) + "\n", s.text);
                ASSERT_EQ(got.size(), 1u) << "mask " << mask << " item " << i;
                ASSERT_EQ(got[0], wanted) << "mask " << mask << " item " << i;
            }
        }
    }
}

// Fields are quoted only when they must be: a separator, a line break or a double quote.
TEST_F(FileListWriterTest, QuotesOnlyWhatWouldBreakTheColumns)
{
    struct Case {
        std::string sep;
        std::string value, field;
    };
    const std::vector<Case> cases = {
        {"\t", "plain text", "plain text"},
        {"\t", "a,b", "a,b"},
        {"\t", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\t", "\"hi\" first", "\"\"\"hi\"\" first\""},
        {"\t", "tab\there", "\"tab\there\""},
        {",", "a,b", "\"a,b\""},
        {",", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {",", "cr\rlf", "\"cr\rlf\""},
        {"", "anything, at all", "anything, at all"},
        {"", "two\nlines", "\"two\nlines\""},
        {"::", "a:b", "a:b"},
        {"::", "a::b", "\"a::b\""},
        {"::", "\"", "\"\"\"\""},
    };
    for (const Case& c : cases) {
        FileListWriter writer;
        writer.separator = c.sep;
        EXPECT_EQ(writer.Field(c.value), c.field) << "[" << c.sep << "] " << c.value;
    }
}

// A file: one line per index in order, an empty line for an item gone by then, a line end
// after the last; "" as separator runs the values together.
TEST_F(FileListWriterTest, WritesOneLinePerIndexAndAnEmptyLineForAGoneItem)
{
    t.File("list.txt", "old");
    FileListWriter writer;
    writer.separator = "";
    writer.columns[FileListWriter::kVisible] = true;
    writer.columns[FileListWriter::kLocked] = true;
    std::vector<fw::Ref<fw::FolderItem>> list = {t.Item("plain"), t.Item("gone"), nullptr, t.Item("a,b")};
    EXPECT_EQ(writer.Write(t.Item("list.txt"), list), FileListWriter::Result::Written);
    EXPECT_EQ(t.Read("list.txt"), "plainTRUEFALSE\n\n\na,bTRUEFALSE\n");

    EXPECT_EQ(writer.Write(t.Item("list.txt"), {}), FileListWriter::Result::Written);
    EXPECT_EQ(t.Read("list.txt"), "");
}

// A stop leaves the old file as it was and no temporary file beside it.
TEST_F(FileListWriterTest, AStoppedWriteLeavesTheOldFile)
{
    t.File("list.txt", "old list\n");
    FileListWriter writer;
    int64_t calls = 0;
    writer.progress = [&](int64_t done, int64_t total) {
        ++calls;
        EXPECT_EQ(total, static_cast<int64_t>(items.size()));
        return done == 3;
    };
    EXPECT_EQ(writer.Write(t.Item("list.txt"), items), FileListWriter::Result::Stopped);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(t.Read("list.txt"), "old list\n");
    for (const std::string& n : t.Item()->EntryNames()) EXPECT_EQ(n.find(".trovex"), std::string::npos) << n;
}

}  // namespace
