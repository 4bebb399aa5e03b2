#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Encodings.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

// A growable byte buffer holding text in one encoding, edited in place: append,
// insert, remove, find and replace without making a new string at every step.
// Positions are 1-based byte positions; ByteLength() + 1 is just past the end, and a
// search result of 0 means not found.
//
// A plain std::string argument is the program's UTF-8 text. The overloads that take a
// TextEncoding pass bytes in that encoding (a nil encoding: bytes without encoding).
// Text is converted into the buffer's encoding only when both have an encoding and the
// two differ; otherwise its bytes are used as they are.
class StringBuffer {
public:
    StringBuffer();                          // empty, capacity 16, UTF-8
    StringBuffer(const std::string& text);   // the text's bytes, UTF-8 (also the conversion from text)
    StringBuffer(const std::string& bytes, const fw::TextEncoding& encoding);
    explicit StringBuffer(const fw::Ref<StringBuffer>& other);   // a copy; nil raises NilObjectException
    virtual ~StringBuffer() = default;
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    virtual void Append(const std::string& text);
    virtual void Append(const std::string& bytes, const fw::TextEncoding& encoding);
    // Inserts before the byte at position; position ByteLength() + 1 appends. Any other
    // position raises OutOfBoundsException and leaves the buffer unchanged.
    virtual void Insert(int32_t position, const std::string& text);
    virtual void Insert(int32_t position, const std::string& bytes, const fw::TextEncoding& encoding);
    // Removes count bytes from position, cut at the end; out-of-range arguments do nothing.
    virtual void Remove(int32_t position, int32_t count);
    // The content as program text (decoded from the buffer's encoding).
    virtual std::string ToString() const;
    explicit operator std::string() const { return ToString(); }
    // Re-encodes the content; nil drops the encoding and keeps the bytes.
    virtual void SetEncoding(const fw::TextEncoding& encoding);
    virtual fw::TextEncoding Encoding() const;   // nil when the content has none
    virtual void Append(const fw::Ref<StringBuffer>& other);
    virtual bool Equals(const fw::Ref<StringBuffer>& other) const;
    // Capacity becomes exactly max(size, 16); content beyond it is cut off.
    virtual void SetBufferSize(int32_t size);
    virtual int32_t BufferSize() const { return pBufferSize; }
    virtual int32_t ByteLength() const { return lastIndex + 1; }
    virtual void Insert(int32_t position, const fw::Ref<StringBuffer>& other);
    virtual int32_t Find(const std::string& pattern);
    virtual void Replace(const std::string& find, const std::string& replacement);
    // Position of the first occurrence at or after start (a start below 1 counts as 1). A
    // pattern of one byte is looked for as it is; a longer one is converted like any text
    // and, in UTF-16 or UTF-32 content, found only where a character starts. Replace and
    // ReplaceAll convert both texts first, whatever their length.
    virtual int32_t Find(const std::string& pattern, int32_t start);
    virtual void Replace(const std::string& find, const std::string& replacement, int32_t start);
    // Replaces every occurrence left to right, resuming after each replacement.
    virtual void ReplaceAll(const std::string& find, const std::string& replacement);

protected:
    // Capacity policy: double until `needed` fits, shrink by quarters while the content
    // would use less than a quarter, never below 16.
    virtual void Resize(int64_t needed);
    virtual int32_t FindOne(const std::string& pattern, int32_t start);

    fw::Ref<fw::MemoryBlock> buffer;
    int32_t lastIndex = -1;

private:
    std::string ApplyTextRule(const std::string& bytes, const fw::TextEncoding& encoding) const;
    // Searches for bytes already in the buffer's encoding, matching only where a character starts.
    int32_t FindEncoded(const std::string& pattern, int32_t start);
    int64_t UnitWidth() const;
    void AppendRaw(const uint8_t* bytes, int64_t n);
    void InsertRaw(int64_t position, const uint8_t* bytes, int64_t n);
    uint8_t* Bytes() { return buffer->Data(); }
    const uint8_t* Bytes() const { return buffer->Data(); }

    int32_t pEncodingCode = -1;
    int32_t pBufferSize = 0;
};
