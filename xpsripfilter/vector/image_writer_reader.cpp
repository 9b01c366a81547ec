/*
 * Holds decoded images in memory for the brushes: a writer that gathers pixels in order into a
 * value plane and an alpha plane, and a reader that serves pixels by index and can replace its
 * image with a turned, scaled or transformed one. The writer's planes start undefined, and a count
 * of written pixels tells which part must still be cleared before the image is handed out. The
 * reader decodes a document image on first use through the page part manager. Its changing methods
 * load first, build a complete new buffer, and only then drop the old one, so a buffer shared with
 * clones is never altered.
 */
#include "xpsripfilter/vector/image_writer_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_scaling.h"

namespace {

// Largest image, in pixels, whose planes the writer takes from pool 9; 1024 by 1024 is exactly
// this size and still counts as small, one pixel more goes to pool 12.
constexpr unsigned long long kPool9Pixels = 1048576;
// Device pixels from which a transformed image is resampled on several threads.
constexpr size_t kThreadedPixels = 1 << 16;

// ImageBuffer::Delete wants the address of the pointer, so this adapter lets it serve as a
// shared_ptr deleter.
void DeleteBuffer(ImageBuffer* b) { ImageBuffer::Delete(&b); }

// Takes ownership of b whatever happens: on a null result there is nothing left for the caller to
// delete.
std::shared_ptr<ImageBuffer> Share(ImageBuffer* b)
{
    if (b == nullptr) return nullptr;
    try {
        return std::shared_ptr<ImageBuffer>(b, DeleteBuffer);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the constructor has already deleted b
    }
}

// count copies of one pixel of n bytes, each copy made of those before it.
void FillRow(BYTE* row, const BYTE* pixel, size_t n, INT count)
{
    if (count <= 0) return;
    // The filled part doubles on each pass, and a copy is never longer than what is already
    // filled, so source and destination do not overlap. With n = 4 and count = 5 the copies are 4,
    // 4, 8 and 4 bytes, 20 in all.
    const size_t total = n * static_cast<size_t>(count);
    std::memcpy(row, pixel, n);
    for (size_t done = n; done < total; done *= 2) std::memcpy(row + done, row, std::min(done, total - done));
}

// Copies what describes the picture, not the flags telling where the planes were allocated: those
// belong to each buffer's own memory. swapResolution is for turns that exchange the axes, where
// the old vertical resolution becomes the horizontal one.
void CopyAttributes(ImageBuffer* to, const ImageBuffer& from, bool swapResolution)
{
    to->alphaKind = from.alphaKind;
    to->resolutionX = swapResolution ? from.resolutionY : from.resolutionX;
    to->resolutionY = swapResolution ? from.resolutionX : from.resolutionY;
    to->originX = from.originX;
    to->originY = from.originY;
    to->opacity = from.opacity;
}

// A strip (one pixel wide or high) resampled along its long axis only; null
// when that axis already has the target's length or memory is short.
ImageBuffer* ScaleStrip(const ImageBuffer& strip, INT width, INT height, INT mode)
{
    // The short axis stays one pixel here whatever size is asked for. Resize repeats the result
    // across it afterwards, while ResizeStrip leaves it as a strip.
    if (ImageBuffer::Width(&strip) == 1) {
        if (ImageBuffer::Height(&strip) == height) return nullptr;
        return ScaleImage(&strip, 1, height, mode == 1 || mode == 2 ? 2 : 0);
    }
    if (ImageBuffer::Width(&strip) == width) return nullptr;
    return ScaleImage(&strip, width, 1, mode == 1 ? 3 : 0);
}

}  // namespace

// ---- writer ------------------------------------------------------------------------

XPS_OutputWriterInDrv::XPS_OutputWriterInDrv(INT width, INT height, INT kind)
{
    // Kind 1 is colour with alpha, 2 grey alone, 3 grey with alpha and 4 alpha alone. A refused
    // size or kind, like a failed allocation below, leaves the writer without an image and with a
    // zero count, so every append returns false.
    if (width <= 0 || height <= 0 || kind < 1 || kind > 4) return;
    const unsigned long long pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (pixels > (1ull << 40)) return;
    const bool small = pixels <= kPool9Pixels;
    const auto alloc = [&](unsigned long long bytes) -> BYTE* {
        return static_cast<BYTE*>(small ? AllocPool9(static_cast<SIZE_T>(bytes)) : AllocPool12(static_cast<SIZE_T>(bytes)));
    };
    MemPool* pool = nullptr;
    // Gives a plane back to the pool that alloc used; both choose by `small` and must keep
    // agreeing.
    const auto drop = [&](BYTE* p) {
        pool = PeekMemPool(small ? kPoolImagePlanes : kPoolLargeImagePlanes);
        if (p != nullptr && pool != nullptr) MemPoolFree(p, pool);
    };
    BYTE* value = nullptr;
    if (kind == 1) value = alloc(pixels * 4);
    if (kind == 2 || kind == 3) value = alloc(pixels);
    BYTE* alpha = kind != 2 ? alloc(pixels) : nullptr;
    // Kind 4 has no value plane and kind 2 no alpha plane, so a null there is expected. Any other
    // null is a failed allocation, and the plane that did succeed goes back to its pool.
    if ((kind != 4 && value == nullptr) || (kind != 2 && alpha == nullptr)) {
        drop(value);
        drop(alpha);
        return;
    }
    ImageBuffer* b = nullptr;
    try {
        b = kind == 1 ? ImageBuffer::CreateColor(value, alpha, width, height)
                      : ImageBuffer::CreateGray(value, alpha, width, height);
    } catch (const std::bad_alloc&) {
        b = nullptr;
    }
    // Without a buffer to own them the planes are still the constructor's, so both are returned
    // here. With one, the flag set below records which pool they came from.
    if (b == nullptr) {
        drop(value);
        drop(alpha);
        return;
    }
    (small ? b->planesInPool9 : b->planesInPool12) = 1;
    // Nothing has been cleared yet. undefined_ puts that off until the image is asked for, so
    // pixels that get written are not cleared first.
    image_ = b;
    undefined_ = true;
    TakePlanes();
}

XPS_OutputWriterInDrv::~XPS_OutputWriterInDrv() { ImageBuffer::Delete(&image_); }

// Refreshes the cached plane pointers and the pixel count from image_. It must run after every
// change of image_, or the appends would write through pointers into a buffer the writer no longer
// holds.
void XPS_OutputWriterInDrv::TakePlanes()
{
    colour_ = grey_ = alpha_ = nullptr;
    count_ = 0;
    if (image_ == nullptr) return;
    if (ImagePlane* v = image_->colorPlane) {
        (v->bytesPerPixel == 4 ? colour_ : grey_) = v->data;
        count_ = static_cast<unsigned long long>(v->width) * v->height;
    }
    if (ImagePlane* a = image_->alphaPlane) {
        alpha_ = a->data;
        const unsigned long long n = static_cast<unsigned long long>(a->width) * a->height;
        // One index, written_, serves both planes, so the count is the smaller of the two when
        // both exist.
        count_ = image_->colorPlane != nullptr ? std::min(count_, n) : n;
    }
}

bool XPS_OutputWriterInDrv::AppendMonoPixel(BYTE value, BYTE alpha)
{
    // A full image or one without a grey plane refuses the pixel and written_ stays put, so the
    // position always equals the number of accepted pixels.
    if (written_ >= count_ || grey_ == nullptr) return false;
    grey_[written_] = value;
    if (alpha_ != nullptr) alpha_[written_] = alpha;
    ++written_;
    return true;
}

bool XPS_OutputWriterInDrv::AppendColorPixel(UINT value, BYTE alpha)
{
    if (written_ >= count_ || colour_ == nullptr) return false;
    std::memcpy(colour_ + 4 * written_, &value, 4);
    if (alpha_ != nullptr) alpha_[written_] = alpha;
    ++written_;
    return true;
}

// Hands out room for up to n pixels for the caller to write directly. The position moves on at
// once, so the caller must write all the pixels returned: DefineRest will not clear them. Near the
// end the run is shorter, for example 10 when 100 are asked for and 10 remain, and the alpha
// pointer is null for an image without alpha.
unsigned long long XPS_OutputWriterInDrv::NextColourPixels(unsigned long long n, BYTE** values, BYTE** alphas)
{
    if (written_ >= count_ || colour_ == nullptr) return 0;
    const unsigned long long got = std::min(n, count_ - written_);
    *values = colour_ + 4 * written_;
    *alphas = alpha_ != nullptr ? alpha_ + written_ : nullptr;
    written_ += got;
    return got;
}

bool XPS_OutputWriterInDrv::AppendAlpha(BYTE alpha)
{
    if (written_ >= count_ || alpha_ == nullptr) return false;
    // The value of a pixel given only its alpha reads 0, as a cleared
    // buffer's would.
    if (undefined_ && colour_ != nullptr) std::memset(colour_ + 4 * written_, 0, 4);
    if (undefined_ && grey_ != nullptr) grey_[written_] = 0;
    alpha_[written_++] = alpha;
    return true;
}

namespace {

// Clears a plane from pixel `from` to its end. Both planes are measured by their own size, and a
// start at or past the end clears nothing.
void ClearFrom(ImagePlane* p, unsigned long long from)
{
    if (p == nullptr || p->data == nullptr) return;
    const unsigned long long pixels = static_cast<unsigned long long>(p->width) * p->height;
    if (from < pixels)
        std::memset(p->data + from * p->bytesPerPixel, 0, static_cast<size_t>((pixels - from) * p->bytesPerPixel));
}

}  // namespace

// Zeroes only the tail that no append has reached, once: undefined_ is dropped first, so later
// calls return at once. Afterwards AppendAlpha need not zero the value beside each alpha, because
// it already reads 0.
void XPS_OutputWriterInDrv::DefineRest()
{
    if (!undefined_ || image_ == nullptr) return;
    undefined_ = false;
    ClearFrom(image_->colorPlane, written_);
    ClearFrom(image_->alphaPlane, written_);
}

// For a caller about to write whole planes itself. A true flag promises that the plane will be
// written in full from the current position, so its clearing is skipped; a plane with a false flag
// is cleared as in DefineRest. As undefined_ is dropped either way, a broken promise would leave
// stray memory visible.
void XPS_OutputWriterInDrv::DefineForWholeFill(bool value, bool alpha)
{
    if (!undefined_ || image_ == nullptr) return;
    undefined_ = false;
    if (!value) ClearFrom(image_->colorPlane, written_);
    if (!alpha) ClearFrom(image_->alphaPlane, written_);
}

// The tail is cleared before the buffer is shown. The writer keeps ownership and its position, so
// appending can go on afterwards.
const ImageBuffer* XPS_OutputWriterInDrv::Image()
{
    DefineRest();
    return image_;
}

ImageBuffer* XPS_OutputWriterInDrv::TakeImageToFill()
{
    // The buffer leaves without being cleared. Until ReturnImage the writer has no planes and a
    // count of 0, so appends fail instead of writing into a buffer someone else is filling.
    ImageBuffer* image = std::exchange(image_, nullptr);
    TakePlanes();
    return image;  // undefined_ stays for a buffer given back unfilled
}

// The counterpart of TakeImageToFill. An unfilled buffer keeps undefined_ as it was, so whatever
// lies beyond the appended pixels is still cleared before the image is seen; this is what lets a
// failed fast path fall back to per-pixel appends.
void XPS_OutputWriterInDrv::ReturnImage(ImageBuffer* image, bool filled)
{
    ImageBuffer::Delete(&image_);
    image_ = image;
    TakePlanes();
    if (filled) undefined_ = false;
}

// Exchanges buffers with the caller: the old one is completed and returned for the caller to own,
// the one in *slot becomes the writer's and *slot is nulled, so it has a single owner. A null slot
// just takes the image out. The incoming buffer counts as fully defined.
ImageBuffer* XPS_OutputWriterInDrv::SwapImage(ImageBuffer** slot)
{
    DefineRest();
    ImageBuffer* previous = image_;
    image_ = slot != nullptr ? *slot : nullptr;
    if (slot != nullptr) *slot = nullptr;
    TakePlanes();
    undefined_ = false;
    return previous;
}

// ---- reader ------------------------------------------------------------------------

XPS_ImageReaderInDrv::XPS_ImageReaderInDrv(ImageBuffer* image) { Install(Share(image)); }

XPS_ImageReaderInDrv::XPS_ImageReaderInDrv(std::shared_ptr<ImageBuffer> image) { Install(std::move(image)); }

XPS_ImageReaderInDrv::XPS_ImageReaderInDrv(std::u16string_view imageUri, std::u16string_view profileUri,
                                           wdkw::XPSDrvPPM* manager)
    : manager_(manager), imageUri_(imageUri), profileUri_(profileUri), loaded_(false)
{
    // Only registers the part; decoding waits for the first LoadImage. Without a usable index
    // registered_ is false, and LoadImage then fails without asking the manager for an image.
    if (manager_ != nullptr) cacheIndex_ = manager_->RegisterImage(imageUri_, profileUri_);
    registered_ = cacheIndex_ >= 0;
}

XPS_ImageReaderInDrv::~XPS_ImageReaderInDrv() { ReleaseAtManager(); }

// Gives the registration back at most once. After a Replace the destructor finds registered_ false
// and does nothing here.
void XPS_ImageReaderInDrv::ReleaseAtManager()
{
    if (!registered_) return;
    // The cache's buffer must not outlive the release.
    image_.reset();
    manager_->ReleaseImage(imageUri_, profileUri_, cacheIndex_);
    registered_ = false;
}

bool XPS_ImageReaderInDrv::LoadImage() const
{
    if (loaded_) return image_ != nullptr;
    // Set before the attempt, so a part that fails to decode is tried and reported once; later
    // calls just return false.
    loaded_ = true;
    ImageBuffer* image = nullptr;
    const HRESULT hr = registered_ ? manager_->GetImage(cacheIndex_, &image) : E_FAIL;
    if (FAILED(hr) || image == nullptr) {
        // The page's failure message names the part and why it did not decode.
        if (manager_) manager_->NoteFailedPart(imageUri_, static_cast<uint32_t>(FAILED(hr) ? hr : E_FAIL));
        return false;
    }
    // The cache owns the buffer; the reader gives it back by ReleaseImage.
    Install(std::shared_ptr<ImageBuffer>(image, [](ImageBuffer*) {}));
    return true;
}

// Swaps in an image of the reader's own and ends its tie to the document part. The old buffer may
// go away here, so callers finish reading it and build the new one completely beforehand. They
// have also called LoadImage first; otherwise loaded_ would still be false and the next read would
// try to fetch an image through the released registration.
void XPS_ImageReaderInDrv::Replace(std::shared_ptr<ImageBuffer> image)
{
    ReleaseAtManager();
    Install(std::move(image));
}

// Caches raw pointers into the planes for the pixel reads. A plane without data counts as absent,
// and with no image the count is 0, so every read fails its range check.
void XPS_ImageReaderInDrv::Install(std::shared_ptr<ImageBuffer> image) const
{
    image_ = std::move(image);
    value_ = alpha_ = nullptr;
    valueBytes_ = 0;
    count_ = 0;
    if (!image_) return;
    const ImagePlane* v = image_->colorPlane;
    const ImagePlane* a = image_->alphaPlane;
    if (v != nullptr && v->data != nullptr) {
        value_ = v->data;
        valueBytes_ = v->bytesPerPixel;
        count_ = static_cast<unsigned long long>(v->width) * v->height;
    }
    if (a != nullptr && a->data != nullptr) {
        alpha_ = a->data;
        const unsigned long long n = static_cast<unsigned long long>(a->width) * a->height;
        // Both planes are read at one index, so only within both.
        count_ = value_ != nullptr ? std::min(count_, n) : n;
    }
}

bool XPS_ImageReaderInDrv::ReadColorPixel(UINT* value, BYTE* alpha, UINT index)
{
    LoadImage();
    if (index >= count_ || value_ == nullptr) return false;
    // A one-byte value is widened into the top byte of the result: grey 0x80 reads as 0x80000000.
    // An image without an alpha plane reads as opaque, 255.
    if (valueBytes_ == 4) {
        std::memcpy(value, value_ + 4ull * index, 4);
    } else {
        *value = UINT(value_[index]) << 24;
    }
    *alpha = alpha_ != nullptr ? alpha_[index] : 255;
    return true;
}

bool XPS_ImageReaderInDrv::ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index)
{
    LoadImage();
    // On a four-byte plane the index is scaled by the pixel size, so this returns the first byte
    // of the pixel.
    if (index >= count_ || value_ == nullptr) return false;
    *value = value_[static_cast<size_t>(index) * valueBytes_];
    *alpha = alpha_ != nullptr ? alpha_[index] : 255;
    return true;
}

bool XPS_ImageReaderInDrv::ReadAlpha(BYTE* alpha, UINT index)
{
    LoadImage();
    if (index >= count_) return false;
    *alpha = alpha_ != nullptr ? alpha_[index] : 255;
    return true;
}

INT XPS_ImageReaderInDrv::GetWidth() const { return LoadImage() ? ImageBuffer::Width(image_.get()) : -1; }
INT XPS_ImageReaderInDrv::GetHeight() const { return LoadImage() ? ImageBuffer::Height(image_.get()) : -1; }
double XPS_ImageReaderInDrv::GetDpiX() const { return LoadImage() ? image_->resolutionX : -1.0; }
double XPS_ImageReaderInDrv::GetDpiY() const { return LoadImage() ? image_->resolutionY : -1.0; }
bool XPS_ImageReaderInDrv::HasAlpha() const
{
    LoadImage();
    return alpha_ != nullptr;
}

XPS_ImageReader* XPS_ImageReaderInDrv::Clone() const
{
    // A clone of an unregistered reader shares the same buffer. That costs no pixel copy and is
    // sound because the changing methods install a new buffer instead of writing into the shared
    // one.
    if (!registered_) {
        XPS_ImageReaderInDrv* c = new (std::nothrow) XPS_ImageReaderInDrv(nullptr);
        if (c != nullptr) c->Install(image_);
        return c;
    }
    // A document image: a registration and, once read, a buffer reference of
    // the clone's own.
    XPS_ImageReaderInDrv* c = new (std::nothrow) XPS_ImageReaderInDrv(imageUri_, profileUri_, manager_);
    if (c != nullptr && loaded_ && image_) c->LoadImage();
    return c;
}

bool XPS_ImageReaderInDrv::ApplyOrientation(INT code)
{
    LoadImage();
    // Codes outside 1 to 7 ask for no turn and succeed with the image unchanged, as does a reader
    // without an image. From 4 up the axes are exchanged, hence the swapped size and resolution.
    if (!image_ || code < 1 || code > 7) return true;
    const ImageBuffer& old = *image_;
    const INT w = ImageBuffer::Width(&old), h = ImageBuffer::Height(&old);
    const bool swap = code >= 4;
    const INT nw = swap ? h : w, nh = swap ? w : h;
    const ImagePlane* v = old.colorPlane != nullptr && old.colorPlane->data != nullptr ? old.colorPlane : nullptr;
    const ImagePlane* a = old.alphaPlane != nullptr && old.alphaPlane->data != nullptr ? old.alphaPlane : nullptr;
    // Both planes are moved by the same indices, so they must have the same size.
    if ((v != nullptr && (v->width != w || v->height != h)) || (a != nullptr && (a->width != w || a->height != h))) {
        return false;
    }
    // The new planes can start uncleared because the mapping is one to one: each target pixel is
    // written exactly once.
    ImageBuffer* b = ImageBuffer::CreateUncleared(nw, nh, v != nullptr ? v->bytesPerPixel : 0, a != nullptr);
    if (b == nullptr) return false;
    CopyAttributes(b, old, swap);
    // Maps a source row and column to the new ones: 1 mirrors left to right, 2 top to bottom, 3 is
    // a half turn, 4 transposes, 5 turns clockwise, 6 anticlockwise, and 7 transposes about the
    // other diagonal. With code 5 and an image 3 wide and 2 high, row 0 column 2 goes to row 2
    // column 1 of an image 2 wide and 3 high.
    const auto target = [&](INT r, INT c, INT* nr, INT* nc) {
        switch (code) {
        case 1: *nr = r, *nc = w - 1 - c; break;
        case 2: *nr = h - 1 - r, *nc = c; break;
        case 3: *nr = h - 1 - r, *nc = w - 1 - c; break;
        case 4: *nr = c, *nc = r; break;
        case 5: *nr = c, *nc = h - 1 - r; break;
        case 6: *nr = w - 1 - c, *nc = r; break;
        default: *nr = w - 1 - c, *nc = h - 1 - r; break;
        }
    };
    for (INT r = 0; r < h; ++r) {
        for (INT c = 0; c < w; ++c) {
            INT nr, nc;
            target(r, c, &nr, &nc);
            const size_t from = static_cast<size_t>(r) * w + c, to = static_cast<size_t>(nr) * nw + nc;
            if (v != nullptr) {
                const INT n = v->bytesPerPixel;
                std::memcpy(b->colorPlane->data + to * n, v->data + from * n, static_cast<size_t>(n));
            }
            if (a != nullptr) b->alphaPlane->data[to] = a->data[from];
        }
    }
    std::shared_ptr<ImageBuffer> shared = Share(b);
    if (!shared) return false;
    Replace(std::move(shared));
    return true;
}

bool XPS_ImageReaderInDrv::Resize(INT height, INT width, INT mode)
{
    LoadImage();
    if (!image_ || width <= 0 || height <= 0) return false;
    const ImageBuffer& old = *image_;
    const INT w = ImageBuffer::Width(&old), h = ImageBuffer::Height(&old);
    // The size already fits, so nothing is copied and a document image keeps its registration.
    if (w == width && h == height) return true;
    ImageBuffer* scaled = nullptr;
    if (w == 1 && h > 1) {
        scaled = ScaleStrip(old, width, height, mode);
        const ImageBuffer& column = scaled != nullptr ? *scaled : old;
        const ImagePlane* v = column.colorPlane;
        const ImagePlane* a = column.alphaPlane;
        ImageBuffer* b = ImageBuffer::CreateUncleared(width, height, v != nullptr ? v->bytesPerPixel : 0, a != nullptr);
        if (b != nullptr) {
            CopyAttributes(b, old, false);
            // Each pixel of the column becomes a whole row of the result.
            for (INT r = 0; r < height; ++r) {
                const size_t at = static_cast<size_t>(r) * width;
                if (v != nullptr) {
                    const size_t n = static_cast<size_t>(v->bytesPerPixel);
                    FillRow(b->colorPlane->data + at * n, v->data + static_cast<size_t>(r) * n, n, width);
                }
                if (a != nullptr) std::memset(b->alphaPlane->data + at, a->data[r], static_cast<size_t>(width));
            }
        }
        // v and a may point into this temporary strip, so it can be deleted only after the copying
        // loop.
        ImageBuffer::Delete(&scaled);
        scaled = b;
    } else if (h == 1 && w > 1) {
        scaled = ScaleStrip(old, width, height, mode);
        const ImageBuffer& row = scaled != nullptr ? *scaled : old;
        const ImagePlane* v = row.colorPlane;
        const ImagePlane* a = row.alphaPlane;
        ImageBuffer* b = ImageBuffer::CreateUncleared(width, height, v != nullptr ? v->bytesPerPixel : 0, a != nullptr);
        if (b != nullptr) {
            CopyAttributes(b, old, false);
            for (INT r = 0; r < height; ++r) {
                if (v != nullptr) {
                    const size_t n = static_cast<size_t>(width) * v->bytesPerPixel;
                    std::memcpy(b->colorPlane->data + r * n, v->data, n);
                }
                if (a != nullptr) std::memcpy(b->alphaPlane->data + static_cast<size_t>(r) * width, a->data, static_cast<size_t>(width));
            }
        }
        ImageBuffer::Delete(&scaled);
        scaled = b;
    } else {
        // A mode outside 1 to 4 is treated as untiled. The alpha kind is carried over by hand
        // because TransformImage consults it to decide whether alpha must be resampled.
        scaled = ScaleImage(&old, width, height, mode >= 1 && mode <= 4 ? mode : 0);
        if (scaled != nullptr) scaled->alphaKind = old.alphaKind;
    }
    if (scaled == nullptr) return false;
    std::shared_ptr<ImageBuffer> shared = Share(scaled);
    if (!shared) return false;
    Replace(std::move(shared));
    return true;
}

// width and height are those of the whole scaled image, while the result holds just the rows and
// columns of the window. GetWidth and GetHeight therefore report the window's size afterwards.
bool XPS_ImageReaderInDrv::ResizeWindow(INT height, INT width, INT mode, const ScaleWindow& window)
{
    LoadImage();
    if (!image_ || width <= 0 || height <= 0) return false;
    const ImageBuffer& old = *image_;
    const INT w = ImageBuffer::Width(&old), h = ImageBuffer::Height(&old);
    // Strips and the image's own size take Resize's other roads.
    if (w <= 1 || h <= 1 || (w == width && h == height)) return false;
    ImageBuffer* scaled = ScaleImageWindow(&old, width, height, mode >= 1 && mode <= 4 ? mode : 0, window);
    if (scaled == nullptr) return false;
    scaled->alphaKind = old.alphaKind;
    std::shared_ptr<ImageBuffer> shared = Share(scaled);
    if (!shared) return false;
    Replace(std::move(shared));
    return true;
}

bool XPS_ImageReaderInDrv::ResizeStrip(INT height, INT width, INT mode)
{
    LoadImage();
    if (!image_ || width <= 0 || height <= 0) return false;
    const ImageBuffer& old = *image_;
    const INT w = ImageBuffer::Width(&old), h = ImageBuffer::Height(&old);
    // Exactly one side must be one pixel; a single pixel and an ordinary image are both refused.
    if ((w == 1) == (h == 1)) return false;
    if (w == 1 ? h == height : w == width) return true;
    ImageBuffer* scaled = ScaleStrip(old, width, height, mode);
    // Equal lengths have returned above, so a null here is a real failure.
    if (scaled == nullptr) return false;
    CopyAttributes(scaled, old, false);
    std::shared_ptr<ImageBuffer> shared = Share(scaled);
    if (!shared) return false;
    Replace(std::move(shared));
    return true;
}

XPS_ImageReaderInDrv* XPS_ImageReaderInDrv::CloneResized(INT width, INT height, INT mode) const
{
    // The resizing happens on a clone, so this reader keeps its image. The caller owns the
    // returned pointer. Resize takes the height first, the reverse of this method's order.
    std::unique_ptr<XPS_ImageReaderInDrv> c(static_cast<XPS_ImageReaderInDrv*>(Clone()));
    if (!c || !c->Resize(height, width, mode)) return nullptr;
    return c.release();
}

namespace {

// A coordinate brought back into [0, size) by whole tiles, mirrored on odd
// tiles when the axis flips; `below` is the largest double under size.
inline double Fold(double t, double size, bool flip, double below)
{
    // With size 100, t = 130 lies in tile 1 at 30, or at 70 when flipped; t = -30 lies in tile -1
    // at 70, or at 30 when flipped. A flipped 0 becomes the full size, which the final clamp
    // brings back just under it.
    const double k = std::floor(t / size);
    double r = t - k * size;
    if (flip) {
        // An odd whole number of tiles; from 2^53 on every double is even.
        const double tiles = std::fabs(k);
        if (tiles < 9007199254740992.0 && (static_cast<long long>(tiles) & 1) != 0) r = size - r;
    }
    return std::min(std::max(r, 0.0), below);
}

// A neighbour column or row at the image edge: wrapped on a tiled axis,
// clamped on a flipped or untiled one.
inline INT Edge(INT i, INT size, bool wrap)
{
    // For size 100, column -1 becomes 99 when wrapped and 0 when clamped. Clamping suits a flipped
    // axis because the mirrored neighbour of an edge pixel is that same pixel.
    if (i >= 0 && i < size) return i;
    if (wrap) return ((i % size) + size) % size;
    return i < 0 ? 0 : size - 1;
}

}  // namespace

// Works backwards from the target: each device pixel centre goes through the inverse matrix into
// the image, is folded into the viewbox when tiled, and mixes the four pixels around it. The
// result covers the record's left, top, right and bottom. A false return leaves the reader's image
// as it was.
bool XPS_ImageReaderInDrv::TransformImage(const ImageTransformRecord& t)
{
    LoadImage();
    if (!image_) return false;
    const ImageBuffer& old = *image_;
    const ImagePlane* v = old.colorPlane != nullptr && old.colorPlane->data != nullptr ? old.colorPlane : nullptr;
    const ImagePlane* a = old.alphaPlane != nullptr && old.alphaPlane->data != nullptr ? old.alphaPlane : nullptr;
    const ImagePlane* size = v != nullptr ? v : a;
    if (size == nullptr || (v != nullptr && a != nullptr && (a->width != v->width || a->height != v->height))) {
        return false;
    }
    const INT w = t.right - t.left, h = t.bottom - t.top;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxTransformPixels) return false;
    // A zero or non-finite determinant has no usable inverse. The negated comparisons also refuse
    // a viewbox size that is not a number.
    const double det = static_cast<double>(t.m11) * t.m22 - static_cast<double>(t.m12) * t.m21;
    if (det == 0 || !std::isfinite(det) || !(t.viewboxWidth > 0) || !(t.viewboxHeight > 0)) return false;
    const INT iw = size->width, ih = size->height;
    // Brush units are 1/96 inch, so this gives image pixels per unit: 3.125 at 300 dpi. A missing
    // resolution counts as 96.
    const double sx = old.resolutionX > 0 ? old.resolutionX / 96.0 : 1.0;
    const double sy = old.resolutionY > 0 ? old.resolutionY / 96.0 : 1.0;
    const INT mode = t.tileMode >= 1 && t.tileMode <= 4 ? t.tileMode : 0;
    // Mode 2 flips along x, 3 along y and 4 along both; an axis that is tiled but not flipped
    // wraps. Mode 0 does neither.
    const bool flipX = mode == 2 || mode == 4, flipY = mode == 3 || mode == 4;
    const bool wrapX = mode == 1 || mode == 3, wrapY = mode == 1 || mode == 2;
    const double vx = t.viewboxX * sx, vy = t.viewboxY * sy, vw = t.viewboxWidth * sx, vh = t.viewboxHeight * sy;
    const bool viewboxInside = vx >= 0 && vy >= 0 && vx + vw <= iw && vy + vh <= ih;
    // An opaque image sampled wholly within itself needs no alpha mixing: the pixels written get
    // 255, while untiled ones outside the viewbox are skipped and stay 0.
    const bool constantAlpha = a != nullptr && old.alphaKind == AlphaOpaque && viewboxInside;
    const INT n = v != nullptr ? v->bytesPerPixel : 0;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    BYTE* value = nullptr;
    BYTE* alpha = nullptr;
    // Untiled, pixels outside the image stay clear; tiled, every pixel is written.
    const auto allocate = [&](BYTE** out, size_t bytes) {
        return mode == 0 ? AllocImageMemory(out, bytes) : AllocImageMemoryRaw(out, bytes);
    };
    if (n > 0 && FAILED(allocate(&value, count * n))) return false;
    if (a != nullptr && FAILED(allocate(&alpha, count))) {
        if (value != nullptr) FreeImageMemory(&value);
        return false;
    }
    // A one-byte value comes back in the lowest byte, so BilinearArgb can mix grey and alpha too
    // and the result is cut back to a byte.
    const auto pixel = [](const ImagePlane* p, INT x, INT y) -> DWORD {
        const BYTE* q = p->data + (static_cast<size_t>(y) * p->width + x) * p->bytesPerPixel;
        if (p->bytesPerPixel == 4) {
            DWORD d;
            std::memcpy(&d, q, 4);
            return d;
        }
        return *q;
    };
    const double belowW = std::nextafter(vw, 0.0), belowH = std::nextafter(vh, 0.0);
    // Bands of rows, cut into blocks of device pixels so that a rotated or
    // skewed mapping reads a small patch of the image at a time. Every pixel
    // is computed on its own, so the bands may run on any thread in any order.
    constexpr INT kBlockWidth = 64, kBlockHeight = 32;
    const auto band = [&](INT by) {
        const INT yEnd = std::min(h, by + kBlockHeight);
        for (INT bx = 0; bx < w; bx += kBlockWidth) {
            const INT xEnd = std::min(w, bx + kBlockWidth);
            for (INT y = by; y < yEnd; ++y) {
                // The row's share of the inverse mapping, the same products per pixel.
                const double py = t.top + y + 0.5 - t.dy;
                const double m21py = t.m21 * py, m11py = t.m11 * py;
                BYTE* valueRow = value != nullptr ? value + static_cast<size_t>(y) * w * n : nullptr;
                BYTE* alphaRow = alpha != nullptr ? alpha + static_cast<size_t>(y) * w : nullptr;
                for (INT x = bx; x < xEnd; ++x) {
                    // The pixel centre through the inverse mapping, into image pixels.
                    const double px = t.left + x + 0.5 - t.dx;
                    double u = (t.m22 * px - m21py) / det * sx;
                    double w2 = (-t.m12 * px + m11py) / det * sy;
                    // The far edges are excluded, so a point on the border between two tiles
                    // belongs to one of them only.
                    const bool inside = u >= vx && u < vx + vw && w2 >= vy && w2 < vy + vh;
                    if (!inside) {
                        if (mode == 0) continue;
                        u = vx + Fold(u - vx, vw, flipX, belowW);
                        w2 = vy + Fold(w2 - vy, vh, flipY, belowH);
                    }
                    // Pixel centres lie at halves: u = 10.5 gives exactly pixel 10 with fx = 0,
                    // and u = 11 lies midway between pixels 10 and 11 with fx = 0.5.
                    const double fu = u - 0.5, fv = w2 - 0.5;
                    const INT x0 = static_cast<INT>(std::floor(fu)), y0 = static_cast<INT>(std::floor(fv));
                    const float fx = static_cast<float>(fu - x0), fy = static_cast<float>(fv - y0);
                    const INT xa = Edge(x0, iw, wrapX), xb = Edge(x0 + 1, iw, wrapX);
                    const INT ya = Edge(y0, ih, wrapY), yb = Edge(y0 + 1, ih, wrapY);
                    if (valueRow != nullptr) {
                        const DWORD mixed =
                            BilinearArgb(pixel(v, xa, ya), pixel(v, xb, ya), pixel(v, xa, yb), pixel(v, xb, yb), fx, fy);
                        if (n == 4) {
                            std::memcpy(valueRow + static_cast<size_t>(x) * 4, &mixed, 4);
                        } else {
                            valueRow[x] = static_cast<BYTE>(mixed);
                        }
                    }
                    if (alphaRow != nullptr) {
                        alphaRow[x] = constantAlpha ? 255
                                                    : static_cast<BYTE>(BilinearArgb(pixel(a, xa, ya), pixel(a, xb, ya),
                                                                                     pixel(a, xa, yb), pixel(a, xb, yb),
                                                                                     fx, fy));
                    }
                }
            }
        }
    };
    // Small images are not worth a thread.
    const INT bands = (h + kBlockHeight - 1) / kBlockHeight;
    const int workers = count >= kThreadedPixels ? zepxps::PageOutputThreads() : 1;
    zepxps::RunBandsInOrder(
        bands, workers, 2 * workers, [&](int, int b) { band(b * kBlockHeight); }, [](int) { return true; });
    ImageBuffer* b = nullptr;
    try {
        b = n == 4 ? ImageBuffer::CreateColor(value, alpha, w, h) : ImageBuffer::CreateGray(value, alpha, w, h);
    } catch (const std::bad_alloc&) {
        b = nullptr;
    }
    // The planes have no buffer to own them yet, so they are freed here.
    if (b == nullptr) {
        if (value != nullptr) FreeImageMemory(&value);
        if (alpha != nullptr) FreeImageMemory(&alpha);
        return false;
    }
    // Marks the planes as image memory, unlike the writer's pool planes. It must be set before
    // Share, which may delete b.
    b->planesInImageMemory = 1;
    CopyAttributes(b, old, false);
    // The copied resolution and origin no longer hold: pixels are now device pixels, one per 1/96
    // inch unit, starting at the record's left and top.
    b->resolutionX = b->resolutionY = 96.0;
    b->originX = t.left;
    b->originY = t.top;
    std::shared_ptr<ImageBuffer> shared = Share(b);
    if (!shared) return false;
    Replace(std::move(shared));
    return true;
}
