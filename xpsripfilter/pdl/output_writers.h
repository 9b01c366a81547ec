// The two interfaces through which brushes paint and read pixels: an output
// writer takes one value and alpha per pixel of a rectangle in row order, an
// image reader gives image pixels by index (row x width + column). Here are
// their implementations for petit-page playback: writers over the playback's
// planes, combining each pixel with the clip mask or the opacity mask before
// the pixel writer, and readers over the display list's banded images.
#pragma once

#include <memory>

#include "platform/base/types.h"
#include "xpsripfilter/pdl/buffer_write.h"

class XPS_OutputWriter {
public:
    virtual ~XPS_OutputWriter() = default;
    // The interface's own operations paint nothing and answer false.
    virtual bool AppendMonoPixel(BYTE value, BYTE alpha);
    virtual bool AppendColorPixel(UINT value, BYTE alpha);
    virtual bool AppendAlpha(BYTE alpha);
};

class XPS_ImageReader {
public:
    virtual ~XPS_ImageReader() = default;
    virtual bool ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index);
    virtual bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index);
    virtual bool ReadAlpha(BYTE* alpha, UINT index);
    virtual INT GetWidth() const = 0;
    virtual INT GetHeight() const = 0;
    virtual double GetDpiX() const = 0;
    virtual double GetDpiY() const = 0;
    // A reader of its own over the same pixels, or null.
    virtual XPS_ImageReader* Clone() const = 0;
    virtual bool HasAlpha() const = 0;
};

// A display-list image: colour bands and, optionally, alpha bands; every band
// but the last has the rows of the first.
struct PdlImageBand {
    PdlImageBand* next;
    INT rows;
    const BYTE* data;  // null: a band without data
};

struct PdlBandedImage {
    INT width = 0;
    INT height = 0;
    INT kind = 0;  // 1 grey, else colour
    PdlImageBand* colorBands = nullptr;
    PdlImageBand* alphaBands = nullptr;
};

class XPS_OutputWriterMaker;

class XPS_OutputWriterEmb : public XPS_OutputWriter {
public:
    explicit XPS_OutputWriterEmb(XPS_OutputWriterMaker& maker) : maker_(maker) {}
    bool AppendMonoPixel(BYTE value, BYTE alpha) override { return AppendColorPixel(value, alpha); }
    bool AppendColorPixel(UINT, BYTE) override { return false; }
    bool AppendAlpha(BYTE) override { return false; }
    // Starts the writer on the maker's current rectangle.
    virtual void Begin();
    virtual void Reset();

protected:
    // False once width x height pixels have been taken.
    bool HasPixel() const { return remaining_ > 0; }
    void Advance();
    bool ClipBit() const { return (clipRow_[clipColumn_ >> 3] & (0x80 >> (clipColumn_ & 7))) != 0; }
    virtual bool IsInside() { return true; }

    XPS_OutputWriterMaker& maker_;
    const BufferWrite* writer_ = nullptr;
    INT width_ = 0, height_ = 0, left_ = 0;
    INT pixelsLeft_ = 0, rowsLeft_ = 0;
    unsigned long long remaining_ = 0;
    INT stride_ = 0, bytesPerPixel_ = 4;
    BYTE* colour_ = nullptr;
    BYTE* colourRow_ = nullptr;
    BYTE* alpha_ = nullptr;
    BYTE* alphaRow_ = nullptr;
    const BYTE* clipRow_ = nullptr;
    INT clipColumn_ = 0;
    INT clipRowBytes_ = 0;
    BYTE* mask_ = nullptr;
};

class RectangleWriter : public XPS_OutputWriterEmb {
public:
    using XPS_OutputWriterEmb::XPS_OutputWriterEmb;
    bool AppendColorPixel(UINT value, BYTE alpha) override;

protected:
    virtual void Modulate(UINT* value, BYTE* alpha) {}
};

class RectangleWriterClipMode : public RectangleWriter {
public:
    using RectangleWriter::RectangleWriter;

protected:
    bool IsInside() override { return ClipBit(); }
};

class RectangleWriterMaskMode : public RectangleWriter {
public:
    using RectangleWriter::RectangleWriter;

protected:
    void Modulate(UINT* value, BYTE* alpha) override;
};

class RectangleWriterClipAndMaskMode : public RectangleWriterClipMode {
public:
    using RectangleWriterClipMode::RectangleWriterClipMode;

protected:
    void Modulate(UINT* value, BYTE* alpha) override;
};

class OpacityMaskWriter : public XPS_OutputWriterEmb {
public:
    using XPS_OutputWriterEmb::XPS_OutputWriterEmb;
    bool AppendAlpha(BYTE alpha) override;
};

class OpacityMaskWriterClipMode : public OpacityMaskWriter {
public:
    using OpacityMaskWriter::OpacityMaskWriter;

protected:
    bool IsInside() override { return ClipBit(); }
};

// Stores values as they are: no clip, mask or alpha.
class RectangleDirectWriter : public XPS_OutputWriterEmb {
public:
    using XPS_OutputWriterEmb::XPS_OutputWriterEmb;
    bool AppendMonoPixel(BYTE value, BYTE alpha) override;
    bool AppendColorPixel(UINT value, BYTE alpha) override;
    void Reset() override {}
};

class XPS_OutputWriterMaker {
public:
    enum Kind : INT { kRectangle = 0, kOpacityMask = 2 };

    XPS_OutputWriterMaker() = default;
    ~XPS_OutputWriterMaker();
    XPS_OutputWriterMaker(const XPS_OutputWriterMaker&) = delete;
    XPS_OutputWriterMaker& operator=(const XPS_OutputWriterMaker&) = delete;

    // Takes the two pixel writers. 1; -1 when set up before or without a
    // normal writer; 0 when the page is too large for an opacity mask.
    INT Setup(INT width, INT height, BufferWrite* normal, BufferWrite* orWriter, bool grey);
    void SetPlanes(BYTE* colour, BYTE* alpha, const BYTE* clipMask, INT planeWidth);
    void SetRectangle(INT left, INT top, INT right, INT bottom);
    void SetNoClip(bool noClip) { noClip_ = noClip; }
    bool NoClip() const { return noClip_; }
    // 0 the normal pixel writer, 1 the OR writer.
    void SetSelector(INT selector) { selector_ = selector; }
    // 1 with the writer begun on the current rectangle; -1 for a combination
    // without a writer; -2 when a writer or the opacity-mask buffer (page
    // width x height, had on first use) cannot be allocated.
    INT GetWriter(bool direct, bool noMask, INT kind, XPS_OutputWriterEmb** writer);
    // The current rectangle filled with one value, alpha to 255 when the
    // playback has an alpha plane.
    void FillRectangle(UINT colour);
    void FillRectangleMono(BYTE grey);

    INT BytesPerPixel() const { return bytesPerPixel_; }

private:
    friend class XPS_OutputWriterEmb;
    std::unique_ptr<XPS_OutputWriterEmb> cache_[12];
    std::unique_ptr<XPS_OutputWriterEmb> direct_;
    bool setUp_ = false;
    INT bytesPerPixel_ = 4;
    bool noClip_ = true;
    BYTE* colour_ = nullptr;
    BYTE* alpha_ = nullptr;
    const BYTE* clipMask_ = nullptr;
    INT planeWidth_ = 0;
    INT left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    INT pageWidth_ = 0, pageHeight_ = 0;
    BYTE* maskBuffer_ = nullptr;  // PdlAlloc, page width x height, on first use
    SIZE_T maskBytes_ = 0;
    std::unique_ptr<BufferWrite> normal_, or_;
    INT selector_ = 0;
};

class XPS_ImageReaderEmb : public XPS_ImageReader {
public:
    void Attach(const PdlBandedImage* image);
    void Clear();
    INT GetWidth() const override { return image_ != nullptr ? image_->width : 0; }
    INT GetHeight() const override { return image_ != nullptr ? image_->height : 0; }
    double GetDpiX() const override { return 96.0; }
    double GetDpiY() const override { return 96.0; }
    XPS_ImageReader* Clone() const override { return nullptr; }
    bool HasAlpha() const override { return image_ != nullptr && image_->alphaBands != nullptr; }

protected:
    enum class Got { kMissing, kNoData, kPixel };
    // The colour (and alpha) bytes of a pixel; kMissing beyond the image.
    Got Locate(UINT index, bool withAlpha, const BYTE** value, const BYTE** alpha);

    const PdlBandedImage* image_ = nullptr;
    INT bytesPerPixel_ = 4;
    unsigned long long pixelsPerBand_ = 0, bytesPerBand_ = 0;
    const PdlImageBand* colourBand_ = nullptr;
    const PdlImageBand* alphaBand_ = nullptr;
    long long bandIndex_ = -1;
};

class XPS_ImageReaderWithoutAlpha : public XPS_ImageReaderEmb {
public:
    bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override;
};

class XPS_ImageReaderWithAlpha : public XPS_ImageReaderEmb {
public:
    bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override;
};

class XPS_MonoImageReaderWithoutAlpha : public XPS_ImageReaderEmb {
public:
    bool ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index) override;
    bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override;
};

class XPS_MonoImageReaderWithAlpha : public XPS_ImageReaderEmb {
public:
    bool ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index) override;
    bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override;
};

class XPS_AlphaReader : public XPS_ImageReaderEmb {
public:
    bool ReadAlpha(BYTE* alpha, UINT index) override;
};

class XPS_ImageReaderMaker {
public:
    enum Kind : INT { kColour = 0, kColourAlpha = 1, kAlpha = 2, kMono = 3, kMonoAlpha = 4 };
    // 1 with the cached reader; -1 for an unknown kind; -2 when it cannot be
    // allocated.
    INT GetReader(INT kind, XPS_ImageReaderEmb** reader);
    // The kind that reads the paint image.
    static INT PaintKind(const PdlBandedImage& image);

    const PdlBandedImage* paintImage = nullptr;
    const PdlBandedImage* maskImage = nullptr;

private:
    std::unique_ptr<XPS_ImageReaderEmb> readers_[5];
};
