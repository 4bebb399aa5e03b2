#pragma once

// Writes a pane's items as a delimited text file, one line per item: the display name, then
// the chosen columns in their fixed order, each after the separator. The whole file is UTF-8
// (bytes that are not show as a replacement mark). A field holding the separator or a line
// break, or in comma mode a double quote, is put in double quotes with its quotes doubled,
// so every line keeps its column count; other fields are written as they are. An item that
// is gone by its turn gives an empty line. The file replaces the target only when it was
// written whole: a failure or a stop leaves the old file as it was.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

class FileListWriter {
public:
    // The columns after the name, in the order of the file.
    enum Column {
        kModified,
        kCreated,
        kSize,
        kKind,
        kComment,
        kLocation,
        kVisible,
        kLocked,
        kType,
        kCreator,
        kColumnCount
    };
    enum class Result { Written, Failed, Stopped };

    std::array<bool, kColumnCount> columns{};
    std::string separator = "\t";
    // Called after each item with the number written so far and the total; answers True to
    // stop (the old file then stays).
    std::function<bool(int64_t done, int64_t total)> progress;

    // Writes the item at each index (nil or gone: an empty line) into `target`.
    Result Write(const fw::Ref<fw::FolderItem>& target, const std::vector<fw::Ref<fw::FolderItem>>& items);
    // The error code of the last failed write (the file's LastErrorCode).
    int32_t LastErrorCode() const { return error_; }

    // One line for an item, without its line end; "" for an item that is nil or gone.
    std::string Line(const fw::Ref<fw::FolderItem>& item) const;
    // A field as the file holds it: quoted when the rule above asks for it.
    std::string Field(const std::string& value) const;
    // The text of one column for an existing item, before quoting.
    static std::string Value(Column column, const fw::Ref<fw::FolderItem>& item);

private:
    int32_t error_ = 0;
};
