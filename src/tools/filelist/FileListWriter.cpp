/*
 * Turns a list of file items into lines of delimited text and streams them into a file that takes
 * the target's place at the end. Write drives the rest: for each item Line takes the name and the
 * Value of each ticked column, and passes every piece through Field for quoting. The columns,
 * separator and progress callback are read during the run, so they have to be set before Write is
 * called.
 */
#include "tools/filelist/FileListWriter.h"

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/TextStreams.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/values/Date.h"
#include "platform/pluginkit/FolderItemMBS.h"

namespace {

// A missing date gives an empty text, so the column still takes its place in the line.
std::string DateText(const fw::Ref<fw::Date>& date) { return date ? date->AbbreviatedDate() : std::string(); }

}   // namespace

std::string FileListWriter::Value(Column column, const fw::Ref<fw::FolderItem>& item)
{
    using fw::fsys::DisplayText;
    switch (column) {
    case kModified:
        return DateText(item->ModificationDate());
    case kCreated:
        return DateText(item->CreationDate());
    case kSize:
        return FileCommands::FormatFileSize(static_cast<double>(pluginkit::PhysicalFileTotalLengthMBS(item)));
    case kKind:
        return DisplayText(pluginkit::KindMBS(item));
    case kComment:
        return DisplayText(pluginkit::CommentMBS(item));
    case kLocation:
        return DisplayText(FileCommands::GetSafePath(item));
    case kVisible:
        return MGlobals::BoolToString(item->Visible());
    case kLocked:
        return MGlobals::BoolToString(item->Locked());
    case kType:
        return DisplayText(item->MacType());
    case kCreator:
        return DisplayText(item->MacCreator());
    // Listed in place of a default, so a compiler can warn when a new column has no case.
    case kColumnCount:
        break;
    }
    return {};
}

std::string FileListWriter::Field(const std::string& value) const
{
    // An empty separator is tested first because find("") succeeds at 0 in any text, which would
    // put every field in quotes.
    const bool holdsSeparator = !separator.empty() && value.find(separator) != std::string::npos;
    const bool holdsBreak = value.find_first_of("\r\n") != std::string::npos;
    // A field that starts with a double quote reads as a quoted one whatever the separator, so a
    // double quote anywhere calls for quotes in every mode.
    const bool holdsQuote = value.find('"') != std::string::npos;
    // With a tab as separator, a,b stays as it is, while 5" disk becomes "5"" disk".
    if (!holdsSeparator && !holdsBreak && !holdsQuote) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FileListWriter::Line(const fw::Ref<fw::FolderItem>& item) const
{
    if (!FileCommands::FileIsOK(item)) return {};
    std::string line = Field(item->DisplayName());
    // Goes by the enum's order, so the order in which columns were ticked has no effect. With
    // kSize and kKind ticked the line is name, size, kind.
    for (int c = 0; c < kColumnCount; ++c) {
        if (!columns[static_cast<size_t>(c)]) continue;
        line += separator;
        line += Field(Value(static_cast<Column>(c), item));
    }
    return line;
}

FileListWriter::Result FileListWriter::Write(const fw::Ref<fw::FolderItem>& target,
                                             const std::vector<fw::Ref<fw::FolderItem>>& items)
{
    error_ = 0;
    fw::Ref<fw::TextOutputStream> out = fw::CreateTextFileAtomically(target);
    if (!out) {
        // There is no stream to ask yet, so the code comes from the target; once a stream exists,
        // it comes from the stream.
        error_ = target->LastErrorCode();
        return Result::Failed;
    }
    const int64_t total = static_cast<int64_t>(items.size());
    for (int64_t i = 0; i < total; ++i) {
        out->WriteLine(Line(items[static_cast<size_t>(i)]));
        // Stops at the first failed write and leaves the verdict to Close below.
        if (out->LastErrorCode() != 0) break;
        // The callback is optional, and calling an empty std::function would throw. It also runs
        // after the last item, so a stop at that point still discards the file.
        if (progress && progress(i + 1, total)) {
            out->Discard();
            return Result::Stopped;
        }
    }
    if (!out->Close()) {
        error_ = out->LastErrorCode();
        return Result::Failed;
    }
    return Result::Written;
}
