#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class FolderItem;
class TextOutputStream;

// Text read from a file. Lines end at CR, LF or CR LF; the text is handed over as the
// file's bytes (the program's text is UTF-8).
class TextInputStream {
public:
    TextInputStream(int fd, Ref<FolderItem> owner = nullptr);
    ~TextInputStream();
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    std::string ReadLine();   // without its line end
    std::string ReadAll();    // the rest of the file
    std::string Read(int64_t count);
    bool EndOfFile();   // the framework's EOF (that name is a C macro)
    void Close();
    int32_t LastErrorCode() const { return lastError_; }

private:
    bool Fill();

    int fd_ = -1;
    std::string buf_;
    size_t pos_ = 0;
    bool atEnd_ = false;
    int32_t lastError_ = 0;
    Ref<FolderItem> owner_;
};

// A text file that replaces `item` only when its stream closes whole (the atomic form of
// FolderItem::CreateTextFile): until then the text goes to a temporary sibling. A folder,
// link or special file at the item's place gives nil; failures set the item's LastErrorCode.
Ref<TextOutputStream> CreateTextFileAtomically(const Ref<FolderItem>& item);

// Text written to a file. WriteLine adds `Delimiter` (a line feed, the platform's line end).
//
// A stream made to replace its target (CreateTextFileAtomically) writes into a
// temporary sibling; Close flushes it, syncs it to disk and renames it over the target, so
// the target is either the old file or the whole new one. A failed write, sync or rename
// makes Close answer False (LastErrorCode tells why), removes the temporary file and leaves
// the target as it was; so do Discard and a stream dropped without Close.
class TextOutputStream {
public:
    TextOutputStream(int fd, Ref<FolderItem> owner = nullptr);
    // The replacing form: writes into `replacement`, which Close commits.
    TextOutputStream(fsys::Replacement replacement, Ref<FolderItem> owner);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    void Write(const std::string& text);
    void WriteLine(const std::string& text = "");
    void Flush();
    // True when everything written reached the file (and, for the replacing form, the file
    // took the target's place). A second Close answers as the first did.
    bool Close();
    // The replacing form: drops what was written and leaves the target untouched.
    void Discard();
    std::string Delimiter = "\n";
    int32_t LastErrorCode() const { return lastError_; }

private:
    void WriteRaw(const char* p, size_t n);
    void Fail(int err);

    int fd_ = -1;
    std::string pending_;
    int32_t lastError_ = 0;
    Ref<FolderItem> owner_;
    fsys::Replacement replacement_;   // no temporary file for a plain stream
};

}   // namespace fw
