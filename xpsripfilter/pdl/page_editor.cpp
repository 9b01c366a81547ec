/*
 * Records drawing commands into a page's display list, kept as one list of records per band of
 * rows. The setters for rule, patterns, sources and clip store state and clear the bands' sent
 * flags. EmitRecord hands out room for a record only after PrepareBand has written whatever state
 * that band lacks, so state goes to a band when it is first needed there. Positions are kept
 * relative to the device origin and moved to the band or layer when written. Execute needs
 * recording to be on, and after a drawing command it updates the output kind.
 */
#include "xpsripfilter/pdl/page_editor.h"

#include <algorithm>
#include <new>

namespace {

// The remainder lies in 0 to m - 1 for a negative a too: -3 with m 8 gives -3 + 8 = 5, where %
// alone gives -3. An m of 0 or less answers 0, which avoids a division by zero.
long long FloorMod(long long a, long long m) { return m <= 0 ? 0 : ((a % m) + m) % m; }

}  // namespace

PageEditor::PageEditor()
{
    rop_ = 119;
    ResetSourceState();
    PageEditor::SetPageTop(0);
}

PageEditor::~PageEditor()
{
    EndSlot(0);
    EndSlot(1);
    DeleteLayers();
    DeletePage();
    if (legacyPattern_ != nullptr) legacyPattern_->DropUse();
    if (sourcePattern_ != nullptr) sourcePattern_->DropUse();
}

void PageEditor::DeletePage()
{
    if (page_ != nullptr) PdlDelete(page_);
    page_ = nullptr;
}

void PageEditor::DeleteLayers()
{
    if (layers_ == nullptr) return;
    // The page may hold the same pointer, which is cleared first so that it does not dangle. This
    // is why the layers are deleted before the page.
    if (page_ != nullptr && page_->layers == layers_) page_->layers = nullptr;
    PdlDelete(layers_);
    layers_ = nullptr;
}

void PageEditor::ResetSourceState()
{
    EndSlot(0);
    EndSlot(1);
    paintPending_ = maskPending_ = false;
    imagePending_ = false;
    patternModeBits_ = 0;
    if (legacyPattern_ != nullptr) legacyPattern_->DropUse();
    legacyPattern_ = nullptr;
    sourceMode_ = 0;
    counters_[0] = SourceCounters{};
    counters_[1] = SourceCounters{};
}

void PageEditor::SetPageTop(INT row)
{
    bandTop_ = row;
    outputKind_ = 0;
}

bool PageEditor::Recording()
{
    if (state_ == kStateRecording && layers_ != nullptr) return true;
    status_ |= kStatusIllegal;
    return false;
}

long long PageEditor::LayerTop() const { return std::max<long long>(bandTop_, clipTop_); }

// The end is exclusive and computed in 64 bits, as bandTop_ plus the rows may pass the INT range.
// Without layers it is at most bandTop_, so the range from LayerTop is empty.
long long PageEditor::LayerBottom() const
{
    const long long bottom = layers_ != nullptr ? static_cast<long long>(bandTop_) + layers_->totalRows : bandTop_;
    return std::min(bottom, clipBottom_);
}

// With bandTop_ 1000 and 64 rows per band, row 1130 is 130 / 64 = band 2, whose first row is 1128.
// Rows above bandTop_ count as band 0; rows past the end are not caught, so callers cut to
// LayerBottom first.
INT PageEditor::BandOf(long long row) const
{
    if (layers_ == nullptr || row < bandTop_) return 0;
    return static_cast<INT>((row - bandTop_) / layers_->rowsPerBand);
}

long long PageEditor::BandFirstRow(INT band) const
{
    return static_cast<long long>(bandTop_) + static_cast<long long>(band) * layers_->rowsPerBand;
}

void PageEditor::SetBandRangeWhole()
{
    firstBand_ = 0;
    lastBand_ = LayerBottom() > LayerTop() ? BandOf(LayerBottom() - 1) : 0;
}

// Cuts the clip to the page's rows and takes the bands of its first and last row: with bandTop_ 0
// and 64 rows per band, rows 60 to 130 give bands 0 to 2. The end is exclusive, so row 129 decides
// the last band.
void PageEditor::SetBandRangeToClip()
{
    const long long top = std::max(rectTop_, LayerTop());
    const long long bottom = std::min(rectBottom_, LayerBottom());
    if (bottom <= top) {
        // Nothing of the page is inside the clip: no band may be touched.
        firstBand_ = 1;
        lastBand_ = 0;
        return;
    }
    firstBand_ = BandOf(top);
    lastBand_ = BandOf(bottom - 1);
}

// Writes no record itself: a cleared flag makes PrepareBand send that state again before the
// band's next draw. The pointer to member selects which state.
void PageEditor::ClearAllBands(bool LayerRecord::*flag)
{
    if (layers_ == nullptr) return;
    for (INT i = 0; i < layers_->BandCount(); ++i) layers_->Band(i)->*flag = false;
}

bool PageEditor::ClosePage()
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    DeleteLayers();
    EndSlot(0);
    EndSlot(1);
    paintPending_ = maskPending_ = false;
    // A legacy pattern or colour set before the close is still held, so mode 4 is kept for the
    // next page; paint and mask sources end with this one.
    sourceMode_ = imagePending_ ? 4 : 0;
    DeletePage();
    status_ &= ~static_cast<UINT>(kStatusFailed);
    hasDrawn_ = false;
    rendered_ = false;
    pageId_ = 0;
    clipKind_ = 0;
    clipDefined_ = false;
    state_ = kStateNoPage;
    return true;
}

bool PageEditor::GetPageSize(INT* width, INT* height)
{
    if (!rendered_) return false;
    *width = info_.words[1];
    *height = info_.words[2];
    return true;
}

bool PageEditor::CreateSubEditor(INT mode, PageEditor** out)
{
    *out = nullptr;
    auto* sub = new (std::nothrow) PetitPageEditor;
    if (sub == nullptr) {
        status_ |= kStatusNoObject;
        return false;
    }
    sub->subEditorMode_ = subEditorMode_;
    if (mode == 11) {
        sub->outputKind_ = 1;
        sub->useTransparency_ = true;
    } else {
        sub->outputKind_ = mode;
        sub->useTransparency_ = mode != 0;
    }
    *out = sub;
    return true;
}

bool PageEditor::Execute(const PdlCommand& c)
{
    if (state_ != kStateRecording) {
        status_ |= kStatusIllegal;
        return false;
    }
    const INT* a = c.args;
    INT result;
    switch (c.kind) {
    case 0:
        result = DrawBitmap(a[0], a[1], static_cast<PdlBitmap*>(const_cast<void*>(c.object)), a[2], a[3]);
        break;
    case 1: result = DrawStripBitmap(a[0], a[1], static_cast<PdlStripBitmap*>(const_cast<void*>(c.object))); break;
    case 2: result = FillRectangle(a[0], a[1], a[2], a[3]); break;
    case 3: result = FillTrapezoid(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case 4: result = FillParallelogram(a[0], a[1], a[2], a[3], a[4]); break;
    case 5: result = FillStrip(a[0], a[1], a[2], a[3]); break;
    case 6: result = FillTriangle(a[0], a[1], a[2], a[3], a[4]); break;
    case 7: result = FillEdgePair(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case 8: result = FillRunList(a[0], a[1], a[2], static_cast<const USHORT*>(c.object)); break;
    case 9: result = SetClip(a[0], a[1], a[2], a[3], a[4]); break;
    case 10: result = ControlSources(a[0], a[1], a[2]); break;
    case 11: result = EndSources(a[0]); break;
    case 12:
        result = PlaceImage(a[0], a[1], a[2], a[3], a[4], static_cast<PdlRefObject*>(const_cast<void*>(c.object)));
        break;
    default: status_ |= kStatusFailed; return false;
    }
    if (result == -1) {
        status_ |= kStatusFailed;
        return false;
    }
    // Kinds 9 to 11 change the clip or the sources and paint nothing, so they leave hasDrawn_ and
    // the output kind alone.
    if (c.kind <= 8 || c.kind == 12) {
        TrackTransparency();
        hasDrawn_ = true;
    }
    return true;
}

// ---- recording state -------------------------------------------------------

bool PageEditor::SetRule(INT rop, INT sourceOpaque, INT patternOpaque)
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    rop_ = rop & 0xFF;
    sourceOpaque_ = sourceOpaque & 1;
    patternOpaque_ = patternOpaque & 1;
    ruleSet_ = true;
    ClearAllBands(&LayerRecord::ruleSent);
    return true;
}

bool PageEditor::SetSourcePattern(PdlPattern* pattern, INT x, INT y, INT flags)
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    if (pattern == nullptr) pattern = DefaultSourcePattern();
    if (pattern != sourcePattern_) {
        pattern->AddUse();
        if (sourcePattern_ != nullptr) sourcePattern_->DropUse();
        sourcePattern_ = pattern;
    }
    sourcePatternX_ = x - deviceOriginX_;
    sourcePatternY_ = y - deviceOriginY_;
    sourcePatternFlags_ = static_cast<BYTE>(flags);
    sourcePatternSet_ = true;
    ClearAllBands(&LayerRecord::sourcePatternSent);
    return true;
}

bool PageEditor::ResetSourcePattern() { return SetSourcePattern(DefaultSourcePattern(), 0, 0, 0); }

// Colour mode 1 (mode bits 5-6 = 1) with the colour words (0, 255, 0).
bool PageEditor::ResetSources() { return ResetSourcePattern() && SetPatternColour(0, 0, 255, 0); }

// For kind 1 the x argument carries the flags of SetPatternColour, and pattern, y, width and
// height are ignored.
bool PageEditor::SetLegacy(INT kind, PdlPattern* pattern, INT x, INT y, INT width, INT height, const UINT c[3])
{
    if (kind == 0) return SetLegacyPattern(pattern, x, y, width, height);
    if (kind == 1) return SetPatternColour(x, c[0], c[1], c[2]);
    status_ |= kStatusInconsistent;
    return false;
}

bool PageEditor::SetLegacyPattern(PdlPattern* pattern, INT x, INT y, INT width, INT height)
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    // Must come before sourceMode_ becomes 4, because EndSources writes end records for live slots
    // only in modes 1 to 3.
    if (sourceMode_ >= 1 && sourceMode_ <= 3) EndSources(3);
    // Adding before dropping keeps the pattern in use when the same one is set again.
    if (pattern != nullptr) pattern->AddUse();
    if (legacyPattern_ != nullptr) legacyPattern_->DropUse();
    legacyPattern_ = pattern;
    legacyX_ = x - deviceOriginX_;
    legacyY_ = y - deviceOriginY_;
    legacyWidth_ = width;
    legacyHeight_ = height;
    // Bit 0x80 marks the pattern path, bits 0x60 hold the colour mode and 0x10 is a flag set with
    // the colour. A plain solid pattern keeps the colour bits, so a mode set earlier still picks
    // its opcode; any other pattern drops them.
    patternModeBits_ |= 0x80;
    if (pattern == nullptr || !pattern->plainSolid) patternModeBits_ &= static_cast<BYTE>(~0x70);
    imagePending_ = true;
    sourceMode_ = 4;
    ClearAllBands(&LayerRecord::sourcesSent);
    return true;
}

bool PageEditor::SetPatternColour(INT flags, UINT c1, UINT c2, UINT c3)
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    if (sourceMode_ >= 1 && sourceMode_ <= 3) EndSources(3);
    patternColour_[0] = c1;
    patternColour_[1] = c2;
    patternColour_[2] = c3;
    patternModeBits_ &= static_cast<BYTE>(~0x70);
    // Flags 0 store colour mode 1 as 0x20; flags 3 store mode 2 as 0x40 and then add 0x10, giving
    // 0x50. Bit 0x80 is left alone, so a pattern set earlier goes on with this colour.
    patternModeBits_ |= static_cast<BYTE>(((flags & 1) != 0 ? 2 : 1) << 5);
    if ((flags & 2) != 0) patternModeBits_ |= 0x10;
    imagePending_ = true;
    sourceMode_ = 4;
    ClearAllBands(&LayerRecord::sourcesSent);
    return true;
}

// Mode 4 is a legacy pattern or colour and outranks the slots; 3 is paint and mask, 1 paint alone,
// 2 mask alone, 0 nothing. Modes 0 and 2 have no paint, and PrepareBand refuses to draw with them.
void PageEditor::RecomputeSourceMode()
{
    if (imagePending_) {
        sourceMode_ = 4;
    } else if (paintPending_ && maskPending_) {
        sourceMode_ = 3;
    } else if (paintPending_) {
        sourceMode_ = 1;
    } else if (maskPending_) {
        sourceMode_ = 2;
    } else {
        sourceMode_ = 0;
    }
}

// Kinds 0 to 3 fill the paint slot and 4 to 7 the mask slot, and the low two bits give the source
// type: kind 6 is type 2 in slot 1. A slot in use is refused, so EndSources must run before it is
// filled again.
bool PageEditor::SetPaintSource(INT kind, const PdlSource& source)
{
    if (page_ == nullptr) {
        status_ |= kStatusNoPage;
        return false;
    }
    if (kind < 0 || kind > 7) {
        status_ |= kStatusInconsistent;
        return false;
    }
    if (sourceMode_ == 4) {
        // The legacy pattern gives way to the new source.
        imagePending_ = false;
        patternModeBits_ = 0;
        if (legacyPattern_ != nullptr) legacyPattern_->DropUse();
        legacyPattern_ = nullptr;
        RecomputeSourceMode();
    }
    const INT slot = kind >= 4 ? 1 : 0;
    const bool busy = slot == 0 ? paintPending_ : maskPending_;
    if (busy) {
        status_ |= kStatusIllegal;
        return false;
    }
    PdlSource& s = sources_[slot];
    s = source;
    s.kind = kind & 3;
    if (s.kind == PdlSource::kImage) {
        s.values[4] -= deviceOriginX_;
        s.values[5] -= deviceOriginY_;
    }
    // Every type but the solid one counts a use of its object. The solid one clears the pointer
    // that came with the struct copy, so that EndSlot does not drop a use that was never added.
    if (s.kind != PdlSource::kSolid) {
        s.object = source.object;
        if (s.object != nullptr) s.object->AddUse();
    } else {
        s.object = nullptr;
    }
    (slot == 0 ? paintPending_ : maskPending_) = true;
    RecomputeSourceMode();
    ClearAllBands(&LayerRecord::sourcesSent);
    return true;
}

void PageEditor::EndSlot(INT slot)
{
    PdlSource& s = sources_[slot];
    if (s.object != nullptr) s.object->DropUse();
    s.object = nullptr;
    (slot == 0 ? paintPending_ : maskPending_) = false;
}

// slots is a bit mask, 1 for paint and 2 for mask. A band gets an end record only for slots it
// holds: slots 3 on a band with slotsLive 1 writes 1. Clearing sourcesSent does not send a
// remaining slot twice, as slotsLive still guards it.
INT PageEditor::EndSources(INT slots)
{
    if (slots < 1 || slots > 3) {
        status_ |= kStatusInconsistent;
        return -1;
    }
    if (sourceMode_ != 0 && sourceMode_ != 4 && layers_ != nullptr) {
        for (INT i = 0; i < layers_->BandCount(); ++i) {
            LayerRecord& layer = *layers_->Band(i);
            const BYTE ended = static_cast<BYTE>(layer.slotsLive & slots);
            if (ended == 0) continue;
            BYTE* r = AllocateRecord(layer, 4);
            if (r == nullptr) return -1;
            dl::Write(r, dl::ShortRecord{}, dl::kEndSources, ended, 4);
            layer.slotsLive &= static_cast<BYTE>(~slots);
        }
    }
    if ((slots & 1) != 0) EndSlot(0);
    if ((slots & 2) != 0) EndSlot(1);
    RecomputeSourceMode();
    ClearAllBands(&LayerRecord::sourcesSent);
    return 0;
}

// Modes 0 and 2 with a positive size ask for a rectangle; anything else opens the clip to the
// page's own limits. Columns are narrowed to those limits here, while rows are kept whole and cut
// later, by SetBandRangeToClip for the range and by PrepareBand for each band.
INT PageEditor::SetClip(INT mode, INT x, INT y, INT width, INT height)
{
    if (!Recording()) return -1;
    x -= deviceOriginX_;
    y -= deviceOriginY_;
    if ((mode == 0 || mode == 2) && width > 0 && height > 0) {
        if (y >= LayerBottom()) return 0;
        rectLeft_ = std::max<long long>(x, clipLeft_);
        rectRight_ = std::min<long long>(static_cast<long long>(x) + width, clipRight_);
        rectTop_ = y;
        rectBottom_ = static_cast<long long>(y) + height;
        clipMode_ = 1;
        clipFromGroup_ = mode == 2;
        SetBandRangeToClip();
    } else {
        rectLeft_ = clipLeft_;
        rectRight_ = clipRight_;
        rectTop_ = clipTop_;
        rectBottom_ = clipBottom_;
        clipMode_ = 0;
        clipFromGroup_ = false;
        SetBandRangeWhole();
    }
    clipIsRectangle_ = mode == 0;
    clipDefined_ = true;
    clipKind_ = 7;
    ClearAllBands(&LayerRecord::clipSent);
    return 0;
}

// Action 0 begins a group for one slot, 255 closes the groups, and any other value opens the next
// one. Beginning only stores state, which WriteGroupBegin writes band by band; opening and closing
// write at once, to the bands that have a begin record.
INT PageEditor::ControlSources(INT action, INT slot, INT flags)
{
    if (!Recording()) return -1;
    const INT s = slot == 1 ? 1 : 0;
    if (action == 0) {
        SourceCounters& c = counters_[s];
        c.begun = 0;
        c.enabled = flags & 1;
        if (c.enabled != 0) c.opaque = (flags >> 2) & 1;
        ClearAllBands(s == 1 ? &LayerRecord::maskGroup : &LayerRecord::paintGroup);
        clipKind_ = 8;
        clipMode_ = 2;
        SetBandRangeWhole();
        return 0;
    }
    if (action == 255) {
        for (INT i = 0; i < layers_->BandCount(); ++i) {
            LayerRecord& layer = *layers_->Band(i);
            if (!layer.paintGroup && !layer.maskGroup) continue;
            BYTE* r = AllocateRecord(layer, 8);
            if (r == nullptr) return -1;
            dl::Write(r, dl::GroupRecord{{}, 0, 0, 0}, dl::kGroup, 255);
        }
        clipKind_ = clipDefined_ ? 7 : 0;
        if (clipIsRectangle_) {
            clipMode_ = 1;
            SetBandRangeToClip();
        } else {
            clipMode_ = 0;
            SetBandRangeWhole();
        }
        ClearAllBands(&LayerRecord::clipSent);
        return 0;
    }
    // Open: the mask's group while it is begun and not yet open, else the paint's.
    const INT open = counters_[1].begun == 0 ? 1 : 0;
    // When the mask's group opens, the paint stays opaque only if both groups are; one group that
    // is not opaque clears it.
    if (open == 1 && !(counters_[0].opaque != 0 && counters_[1].opaque != 0)) counters_[0].opaque = 0;
    counters_[open].edgeFlag = (flags >> 1) & 1;
    for (INT i = 0; i < layers_->BandCount(); ++i) {
        LayerRecord& layer = *layers_->Band(i);
        if (!(open == 1 ? layer.maskGroup : layer.paintGroup)) continue;
        BYTE* r = AllocateRecord(layer, 8);
        if (r == nullptr) return -1;
        const BYTE mode = counters_[open].edgeFlag != 0 ? 2 : 0;
        dl::Write(r, dl::GroupRecord{{}, static_cast<uint8_t>(open), mode, 0}, dl::kGroup, 2);
    }
    // Moving begun from 0 to 1 for both slots makes the next open fall to the paint's group, since
    // the mask's is no longer 0.
    for (SourceCounters& c : counters_) {
        if (c.begun == 0) c.begun = 1;
    }
    clipKind_ = 8;
    clipMode_ = 2;
    SetBandRangeWhole();
    if (paintPending_) {
        sourceMode_ = maskPending_ ? 3 : 1;
    } else if (maskPending_) {
        sourceMode_ = 2;
    }
    return 0;
}

// ---- per-band state --------------------------------------------------------

INT PageEditor::WriteGroupBegin(LayerRecord& layer)
{
    // Paint comes first, then mask, each once per band until ControlSources clears its flag. A
    // slot with begun 2 is passed over. Mode 5 stands for opaque and enabled together, and other
    // mixes give 1.
    for (INT s = 0; s < 2; ++s) {
        const SourceCounters& c = counters_[s];
        if (c.begun == 2) continue;
        bool& sent = s == 1 ? layer.maskGroup : layer.paintGroup;
        if (sent) continue;
        // A group new to this band always starts enabled.
        const BYTE mode = c.opaque != 0 && c.enabled != 0 ? 5 : 1;
        BYTE* r = AllocateRecord(layer, 8);
        if (r == nullptr) return -1;
        dl::Write(r, dl::GroupRecord{{}, static_cast<uint8_t>(s), mode, 0}, dl::kGroup, 0);
        sent = true;
    }
    return 0;
}

INT PageEditor::WriteSourceRecords(LayerRecord& layer, INT band)
{
    // Writes one slot's source in the band's own rows: a ty of 1000 in a band whose first row is
    // 896 becomes 104, so the source lines up across bands. Gradient and image records are filled
    // before room is reserved, so a failed reservation leaves no half-written record.
    const auto writeSlot = [&](INT slot) -> INT {
        const PdlSource& s = sources_[slot];
        const double tx = s.tx - (static_cast<double>(layers_->leftX) - clipLeft_);
        const double ty = s.ty - static_cast<double>(BandFirstRow(band));
        UINT handle = 0;
        if (s.kind != PdlSource::kSolid) {
            handle = page_->objects.Register(s.object);
            if (handle == 0 && s.object != nullptr) {
                status_ |= kStatusFailed;
                return -1;
            }
        }
        // Relies on the opcodes lying in order: four paint types from kPaintLinear on, then the
        // four mask types.
        const BYTE opcode = static_cast<BYTE>(dl::kPaintLinear + slot * 4 + s.kind);
        switch (s.kind) {
        case PdlSource::kLinear: {
            dl::LinearSourceRecord r{};
            r.words[0] = s.words[0];
            r.words[1] = s.words[1];
            std::copy(s.matrix, s.matrix + 4, r.matrix);
            r.tx = tx;
            r.ty = ty;
            r.startX = s.values[0];
            r.startY = s.values[1];
            r.endX = s.values[2];
            r.endY = s.values[3];
            r.object = handle;
            BYTE* p = AllocateRecord(layer, sizeof r);
            if (p == nullptr) return -1;
            dl::Write(p, r, opcode, 0);
            break;
        }
        case PdlSource::kRadial: {
            dl::RadialSourceRecord r{};
            r.words[0] = s.words[0];
            r.words[1] = s.words[1];
            std::copy(s.matrix, s.matrix + 4, r.matrix);
            r.tx = tx;
            r.ty = ty;
            r.centreX = s.values[0];
            r.centreY = s.values[1];
            r.originX = s.values[2];
            r.originY = s.values[3];
            r.radiusX = s.values[4];
            r.radiusY = s.values[5];
            r.object = handle;
            BYTE* p = AllocateRecord(layer, sizeof r);
            if (p == nullptr) return -1;
            dl::Write(p, r, opcode, 0);
            break;
        }
        case PdlSource::kImage: {
            dl::ImageSourceRecord r{};
            std::copy(s.values, s.values + 4, r.values);
            r.word0 = s.words[0];
            r.positionX = s.values[4];
            r.positionY = s.values[5];
            r.values2[0] = s.values[6];
            r.values2[1] = s.values[7];
            r.word1 = s.words[1];
            std::copy(s.matrix, s.matrix + 4, r.matrix);
            r.tx = tx;
            r.ty = ty;
            r.word2 = s.words[2];
            r.object = handle;
            BYTE* p = AllocateRecord(layer, sizeof r);
            if (p == nullptr) return -1;
            dl::Write(p, r, opcode, 0);
            break;
        }
        default: {
            // Only an alpha of 255 can use the 8-byte record, which has no alpha field but carries
            // alphaFlag. In both forms the first colour byte goes through the last argument of
            // dl::Write, not the body.
            if (s.alpha != 255) {
                BYTE* p = AllocateRecord(layer, sizeof(dl::SolidAlphaSourceRecord));
                if (p == nullptr) return -1;
                dl::Write(p, dl::SolidAlphaSourceRecord{{}, s.colour[1], s.colour[2], s.colour[3], 0, s.alpha, {}},
                          opcode, s.colour[0]);
                break;
            }
            BYTE* p = AllocateRecord(layer, 8);
            if (p == nullptr) return -1;
            dl::Write(p, dl::SolidSourceRecord{{}, s.colour[1], s.colour[2], s.colour[3],
                                                static_cast<uint8_t>(s.alphaFlag)},
                      opcode, s.colour[0]);
            break;
        }
        }
        return 0;
    };

    switch (sourceMode_) {
    case 1:
    case 3:
        // A slot whose records the band still holds is not sent again: its
        // playback slot is in use until the end record.
        if ((layer.slotsLive & 1) == 0 && writeSlot(0) < 0) return -1;
        layer.slotsLive |= 1;
        if (sourceMode_ == 3) {
            if ((layer.slotsLive & 2) == 0 && writeSlot(1) < 0) return -1;
            layer.slotsLive |= 2;
        }
        return 0;
    case 4: {
        if ((patternModeBits_ & 0x80) != 0 && legacyPattern_ != nullptr) {
            const INT colourMode = (patternModeBits_ >> 5) & 3;
            const BYTE opcode = colourMode == 1   ? dl::kLegacyPatternSolid
                                : colourMode == 2 ? dl::kLegacyPatternColour
                                                  : dl::kLegacyPattern;
            const UINT handle = page_->objects.Register(legacyPattern_);
            if (handle == 0) {
                status_ |= kStatusFailed;
                return -1;
            }
            dl::LegacyPatternRecord r{};
            std::copy(patternColour_, patternColour_ + 3, r.colour);
            // FloorMod keeps the phase inside one tile even for a negative distance: legacyY_ 10,
            // bandTop_ 64 and height 16 give -54, which becomes 10. The row is taken from
            // bandTop_, not from the band's first row, so the bands share one phaseY.
            r.phaseX = static_cast<int32_t>(FloorMod(legacyX_ + layers_->leftX, legacyWidth_));
            r.phaseY = static_cast<int32_t>(FloorMod(static_cast<long long>(legacyY_) - bandTop_, legacyHeight_));
            r.width = legacyWidth_;
            r.height = legacyHeight_;
            r.pattern = handle;
            BYTE* p = AllocateRecord(layer, sizeof r);
            if (p == nullptr) return -1;
            dl::Write(p, r, opcode, 0);
            return 0;
        }
        const INT colourMode = (patternModeBits_ >> 5) & 3;
        if (colourMode != 1 && colourMode != 2) {
            status_ |= kStatusInconsistent;
            return -1;
        }
        BYTE* p = AllocateRecord(layer, 16);
        if (p == nullptr) return -1;
        dl::LegacySolidRecord r{};
        std::copy(patternColour_, patternColour_ + 3, r.colour);
        dl::Write(p, r, colourMode == 1 ? dl::kLegacySolid1 : dl::kLegacySolid2, 0);
        return 0;
    }
    default: status_ |= kStatusIllegal; return -1;
    }
}

// Writes missing state in a fixed order: clip or group, source pattern, sources, rule. Each sent
// flag is set only once its record is written, so after a failure the next draw tries that record
// again.
INT PageEditor::PrepareBand(INT band)
{
    if (!layers_->EnsureBand(band)) return -1;
    LayerRecord& layer = *layers_->Band(band);
    if (clipKind_ == 7 || (clipKind_ != 8 && clipFromGroup_)) {
        if (!layer.clipSent) {
            const long long bandTop = BandFirstRow(band);
            const long long bandBottom = bandTop + layers_->rowsPerBand;
            // The clip is cut to the band and stored relative to it: rows 100 to 200 in a band of
            // rows 128 to 256 give first row 0 and 72 rows. A rectangle that misses the band gives
            // 0 rows, not a negative count. Columns are clamped to the layer width before the
            // casts to 16 bits.
            const long long top = std::max(rectTop_, bandTop);
            const long long bottom = std::min(rectBottom_, bandBottom);
            const long long left = std::clamp<long long>(rectLeft_ - layers_->leftX, 0, layers_->width);
            const long long right = std::clamp<long long>(rectRight_ - layers_->leftX, 0, layers_->width);
            BYTE* p = AllocateRecord(layer, 16);
            if (p == nullptr) return -1;
            dl::ClipRecord r{};
            r.firstRow = static_cast<int32_t>(top - bandTop);
            r.rows = static_cast<int32_t>(std::max<long long>(0, bottom - top));
            r.left = static_cast<uint16_t>(left);
            r.width = static_cast<uint16_t>(std::max<long long>(0, right - left));
            dl::Write(p, r, dl::kClip, 0);
            layer.clipSent = true;
        }
    } else if (clipKind_ == 8) {
        if (WriteGroupBegin(layer) < 0) return -1;
    } else {
        status_ |= kStatusIllegal;
        return -1;
    }

    if (!sourcePatternSet_ || sourcePattern_ == nullptr) {
        status_ |= kStatusIllegal;
        return -1;
    }
    if (!layer.sourcePatternSent) {
        const UINT handle = page_->objects.Register(sourcePattern_);
        if (handle == 0) {
            status_ |= kStatusFailed;
            return -1;
        }
        BYTE* p = AllocateRecord(layer, 16);
        if (p == nullptr) return -1;
        dl::SourcePatternRecord r{};
        r.originX = sourcePatternX_ - layers_->leftX;
        r.originY = sourcePatternY_ - bandTop_;
        r.pattern = handle;
        dl::Write(p, r, dl::kSourcePattern, sourcePatternFlags_);
        layer.sourcePatternSent = true;
    }

    if (!layer.sourcesSent) {
        if (WriteSourceRecords(layer, band) < 0) return -1;
        layer.sourcesSent = true;
    } else if (sourceMode_ == 0 || sourceMode_ == 2) {
        // WriteSourceRecords refuses these modes itself; this branch does so for a band whose
        // sources were already sent.
        status_ |= kStatusIllegal;
        return -1;
    }

    if (ruleSet_ && !layer.ruleSent) {
        BYTE* p = AllocateRecord(layer, 8);
        if (p == nullptr) return -1;
        dl::RuleRecord r{};
        r.code = static_cast<uint16_t>(rop_);
        dl::Write(p, r, dl::kRule, static_cast<BYTE>(sourceOpaque_ | patternOpaque_ << 1));
        layer.ruleSent = true;
    }
    return 0;
}

// State records must stand before the drawing record that depends on them, so room is reserved
// last. Null means failure, and some state records may already have been written by then.
BYTE* PageEditor::EmitRecord(INT band, UINT length)
{
    if (PrepareBand(band) < 0) return nullptr;
    return AllocateRecord(*layers_->Band(band), length);
}

// Adds bits to outputKind_ while useTransparency_ is on: a paint source sets 1, and 2 as well when
// it is not opaque. A solid is judged by its alphaFlag, other types by their object's flagWord,
// and a missing object counts as not opaque.
void PageEditor::TrackTransparency()
{
    if (sourceMode_ == 1 || sourceMode_ == 3) {
        const PdlSource& s = sources_[0];
        const bool opaque = s.kind == PdlSource::kSolid ? (s.alphaFlag & 0xFF) == 1
                                                         : s.object != nullptr && s.object->flagWord != 0;
        if (useTransparency_) {
            outputKind_ |= 1;
            if (!opaque) outputKind_ |= 2;
        }
    } else if (sourceMode_ == 4) {
        INT code = -1;
        const INT colourMode = (patternModeBits_ >> 5) & 3;
        if (colourMode == 1) {
            code = 129;
        } else if (colourMode == 2) {
            code = 132;
        } else if ((patternModeBits_ & 0x80) != 0 && legacyPattern_ != nullptr && (patternModeBits_ & 0x10) == 0) {
            code = legacyPattern_->ruleCode;
        }
        if (code < 0) {
            status_ |= kStatusInconsistent;
            return;
        }
        if (useTransparency_) {
            // Code 129 is 0x81 and sets only bit 1; code 132 is 0x84 and sets both bits. A pattern
            // code of 4 has neither high bit, so the kind becomes 4 and tracking ends.
            if ((code & 0x06) != 0) outputKind_ |= 2;
            if ((code & 0xC0) != 0) outputKind_ |= 1;
            if ((code & 0xC0) == 0 && (code & 0x06) == 0x04) {
                outputKind_ = 4;
                useTransparency_ = false;
            }
        } else if (code == 4) {
            outputKind_ = 4;
        }
    } else {
        status_ |= kStatusInconsistent;
        return;
    }
    // Once both bits are set there is no further bit to add, so tracking stops.
    if ((outputKind_ & 3) == 3) useTransparency_ = false;
}
