#pragma once

// CoreGraphics data providers and images over the same handle table as CoreFoundation.
// A provider made from a CFData retains the data; an image made from a provider retains
// the provider and holds the decoded pixels (ARGB, 8 bits per component).

#include <cstdint>

#include "platform/corefoundation/CFCore.h"

class QImage;

using CGDataProviderRef = uint32_t;
using CGImageRef = uint32_t;
using CGFloat = double;

using CGColorRenderingIntent = int32_t;
enum : CGColorRenderingIntent {
    kCGRenderingIntentDefault = 0,
    kCGRenderingIntentAbsoluteColorimetric = 1,
    kCGRenderingIntentRelativeColorimetric = 2,
    kCGRenderingIntentPerceptual = 3,
    kCGRenderingIntentSaturation = 4,
};

CFTypeID CGDataProviderGetTypeID();
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);   // NULL for NULL or non-data
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);   // NULL is fine
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);

CFTypeID CGImageGetTypeID();
// NULL when the provider's bytes are not a PNG image. decode is ignored.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);   // NULL is fine
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGColorRenderingIntent CGImageGetRenderingIntent(CGImageRef image);
bool CGImageIsMask(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);   // owned by the image
bool CGImageGetShouldInterpolate(CGImageRef image);
// A copy of the decoded pixels (a null image for an unknown handle), for whoever shows it.
QImage CGImageCopyQImage(CGImageRef image);
