#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/fw/values/Ref.h"

// The memory of one block of a BlockMaker: heap memory while small, a mapping of its own from
// 64 KiB on (its end can be given back), and with `hugePage` one huge page where the system
// gives one (`bytes` at most kHugePage).
class BlockMemory {
public:
    static constexpr size_t kHugePage = size_t{2} << 20;

    BlockMemory(size_t bytes, size_t align, bool hugePage);
    ~BlockMemory();
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    std::byte* Data() const { return data_; }
    // Gives back the whole pages past the first `used` bytes of a mapping.
    void Shrink(size_t used);

private:
    std::byte* data_ = nullptr;
    size_t mapped_ = 0;   // the length of a mapping of its own; 0 for heap memory
    size_t align_;
};

// Objects of one type made many to one allocation instead of one allocation each: a listing
// makes a record and a view item per entry, and the allocations and first writes of their
// memory are much of what listing a large folder costs. Blocks grow with the count, so a
// small folder allocates little; the largest fill one huge page, and the unused end of the
// block being filled is given back when the maker goes. Every object handed out shares its
// block's life: the block goes with the last of them. One thread makes; any may let go.
template <class T>
class BlockMaker {
public:
    // `expected`: how many objects are likely to be made, 0 when not known.
    explicit BlockMaker(size_t expected = 0) : next_(expected > 0 ? std::min(expected, kLargest) : kFirst) {}
    ~BlockMaker()
    {
        if (block_) block_->Close();
    }
    BlockMaker(const BlockMaker&) = delete;
    BlockMaker& operator=(const BlockMaker&) = delete;

    template <typename... Args>
    fw::Ref<T> Make(Args&&... args)
    {
        if (!block_ || block_->Full()) {
            block_ = std::make_shared<Block>(next_);
            next_ = std::min(next_ * 2, kLargest);
        }
        T* made = block_->Make(std::forward<Args>(args)...);
        return fw::Ref<T>(std::shared_ptr<T>(block_, made));
    }

private:
    static constexpr size_t kFirst = 32;
    static constexpr size_t kLargest = BlockMemory::kHugePage / sizeof(T);

    class Block {
    public:
        explicit Block(size_t capacity)
            : memory_(capacity * sizeof(T), alignof(T), capacity >= kLargest), capacity_(capacity)
        {}
        ~Block()
        {
            for (size_t i = size_; i-- > 0;) Slot(i)->~T();
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

        bool Full() const { return size_ == capacity_; }
        template <typename... Args>
        T* Make(Args&&... args)
        {
            T* made = new (memory_.Data() + size_ * sizeof(T)) T(std::forward<Args>(args)...);
            ++size_;
            return made;
        }
        // Takes no more objects, and gives back the memory past the last.
        void Close()
        {
            capacity_ = size_;
            memory_.Shrink(size_ * sizeof(T));
        }

    private:
        T* Slot(size_t i) { return std::launder(reinterpret_cast<T*>(memory_.Data() + i * sizeof(T))); }

        BlockMemory memory_;
        size_t capacity_ = 0;
        size_t size_ = 0;
    };

    // The block being filled: where objects are made is no part of what they are.
    std::shared_ptr<Block> block_;
    size_t next_;
};
