/*
 * Buffers text between callers and file descriptors, in both directions. The input side reads
 * chunks into buf_, and its reading methods consume from pos_, calling Fill when they need more.
 * The output side gathers text in pending_ and writes it in larger blocks; Close flushes the rest
 * and then either closes the descriptor or commits the replacement file. Errors are kept in
 * lastError_, and most are also passed to the owning item, so callers writing a file should check
 * what Close returns.
 */
#include "platform/fw/files/TextStreams.h"

#include <unistd.h>

#include <cerrno>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"

namespace fw {

// ---- TextInputStream --------------------------------------------------------------------

TextInputStream::TextInputStream(int fd, Ref<FolderItem> owner) : fd_(fd), owner_(std::move(owner)) {}

TextInputStream::~TextInputStream() { Close(); }

// Appends the result of one successful read to buf_. False means no more data, whether from end of
// file, an error or a closed stream; only lastError_ tells an error apart.
bool TextInputStream::Fill()
{
    if (fd_ < 0 || atEnd_) return false;
    // Dropping consumed bytes first keeps the buffer from growing with the whole file during
    // line-by-line reading.
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            lastError_ = fsys::ErrnoToItemError(errno);
            if (owner_) owner_->SetLastErrorCode(lastError_);
            atEnd_ = true;
            return false;
        }
        if (n == 0) {
            atEnd_ = true;
            return false;
        }
        buf_.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

std::string TextInputStream::ReadLine()
{
    for (;;) {
        size_t i = buf_.find_first_of("\r\n", pos_);
        if (i != std::string::npos) {
            // A CR at the very end of the buffer may be the first half of CR LF.
            if (buf_[i] == '\r' && i + 1 == buf_.size() && Fill()) continue;
            std::string line = buf_.substr(pos_, i - pos_);
            pos_ = i + ((buf_[i] == '\r' && i + 1 < buf_.size() && buf_[i + 1] == '\n') ? 2 : 1);
            return line;
        }
        // The last line may lack a line end; what remains is returned as it is. At the end of the
        // file this gives "", the same as a blank line, so callers need EndOfFile to tell them
        // apart.
        if (!Fill()) {
            std::string line = buf_.substr(pos_);
            pos_ = buf_.size();
            return line;
        }
    }
}

std::string TextInputStream::ReadAll()
{
    while (Fill()) {}
    std::string rest = buf_.substr(pos_);
    pos_ = buf_.size();
    return rest;
}

std::string TextInputStream::Read(int64_t count)
{
    if (count <= 0) return {};
    // Counts bytes, not characters, so a UTF-8 sequence can be split. With 4 bytes unread and
    // count 10, it fills until 10 are there or the file ends, and then returns what it has.
    while (buf_.size() - pos_ < static_cast<size_t>(count) && Fill()) {}
    std::string out = buf_.substr(pos_, static_cast<size_t>(count));
    pos_ += out.size();
    return out;
}

bool TextInputStream::EndOfFile()
{
    // Unread bytes answer at once; otherwise a real read is needed, which may block on a pipe.
    if (pos_ < buf_.size()) return false;
    return !Fill();
}

void TextInputStream::Close()
{
    // Bytes already buffered can still be read after this.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ---- TextOutputStream --------------------------------------------------------------------

TextOutputStream::TextOutputStream(int fd, Ref<FolderItem> owner) : fd_(fd), owner_(std::move(owner))
{
    // The descriptor is kept here too, because Close and Discard clear fd_ before releasing it
    // through replacement_.
    replacement_.fd = fd;
}

// fd_ is declared before replacement_, so it is copied before the argument is moved from.
TextOutputStream::TextOutputStream(fsys::Replacement replacement, Ref<FolderItem> owner)
    : fd_(replacement.fd), owner_(std::move(owner)), replacement_(std::move(replacement))
{}

TextOutputStream::~TextOutputStream()
{
    // A replacing stream nobody closed was abandoned: the target keeps its old contents.
    if (!replacement_.temp.empty()) Discard();
    else Close();
}

void TextOutputStream::Fail(int err)
{
    if (lastError_ != 0) return;   // the first failure is the one to report
    lastError_ = fsys::ErrnoToItemError(err);
    if (owner_) owner_->SetLastErrorCode(lastError_);
}

void TextOutputStream::WriteRaw(const char* p, size_t n)
{
    if (fd_ < 0) {
        lastError_ = FileError::kIOError;
        return;
    }
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd_, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            return;
        }
        // write may accept only part of the data; the loop continues from there.
        done += static_cast<size_t>(w);
    }
}

void TextOutputStream::Write(const std::string& text)
{
    pending_ += text;
    // Small writes are gathered until 64 KiB are pending, so a write error may surface only in a
    // later call.
    if (pending_.size() >= 65536) Flush();
}

void TextOutputStream::WriteLine(const std::string& text) { Write(text + Delimiter); }

void TextOutputStream::Flush()
{
    if (pending_.empty()) return;
    WriteRaw(pending_.data(), pending_.size());
    // Cleared even after a failed write; lastError_ keeps the failure for Close to report.
    pending_.clear();
}

bool TextOutputStream::Close()
{
    if (fd_ < 0) return lastError_ == 0;
    Flush();
    // Marks the stream closed, so a repeated Close only reports the stored result.
    fd_ = -1;
    if (replacement_.temp.empty()) {
        if (::close(replacement_.fd) != 0) Fail(errno);
        replacement_.fd = -1;
        return lastError_ == 0;
    }
    // An incomplete temporary file must never be renamed over the target.
    if (lastError_ != 0) {
        fsys::AbandonReplacement(replacement_);
        return false;
    }
    if (const int err = fsys::CommitReplacement(replacement_)) Fail(err);
    return lastError_ == 0;
}

void TextOutputStream::Discard()
{
    // Emptied first so that nothing pending can reach the file.
    pending_.clear();
    fd_ = -1;
    if (!replacement_.temp.empty()) fsys::AbandonReplacement(replacement_);
    else if (replacement_.fd >= 0) ::close(replacement_.fd);
    replacement_.fd = -1;
}

}   // namespace fw
