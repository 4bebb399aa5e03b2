/*
 * Implements a bounds-checked byte buffer that reads and writes numbers, colours and texts at byte
 * offsets. The offset accessors run Check before they touch data_, either directly or through Get
 * and Put, which also apply the byte order in LittleEndian. data_ points into own_ when the block
 * owns its bytes and at foreign memory when it is external, so the accessors need not tell the two
 * apart. A change of size replaces the buffer, after which addresses taken earlier from Data() or
 * Address() no longer hold.
 */
#include "platform/fw/values/MemoryBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include <QString>

namespace fw {

namespace {

constexpr bool kNativeLittle = std::endian::native == std::endian::little;

// Works on a byte array so that integers and floating-point values share one template; a UInt16 of
// 0x1234 becomes 0x3412.
template <class T>
T ByteSwap(T v)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&v, b, sizeof(T));
    return v;
}

std::unique_ptr<uint8_t[]> Allocate(int64_t size)
{
    try {
        // At least one byte is requested so that an empty block still has a non-null address, and
        // the trailing parentheses zero the array.
        return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(std::max<int64_t>(size, 1))]());
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Not enough memory for a MemoryBlock of " + std::to_string(size) + " bytes");
    }
}

}   // namespace

MemoryBlock::MemoryBlock(int64_t size)
{
    if (size < 0) throw OutOfBoundsException("MemoryBlock size is negative");
    own_ = Allocate(size);
    data_ = own_.get();
    size_ = size;
}

MemoryBlock::MemoryBlock(const void* bytes, int64_t size) : MemoryBlock(size)
{
    if (size > 0) {
        // The delegated constructor has already rejected a negative size. Null is accepted for
        // size 0, which lets an empty external block be cloned.
        if (!bytes) throw NilObjectException();
        std::memcpy(data_, bytes, static_cast<size_t>(size));
    }
}

// own_ stays empty, so destroying the block does not free the foreign memory directly; it only
// drops its share in keepAlive_.
MemoryBlock::MemoryBlock(ExternalTag, void* data, int64_t size, std::shared_ptr<void> keepAlive)
    : data_(static_cast<uint8_t*>(data)), size_(size), external_(true), keepAlive_(std::move(keepAlive))
{}

Ref<MemoryBlock> MemoryBlock::FromString(const std::string& bytes)
{
    return New<MemoryBlock>(bytes.data(), static_cast<int64_t>(bytes.size()));
}

Ref<MemoryBlock> MemoryBlock::External(void* data, int64_t size, std::shared_ptr<void> keepAlive)
{
    if (size < 0) throw OutOfBoundsException("MemoryBlock size is negative");
    if (!data && size > 0) throw NilObjectException();
    return Ref<MemoryBlock>(
        std::shared_ptr<MemoryBlock>(new MemoryBlock(ExternalTag{}, data, size, std::move(keepAlive))));
}

Ref<MemoryBlock> MemoryBlock::Clone() const
{
    // The copy owns its bytes even when this block is external, so the copy can be resized.
    auto copy = New<MemoryBlock>(data_, size_);
    copy->LittleEndian = LittleEndian;
    return copy;
}

void MemoryBlock::SetSize(int64_t newSize)
{
    if (newSize < 0) throw OutOfBoundsException("MemoryBlock size is negative");
    if (external_) throw UnsupportedOperationException("This MemoryBlock cannot be resized");
    if (newSize == size_) return;
    // The new buffer is filled before own_ is replaced, so a failed allocation leaves the block as
    // it was. Growing from 4 to 10 copies 4 bytes and leaves 6 zeros after them.
    auto grown = Allocate(newSize);
    std::memcpy(grown.get(), data_, static_cast<size_t>(std::min(size_, newSize)));
    own_ = std::move(grown);
    data_ = own_.get();
    size_ = newSize;
}

void MemoryBlock::Check(int64_t offset, int64_t length) const
{
    // Comparing length with size_ - offset avoids the overflow that offset + length could cause.
    // With size 10, offset 8 and length 4 fail because 4 > 2, while offset 10 with length 0
    // passes.
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        throw OutOfBoundsException("MemoryBlock access outside the block (offset " + std::to_string(offset) +
                                   ", length " + std::to_string(length) + ", size " + std::to_string(size_) + ")");
}

// Copying with memcpy allows offsets that are not aligned for T. Bytes are swapped only when
// LittleEndian differs from the machine's order: on a little-endian machine the bytes 12 34 (hex)
// read as a UInt16 give 0x3412 by default and 0x1234 with LittleEndian False.
template <class T>
T MemoryBlock::Get(int64_t offset) const
{
    Check(offset, sizeof(T));
    T v;
    std::memcpy(&v, data_ + offset, sizeof(T));
    if (sizeof(T) > 1 && LittleEndian != kNativeLittle) v = ByteSwap(v);
    return v;
}

// Swaps under the same condition as Get, so a number reads back unchanged only if LittleEndian has
// the same setting for both calls.
template <class T>
void MemoryBlock::Put(int64_t offset, T v)
{
    Check(offset, sizeof(T));
    if (sizeof(T) > 1 && LittleEndian != kNativeLittle) v = ByteSwap(v);
    std::memcpy(data_ + offset, &v, sizeof(T));
}

uint8_t MemoryBlock::Byte(int64_t offset) const { return Get<uint8_t>(offset); }
int8_t MemoryBlock::Int8Value(int64_t offset) const { return Get<int8_t>(offset); }
// Read as a number because loading a byte other than 0 or 1 into a bool is undefined.
bool MemoryBlock::BooleanValue(int64_t offset) const { return Get<uint8_t>(offset) != 0; }
int16_t MemoryBlock::Short(int64_t offset) const { return Get<int16_t>(offset); }
uint16_t MemoryBlock::UShort(int64_t offset) const { return Get<uint16_t>(offset); }
int32_t MemoryBlock::Long(int64_t offset) const { return Get<int32_t>(offset); }
uint32_t MemoryBlock::UInt32Value(int64_t offset) const { return Get<uint32_t>(offset); }
int64_t MemoryBlock::Int64Value(int64_t offset) const { return Get<int64_t>(offset); }
uint64_t MemoryBlock::UInt64Value(int64_t offset) const { return Get<uint64_t>(offset); }
float MemoryBlock::SingleValue(int64_t offset) const { return Get<float>(offset); }
double MemoryBlock::DoubleValue(int64_t offset) const { return Get<double>(offset); }

// An address is for this machine, so it is always in native order.
uint64_t MemoryBlock::Ptr(int64_t offset) const
{
    Check(offset, 8);
    uint64_t v;
    std::memcpy(&v, data_ + offset, 8);
    return v;
}

void MemoryBlock::SetByte(int64_t offset, uint8_t v) { Put<uint8_t>(offset, v); }
void MemoryBlock::SetInt8Value(int64_t offset, int8_t v) { Put<int8_t>(offset, v); }
void MemoryBlock::SetBooleanValue(int64_t offset, bool v) { Put<uint8_t>(offset, v ? 1 : 0); }
void MemoryBlock::SetShort(int64_t offset, int16_t v) { Put<int16_t>(offset, v); }
void MemoryBlock::SetUShort(int64_t offset, uint16_t v) { Put<uint16_t>(offset, v); }
void MemoryBlock::SetLong(int64_t offset, int32_t v) { Put<int32_t>(offset, v); }
void MemoryBlock::SetUInt32Value(int64_t offset, uint32_t v) { Put<uint32_t>(offset, v); }
void MemoryBlock::SetInt64Value(int64_t offset, int64_t v) { Put<int64_t>(offset, v); }
void MemoryBlock::SetUInt64Value(int64_t offset, uint64_t v) { Put<uint64_t>(offset, v); }
void MemoryBlock::SetSingleValue(int64_t offset, float v) { Put<float>(offset, v); }
void MemoryBlock::SetDoubleValue(int64_t offset, double v) { Put<double>(offset, v); }

void MemoryBlock::SetPtr(int64_t offset, uint64_t address)
{
    Check(offset, 8);
    std::memcpy(data_ + offset, &address, 8);
}

// Stores just the number: it does not keep the block alive, and a later change of that block's
// size makes the stored address stale.
void MemoryBlock::SetPtr(int64_t offset, const Ref<MemoryBlock>& block)
{
    SetPtr(offset, block ? block->Address() : 0);
}

Color MemoryBlock::ColorValue(int64_t offset, int32_t bits) const
{
    switch (bits) {
    case 32:
        Check(offset, 4);
        return Color(data_[offset + 1], data_[offset + 2], data_[offset + 3]);
    case 24:
        Check(offset, 3);
        return Color(data_[offset], data_[offset + 1], data_[offset + 2]);
    case 16: {
        const uint16_t v = Get<uint16_t>(offset);
        // Widens 5 bits to 8 by repeating the top three bits at the bottom, so 0 stays 0, 16
        // becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255. Bit 15 of the unit is ignored.
        auto expand = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
        return Color(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    default:
        throw UnsupportedFormatException("ColorValue width must be 16, 24 or 32 bits");
    }
}

void MemoryBlock::SetColorValue(int64_t offset, int32_t bits, const Color& c)
{
    switch (bits) {
    case 32:
        Check(offset, 4);
        data_[offset] = 0;
        data_[offset + 1] = c.Red;
        data_[offset + 2] = c.Green;
        data_[offset + 3] = c.Blue;
        return;
    case 24:
        Check(offset, 3);
        data_[offset] = c.Red;
        data_[offset + 1] = c.Green;
        data_[offset + 2] = c.Blue;
        return;
    case 16:
        // Only the top 5 bits of each component survive: 200 is stored as 25 and reads back as
        // 206.
        Put<uint16_t>(offset, static_cast<uint16_t>(((c.Red >> 3) << 10) | ((c.Green >> 3) << 5) | (c.Blue >> 3)));
        return;
    default:
        throw UnsupportedFormatException("ColorValue width must be 16, 24 or 32 bits");
    }
}

std::string MemoryBlock::StringValue(int64_t offset, int64_t length) const
{
    Check(offset, length);
    return std::string(reinterpret_cast<const char*>(data_ + offset), static_cast<size_t>(length));
}

std::string MemoryBlock::PString(int64_t offset) const
{
    // Byte checks the length byte and StringValue the text after it: a length of 5 at offset 2
    // needs a block of at least 8 bytes.
    const int64_t length = Byte(offset);
    return StringValue(offset + 1, length);
}

std::string MemoryBlock::CString(int64_t offset) const
{
    // Length 0 lets the offset equal the size, which gives an empty text.
    Check(offset, 0);
    const uint8_t* start = data_ + offset;
    const void* nul = std::memchr(start, 0, static_cast<size_t>(size_ - offset));
    const size_t length =
        nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : static_cast<size_t>(size_ - offset);
    return std::string(reinterpret_cast<const char*>(start), length);
}

std::string MemoryBlock::WString(int64_t offset) const
{
    Check(offset, 0);
    std::u16string units;
    // A lone last byte is left out: in a block of 5 bytes, units are read at 0 and 2 only.
    for (int64_t at = offset; at + 2 <= size_; at += 2) {
        const uint16_t u = Get<uint16_t>(at);
        if (u == 0) break;
        units.push_back(static_cast<char16_t>(u));
    }
    const QByteArray utf8 = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

void MemoryBlock::SetStringValue(int64_t offset, int64_t length, const std::string& s)
{
    // The whole field must fit even when the text is shorter. In a field of 5, a 2-byte text is
    // followed by 3 zeros, while a text of 5 bytes or more gets no closing 0.
    Check(offset, length);
    const int64_t n = std::min<int64_t>(length, static_cast<int64_t>(s.size()));
    std::memcpy(data_ + offset, s.data(), static_cast<size_t>(n));
    std::memset(data_ + offset + n, 0, static_cast<size_t>(length - n));
}

void MemoryBlock::SetPString(int64_t offset, const std::string& s)
{
    const int64_t n = std::min<int64_t>(255, static_cast<int64_t>(s.size()));
    // Checked before the length byte is written, so a text that does not fit leaves the block
    // untouched.
    Check(offset, n + 1);
    data_[offset] = static_cast<uint8_t>(n);
    std::memcpy(data_ + offset + 1, s.data(), static_cast<size_t>(n));
}

void MemoryBlock::SetCString(int64_t offset, const std::string& s)
{
    const int64_t n = static_cast<int64_t>(s.size());
    Check(offset, n + 1);
    std::memcpy(data_ + offset, s.data(), static_cast<size_t>(n));
    data_[offset + n] = 0;
}

void MemoryBlock::SetWString(int64_t offset, const std::string& s)
{
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // The size counts UTF-16 units, so a character beyond U+FFFF takes two. Three units need 8
    // bytes with the closing 0.
    const int64_t units = text.size();
    Check(offset, (units + 1) * 2);
    for (int64_t i = 0; i < units; ++i) Put<uint16_t>(offset + 2 * i, text.at(i).unicode());
    Put<uint16_t>(offset + 2 * units, 0);
}

void MemoryBlock::CopyFrom(int64_t destOffset, const MemoryBlock& src, int64_t srcOffset, int64_t length)
{
    src.Check(srcOffset, length);
    Check(destOffset, length);
    // The source may be this same block with an overlapping range, which memmove allows. Bytes
    // move as they are, whatever LittleEndian says on either side.
    std::memmove(data_ + destOffset, src.data_ + srcOffset, static_cast<size_t>(length));
}

void MemoryBlock::CopyFrom(int64_t destOffset, const void* bytes, int64_t length)
{
    Check(destOffset, length);
    if (length == 0) return;
    if (!bytes) throw NilObjectException();
    std::memmove(data_ + destOffset, bytes, static_cast<size_t>(length));
}

bool operator==(const MemoryBlock& a, const MemoryBlock& b)
{
    // LittleEndian and ownership take no part in the comparison.
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, static_cast<size_t>(a.size_)) == 0);
}

Ref<MemoryBlock> NewMemoryBlock(int64_t size)
{
    // Tested here because the constructor would raise OutOfBoundsException, which the catch below
    // does not turn into nil.
    if (size < 0) return Ref<MemoryBlock>();
    try {
        return New<MemoryBlock>(size);
    } catch (const OutOfMemoryException&) {
        return Ref<MemoryBlock>();
    }
}

}   // namespace fw
