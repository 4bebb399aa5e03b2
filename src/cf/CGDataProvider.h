#pragma once

#include <cstdint>

#include "platform/fw/values/Ref.h"

class CFData;

// Owns one CoreGraphics data provider reference (0 = none) and releases it once.
class CGDataProvider {
public:
    explicit CGDataProvider(const fw::Ref<CFData>& data);   // nil raises fw::NilObjectException
    explicit CGDataProvider(uint32_t handle);               // adopts a reference the caller owns
    virtual ~CGDataProvider();
    CGDataProvider(const CGDataProvider&) = delete;
    CGDataProvider& operator=(const CGDataProvider&) = delete;

    virtual void Destructor();   // releases now; safe to call twice
    virtual uint32_t Handle() const { return pHandle; }

private:
    uint32_t pHandle = 0;
};
