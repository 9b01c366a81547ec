#include <algorithm>
#include <climits>

#include "xpsripfilter/pdl/dl_playback.h"
#include "xpsripfilter/pdl/page_editor.h"

namespace {

constexpr INT kRecordingWidth = 32735;

}  // namespace

PetitPageEditor::PetitPageEditor()
{
    subAreaX = subAreaY = 0;
    subEditorMode_ = 0;
    outputKind_ = 1;
    useTransparency_ = true;
    state_ = kStateNoPage;
}

PetitPageEditor::~PetitPageEditor()
{
    DeleteLayers();
    DeletePage();
}

void PetitPageEditor::SetPageTop(INT row) { bandTop_ = row; }

bool PetitPageEditor::SetPageSize(INT width, INT height)
{
    if (width < 1 || width > kRecordingWidth || height < 1) return false;
    pageWidth_ = width;
    pageHeight_ = height;
    return true;
}

bool PetitPageEditor::StartPage()
{
    if (state_ != kStateNoPage) {
        status_ |= kStatusPageExists;
        return false;
    }
    page_ = PdlNew<ZepPage>(this);
    if (page_ == nullptr) {
        status_ |= kStatusNoObject;
        return false;
    }
    rop_ = 119;
    ruleSet_ = false;
    sourcePatternSet_ = false;
    if (sourcePattern_ != nullptr) sourcePattern_->DropUse();
    sourcePattern_ = nullptr;
    ResetSourceState();
    state_ = kStatePageStarted;
    return true;
}

bool PetitPageEditor::BeginRecording(INT xResolution, INT yResolution)
{
    if (state_ == kStateInitial || state_ == kStateNoPage) {
        status_ |= kStatusNoPage;
        return false;
    }
    if (state_ != kStatePageStarted) {
        status_ |= kStatusRecording;
        return false;
    }
    page_->mode = subEditorMode_;
    if (!page_->SetupBands()) return false;
    pageId_ = 0;
    resolutionX_ = resolutionY_ = 600;
    SetPageTop(0);
    clipLeft_ = 0;
    clipRight_ = kRecordingWidth;
    clipTop_ = 0;
    clipBottom_ = INT_MAX;
    Layers* layers = PdlNew<Layers>(page_, this);
    if (layers == nullptr) {
        status_ |= kStatusNoObject;
        return false;
    }
    layers->rowsPerBand = INT_MAX;
    layers->totalRows = INT_MAX;
    layers->pageWidth = kRecordingWidth + 1;
    layers->width = kRecordingWidth;
    layers->leftX = 0;
    layers->topRow = bandTop_;
    if (!layers->EnsureBand(0)) {
        PdlDelete(layers);
        return false;
    }
    layers_ = layers;
    lastBandRows_ = INT_MAX;
    page_->box = PdlBox{kRecordingWidth + 1, INT_MAX, 0, 0};
    state_ = kStateRecording;
    SetClip(0, 0, 0, kRecordingWidth, INT_MAX);
    page_->resolutionX = xResolution;
    page_->resolutionY = yResolution;
    hasDrawn_ = false;
    return true;
}

void PetitPageEditor::Widen(long long minX, long long minY, long long maxX, long long maxY)
{
    PdlBox& box = page_->box;
    const long long limit = (layers_ != nullptr ? layers_->pageWidth : kRecordingWidth + 1) - 1;
    minX = std::max<long long>(minX - deviceOriginX_, 0);
    minY = std::max<long long>(minY - deviceOriginY_, 0);
    maxX = std::min<long long>(maxX - deviceOriginX_, limit);
    maxY = std::min<long long>(maxY - deviceOriginY_, INT_MAX);
    box.minX = static_cast<INT>(std::min<long long>(box.minX, minX));
    box.minY = static_cast<INT>(std::min<long long>(box.minY, minY));
    box.maxX = static_cast<INT>(std::max<long long>(box.maxX, std::max<long long>(maxX, 0)));
    box.maxY = static_cast<INT>(std::max<long long>(box.maxY, std::max<long long>(maxY, 0)));
}

void PetitPageEditor::WidenFixed(std::initializer_list<INT> xs, long long y0, long long y1)
{
    const INT lo = std::min(xs), hi = std::max(xs);
    Widen(lo >> 15, std::min(y0, y1), hi >> 15, std::max(y0, y1));
}

INT PetitPageEditor::DrawBitmap(INT x, INT y, PdlBitmap* bitmap, INT scaleX, INT scaleY)
{
    const INT r = PageEditor::DrawBitmap(x, y, bitmap, scaleX, scaleY);
    if (r == 0 && bitmap != nullptr) {
        Widen(x, y, x + static_cast<long long>(scaleX) * bitmap->width, y + static_cast<long long>(scaleY) * bitmap->height);
    }
    return r;
}

INT PetitPageEditor::DrawStripBitmap(INT x, INT y, PdlStripBitmap* strip)
{
    const INT r = PageEditor::DrawStripBitmap(x, y, strip);
    if (r == 0 && strip != nullptr) Widen(x, y, static_cast<long long>(x) + strip->width, static_cast<long long>(y) + strip->height);
    return r;
}

INT PetitPageEditor::FillRectangle(INT x, INT y, INT width, INT height)
{
    const INT r = PageEditor::FillRectangle(x, y, width, height);
    if (r == 0) Widen(x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    return r;
}

INT PetitPageEditor::FillTrapezoid(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft, INT xBottomRight)
{
    const INT r = PageEditor::FillTrapezoid(yTop, yBottom, xTopLeft, xTopRight, xBottomLeft, xBottomRight);
    if (r == 0) WidenFixed({xTopLeft, xTopRight, xBottomLeft, xBottomRight}, yTop, yBottom);
    return r;
}

INT PetitPageEditor::FillParallelogram(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft)
{
    const INT r = PageEditor::FillParallelogram(yTop, yBottom, xTopLeft, xTopRight, xBottomLeft);
    if (r == 0) {
        const long long fourth = static_cast<long long>(xBottomLeft) + xTopRight - xTopLeft;
        WidenFixed({xTopLeft, xTopRight, xBottomLeft,
                    static_cast<INT>(std::clamp<long long>(fourth, INT_MIN, INT_MAX))},
                   yTop, yBottom);
    }
    return r;
}

INT PetitPageEditor::FillStrip(INT yTop, INT yBottom, INT xTop, INT xBottom)
{
    const INT r = PageEditor::FillStrip(yTop, yBottom, xTop, xBottom);
    if (r == 0) WidenFixed({xTop, xBottom}, yTop, yBottom);
    return r;
}

INT PetitPageEditor::FillTriangle(INT yApex, INT yBase, INT xApex, INT xBase1, INT xBase2)
{
    const INT r = PageEditor::FillTriangle(yApex, yBase, xApex, xBase1, xBase2);
    if (r == 0) WidenFixed({xApex, xBase1, xBase2}, yApex, yBase);
    return r;
}

INT PetitPageEditor::FillEdgePair(INT yTop, INT yBottom, INT xLeft, INT xRight, INT dxLeft, INT dxRight)
{
    const INT r = PageEditor::FillEdgePair(yTop, yBottom, xLeft, xRight, dxLeft, dxRight);
    if (r == 0 && yBottom >= yTop) {
        const long long rows = static_cast<long long>(yBottom) - yTop;
        const long long ends[4] = {xLeft, xRight, xLeft + rows * dxLeft, xRight + rows * dxRight};
        const long long lo = *std::min_element(ends, ends + 4), hi = *std::max_element(ends, ends + 4);
        Widen(lo >> 15, yTop, hi >> 15, yBottom);
    }
    return r;
}

INT PetitPageEditor::PlaceImage(INT x, INT y, INT width, INT height, INT mode, PdlRefObject* image)
{
    const INT r = PageEditor::PlaceImage(x, y, width, height, mode, image);
    if (r == 0) Widen(x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    return r;
}

bool PetitPageEditor::RenderBands()
{
    Layers* old = layers_;
    layers_ = nullptr;
    const PdlBox savedBox = page_->box;
    const INT savedX = deviceOriginX_, savedY = deviceOriginY_;
    deviceOriginX_ = deviceOriginY_ = 0;
    subAreaX = subAreaY = 0;

    Layers* layers = PdlNew<Layers>(page_, this);
    if (layers == nullptr) {
        status_ |= kStatusNoObject;
        PdlDelete(old);
        return false;
    }
    const INT rowsPerBand = bandRows_ > 0 ? std::min(bandRows_, pageHeight_) : pageHeight_;
    const INT bands = (pageHeight_ + rowsPerBand - 1) / rowsPerBand;
    layers->pageWidth = static_cast<USHORT>(pageWidth_);
    layers->rowsPerBand = rowsPerBand;
    layers->leftX = 0;
    layers->width = static_cast<USHORT>(pageWidth_);
    layers->totalRows = pageHeight_;
    layers->topRow = bandTop_;
    layers_ = layers;
    clipLeft_ = 0;
    clipRight_ = pageWidth_;
    clipTop_ = 0;
    clipBottom_ = pageHeight_;
    lastBandRows_ = pageHeight_ % rowsPerBand != 0 ? pageHeight_ % rowsPerBand : rowsPerBand;
    bool ok = layers->EnsureBand(bands - 1);
    counters_[0] = SourceCounters{};
    counters_[1] = SourceCounters{};
    clipKind_ = 0;
    clipDefined_ = false;
    ruleSet_ = false;
    sourcePatternSet_ = false;
    imagePending_ = false;
    patternModeBits_ = 0;
    EndSlot(0);
    EndSlot(1);
    RecomputeSourceMode();
    SetClip(1, 0, 0, 0, 0);

    ok = ok && PlayLayers(*old, *this);
    PdlDelete(old);
    if (ok) ok = CloseLayers(*layers);
    if (!ok) {
        DeleteLayers();
        deviceOriginX_ = savedX;
        deviceOriginY_ = savedY;
        return false;
    }
    for (INT i = 0; i < layers->BandCount(); ++i) layers->Band(i)->rows = rowsPerBand;
    layers->Band(layers->BandCount() - 1)->rows = lastBandRows_;
    page_->box = savedBox;
    if (page_->box.maxX < page_->box.minX) page_->box = PdlBox{0, 0, 0, 0};
    deviceOriginX_ = savedX;
    deviceOriginY_ = savedY;
    return true;
}

bool PetitPageEditor::RenderPage()
{
    switch (state_) {
    case kStateRecording: break;
    case kStatePageStarted: status_ |= kStatusNotRecording; return false;
    case kStateRendered: status_ |= kStatusRendered; return false;
    default: status_ |= kStatusNoPage; return false;
    }
    if (!CloseLayers(*layers_)) return false;
    for (INT i = 0; i < layers_->BandCount(); ++i) layers_->Band(i)->rows = layers_->rowsPerBand;
    PageInfoBlock& info = *page_->info;
    info.words[1] = info.words[2] = info.words[3] = info.words[88] = 0;
    info.words[99] = 2;
    info.words[25] = info.words[26] = 600;
    info.words[12] = 60;
    info.words[71] = 1000;
    const INT tracked = outputKind_;
    useTransparency_ = false;
    if (!RenderBands()) return false;
    outputKind_ = tracked;
    page_->SetOutputKind(outputKind_);
    page_->FinishPageInfo();
    info.words[81] = layers_->totalRows;
    info.words[80] = layers_->pageWidth;
    page_->AdoptLayers(layers_);
    layers_->editor = nullptr;
    layers_ = nullptr;
    info_ = info;
    rendered_ = true;
    state_ = kStateRendered;
    return true;
}
