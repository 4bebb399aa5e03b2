#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

namespace fw {

class Graphics;
class Picture;

namespace detail {
// The pixels of a picture, shared by the picture, its Graphics and RGBSurfaces so
// that neither outlives them. `generation` counts changes.
struct PictureStore {
    QImage image;
    uint64_t generation = 0;
};
}   // namespace detail

// Pixel access to a picture (the framework's RGBSurface). Reads outside the picture
// answer black, writes outside it are ignored.
class RGBSurface {
public:
    Color Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const Color& c);
    int32_t Width() const;
    int32_t Height() const;

private:
    friend class Picture;
    explicit RGBSurface(std::shared_ptr<detail::PictureStore> store) : store_(std::move(store)) {}
    std::shared_ptr<detail::PictureStore> store_;
};

// The framework's Picture: a QImage in Format_ARGB32 with an optional mask.
//
// The mask is itself a Picture of the same size read by grey level: black = opaque,
// white = transparent, greys partly transparent. Mask(true) makes one when there is
// none, all black, so asking for it changes nothing until something is drawn into it.
// Transparent = 1 makes pure white pixels transparent (the framework's flag).
// A new picture is opaque white. Depth is what the picture was made with (1..32);
// pixels are always stored as ARGB32, and a depth-1 picture's Graphics draws in
// black and white without anti-aliasing.
//
// A reference type: hold it as fw::Ref<fw::Picture>. Graphics() is the same object on
// every call, so its text and colour settings persist like the framework's.
class Picture {
public:
    Picture(int32_t width, int32_t height, int32_t depth = 32);
    // Takes a copy of the image (converted to ARGB32); its alpha channel is kept.
    explicit Picture(const QImage& image);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    static Ref<Picture> FromImage(const QImage& image);

    int32_t Width() const;
    int32_t Height() const;
    int32_t Depth() const { return depth_; }

    int32_t Transparent = 0;

    // nil when the picture has no mask and `create` is false.
    Ref<Picture> Mask(bool create = true);
    bool HasMask() const { return static_cast<bool>(mask_); }
    // Installs a mask (resized to this picture's size when it differs); nil removes it.
    void SetMask(const Ref<Picture>& mask);

    Ref<fw::Graphics> Graphics();
    fw::RGBSurface RGBSurface();

    // The pixels as stored (no mask applied). Writing through Image() is allowed.
    const QImage& Image() const;
    QImage& Image();
    // The picture as it draws: the mask and Transparent folded into the alpha channel.
    QImage Composited() const;

    // Copies (mask included), and a copy scaled smoothly to width x height.
    Ref<Picture> Copy() const;
    Ref<Picture> Scaled(int32_t width, int32_t height) const;

    // Counts changes of the pixels (not of the mask); drawing code caches by it.
    uint64_t Generation() const;

private:
    std::shared_ptr<detail::PictureStore> store_;
    int32_t depth_ = 32;
    Ref<Picture> mask_;
    Ref<fw::Graphics> graphics_;
    // The last Composited() result and what it was made from.
    mutable QImage composite_;
    mutable uint64_t compositeGeneration_ = ~uint64_t(0);
    mutable uint64_t compositeMaskGeneration_ = ~uint64_t(0);
    mutable const void* compositeMask_ = nullptr;
    mutable int32_t compositeTransparent_ = -1;
};

// The framework's NewPicture: nil when the size is not positive or too large
// (above 32767 on a side or 256 MB of pixels).
Ref<Picture> NewPicture(int32_t width, int32_t height, int32_t depth = 32);

// Opens an image file (PNG, JPEG, BMP, GIF, and TIFF where Qt's image-format plug-ins
// are installed) given as a raw-byte path; nil when the file cannot be opened or
// decoded, or is not a regular file (a FIFO or device is never opened for reading).
// A file's own alpha channel is kept. The path is never converted through QString.
// This and PictureFromBytes may run on a worker thread (decoding a large image).
Ref<Picture> OpenPictureFile(const std::string& pathBytes);
// The same fitted into a side x side square (aspect kept, never enlarged): formats that can
// decode at a smaller scale (JPEG) do, so a large photo never exists at full size. nil as
// above, and when the decode would need more than the picture limit.
Ref<Picture> OpenPictureFileFitted(const std::string& pathBytes, int32_t side);
// OpenPictureFile (side 0) or OpenPictureFileFitted on a worker thread; the calling
// cooperative thread waits (the main thread keeps handling events other than input).
Ref<Picture> OpenPictureOnWorker(const std::string& pathBytes, int32_t side = 0);
// Decodes image bytes held in memory; nil when they are not an image.
Ref<Picture> PictureFromBytes(const std::string& bytes);

// The program's own pictures (files of its read-only resource folder), never a user's file:
// each content is decoded once per process and kept to the end; every call answers a copy of
// its own, which the caller may draw on. nil as OpenPictureFile and PictureFromBytes.
Ref<Picture> OpenResourcePicture(const std::string& pathBytes);
Ref<Picture> ResourcePictureFromBytes(const std::string& bytes);

// The picture (mask applied as alpha) encoded as PNG bytes; "" on failure.
std::string PictureToPNG(const Picture& picture);
// Writes the picture to a raw-byte path in `format` ("PNG", "JPEG", "BMP", "TIFF");
// false on failure. The file is replaced.
bool SavePictureFile(const Picture& picture, const std::string& pathBytes, const char* format = "PNG");

}   // namespace fw
