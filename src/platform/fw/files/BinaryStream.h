#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Ref.h"

namespace fw {

class FolderItem;

// A file opened for byte access. Reads past the end return what is there and set EOF;
// failures leave LastErrorCode (the FolderItem codes) instead of raising.
class BinaryStream {
public:
    // Takes over an open descriptor; `owner` (may be nil) also receives the error codes.
    BinaryStream(int fd, bool writable, Ref<FolderItem> owner = nullptr);
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    std::string Read(int64_t count);   // raw bytes, fewer at the end
    void Write(const std::string& bytes);

    uint8_t ReadByte();
    int16_t ReadShort();
    int32_t ReadLong();
    int64_t ReadInt64();
    double ReadDouble();
    std::string ReadPString();   // one length byte, then the bytes
    void WriteByte(uint8_t v);
    void WriteShort(int16_t v);
    void WriteLong(int32_t v);
    void WriteInt64(int64_t v);
    void WriteDouble(double v);
    void WritePString(const std::string& s);

    int64_t Position() const { return position_; }
    void Position(int64_t pos);
    int64_t Length() const;
    void Length(int64_t length);   // truncate or extend (writable streams only)
    bool EndOfFile() const;        // the framework's EOF (that name is a C macro)
    void Flush();
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    bool LittleEndian = false;   // byte order of the number readers and writers
    int32_t LastErrorCode() const { return lastError_; }

private:
    void Fail(int err);
    void Ok() { lastError_ = 0; }
    bool ReadExact(void* p, size_t n);

    int fd_ = -1;
    bool writable_ = false;
    int64_t position_ = 0;
    bool eof_ = false;
    int32_t lastError_ = 0;
    Ref<FolderItem> owner_;
};

}   // namespace fw
