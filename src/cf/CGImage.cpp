/*
 * Wraps one CoreGraphics image and answers its properties by asking CoreGraphics each time, with
 * nothing cached. The queries go through the virtual Handle, which gives 0 once Destructor has
 * run.
 */
#include "cf/CGImage.h"

#include "cf/CGDataProvider.h"
#include "platform/corefoundation/CoreGraphics.h"

CGImage::CGImage(uint32_t handle) : pHandle(handle) {}

CGImage::~CGImage() { CGImage::Destructor(); }

void CGImage::Destructor()
{
    uint32_t h = pHandle;
    // The field is cleared before the release, so a later run from the C++ destructor passes 0 and
    // the image is not released twice.
    pHandle = 0;
    CGImageRelease(h);
}

int32_t CGImage::BitsPerComponent() const { return static_cast<int32_t>(CGImageGetBitsPerComponent(Handle())); }
int32_t CGImage::BitsPerPixel() const { return static_cast<int32_t>(CGImageGetBitsPerPixel(Handle())); }
int32_t CGImage::BytesPerRow() const { return static_cast<int32_t>(CGImageGetBytesPerRow(Handle())); }
int32_t CGImage::Height() const { return static_cast<int32_t>(CGImageGetHeight(Handle())); }
int32_t CGImage::Width() const { return static_cast<int32_t>(CGImageGetWidth(Handle())); }
int32_t CGImage::RenderingIntent() const { return CGImageGetRenderingIntent(Handle()); }
bool CGImage::IsMask() const { return CGImageIsMask(Handle()); }

fw::Ref<CGDataProvider> CGImage::DataProvider() const
{
    // The image keeps its own claim on the provider; the new object gets one of its own.
    return fw::New<CGDataProvider>(CGDataProviderRetain(CGImageGetDataProvider(Handle())));
}
