/*
 * Keeps text as raw bytes in a memory block that grows and shrinks with its content, and edits and
 * searches it by 1-based byte position. The shared state is the block, its capacity pBufferSize,
 * lastIndex (the last used byte counted from 0, -1 when empty) and pEncodingCode (-1 for no
 * encoding). Incoming strings pass ApplyTextRule to reach the buffer's encoding, then AppendRaw or
 * InsertRaw copies them, calling Resize when room is short. Replace and ReplaceAll combine
 * FindEncoded, Remove and Insert. A pointer from Bytes() must be fetched again after a resize.
 */
#include "core/StringBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/runtime/Thread.h"

namespace {
// SetBufferSize enforces this floor, which also keeps the doubling in Resize from starting at zero
// and looping without end.
constexpr int64_t kMinCapacity = 16;

const uint8_t* Raw(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
}   // namespace

StringBuffer::StringBuffer()
{
    buffer = fw::NewMemoryBlock(kMinCapacity);
    pBufferSize = static_cast<int32_t>(buffer->Size());
    pEncodingCode = fw::Encodings::UTF8.code();
    lastIndex = -1;
}

StringBuffer::StringBuffer(const std::string& text) : StringBuffer(text, fw::Encodings::UTF8) {}

StringBuffer::StringBuffer(const std::string& bytes, const fw::TextEncoding& encoding)
{
    // Indexes and capacity are int32_t, so longer content is refused before a block is allocated.
    if (bytes.size() > size_t(std::numeric_limits<int32_t>::max())) throw fw::OutOfMemoryException();
    const int64_t n = static_cast<int64_t>(bytes.size());
    buffer = fw::NewMemoryBlock(std::max(kMinCapacity, n));
    pBufferSize = static_cast<int32_t>(buffer->Size());
    if (n > 0) std::memmove(Bytes(), bytes.data(), size_t(n));
    lastIndex = static_cast<int32_t>(n - 1);
    pEncodingCode = encoding.IsNil() ? -1 : encoding.code();
}

StringBuffer::StringBuffer(const fw::Ref<StringBuffer>& other)
{
    if (other.IsNil()) throw fw::NilObjectException();
    buffer = fw::NewMemoryBlock(std::max(kMinCapacity, other->buffer->Size()));
    pBufferSize = static_cast<int32_t>(buffer->Size());
    pEncodingCode = other->pEncodingCode;
    const int32_t n = other->ByteLength();
    if (n > 0) std::memmove(Bytes(), other->Bytes(), size_t(n));
    lastIndex = other->lastIndex;
}

std::string StringBuffer::ApplyTextRule(const std::string& bytes, const fw::TextEncoding& encoding) const
{
    // Without an encoding on either side there is nothing to convert between, so the bytes pass as
    // they are.
    if (encoding.IsNil() || pEncodingCode < 0 || encoding.code() == pEncodingCode) return bytes;
    return fw::ConvertEncoding(fw::DefineEncoding(bytes, encoding), Encoding());
}

void StringBuffer::AppendRaw(const uint8_t* bytes, int64_t n)
{
    if (n <= 0) return;
    // Summed in 64 bits, so that two int32_t lengths cannot wrap before the limit is tested.
    // `bytes` must lie outside this buffer, as Resize may move the storage it points to.
    const int64_t need = int64_t(ByteLength()) + n;
    if (need > std::numeric_limits<int32_t>::max()) throw fw::OutOfMemoryException();
    if (pBufferSize < need) Resize(need);
    std::memmove(Bytes() + ByteLength(), bytes, size_t(n));
    lastIndex += static_cast<int32_t>(n);
}

// `bytes` may point into this buffer (inserting a buffer into itself): they are read
// again after the resize and the move, and only ever from the unmoved front part.
void StringBuffer::InsertRaw(int64_t position, const uint8_t* bytes, int64_t n)
{
    if (n <= 0) return;
    const int64_t need = int64_t(ByteLength()) + n;
    if (need > std::numeric_limits<int32_t>::max()) throw fw::OutOfMemoryException();
    const bool fromSelf = bytes >= Bytes() && bytes < Bytes() + pBufferSize;
    const int64_t selfOffset = fromSelf ? bytes - Bytes() : 0;
    if (pBufferSize < need) Resize(need);
    // Inserting "ABCD" into itself at position 3: n is 4, the tail "CD" moves to bytes 6 and 7
    // (counted from 0), bytes 0 to 3 still read "ABCD", and copying them to byte 2 gives
    // "ABABCDCD".
    uint8_t* at = Bytes() + (position - 1);
    std::memmove(at + n, at, size_t(ByteLength() - (position - 1)));
    std::memmove(at, fromSelf ? Bytes() + selfOffset : bytes, size_t(n));
    lastIndex += static_cast<int32_t>(n);
}

void StringBuffer::Append(const std::string& text) { Append(text, fw::Encodings::UTF8); }

void StringBuffer::Append(const std::string& bytes, const fw::TextEncoding& encoding)
{
    const std::string converted = ApplyTextRule(bytes, encoding);
    AppendRaw(Raw(converted), static_cast<int64_t>(converted.size()));
}

void StringBuffer::Insert(int32_t position, const std::string& text) { Insert(position, text, fw::Encodings::UTF8); }

void StringBuffer::Insert(int32_t position, const std::string& bytes, const fw::TextEncoding& encoding)
{
    // One past the end is an append, which also lets position 1 work on an empty buffer; other
    // positions outside the content throw.
    if (int64_t(position) == int64_t(ByteLength()) + 1) {
        Append(bytes, encoding);
        return;
    }
    if (position < 1 || position > ByteLength()) throw fw::OutOfBoundsException();
    const std::string converted = ApplyTextRule(bytes, encoding);
    InsertRaw(position, Raw(converted), static_cast<int64_t>(converted.size()));
}

void StringBuffer::Remove(int32_t position, int32_t count)
{
    const int64_t length = ByteLength();
    int64_t n = count;
    // The count is cut to what is left: in 5 bytes, position 4 with count 10 removes 2. A position
    // outside the content or a count below 1 changes nothing, unlike Insert, which throws on a bad
    // position.
    if (n > length - position + 1) n = length - position + 1;
    if (n <= 0 || position < 1 || position > length) return;
    const int64_t end = int64_t(position) + n - 1;   // last removed byte, 1-based
    if (end < length) std::memmove(Bytes() + (position - 1), Bytes() + end, size_t(length - end));
    lastIndex = static_cast<int32_t>(std::max<int64_t>(lastIndex - n, -1));
    Resize(ByteLength());
}

std::string StringBuffer::ToString() const
{
    const std::string bytes(reinterpret_cast<const char*>(Bytes()), size_t(ByteLength()));
    return fw::DefineEncoding(bytes, Encoding());
}

void StringBuffer::SetEncoding(const fw::TextEncoding& encoding)
{
    if (encoding.IsNil()) {
        pEncodingCode = -1;
        return;
    }
    if (encoding.code() == pEncodingCode) return;
    const std::string bytes(reinterpret_cast<const char*>(Bytes()), size_t(ByteLength()));
    const std::string converted = fw::ConvertEncoding(fw::DefineEncoding(bytes, Encoding()), encoding);
    if (converted.size() > size_t(std::numeric_limits<int32_t>::max())) throw fw::OutOfMemoryException();
    const int32_t n = static_cast<int32_t>(converted.size());
    // `converted` is a separate string, so the block can be cut or grown here without losing text.
    // lastIndex is set afterwards because SetBufferSize may lower it, and the code comes last
    // because the conversion above needed the old one.
    SetBufferSize(n);
    if (n > 0) std::memmove(Bytes(), converted.data(), size_t(n));
    lastIndex = n - 1;
    pEncodingCode = encoding.code();
}

fw::TextEncoding StringBuffer::Encoding() const
{
    if (pEncodingCode < 0) return fw::TextEncoding();
    return fw::Encodings::GetFromCode(pEncodingCode);
}

void StringBuffer::Append(const fw::Ref<StringBuffer>& other)
{
    if (other.IsNil()) throw fw::NilObjectException();
    if (other->pEncodingCode == pEncodingCode || other->pEncodingCode < 0 || pEncodingCode < 0) {
        // The count is taken first, so appending a buffer to itself works.
        const int64_t n = other->ByteLength();
        const bool self = other.get() == this;
        if (self) {
            const int64_t need = int64_t(ByteLength()) + n;
            if (need > std::numeric_limits<int32_t>::max()) throw fw::OutOfMemoryException();
            if (pBufferSize < need) Resize(need);
            // Bytes() is read after the resize, while n was fixed before it: "AB" copies its 2
            // bytes behind themselves and becomes "ABAB".
            std::memmove(Bytes() + ByteLength(), Bytes(), size_t(n));
            lastIndex += static_cast<int32_t>(n);
        } else {
            AppendRaw(other->Bytes(), n);
        }
        return;
    }
    const std::string converted = fw::ConvertEncoding(other->ToString(), Encoding());
    AppendRaw(Raw(converted), static_cast<int64_t>(converted.size()));
}

bool StringBuffer::Equals(const fw::Ref<StringBuffer>& other) const
{
    if (other.IsNil()) throw fw::NilObjectException();
    if (pEncodingCode != other->pEncodingCode || lastIndex != other->lastIndex) return false;
    const uint8_t* a = Bytes();
    const uint8_t* b = other->Bytes();
    // The 4-byte words stop short of lastIndex: 10 bytes have lastIndex 9 and q 8, so words at 0
    // and 4 are compared, then bytes 8 and 9 one by one. memcpy frees the word reads from
    // alignment demands.
    const int64_t q = lastIndex > 0 ? (int64_t(lastIndex) / 4) * 4 : 0;
    for (int64_t i = 0; i < q; i += 4) {
        uint32_t wa, wb;
        std::memcpy(&wa, a + i, 4);
        std::memcpy(&wb, b + i, 4);
        if (wa != wb) return false;
        fw::Thread::YieldNow();
    }
    for (int64_t i = q; i <= lastIndex; ++i) {
        if (a[i] != b[i]) return false;
        fw::Thread::YieldNow();
    }
    return true;
}

void StringBuffer::SetBufferSize(int32_t size)
{
    buffer->SetSize(std::max<int64_t>(size, kMinCapacity));
    pBufferSize = static_cast<int32_t>(buffer->Size());
    // A capacity cut below the content cuts the content with it.
    if (lastIndex > pBufferSize - 1) lastIndex = pBufferSize - 1;
}

void StringBuffer::Insert(int32_t position, const fw::Ref<StringBuffer>& other)
{
    if (other.IsNil()) throw fw::NilObjectException();
    if (int64_t(position) == int64_t(ByteLength()) + 1) {
        Append(other);
        return;
    }
    if (position < 1 || position > ByteLength()) throw fw::OutOfBoundsException();
    fw::Ref<StringBuffer> source = other;
    if (!(other->pEncodingCode == pEncodingCode || other->pEncodingCode < 0 || pEncodingCode < 0)) {
        // The conversion is done on a copy so that `other` keeps its encoding; `source` holds that
        // copy alive until InsertRaw has read it.
        source = fw::New<StringBuffer>(other);
        source->SetEncoding(Encoding());
    }
    InsertRaw(position, source->Bytes(), source->ByteLength());
}

int32_t StringBuffer::Find(const std::string& pattern) { return Find(pattern, 1); }

void StringBuffer::Replace(const std::string& find, const std::string& replacement) { Replace(find, replacement, 1); }

int32_t StringBuffer::Find(const std::string& pattern, int32_t start)
{
    // A one-byte pattern is sought as that very byte, without conversion; an empty one counts as
    // not found.
    if (pattern.size() == 1) return FindOne(pattern, start);
    if (pattern.empty()) return 0;
    return FindEncoded(ApplyTextRule(pattern, fw::Encodings::UTF8), start);
}

// Bytes of a wide encoding's code unit: a match inside UTF-16 or UTF-32 text counts only
// where a character starts, never across two characters' bytes.
int64_t StringBuffer::UnitWidth() const
{
    if (pEncodingCode == fw::Encodings::UTF16.code() || pEncodingCode == fw::Encodings::UTF16BE.code() ||
        pEncodingCode == fw::Encodings::UTF16LE.code())
        return 2;
    if (pEncodingCode == fw::Encodings::UTF32.code()) return 4;
    return 1;
}

// Horspool's variant of Boyer-Moore: the shift comes from the buffer byte under the
// pattern's last byte, so most windows are passed after one comparison.
int32_t StringBuffer::FindEncoded(const std::string& p, int32_t start)
{
    const int64_t m = static_cast<int64_t>(p.size());
    if (m == 0) return 0;
    if (m == 1) return FindOne(p, start);
    const int64_t from = std::max<int64_t>(start, 1);
    const int64_t unit = UnitWidth();

    std::array<int64_t, 256> skip;
    skip.fill(m);
    // A byte's shift lines up its last occurrence before the final byte with the window's end. For
    // "cab", c gives 2, a gives 1 and other bytes 3. In "abcab", k starts at 2 on c, moves to 4
    // and matches there, and the answer is 4 - 3 + 2 = 3.
    for (int64_t i = 0; i <= m - 2; ++i) skip[uint8_t(p[size_t(i)])] = m - 1 - i;
    const uint8_t last = uint8_t(p[size_t(m - 1)]);
    const uint8_t* b = Bytes();

    for (int64_t k = from + m - 2; k <= lastIndex; k += skip[b[k]]) {
        if (b[k] == last) {
            int64_t i = m - 2;
            while (i >= 0 && uint8_t(p[size_t(i)]) == b[k - (m - 1 - i)]) --i;
            // k - m + 1 is the start of the match counted from 0; a match that begins inside a
            // code unit is passed over and the search goes on.
            if (i < 0 && (k - m + 1) % unit == 0) return static_cast<int32_t>(k - m + 2);
        }
        fw::Thread::YieldNow();
    }
    return 0;
}

int32_t StringBuffer::FindOne(const std::string& pattern, int32_t start)
{
    if (pattern.empty()) return 0;
    const uint8_t target = uint8_t(pattern[0]);
    const uint8_t* b = Bytes();
    for (int64_t p = std::max<int64_t>(start, 1); p <= ByteLength(); ++p) {
        if (b[p - 1] == target) return static_cast<int32_t>(p);
        fw::Thread::YieldNow();
    }
    return 0;
}

// Both texts are brought into the buffer's encoding before the search, so the match and
// the removed length are counted in the same bytes.
void StringBuffer::Replace(const std::string& find, const std::string& replacement, int32_t start)
{
    const std::string f = ApplyTextRule(find, fw::Encodings::UTF8);
    const std::string r = ApplyTextRule(replacement, fw::Encodings::UTF8);
    const int32_t p = FindEncoded(f, start);
    if (p <= 0) return;
    // Removing a match at the end leaves p one past the content, which Insert takes as an append:
    // replacing "c" by "xy" in "abc" goes through "ab" to "abxy".
    Remove(p, static_cast<int32_t>(f.size()));
    // Already in the buffer's encoding: passed with it so it is not converted again.
    if (!r.empty()) Insert(p, r, Encoding());
}

void StringBuffer::ReplaceAll(const std::string& find, const std::string& replacement)
{
    const std::string f = ApplyTextRule(find, fw::Encodings::UTF8);
    const std::string r = ApplyTextRule(replacement, fw::Encodings::UTF8);
    int64_t p = 1;
    for (;;) {
        if (p > std::numeric_limits<int32_t>::max()) break;
        p = FindEncoded(f, static_cast<int32_t>(p));
        // An empty `find` answers 0 as well, so it ends the loop at once and changes nothing.
        if (p < 1) break;
        Remove(static_cast<int32_t>(p), static_cast<int32_t>(f.size()));
        if (!r.empty()) Insert(static_cast<int32_t>(p), r, Encoding());
        // Stepping over the replacement keeps it from being searched again: replacing "a" by "aa"
        // in "aba" gives "aaba", goes on at position 3 and ends with "aabaa" instead of growing
        // forever.
        p += static_cast<int64_t>(r.size());
        fw::Thread::YieldNow();
    }
}

void StringBuffer::Resize(int64_t needed)
{
    int64_t b = pBufferSize;
    while (b < needed) {
        b *= 2;
        fw::Thread::YieldNow();
    }
    // Shrinking waits until the content is under a quarter of the capacity, so a block that has
    // just doubled is not cut by the next small removal. A need of 40 takes 16 up to 64; a need of
    // 10 takes 64 down to 16, as 40 is below 64.
    while (needed * 4 < b) {
        b /= 4;
        fw::Thread::YieldNow();
    }
    // A result under the floor, down to 0 for an empty buffer, is lifted back to 16 by
    // SetBufferSize.
    if (b != BufferSize()) {
        if (b > std::numeric_limits<int32_t>::max()) throw fw::OutOfMemoryException();
        SetBufferSize(static_cast<int32_t>(b));
    }
}
