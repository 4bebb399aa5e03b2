/*
 * Reads, writes and measures a fork through its File Manager reference number. Each operation
 * leaves its status in pLastError, so LastError speaks of the latest one only. ReadData calls
 * GetSize first and clips its request to what the fork holds.
 */
#include "fs/ForkRef.h"

#include <algorithm>

#include "platform/carbon/FileManager.h"
#include "platform/fw/values/MemoryBlock.h"

ForkRef::ForkRef(int32_t forkRefNum) : pForkRefNum(forkRefNum) {}

ForkRef::~ForkRef()
{
    // Zero stands for no open fork, so there is nothing to close.
    if (pForkRefNum != 0) pLastError = carbon::FSCloseFork(static_cast<int16_t>(pForkRefNum));
}

fw::Ref<fw::MemoryBlock> ForkRef::GetSize()
{
    try {
        auto result = fw::New<fw::MemoryBlock>(8);
        int64_t size = 0;
        pLastError = carbon::FSGetForkSize(static_cast<int16_t>(pForkRefNum), &size);
        if (pLastError != 0) return nullptr;
        result->SetInt64Value(0, size);
        return result;
    } catch (...) {
        pLastError = 3;
        return nullptr;
    }
}

int32_t ForkRef::ReadData(int32_t offset, const fw::Ref<fw::MemoryBlock>& buffer)
{
    try {
        fw::Ref<fw::MemoryBlock> sizeBlock = GetSize();
        if (pLastError != 0 || !sizeBlock) return -1;
        const int64_t size = sizeBlock->Int64Value(0);
        // At or past the end the result is 0 with a zero status; -1 is kept for failures.
        if (offset >= size) return 0;
        // With size 100, offset 90 and a 32-byte buffer this asks for 10 bytes, so the read does
        // not run into an end-of-file status.
        const int64_t count = std::min<int64_t>(size - offset, buffer->Size());
        uint32_t actual = 0;
        pLastError = carbon::FSReadFork(static_cast<int16_t>(pForkRefNum), carbon::fsFromStart, offset,
                                        static_cast<uint32_t>(std::max<int64_t>(count, 0)), buffer->Data(), &actual);
        if (pLastError != 0) return -1;
        return static_cast<int32_t>(actual);
    } catch (...) {
        pLastError = 3;
        return -1;
    }
}

int32_t ForkRef::WriteData(const fw::Ref<fw::MemoryBlock>& buffer)
{
    if (!buffer) {
        pLastError = 2;
        return 2;
    }
    try {
        uint32_t actual = 0;
        // fsAtMark writes at the fork's current position and moves it on, so successive calls
        // write one after another.
        pLastError = carbon::FSWriteFork(static_cast<int16_t>(pForkRefNum), carbon::fsAtMark, 0,
                                         static_cast<uint32_t>(buffer->Size()), buffer->Data(), &actual);
        return pLastError;
    } catch (...) {
        pLastError = 3;
        return 3;
    }
}
