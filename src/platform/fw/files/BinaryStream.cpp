/*
 * Moves bytes between a descriptor and strings at a position the stream keeps itself; pread and
 * pwrite leave the descriptor's own offset alone. The typed readers and writers all end in Read
 * and Write, with numbers swapped when LittleEndian differs from the host's order. A failure is
 * stored as an item error code and passed to the owner; a success clears the stream's own code
 * only. Once closed, the descriptor is -1, and reading, writing or setting the length fails with
 * EBADF.
 */
#include "platform/fw/files/BinaryStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Fsys.h"

namespace fw {

BinaryStream::BinaryStream(int fd, bool writable, Ref<FolderItem> owner)
    : fd_(fd), writable_(writable), owner_(std::move(owner))
{}

BinaryStream::~BinaryStream() { Close(); }

void BinaryStream::Fail(int err)
{
    lastError_ = fsys::ErrnoToItemError(err);
    if (owner_) owner_->SetLastErrorCode(lastError_);
}

// Clears the target first, so bytes missing at the end of the file read as zero: a big-endian
// ReadLong with only 12 34 (hex) left gives 0x12340000.
bool BinaryStream::ReadExact(void* p, size_t n)
{
    std::string s = Read(static_cast<int64_t>(n));
    std::memset(p, 0, n);
    std::memcpy(p, s.data(), s.size());
    return s.size() == n;
}

std::string BinaryStream::Read(int64_t count)
{
    std::string out;
    if (fd_ < 0) {
        Fail(EBADF);
        return out;
    }
    if (count <= 0) return out;
    out.resize(static_cast<size_t>(count));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, position_ + static_cast<int64_t>(got));
        if (n < 0) {
            // A signal came before any byte moved, so the same call is repeated.
            if (errno == EINTR) continue;
            Fail(errno);
            break;
        }
        if (n == 0) {
            eof_ = true;
            break;
        }
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    position_ += static_cast<int64_t>(got);
    // Only a full read clears the error code; one cut short by the end of the file leaves it as it
    // was.
    if (got == static_cast<size_t>(count)) Ok();
    return out;
}

void BinaryStream::Write(const std::string& bytes)
{
    if (fd_ < 0 || !writable_) {
        Fail(EBADF);
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, position_ + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            // The bytes written before the failure count, so the position stands just after them.
            position_ += static_cast<int64_t>(done);
            return;
        }
        done += static_cast<size_t>(n);
    }
    position_ += static_cast<int64_t>(done);
    Ok();
}

namespace {
template <class T>
T Swap(T v, bool little)
{
    const bool hostLittle = (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    if (little == hostLittle) return v;
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&v, b, sizeof(T));
    return v;
}
}   // namespace

uint8_t BinaryStream::ReadByte()
{
    uint8_t v = 0;
    ReadExact(&v, 1);
    return v;
}
int16_t BinaryStream::ReadShort()
{
    int16_t v = 0;
    ReadExact(&v, 2);
    return Swap(v, LittleEndian);
}
int32_t BinaryStream::ReadLong()
{
    int32_t v = 0;
    ReadExact(&v, 4);
    return Swap(v, LittleEndian);
}
int64_t BinaryStream::ReadInt64()
{
    int64_t v = 0;
    ReadExact(&v, 8);
    return Swap(v, LittleEndian);
}
double BinaryStream::ReadDouble()
{
    // Goes through the integer reader so the byte order applies to the double's bit pattern.
    uint64_t bits = static_cast<uint64_t>(ReadInt64());
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
std::string BinaryStream::ReadPString()
{
    uint8_t n = ReadByte();
    return Read(n);
}

namespace {
template <class T>
std::string Bytes(T v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof(T));
}
}   // namespace

void BinaryStream::WriteByte(uint8_t v) { Write(Bytes(v)); }
void BinaryStream::WriteShort(int16_t v) { Write(Bytes(Swap(v, LittleEndian))); }
void BinaryStream::WriteLong(int32_t v) { Write(Bytes(Swap(v, LittleEndian))); }
void BinaryStream::WriteInt64(int64_t v) { Write(Bytes(Swap(v, LittleEndian))); }
void BinaryStream::WriteDouble(double v)
{
    int64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteInt64(bits);
}
void BinaryStream::WritePString(const std::string& s)
{
    // The length byte holds 255 at most, so a text of 300 bytes is cut to its first 255.
    std::string t = s.substr(0, 255);
    WriteByte(static_cast<uint8_t>(t.size()));
    Write(t);
}

void BinaryStream::Position(int64_t pos)
{
    position_ = pos < 0 ? 0 : pos;
    eof_ = false;
}

int64_t BinaryStream::Length() const
{
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return st.st_size;
}

void BinaryStream::Length(int64_t length)
{
    if (fd_ < 0 || !writable_) {
        Fail(EBADF);
        return;
    }
    // A negative length counts as 0. The position does not move, so after cutting the file before
    // it EndOfFile is true.
    if (::ftruncate(fd_, length < 0 ? 0 : length) != 0) Fail(errno);
    else Ok();
}

bool BinaryStream::EndOfFile() const { return fd_ < 0 || eof_ || position_ >= Length(); }

void BinaryStream::Flush()
{
    // EINVAL means that the descriptor's kind cannot be synced, as with a pipe, and is not
    // reported.
    if (fd_ >= 0 && writable_ && ::fdatasync(fd_) != 0 && errno != EINVAL) Fail(errno);
}

void BinaryStream::Close()
{
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && writable_) Fail(errno);
    // Set even when close fails, so a second Close, or the destructor after it, does nothing.
    fd_ = -1;
}

}   // namespace fw
