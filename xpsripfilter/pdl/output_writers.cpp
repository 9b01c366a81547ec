/*
 * Paints rectangles of a page pixel by pixel and fetches image pixels by index. The maker is
 * filled in order, Setup, SetPlanes, SetRectangle, and then GetWriter picks a cached writer by
 * clip, mask and kind, which copies the maker's state in Begin. Each append takes one value, tests
 * it against the clip or scales it by the mask where the writer has them, and moves the cursors
 * one pixel on. Opacity-mask writers and masked writers meet in one shared buffer. On the reading
 * side, Locate finds a pixel's bytes in the bands of the attached image.
 */
#include "xpsripfilter/pdl/output_writers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/pdl/pdl_alloc.h"

bool XPS_OutputWriter::AppendMonoPixel(BYTE, BYTE) { return false; }
bool XPS_OutputWriter::AppendColorPixel(UINT, BYTE) { return false; }
bool XPS_OutputWriter::AppendAlpha(BYTE) { return false; }

bool XPS_ImageReader::ReadMonoPixel(BYTE*, BYTE*, UINT) { return false; }
bool XPS_ImageReader::ReadColorPixel(UINT*, BYTE*, UINT) { return false; }
bool XPS_ImageReader::ReadAlpha(BYTE*, UINT) { return false; }

// ---- writers ----------------------------------------------------------------------

void XPS_OutputWriterEmb::Begin()
{
    const XPS_OutputWriterMaker& m = maker_;
    writer_ = m.selector_ == 1 ? m.or_.get() : m.normal_.get();
    width_ = m.right_ - m.left_;
    height_ = m.bottom_ - m.top_;
    left_ = m.left_;
    pixelsLeft_ = width_;
    rowsLeft_ = height_;
    remaining_ = width_ > 0 && height_ > 0 ? static_cast<unsigned long long>(width_) * height_ : 0;
    stride_ = m.planeWidth_;
    bytesPerPixel_ = m.bytesPerPixel_;
    const SIZE_T at = static_cast<SIZE_T>(m.top_) * static_cast<SIZE_T>(stride_) + static_cast<SIZE_T>(m.left_);
    colour_ = colourRow_ = m.colour_ != nullptr ? m.colour_ + at * bytesPerPixel_ : nullptr;
    alpha_ = alphaRow_ = m.alpha_ != nullptr ? m.alpha_ + at : nullptr;
    // Clip rows hold one bit per pixel and are padded to whole 32-bit words: a stride of 100 gives
    // (131 >> 5) * 4 = 16 bytes.
    clipRowBytes_ = ((stride_ + 31) >> 5) * 4;
    Reset();
}

// Sets only the mask and clip cursors, from left_ and clipRowBytes_, which Begin must have set
// before. The mask starts at the buffer's first byte whatever the rectangle, so its bytes lie
// packed in painting order and a masked fill must cover the same rectangle as the mask written
// before it. RectangleDirectWriter overrides this with nothing, so its mask_ and clipRow_ stay
// null.
void XPS_OutputWriterEmb::Reset()
{
    mask_ = maker_.maskBuffer_;
    clipRow_ = maker_.clipMask_ != nullptr
                   ? maker_.clipMask_ + static_cast<SIZE_T>(maker_.top_) * static_cast<SIZE_T>(clipRowBytes_)
                   : nullptr;
    clipColumn_ = left_;
}

// In a 3 x 2 rectangle the third step goes from the row's end to the kept row start plus one
// stride. The mask has no stride and steps by one there too. After the last pixel both counters
// are 0 and the plane cursors stay put.
void XPS_OutputWriterEmb::Advance()
{
    if (remaining_ == 0) return;
    --remaining_;
    if (--pixelsLeft_ > 0) {
        if (colour_ != nullptr) colour_ += bytesPerPixel_;
        if (alpha_ != nullptr) ++alpha_;
        ++clipColumn_;
    } else if (--rowsLeft_ > 0) {
        if (colourRow_ != nullptr) colour_ = colourRow_ += static_cast<SIZE_T>(stride_) * bytesPerPixel_;
        if (alphaRow_ != nullptr) alpha_ = alphaRow_ += stride_;
        if (clipRow_ != nullptr) clipRow_ += clipRowBytes_;
        clipColumn_ = left_;
        pixelsLeft_ = width_;
    }
    if (mask_ != nullptr) ++mask_;
}

// A false answer takes no pixel. A pixel outside the clip or with alpha 0 is taken but not
// painted, which keeps the caller's values in step with the rectangle. Modulate runs before the
// alpha test, so a mask byte of 0 also leaves the plane untouched.
bool RectangleWriter::AppendColorPixel(UINT value, BYTE alpha)
{
    if (!HasPixel() || colour_ == nullptr || writer_ == nullptr) return false;
    if (IsInside()) {
        Modulate(&value, &alpha);
        if (alpha != 0) writer_->WritePixel(value, colour_, alpha, alpha_);
    }
    Advance();
    return true;
}

// Rounds down: mask 128 with alpha 200 gives 25600 / 255 = 100, while mask 255 keeps alpha as it
// is.
void RectangleWriterMaskMode::Modulate(UINT*, BYTE* alpha) { *alpha = static_cast<BYTE>(*mask_ * UINT(*alpha) / 255); }

void RectangleWriterClipAndMaskMode::Modulate(UINT*, BYTE* alpha)
{
    *alpha = static_cast<BYTE>(*mask_ * UINT(*alpha) / 255);
}

// Outside the clip the buffer keeps its earlier byte, but the cursor still moves, so later bytes
// stay lined up with their pixels.
bool OpacityMaskWriter::AppendAlpha(BYTE alpha)
{
    if (!HasPixel() || mask_ == nullptr) return false;
    if (IsInside()) *mask_ = alpha;
    Advance();
    return true;
}

bool RectangleDirectWriter::AppendMonoPixel(BYTE value, BYTE)
{
    if (!HasPixel() || colour_ == nullptr) return false;
    *colour_ = value;
    Advance();
    return true;
}

bool RectangleDirectWriter::AppendColorPixel(UINT value, BYTE)
{
    if (!HasPixel() || colour_ == nullptr) return false;
    std::memcpy(colour_, &value, 4);
    Advance();
    return true;
}

// ---- writer maker ------------------------------------------------------------------

XPS_OutputWriterMaker::~XPS_OutputWriterMaker()
{
    if (maskBuffer_ != nullptr) PdlFree(maskBuffer_);
}

// On -1 neither pixel writer has been taken and both stay with the caller; after the resets this
// object owns them, even when the answer is 0. After a 0, setUp_ is still false and GetWriter
// refuses.
INT XPS_OutputWriterMaker::Setup(INT width, INT height, BufferWrite* normal, BufferWrite* orWriter, bool grey)
{
    if (setUp_ || normal == nullptr) return -1;
    normal_.reset(normal);
    or_.reset(orWriter);
    bytesPerPixel_ = normal->GetBytesPerPixel() == 1 ? 1 : 4;
    (void)grey;
    // The size is checked in 64 bits before it reaches the allocator.
    const unsigned long long size =
        width > 0 && height > 0 ? static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) : 0;
    // The limit is the largest UINT, because GetWriter passes the size to PdlAlloc as one: 65536 x
    // 65536 is 2^32 and is refused.
    if (size == 0 || size > 0xFFFFFFFFull) {
        ReportMemPoolGetError();
        return 0;
    }
    // The opacity-mask buffer is had when a writer first needs it, so that
    // playbacks without masks cost no page-sized block.
    maskBytes_ = static_cast<SIZE_T>(size);
    pageWidth_ = width;
    pageHeight_ = height;
    setUp_ = true;
    return 1;
}

void XPS_OutputWriterMaker::SetPlanes(BYTE* colour, BYTE* alpha, const BYTE* clipMask, INT planeWidth)
{
    colour_ = colour;
    alpha_ = alpha;
    clipMask_ = clipMask;
    planeWidth_ = planeWidth;
}

// A reversed rectangle becomes empty, as right is clamped from left_ and bottom from top_. With a
// page 100 wide and a plane 96 wide, columns 90 to 200 become 90 to 96.
void XPS_OutputWriterMaker::SetRectangle(INT left, INT top, INT right, INT bottom)
{
    // Within the page and the plane, so that no cursor leaves them.
    const INT w = std::min(pageWidth_, planeWidth_);
    left_ = std::clamp(left, 0, w);
    right_ = std::clamp(right, left_, w);
    top_ = std::clamp(top, 0, pageHeight_);
    bottom_ = std::clamp(bottom, top_, pageHeight_);
}

INT XPS_OutputWriterMaker::GetWriter(bool direct, bool noMask, INT kind, XPS_OutputWriterEmb** writer)
{
    if (!setUp_) return -1;
    // The decimal digits of the key tell the case: ones for no clip, tens for no mask, hundreds
    // for the kind. An opacity mask without clip is 1 + 10 + 200 = 211. A direct request counts
    // only for 11, a rectangle with neither clip nor mask, and is ignored otherwise.
    INT key = (noClip_ ? 1 : 0) + 10 * (noMask ? 1 : 0) + 100 * kind;
    if (key == 11 && direct) key = 1011;
    std::unique_ptr<XPS_OutputWriterEmb>* slot;
    if (key == 1011) {
        slot = &direct_;
    } else {
        if (kind != kRectangle && kind != kOpacityMask) return -1;
        if (kind == kOpacityMask && !noMask) return -1;
        // One slot per combination: kind 2 with no mask and no clip gives 2 + 3 + 6 = 11, the last
        // of the twelve.
        slot = &cache_[kind + 3 * (noMask ? 1 : 0) + 6 * (noClip_ ? 1 : 0)];
    }
    const bool needsMask = key == 0 || key == 1 || key == 210 || key == 211;
    if (needsMask && maskBuffer_ == nullptr) {
        maskBuffer_ = static_cast<BYTE*>(PdlAlloc(static_cast<UINT>(maskBytes_), kPdlZero));
        if (maskBuffer_ == nullptr) {
            ReportMemPoolGetError();
            return -2;
        }
    }
    if (!*slot) {
        XPS_OutputWriterEmb* w = nullptr;
        switch (key) {
        case 0: w = new (std::nothrow) RectangleWriterClipAndMaskMode(*this); break;
        case 1: w = new (std::nothrow) RectangleWriterMaskMode(*this); break;
        case 10: w = new (std::nothrow) RectangleWriterClipMode(*this); break;
        case 11: w = new (std::nothrow) RectangleWriter(*this); break;
        case 1011: w = new (std::nothrow) RectangleDirectWriter(*this); break;
        case 210: w = new (std::nothrow) OpacityMaskWriterClipMode(*this); break;
        case 211: w = new (std::nothrow) OpacityMaskWriter(*this); break;
        default: return -1;
        }
        if (w == nullptr) return -2;
        slot->reset(w);
    }
    (*slot)->Begin();
    *writer = slot->get();
    return 1;
}

// Goes straight to the planes, past clip, mask and pixel writer, and relies on the clamping in
// SetRectangle to stay inside them.
void XPS_OutputWriterMaker::FillRectangle(UINT colour)
{
    if (colour_ == nullptr) return;
    for (INT y = top_; y < bottom_; ++y) {
        const SIZE_T at = static_cast<SIZE_T>(y) * static_cast<SIZE_T>(planeWidth_) + static_cast<SIZE_T>(left_);
        const SIZE_T n = static_cast<SIZE_T>(right_ - left_);
        if (bytesPerPixel_ == 1) {
            std::memset(colour_ + at, static_cast<BYTE>(colour), n);
        } else {
            BYTE* p = colour_ + at * 4;
            for (SIZE_T i = 0; i < n; ++i) std::memcpy(p + 4 * i, &colour, 4);
        }
        if (alpha_ != nullptr) std::memset(alpha_ + at, 255, n);
    }
}

void XPS_OutputWriterMaker::FillRectangleMono(BYTE grey) { FillRectangle(grey); }

// ---- readers -----------------------------------------------------------------------

void XPS_ImageReaderEmb::Attach(const PdlBandedImage* image)
{
    image_ = image;
    bytesPerPixel_ = image != nullptr && image->kind == 1 ? 1 : 4;
    pixelsPerBand_ = 0;
    if (image != nullptr && image->colorBands != nullptr && image->width > 0 && image->colorBands->rows > 0) {
        pixelsPerBand_ = static_cast<unsigned long long>(image->colorBands->rows) * image->width;
    }
    bytesPerBand_ = pixelsPerBand_ * bytesPerPixel_;
    colourBand_ = alphaBand_ = nullptr;
    bandIndex_ = -1;
}

void XPS_ImageReaderEmb::Clear() { Attach(nullptr); }

// Splits the index into band and offset: with 16 rows of 100 pixels per band, index 1650 is offset
// 50 of band 1. The band list is walked from its head only when the band changes, so reading in
// index order stays cheap.
XPS_ImageReaderEmb::Got XPS_ImageReaderEmb::Locate(UINT index, bool withAlpha, const BYTE** value, const BYTE** alpha)
{
    *value = nullptr;
    *alpha = nullptr;
    if (image_ == nullptr || pixelsPerBand_ == 0) return Got::kMissing;
    const long long band = static_cast<long long>(index / pixelsPerBand_);
    const unsigned long long offset = index % pixelsPerBand_;
    if (band != bandIndex_) {
        const PdlImageBand* c = image_->colorBands;
        const PdlImageBand* a = image_->alphaBands;
        for (long long i = 0; i < band && c != nullptr; ++i) {
            c = c->next;
            if (a != nullptr) a = a->next;
        }
        if (c == nullptr) return Got::kMissing;
        colourBand_ = c;
        alphaBand_ = a;
        bandIndex_ = band;
    }
    // The last band may have fewer rows than the first, so the offset is tested against the band's
    // own rows.
    if (colourBand_->rows <= 0 || offset >= static_cast<unsigned long long>(colourBand_->rows) * image_->width) {
        return Got::kMissing;
    }
    if (withAlpha && alphaBand_ != nullptr && alphaBand_->data != nullptr &&
        offset < static_cast<unsigned long long>(alphaBand_->rows) * image_->width) {
        *alpha = alphaBand_->data + offset;
    }
    if (colourBand_->data == nullptr) return Got::kNoData;
    *value = colourBand_->data + offset * bytesPerPixel_;
    return Got::kPixel;
}

bool XPS_ImageReaderWithoutAlpha::ReadColorPixel(UINT* value, BYTE* alpha, UINT index)
{
    const BYTE *v, *a;
    const Got got = Locate(index, false, &v, &a);
    *value = 0;
    *alpha = 255;
    if (got == Got::kMissing) return false;
    if (v != nullptr) std::memcpy(value, v, 4);
    return true;
}

// A pixel that is found but has no alpha byte gets alpha 0, while a missing one answers false with
// alpha 255.
bool XPS_ImageReaderWithAlpha::ReadColorPixel(UINT* value, BYTE* alpha, UINT index)
{
    const BYTE *v, *a;
    const Got got = Locate(index, true, &v, &a);
    *value = 0;
    *alpha = 255;
    if (got == Got::kMissing) return false;
    if (v != nullptr) std::memcpy(value, v, 4);
    *alpha = a != nullptr ? *a : 0;
    return true;
}

bool XPS_MonoImageReaderWithoutAlpha::ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index)
{
    const BYTE *v, *a;
    const Got got = Locate(index, false, &v, &a);
    *value = 0;
    *alpha = 255;
    if (got == Got::kMissing) return false;
    if (v != nullptr) *value = *v;
    return true;
}

bool XPS_MonoImageReaderWithoutAlpha::ReadColorPixel(UINT* value, BYTE* alpha, UINT index)
{
    BYTE g;
    const bool ok = ReadMonoPixel(&g, alpha, index);
    *value = UINT(g) << 24;
    return ok;
}

bool XPS_MonoImageReaderWithAlpha::ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index)
{
    const BYTE *v, *a;
    const Got got = Locate(index, true, &v, &a);
    *value = 0;
    *alpha = 255;
    if (got == Got::kMissing) return false;
    if (v != nullptr) *value = *v;
    *alpha = a != nullptr ? *a : 0;
    return true;
}

bool XPS_MonoImageReaderWithAlpha::ReadColorPixel(UINT* value, BYTE* alpha, UINT index)
{
    BYTE g;
    const bool ok = ReadMonoPixel(&g, alpha, index);
    *value = UINT(g) << 24;
    return ok;
}

// Locate finds its way by the colour bands, so they must exist even though only alpha is read. A
// colour band without data does no harm, since only kMissing is refused.
bool XPS_AlphaReader::ReadAlpha(BYTE* alpha, UINT index)
{
    const BYTE *v, *a;
    *alpha = 255;
    if (image_ == nullptr || image_->alphaBands == nullptr) return false;
    if (Locate(index, true, &v, &a) == Got::kMissing) return false;
    *alpha = a != nullptr ? *a : 0;
    return true;
}

INT XPS_ImageReaderMaker::GetReader(INT kind, XPS_ImageReaderEmb** reader)
{
    if (kind < 0 || kind > 4) return -1;
    std::unique_ptr<XPS_ImageReaderEmb>& slot = readers_[kind];
    if (!slot) {
        XPS_ImageReaderEmb* r = nullptr;
        switch (kind) {
        case kColour: r = new (std::nothrow) XPS_ImageReaderWithoutAlpha; break;
        case kColourAlpha: r = new (std::nothrow) XPS_ImageReaderWithAlpha; break;
        case kAlpha: r = new (std::nothrow) XPS_AlphaReader; break;
        case kMono: r = new (std::nothrow) XPS_MonoImageReaderWithoutAlpha; break;
        default: r = new (std::nothrow) XPS_MonoImageReaderWithAlpha; break;
        }
        if (r == nullptr) return -2;
        slot.reset(r);
    }
    *reader = slot.get();
    return 1;
}

INT XPS_ImageReaderMaker::PaintKind(const PdlBandedImage& image)
{
    const bool alpha = image.alphaBands != nullptr;
    if (image.kind == 1) return alpha ? kMonoAlpha : kMono;
    return alpha ? kColourAlpha : kColour;
}
