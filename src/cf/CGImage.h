#pragma once

#include <cstdint>

#include "platform/fw/values/Ref.h"

class CGDataProvider;

// Owns one CoreGraphics image reference (0 = none) and releases it once.
class CGImage {
public:
    explicit CGImage(uint32_t handle);   // adopts a reference the caller owns
    virtual ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    virtual void Destructor();   // releases now; safe to call twice
    virtual uint32_t Handle() const { return pHandle; }
    virtual int32_t BitsPerComponent() const;
    virtual int32_t BitsPerPixel() const;
    virtual int32_t BytesPerRow() const;
    // The image's provider, retained for the new object so both release theirs.
    virtual fw::Ref<CGDataProvider> DataProvider() const;
    virtual int32_t Height() const;
    virtual int32_t RenderingIntent() const;
    virtual int32_t Width() const;
    virtual bool IsMask() const;
    virtual void SetShadow() {}

private:
    uint32_t pHandle = 0;
};
