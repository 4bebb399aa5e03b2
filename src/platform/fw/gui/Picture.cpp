/*
 * Decodes, stores, composites and writes pictures as 32-bit ARGB images. The decoding paths end in
 * Picture::FromImage, and the pixels then live in a PictureStore shared by the picture, its
 * Graphics and its RGBSurfaces. The store's generation counter tells Composited whether its cached
 * result still fits, so code that changes pixels must raise it. Files are opened and checked by
 * descriptor before a QFile takes them over. Resource pictures also pass through a process-wide,
 * mutex-guarded cache that hands out copies.
 */
#include "platform/fw/gui/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/EventLoop.h"

namespace fw {

namespace {

constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxBytes = 256LL * 1024 * 1024;

// Checks the sides before the product, which then stays below 2^33 and cannot overflow int64. At 4
// bytes a pixel 8192 x 8192 is exactly 256 MB and passes, while 8193 x 8192 is refused.
bool SizeAllowed(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h * 4 <= kMaxBytes;
}

// A depth outside the list, such as 0 or 12, becomes 32 instead of failing.
int32_t NormalDepth(int32_t depth)
{
    switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return depth;
    default:
        return 32;
    }
}

QImage ToArgb(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// Opens a raw-byte path for reading without following it into a FIFO or device.
int OpenForReading(const std::string& path)
{
    // c_str() ends at the first NUL, so a path with one inside would open a different, shorter
    // path.
    if (path.empty() || path.find('\0') != std::string::npos) return -1;
    // O_NONBLOCK makes opening a FIFO that has no writer return at once instead of hanging. The
    // type check then uses fstat on the descriptor, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A regular file opened for a reader; False for anything else.
bool OpenImageFile(const std::string& path, QFile& file)
{
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

// What one decode may allocate, in megabytes: the reader refuses larger buffers before it
// makes them, so a header claiming a huge picture costs nothing.
constexpr int kDecodeLimitMB = static_cast<int>(kMaxBytes / (1024 * 1024));

Ref<Picture> Decode(QIODevice* device)
{
    QImageReader reader(device);
    reader.setAllocationLimit(kDecodeLimitMB);
    const QSize size = reader.size();
    // An invalid size means the header did not tell it, so the read goes ahead under the
    // allocation limit and the size is checked again afterwards.
    if (size.isValid() && !SizeAllowed(size.width(), size.height())) return Ref<Picture>();
    const QImage image = reader.read();
    if (image.isNull() || !SizeAllowed(image.width(), image.height())) return Ref<Picture>();
    return Picture::FromImage(image);
}

// Decoded resource pictures by the bytes of their files. The kept pictures are never handed out,
// only copies of them; a bound keeps a folder of unexpected size from growing it without end.
struct KeptResources {
    std::mutex mutex;
    std::unordered_map<std::string, Ref<Picture>> byBytes;
    size_t bytes = 0;
};

// Counts the encoded bytes used as keys, not the decoded pixels, which can take far more memory.
constexpr size_t kKeptResourceBytes = 32 * 1024 * 1024;

KeptResources& Kept()
{
    static auto* kept = new KeptResources();   // never destroyed: callers may run during exit
    return *kept;
}

}   // namespace

// ---- RGBSurface ----------------------------------------------------------------

Color RGBSurface::Pixel(int32_t x, int32_t y) const
{
    const QImage& img = store_->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return Color();
    const QRgb p = img.pixel(x, y);
    return Color(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
}

void RGBSurface::SetPixel(int32_t x, int32_t y, const Color& c)
{
    QImage& img = store_->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    // qRgb sets alpha to 255, so a pixel written here becomes opaque whatever it was before.
    img.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
    ++store_->generation;
}

int32_t RGBSurface::Width() const { return store_->image.width(); }
int32_t RGBSurface::Height() const { return store_->image.height(); }

// ---- Picture -------------------------------------------------------------------

Picture::Picture(int32_t width, int32_t height, int32_t depth)
    : store_(std::make_shared<detail::PictureStore>()), depth_(NormalDepth(depth))
{
    if (!SizeAllowed(width, height)) throw InvalidArgumentException("Picture size out of range");
    store_->image = QImage(width, height, QImage::Format_ARGB32);
    if (store_->image.isNull()) throw OutOfMemoryException("Not enough memory for the picture");
    store_->image.fill(qRgb(255, 255, 255));
}

Picture::Picture(const QImage& image) : store_(std::make_shared<detail::PictureStore>())
{
    if (image.isNull()) throw InvalidArgumentException("Empty image");
    store_->image = ToArgb(image);
    // ToArgb returns the same, still shared image when the format already fits; this gives the
    // store pixels of its own.
    store_->image.detach();
    // The depth follows the source, not the ARGB32 store: an 8-bit grey image reports 8, a 24-bit
    // one 32. A 1-bit image without alpha reports 1, which makes its Graphics monochrome.
    depth_ = image.hasAlphaChannel() || image.depth() >= 24 ? 32 : NormalDepth(image.depth());
}

Picture::~Picture() = default;

Ref<Picture> Picture::FromImage(const QImage& image)
{
    if (image.isNull()) return Ref<Picture>();
    return New<Picture>(image);
}

int32_t Picture::Width() const { return store_->image.width(); }
int32_t Picture::Height() const { return store_->image.height(); }

Ref<Picture> Picture::Mask(bool create)
{
    if (!mask_ && create) {
        // A new picture is white, which as a mask would hide everything, so it is filled with
        // black before use.
        mask_ = New<Picture>(Width(), Height(), 32);
        mask_->Image().fill(qRgb(0, 0, 0));
    }
    return mask_;
}

void Picture::SetMask(const Ref<Picture>& mask)
{
    // A mask of the right size is kept by reference, so later drawing into it shows here. One of
    // another size is replaced by a scaled copy, and later changes to the original have no effect.
    if (mask && (mask->Width() != Width() || mask->Height() != Height())) mask_ = mask->Scaled(Width(), Height());
    else mask_ = mask;
}

Ref<Graphics> Picture::Graphics()
{
    if (!graphics_) {
        // The Graphics gets the address of the image together with the shared store that keeps
        // that address valid.
        graphics_ = Ref<fw::Graphics>(std::make_shared<fw::Graphics>(&store_->image, store_));
        graphics_->generation_ = &store_->generation;
        graphics_->SetMonochrome(depth_ == 1);
    }
    return graphics_;
}

fw::RGBSurface Picture::RGBSurface() { return fw::RGBSurface(store_); }

const QImage& Picture::Image() const { return store_->image; }

QImage& Picture::Image()
{
    // The change is counted when the reference is handed out, not when it is written through. Call
    // Image() again for each round of changes instead of keeping the reference, or Composited may
    // answer an older result.
    ++store_->generation;
    return store_->image;
}

uint64_t Picture::Generation() const { return store_->generation; }

QImage Picture::Composited() const
{
    const QImage& img = store_->image;
    // With nothing to fold in, the stored image is returned as it is and the cache is left alone.
    if (!mask_ && Transparent == 0) return img;
    const uint64_t maskGen = mask_ ? mask_->Generation() : 0;
    // The cached result is reused only if the pixels, the mask object, the mask's pixels and
    // Transparent are all unchanged.
    if (compositeGeneration_ == store_->generation && compositeMask_ == mask_.get() &&
        compositeMaskGeneration_ == maskGen && compositeTransparent_ == Transparent && !composite_.isNull())
        return composite_;

    QImage out = img.copy();
    // The const overload is needed here: the other one would raise the mask's generation on each
    // pass, and the cache would never match.
    const QImage* maskImg = mask_ ? &std::as_const(*mask_).Image() : nullptr;
    const bool whiteClear = Transparent != 0;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* mrow =
            maskImg && y < maskImg->height() ? reinterpret_cast<const QRgb*>(maskImg->constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            int a = qAlpha(p);
            // Compares colour only, so white is cleared whatever alpha it had.
            if (whiteClear && (p & 0x00FFFFFFu) == 0x00FFFFFFu) a = 0;
            // Scales the alpha by the mask's darkness, rounding down: alpha 255 under grey 51
            // gives 204, and alpha 128 under grey 128 gives 63. Pixels beyond the mask's edge keep
            // their alpha.
            if (mrow && x < maskImg->width()) a = a * (255 - qGray(mrow[x])) / 255;
            row[x] = qRgba(qRed(p), qGreen(p), qBlue(p), a);
        }
    }
    composite_ = out;
    compositeGeneration_ = store_->generation;
    compositeMask_ = mask_.get();
    compositeMaskGeneration_ = maskGen;
    compositeTransparent_ = Transparent;
    return composite_;
}

Ref<Picture> Picture::Copy() const
{
    auto copy = New<Picture>(store_->image);
    // The constructor derived 32 from the ARGB32 image, so the original depth has to be put back.
    // The Graphics is not carried over; the copy makes its own on first request.
    copy->depth_ = depth_;
    copy->Transparent = Transparent;
    if (mask_) copy->mask_ = mask_->Copy();
    return copy;
}

Ref<Picture> Picture::Scaled(int32_t width, int32_t height) const
{
    if (!SizeAllowed(width, height)) throw InvalidArgumentException("Picture size out of range");
    auto copy = New<Picture>(store_->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    copy->depth_ = depth_;
    copy->Transparent = Transparent;
    if (mask_) copy->mask_ = mask_->Scaled(width, height);
    return copy;
}

Ref<Picture> NewPicture(int32_t width, int32_t height, int32_t depth)
{
    if (!SizeAllowed(width, height)) return Ref<Picture>();
    try {
        return New<Picture>(width, height, depth);
    } catch (const RuntimeException&) {
        return Ref<Picture>();
    }
}

Ref<Picture> OpenPictureFile(const std::string& pathBytes)
{
    QFile file;
    if (!OpenImageFile(pathBytes, file)) return Ref<Picture>();
    return Decode(&file);
}

Ref<Picture> OpenPictureFileFitted(const std::string& pathBytes, int32_t side)
{
    // Side 0 answers nil here; OpenPictureOnWorker is where it selects the full size.
    if (side <= 0 || side > kMaxSide) return Ref<Picture>();
    QFile file;
    if (!OpenImageFile(pathBytes, file)) return Ref<Picture>();
    QImageReader reader(&file);
    reader.setAllocationLimit(kDecodeLimitMB);
    const QSize size = reader.size();
    // Formats that can (JPEG) decode straight at the smaller size; the others are scaled
    // after a decode that the allocation limit still bounds.
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        QSize fitted = size.scaled(side, side, Qt::KeepAspectRatio);
        // A very thin picture can round to a zero side: 20000 x 10 fitted to 100 gives 100 x 0,
        // raised here to 100 x 1.
        reader.setScaledSize(fitted.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return Ref<Picture>();
    // Catches pictures whose size was unknown before the read, for which no scaled size was set.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return Ref<Picture>();
    return Picture::FromImage(image);
}

Ref<Picture> OpenPictureOnWorker(const std::string& pathBytes, int32_t side)
{
    Ref<Picture> result;
    // The job writes into this frame's result, which relies on RunOnWorkerThread returning only
    // after the job is done.
    RunOnWorkerThread([&result, pathBytes, side] {
        result = side > 0 ? OpenPictureFileFitted(pathBytes, side) : OpenPictureFile(pathBytes);
    });
    return result;
}

Ref<Picture> PictureFromBytes(const std::string& bytes)
{
    // fromRawData does not copy, so bytes must stay unchanged until Decode returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return Ref<Picture>();
    return Decode(&buffer);
}

Ref<Picture> ResourcePictureFromBytes(const std::string& bytes)
{
    KeptResources& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (auto it = kept.byBytes.find(bytes); it != kept.byBytes.end()) return it->second->Copy();
    }
    // Decoding runs outside the lock so that a slow picture does not hold up other threads. Two
    // threads may therefore decode the same bytes; failures are not remembered.
    Ref<Picture> decoded = PictureFromBytes(bytes);
    if (!decoded) return decoded;
    std::lock_guard<std::mutex> lock(kept.mutex);
    // The size test comes first, so a picture over the bound is answered but not kept. If another
    // thread stored these bytes meanwhile, emplace reports false and they are not counted twice.
    if (kept.bytes + bytes.size() <= kKeptResourceBytes && kept.byBytes.emplace(bytes, decoded).second)
        kept.bytes += bytes.size();
    return decoded->Copy();
}

Ref<Picture> OpenResourcePicture(const std::string& pathBytes)
{
    QFile file;
    if (!OpenImageFile(pathBytes, file)) return Ref<Picture>();
    // A file this large could never be kept, so it is decoded directly without being read into a
    // key.
    if (file.size() > static_cast<qint64>(kKeptResourceBytes)) return Decode(&file);
    // The cache is keyed by content, so the file is read on every call and only the decoding is
    // saved.
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return Ref<Picture>();
    return ResourcePictureFromBytes(std::string(data.constData(), static_cast<size_t>(data.size())));
}

std::string PictureToPNG(const Picture& picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(picture.Composited())) return std::string();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

bool SavePictureFile(const Picture& picture, const std::string& pathBytes, const char* format)
{
    if (pathBytes.empty() || pathBytes.find('\0') != std::string::npos) return false;
    const int fd = ::open(pathBytes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QImageWriter writer(&file, format ? format : "PNG");
    const bool ok = writer.write(picture.Composited());
    // Closing flushes buffered bytes, so a write error such as a full disk may appear only now;
    // the error is tested afterwards.
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

// The picture getters of the file layer's FolderItem and ResourceFork live here, where
// pictures are decoded.
Ref<Picture> FolderItem::OpenAsPicture(int32_t side) const { return OpenPictureOnWorker(path_, side); }

Ref<Picture> ResourceFork::GetPicture(int32_t id) const
{
    // Without this test an empty folder path would turn id 128 into "/128.png" at the root.
    if (artworkPath_.empty()) return nullptr;
    return OpenResourcePicture(artworkPath_ + "/" + std::to_string(id) + ".png");
}

}   // namespace fw
