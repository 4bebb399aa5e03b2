// CoreGraphics data providers and PNG images.

#include <cstring>

#include <QImage>

#include "platform/corefoundation/CFInternal.h"
#include "platform/corefoundation/CoreGraphics.h"

namespace cfimpl {
// Gives back the retain taken when the provider was created. The data object can therefore not
// disappear while a provider still names it.
DataProviderObj::~DataProviderObj() { CFRelease(data); }
// Balances the retain taken on the source provider at creation. If this was the provider's last
// reference, its own destructor then releases the data, so the chain unwinds from image to
// provider to data.
ImageObj::~ImageObj() { CFRelease(provider); }
}   // namespace cfimpl

using namespace cfimpl;

CFTypeID CGDataProviderGetTypeID() { return kDataProviderType; }

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data)
{
    // The typed lookup turns away 0, stale handles and handles of another kind before anything is
    // retained.
    if (!Lookup<DataObj>(data)) return 0;
    auto p = std::make_shared<DataProviderObj>();
    p->data = CFRetain(data);
    return Register(p);
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
    // Checks the type first, so a valid handle of another kind, such as an image, answers 0 and
    // its count stays unchanged.
    return Lookup<DataProviderObj>(provider) ? CFRetain(provider) : 0;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (Lookup<DataProviderObj>(provider)) CFRelease(provider);
}

CFDataRef CGDataProviderCopyData(CGDataProviderRef provider)
{
    auto p = Lookup<DataProviderObj>(provider);
    return p ? CFDataCreateCopy(0, p->data) : 0;
}

CFTypeID CGImageGetTypeID() { return kImageType; }

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool shouldInterpolate,
                                            CGColorRenderingIntent intent)
{
    auto p = Lookup<DataProviderObj>(source);
    if (!p) return 0;
    auto d = Lookup<DataObj>(p->data);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test must come first, because memcmp reads 8 bytes: a 7-byte buffer is refused
    // without being read.
    if (!d || d->bytes.size() < 8 || std::memcmp(d->bytes.data(), kSignature, 8) != 0) return 0;
    QImage img;
    if (!img.loadFromData(d->bytes.data(), static_cast<int>(d->bytes.size()), "PNG") || img.isNull()) return 0;
    auto im = std::make_shared<ImageObj>();
    // Whatever the PNG's own depth or palette, pixels are stored as 32-bit ARGB. The fixed answers
    // of 8 bits per component and 32 per pixel depend on this conversion, and a row 3 pixels wide
    // takes 12 bytes.
    im->image = img.convertToFormat(QImage::Format_ARGB32);
    // Retained only after decoding has succeeded, so the early returns above have nothing to
    // release.
    im->provider = CFRetain(source);
    im->interpolate = shouldInterpolate;
    im->intent = intent;
    return Register(im);
}

CGImageRef CGImageRetain(CGImageRef image) { return Lookup<ImageObj>(image) ? CFRetain(image) : 0; }

void CGImageRelease(CGImageRef image)
{
    if (Lookup<ImageObj>(image)) CFRelease(image);
}

size_t CGImageGetWidth(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    return i ? static_cast<size_t>(i->image.width()) : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    return i ? static_cast<size_t>(i->image.height()) : 0;
}

size_t CGImageGetBitsPerComponent(CGImageRef image) { return Lookup<ImageObj>(image) ? 8 : 0; }

size_t CGImageGetBitsPerPixel(CGImageRef image) { return Lookup<ImageObj>(image) ? 32 : 0; }

size_t CGImageGetBytesPerRow(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    return i ? static_cast<size_t>(i->image.bytesPerLine()) : 0;
}

CGColorRenderingIntent CGImageGetRenderingIntent(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    return i ? i->intent : kCGRenderingIntentDefault;
}

bool CGImageIsMask(CGImageRef) { return false; }   // PNG images are never image masks

CGDataProviderRef CGImageGetDataProvider(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    // Handed out without a retain: a caller that needs the provider beyond the image's life must
    // retain it.
    return i ? i->provider : 0;
}

bool CGImageGetShouldInterpolate(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    return i && i->interpolate;
}

QImage CGImageCopyQImage(CGImageRef image)
{
    auto i = Lookup<ImageObj>(image);
    // QImage::copy makes a deep copy, so painting on the result cannot alter the image behind the
    // handle.
    return i ? i->image.copy() : QImage();
}
