#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"
#include "support/FileFixture.h"
#include "tools/filelist/FileListWriter.h"

namespace {

using Fields = std::vector<std::string>;

// The day a file was made, as the C locale abbreviates it ("Sat, 3 Mar 2001"); "" where the
// file system keeps no birth time.
std::string BirthDay(const std::string& path)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0) return "";
    if (!(sx.stx_mask & STATX_BTIME) || (sx.stx_btime.tv_sec == 0 && sx.stx_btime.tv_nsec == 0)) return "";
    const time_t when = sx.stx_btime.tv_sec;
    struct tm local {};
    ::localtime_r(&when, &local);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(kDays[local.tm_wday]) + ", " + std::to_string(local.tm_mday) + " " + kMonths[local.tm_mon] +
           " " + std::to_string(local.tm_year + 1900);
}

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
        names = {"plain",   "a,b",       "say \"hi\"",          "tab\there",       "line\nbreak",
                 "caf\xE9", "<|,|> sep", std::string(255, 'n'), "\"quoted\" first"};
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
    // Each file gets 1.5 MB of disk and no bytes of length (the size column counts what the
    // disk holds), a type and a creator, and every item the same modification time.
    const timespec kModified[2] = {{983620800, 0}, {983620800, 0}};   // 3 March 2001, noon UTC
    for (const auto& item : items) {
        if (!item->Directory()) {
            const int fd = ::open(item->NativePath().c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            const int allocated = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1572864);
            ::close(fd);
            if (allocated != 0) GTEST_SKIP() << "this file system cannot allocate without writing";
            item->MacType("TEXT");
            item->MacCreator("ttxt");
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, item->NativePath().c_str(), kModified, 0), 0);
    }
    const QLocale previousLocale;
    QLocale::setDefault(QLocale::c());
    struct RestoreLocale {
        QLocale l;
        ~RestoreLocale() { QLocale::setDefault(l); }
    } restore{previousLocale};

    // The values expected of each item, written out here.
    std::vector<std::vector<std::string>> values;
    for (const auto& item : items) {
        const bool folder = item->Directory();
        std::vector<std::string> v(FileListWriter::kColumnCount);
        v[FileListWriter::kModified] = "Sat, 3 Mar 2001";
        v[FileListWriter::kCreated] = BirthDay(item->NativePath());
        v[FileListWriter::kSize] = folder ? "0 bytes" : "1.5 MB";
        v[FileListWriter::kKind] = folder ? "Folder" : "unknown";
        v[FileListWriter::kComment] = "";
        v[FileListWriter::kLocation] = fw::fsys::DisplayText(item->NativePath());
        v[FileListWriter::kVisible] = "TRUE";
        v[FileListWriter::kLocked] = "FALSE";
        v[FileListWriter::kType] = folder ? "fold" : "TEXT";
        v[FileListWriter::kCreator] = folder ? "" : "ttxt";
        values.push_back(v);
    }
    for (size_t i = 0; i < items.size(); ++i)
        for (int c = 0; c < FileListWriter::kColumnCount; ++c)
            EXPECT_EQ(FileListWriter::Value(static_cast<FileListWriter::Column>(c), items[i]), values[i][c])
                << "column " << c << " item " << i;
    EXPECT_EQ(values[0][FileListWriter::kLocation], t / "plain");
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

}   // namespace
