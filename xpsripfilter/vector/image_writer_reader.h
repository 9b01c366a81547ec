// The output writer and image reader of the page's brushes, over the filter's
// own image buffers instead of petit-page planes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/image_scaling.h"
#include "xpsripfilter/pdl/output_writers.h"

// Appends pixels in row order into a new buffer of width x height. The
// buffer is not cleared up front: the pixels not appended read 0 once the
// buffer is looked at or leaves the writer, so a brush that writes every
// pixel writes each byte once.
class XPS_OutputWriterInDrv : public XPS_OutputWriter {
public:
    // Kinds: 1 colour with alpha, 2 grey, 3 grey with alpha, 4 alpha only.
    // Planes come from pool 9 up to 1048576 pixels, from pool 12 above;
    // when they cannot be had the writer has no buffer and takes nothing.
    XPS_OutputWriterInDrv(INT width, INT height, INT kind);
    ~XPS_OutputWriterInDrv() override;
    XPS_OutputWriterInDrv(const XPS_OutputWriterInDrv&) = delete;
    XPS_OutputWriterInDrv& operator=(const XPS_OutputWriterInDrv&) = delete;

    // False once width x height pixels are written. A grey writer without
    // alpha plane keeps the value and drops the alpha.
    bool AppendMonoPixel(BYTE value, BYTE alpha) override;
    bool AppendColorPixel(UINT value, BYTE alpha) override;
    bool AppendAlpha(BYTE alpha) override;
    // Room for the next n colour pixels, taken as appended: their value
    // words and alpha bytes (null without an alpha plane) for the caller to
    // write, and how many there are (fewer at the buffer's end, 0 without a
    // colour plane). What AppendColorPixel would do pixel by pixel.
    unsigned long long NextColourPixels(unsigned long long n, BYTE** values, BYTE** alphas);

    // Installs the slot's buffer (taken as it stands), clears the slot and
    // answers the writer's previous buffer; the writing position stays.
    ImageBuffer* SwapImage(ImageBuffer** slot);
    // The buffer, every pixel defined (for reading or writing its planes).
    const ImageBuffer* Image();
    // The buffer's planes and sizes only: pixels not yet appended are
    // undefined.
    const ImageBuffer* Planes() const { return image_; }

    // For a fill that writes the planes directly: the buffer with its pixels
    // undefined, the writer holding none until ReturnImage. Returned filled,
    // every pixel of every plane has been written; otherwise it is back as
    // it was taken.
    ImageBuffer* TakeImageToFill();
    void ReturnImage(ImageBuffer* image, bool filled);
    // For a fill that goes on to write every pixel of the value plane (when
    // `value`) and of the alpha plane (when `alpha`), into the planes or by
    // appending: the other planes are cleared now, nothing later.
    void DefineForWholeFill(bool value, bool alpha);

private:
    void TakePlanes();
    // Clears the pixels of the buffer from the writing position on.
    void DefineRest();

    ImageBuffer* image_ = nullptr;
    BYTE* colour_ = nullptr;
    BYTE* grey_ = nullptr;
    BYTE* alpha_ = nullptr;
    unsigned long long count_ = 0;
    unsigned long long written_ = 0;
    bool undefined_ = false;  // the pixels from written_ on are not cleared yet
};

// How an image brush maps its image onto the device: the mapping from image
// units (at 96 dpi) to device pixels, the viewbox in image units, the tile
// mode (1 tile, 2 flip x, 3 flip y, 4 flip both, else none) and the device
// rectangle to fill (right and bottom exclusive).
struct ImageTransformRecord {
    float m11, m12, m21, m22, dx, dy;
    float viewboxX, viewboxY, viewboxWidth, viewboxHeight;
    float tileWidth, tileHeight;  // the viewport's size; the mapping already places it
    INT tileMode;
    INT left, top, right, bottom;
};

namespace wdkw {
class XPSDrvPPM;
}

// Reads pixels of an image buffer by index (row x width + column): of an
// image of the document, decoded by the page part manager's image cache on
// the first read, or of a buffer of its own. Clones of a reader that owns
// its buffer share it, and it goes when its last reader goes; clones of a
// document image take their own reference at the cache.
class XPS_ImageReaderInDrv : public XPS_ImageReader {
public:
    // Over the given buffer, which the reader owns.
    explicit XPS_ImageReaderInDrv(ImageBuffer* image);
    // Over a buffer shared with others (its clones share it too).
    explicit XPS_ImageReaderInDrv(std::shared_ptr<ImageBuffer> image);
    // Over the document image of the URI pair, registered with the manager
    // now and read from its cache on first use.
    XPS_ImageReaderInDrv(std::u16string_view imageUri, std::u16string_view profileUri, wdkw::XPSDrvPPM* manager);
    ~XPS_ImageReaderInDrv() override;
    XPS_ImageReaderInDrv(const XPS_ImageReaderInDrv&) = delete;
    XPS_ImageReaderInDrv& operator=(const XPS_ImageReaderInDrv&) = delete;

    // Gets the document image from the manager once; false when it could
    // not be had (the reader then reads nothing).
    bool LoadImage() const;

    bool ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index) override;
    bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override;
    bool ReadAlpha(BYTE* alpha, UINT index) override;
    // -1 without buffer.
    INT GetWidth() const override;
    INT GetHeight() const override;
    double GetDpiX() const override;
    double GetDpiY() const override;
    XPS_ImageReader* Clone() const override;
    bool HasAlpha() const override;

    // Codes 1 to 7: mirrors, rotations and transpositions; others leave the
    // image. False (the image kept) when the new planes cannot be had.
    bool ApplyOrientation(INT code);
    // Interpolation modes 1 to 4. A replaced buffer is let go (kept for the
    // other readers sharing it).
    bool Resize(INT height, INT width, INT mode);
    // For an image one pixel wide or one high (not both): only the strip's
    // long axis resampled, to height (a column) or width (a row), exactly as
    // Resize resamples it before repeating it across the other axis; false
    // for any other image or when memory is short.
    bool ResizeStrip(INT height, INT width, INT mode);
    // The window of what Resize(height, width, mode) makes, for an image at
    // least two pixels each way that it only enlarges; false (the image
    // kept) otherwise or when memory is short.
    bool ResizeWindow(INT height, INT width, INT mode, const ScaleWindow& window);
    // The image resampled bilinearly onto the record's rectangle; false (the
    // image kept) when the mapping cannot be inverted or memory is short.
    bool TransformImage(const ImageTransformRecord& record);
    // The largest device rectangle TransformImage makes.
    static constexpr long long kMaxTransformPixels = 1ll << 28;
    // A clone resized; null when the resize fails.
    XPS_ImageReaderInDrv* CloneResized(INT width, INT height, INT mode) const;

    const ImageBuffer* Image() const
    {
        LoadImage();
        return image_.get();
    }
    // Whether the buffer is the reader's (or its clones') rather than the
    // image cache's.
    bool OwnsImage() const { return !registered_; }
    // The document image's part names; empty for a buffer of the reader's own.
    const std::u16string& ImageUri() const { return imageUri_; }
    const std::u16string& ProfileUri() const { return profileUri_; }

private:
    void Install(std::shared_ptr<ImageBuffer> image) const;
    // Installs a new buffer of the reader's own; the cache's image, if it
    // was read from there, is released.
    void Replace(std::shared_ptr<ImageBuffer> image);
    void ReleaseAtManager();

    wdkw::XPSDrvPPM* manager_ = nullptr;
    std::u16string imageUri_, profileUri_;
    int cacheIndex_ = -1;
    bool registered_ = false;  // holds a registration at the manager
    mutable bool loaded_ = true;
    mutable std::shared_ptr<ImageBuffer> image_;
    mutable const BYTE* value_ = nullptr;
    mutable INT valueBytes_ = 0;
    mutable const BYTE* alpha_ = nullptr;
    mutable unsigned long long count_ = 0;
};
