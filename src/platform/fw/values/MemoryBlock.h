#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

namespace fw {

// The framework's MemoryBlock: a run of bytes with typed accessors at byte offsets.
//
// It is a reference type, as in the framework: hold it as fw::Ref<fw::MemoryBlock>
// (fw::NewMemoryBlock(size) or fw::New<fw::MemoryBlock>(size)); assignments of the
// Ref share the block, and an owner that "keeps the block itself" keeps the Ref. The
// class cannot be copied by accident; Clone() makes an independent copy.
//
// Every access is checked: an offset or a length that reaches outside [0, Size())
// raises OutOfBoundsException and touches nothing. New bytes (creation, growth) are 0.
//
// Byte order: LittleEndian is True by default, which is this machine's native order
// (x86-64 / ARM64 Linux), so "native byte order" records are written with the default.
// Set it to False for big-endian fields (four-character codes read as numbers).
// It applies to the multi-byte numbers, WString units and 16-bit ColorValue (not to Ptr).
class MemoryBlock {
public:
    explicit MemoryBlock(int64_t size = 0);   // zero-filled; a negative size raises OutOfBoundsException
    MemoryBlock(const void* bytes, int64_t size);
    static Ref<MemoryBlock> FromString(const std::string& bytes);
    // A block over memory that someone else owns, `size` bytes long, kept alive by
    // `keepAlive`; checked like any block. It cannot be resized.
    static Ref<MemoryBlock> External(void* data, int64_t size, std::shared_ptr<void> keepAlive = {});

    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    Ref<MemoryBlock> Clone() const;

    int64_t Size() const { return size_; }
    // Grows (new bytes 0) or shrinks, keeping the bytes that remain in range.
    // Raises OutOfBoundsException for a negative size, UnsupportedOperationException for an External block.
    void SetSize(int64_t newSize);

    bool LittleEndian = true;

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    // The address of the bytes as a number (the framework's block-as-pointer).
    uint64_t Address() const { return reinterpret_cast<uintptr_t>(data_); }

    // Readers.
    uint8_t Byte(int64_t offset) const;
    uint8_t UInt8Value(int64_t offset) const { return Byte(offset); }
    int8_t Int8Value(int64_t offset) const;
    bool BooleanValue(int64_t offset) const;   // one byte, non-zero = True
    int16_t Short(int64_t offset) const;
    int16_t Int16Value(int64_t offset) const { return Short(offset); }
    uint16_t UShort(int64_t offset) const;
    uint16_t UInt16Value(int64_t offset) const { return UShort(offset); }
    int32_t Long(int64_t offset) const;
    int32_t Int32Value(int64_t offset) const { return Long(offset); }
    uint32_t UInt32Value(int64_t offset) const;
    int64_t Int64Value(int64_t offset) const;
    uint64_t UInt64Value(int64_t offset) const;
    float SingleValue(int64_t offset) const;
    double DoubleValue(int64_t offset) const;
    // A pointer-sized (8-byte) number, e.g. an address stored with SetPtr; always in
    // native order, whatever LittleEndian says, since it is an address on this machine.
    uint64_t Ptr(int64_t offset) const;
    // bits 32: bytes [0, R, G, B]; 24: bytes [R, G, B]; 16: 5-5-5 RGB in a UInt16 (byte
    // order per LittleEndian). Other widths raise UnsupportedFormatException.
    Color ColorValue(int64_t offset, int32_t bits) const;

    // Texts (bytes as they are, no encoding change).
    std::string StringValue(int64_t offset, int64_t length) const;
    std::string StringValue() const { return StringValue(0, size_); }   // the whole block
    std::string PString(int64_t offset) const;                          // a length byte, then that many bytes
    std::string CString(int64_t offset) const;                          // up to the first 0 byte or the block's end
    // UTF-16 code units (order per LittleEndian) up to a 0 unit or the block's end, as UTF-8.
    std::string WString(int64_t offset) const;

    // Writers.
    void SetByte(int64_t offset, uint8_t v);
    void SetUInt8Value(int64_t offset, uint8_t v) { SetByte(offset, v); }
    void SetInt8Value(int64_t offset, int8_t v);
    void SetBooleanValue(int64_t offset, bool v);
    void SetShort(int64_t offset, int16_t v);
    void SetInt16Value(int64_t offset, int16_t v) { SetShort(offset, v); }
    void SetUShort(int64_t offset, uint16_t v);
    void SetUInt16Value(int64_t offset, uint16_t v) { SetUShort(offset, v); }
    void SetLong(int64_t offset, int32_t v);
    void SetInt32Value(int64_t offset, int32_t v) { SetLong(offset, v); }
    void SetUInt32Value(int64_t offset, uint32_t v);
    void SetInt64Value(int64_t offset, int64_t v);
    void SetUInt64Value(int64_t offset, uint64_t v);
    void SetSingleValue(int64_t offset, float v);
    void SetDoubleValue(int64_t offset, double v);
    void SetPtr(int64_t offset, uint64_t address);
    void SetPtr(int64_t offset, const Ref<MemoryBlock>& block);   // the block's Address(); nil writes 0
    void SetColorValue(int64_t offset, int32_t bits, const Color& c);

    // Writes `length` bytes at offset: the text's bytes, cut to length, the rest of
    // the field set to 0.
    void SetStringValue(int64_t offset, int64_t length, const std::string& s);
    void SetStringValue(const std::string& s) { SetStringValue(0, size_, s); }
    // A length byte then the bytes; texts over 255 bytes are cut to 255.
    void SetPString(int64_t offset, const std::string& s);
    // The bytes then a 0 byte (offset + length + 1 must fit).
    void SetCString(int64_t offset, const std::string& s);
    // UTF-8 text as UTF-16 units then a 0 unit.
    void SetWString(int64_t offset, const std::string& s);

    // Byte copies between blocks / from raw bytes, checked on both sides.
    void CopyFrom(int64_t destOffset, const MemoryBlock& src, int64_t srcOffset, int64_t length);
    void CopyFrom(int64_t destOffset, const void* bytes, int64_t length);

    // Same size and the same bytes.
    friend bool operator==(const MemoryBlock& a, const MemoryBlock& b);
    friend bool operator!=(const MemoryBlock& a, const MemoryBlock& b) { return !(a == b); }

private:
    struct ExternalTag {};
    MemoryBlock(ExternalTag, void* data, int64_t size, std::shared_ptr<void> keepAlive);

    void Check(int64_t offset, int64_t length) const;
    template <class T>
    T Get(int64_t offset) const;
    template <class T>
    void Put(int64_t offset, T v);

    std::unique_ptr<uint8_t[]> own_;
    uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    bool external_ = false;
    std::shared_ptr<void> keepAlive_;
};

// A new zero-filled block; nil for a negative size (the framework's failed New).
Ref<MemoryBlock> NewMemoryBlock(int64_t size);

}   // namespace fw
