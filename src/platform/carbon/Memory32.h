#pragma once

// Carbon records hold pointers in 32-bit fields. On this 64-bit system such a field holds
// a token instead: a block registered here stands for its bytes while the registration
// lives. Tokens are never 0 or 0xFFFFFFFF (the records' "none" and "standard" values) and
// are not reused until the counter wraps (after four billion registrations).

#include <cstdint>

#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace carbon {

using Ptr32 = uint32_t;

// The block whose bytes a token stands for; nil for an unknown or released token.
fw::Ref<fw::MemoryBlock> ResolvePtr32(Ptr32 token);

// Registers a block for the lifetime of the object (a nil block gets token 0).
class Ptr32Registration {
public:
    explicit Ptr32Registration(const fw::Ref<fw::MemoryBlock>& block);
    ~Ptr32Registration();
    Ptr32Registration(const Ptr32Registration&) = delete;
    Ptr32Registration& operator=(const Ptr32Registration&) = delete;

    Ptr32 Token() const { return token_; }

private:
    Ptr32 token_ = 0;
};

}   // namespace carbon
