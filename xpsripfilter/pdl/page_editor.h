// The recording half of the display-list engine: drawing operations become
// records in the display lists of the current layers, one list per band.
#pragma once

#include <initializer_list>

#include "xpsripfilter/pdl/pdl_page.h"
#include "xpsripfilter/pdl/pdl_transform.h"

// Status bits of the editor (cumulative; only ClosePage clears bit 0x1).
enum PdlStatus : UINT {
    kStatusFailed = 0x1,
    kStatusNoPage = 0x2,
    kStatusPageExists = 0x4,
    kStatusNotRecording = 0x8,
    kStatusRecording = 0x10,
    kStatusIllegal = 0x80,
    kStatusNoObject = 0x100,
    kStatusInconsistent = 0x200,
    kStatusRendered = 0x400,
};

enum PdlEditorState : INT {
    kStateInitial = 0,
    kStatePageStarted = 1,
    kStateRecording = 2,
    kStateNoPage = 3,
    kStateRendered = 4,
};

// A paint or mask source: the numbers of records 0x90-0x97.
struct PdlSource {
    enum Kind : INT { kLinear = 0, kRadial = 1, kImage = 2, kSolid = 3 };
    INT kind = kSolid;
    INT words[3] = {};     // two gradient words; three image words
    double matrix[4] = {};  // linear terms
    double tx = 0, ty = 0;  // translation
    // linear: start x, y, end x, y; radial: centre x, y, origin x, y,
    // radius x, y; image: four values, the position pair, two values.
    double values[8] = {};
    PdlRefObject* object = nullptr;  // gradient or image; none for solid
    BYTE colour[4] = {};
    INT alphaFlag = 0;  // low byte: 1 opaque
    BYTE alpha = 255;   // the colour's alpha
};

struct SourceCounters {
    INT opaque = 0;
    INT enabled = 1;
    INT edgeFlag = 0;
    INT begun = 2;
};

// A command block of Execute: a kind and its arguments.
struct PdlCommand {
    INT kind;
    // 0: x, y, scaleX, scaleY, object = bitmap; 1: x, y, object = strip bitmap;
    // 2: x, y, width, height; 3: yTop, yBottom, four x; 4: yTop, yBottom,
    // three x; 5: yTop, yBottom, two x; 6: yApex, yBase, three x; 7: yTop,
    // yBottom, xLeft, xRight, dxLeft, dxRight; 8: encoding, yTop, yBottom,
    // object = runs; 9: mode, x, y, width, height; 10: action, slot, flags;
    // 11: slots; 12: x, y, width, height, mode, object = image.
    INT args[6];
    const void* object;
};

class PageEditor {
public:
    PageEditor();
    virtual ~PageEditor();
    PageEditor(const PageEditor&) = delete;
    PageEditor& operator=(const PageEditor&) = delete;

    // Drawing operations: 0 success, -1 failure (status bits tell why).
    virtual void DeletePage();
    virtual INT DrawBitmap(INT x, INT y, PdlBitmap* bitmap, INT scaleX, INT scaleY);
    virtual INT DrawStripBitmap(INT x, INT y, PdlStripBitmap* strip);
    virtual INT FillRectangle(INT x, INT y, INT width, INT height);
    virtual INT FillTrapezoid(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft, INT xBottomRight);
    virtual INT FillParallelogram(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft);
    virtual INT FillStrip(INT yTop, INT yBottom, INT xTop, INT xBottom);
    virtual INT FillTriangle(INT yApex, INT yBase, INT xApex, INT xBase1, INT xBase2);
    virtual INT FillEdgePair(INT yTop, INT yBottom, INT xLeft, INT xRight, INT dxLeft, INT dxRight);
    // runs: a leading pair that is skipped, then (left, right) per row.
    virtual INT FillRunList(INT encoding, INT yTop, INT yBottom, const USHORT* runs);
    virtual INT PlaceImage(INT x, INT y, INT width, INT height, INT mode, PdlRefObject* image);
    virtual INT GetFillRowLimit() { return 128; }
    virtual void SetPageTop(INT row);
    virtual bool StartPage() = 0;
    virtual bool RenderPage() = 0;
    virtual bool ClosePage();
    virtual bool Execute(const PdlCommand& command);
    virtual UINT GetPageId() { return pageId_; }
    virtual bool GetPageSize(INT* width, INT* height);
    virtual bool CreateSubEditor(INT mode, PageEditor** out);

    // Changes of the recording state; false (with a status bit) when illegal.
    bool SetRule(INT rop, INT sourceOpaque, INT patternOpaque);
    bool SetSourcePattern(PdlPattern* pattern, INT x, INT y, INT flags);
    bool ResetSourcePattern();
    bool ResetSources();
    // kind 0: SetLegacyPattern (pattern, x, y, width, height); 1:
    // SetPatternColour (flags = x, colour words c).
    bool SetLegacy(INT kind, PdlPattern* pattern, INT x, INT y, INT width, INT height, const UINT c[3]);
    bool SetLegacyPattern(PdlPattern* pattern, INT x, INT y, INT width, INT height);
    bool SetPatternColour(INT flags, UINT c1, UINT c2, UINT c3);
    // kinds 0-3 paint slot, 4-7 mask slot.
    bool SetPaintSource(INT kind, const PdlSource& source);
    INT SetClip(INT mode, INT x, INT y, INT width, INT height);
    INT ControlSources(INT action, INT slot, INT flags);
    INT EndSources(INT slots);

    UINT Status() const { return status_; }
    INT State() const { return state_; }
    ZepPage* Page() const { return page_; }
    Layers* CurrentLayers() const { return layers_; }
    INT OutputKind() const { return outputKind_; }
    bool TrackingOn() const { return useTransparency_; }
    INT SourceMode() const { return sourceMode_; }
    INT ClipKind() const { return clipKind_; }
    const PageInfoBlock& Info() const { return info_; }
    bool HasDrawn() const { return hasDrawn_; }

protected:
    friend class Layers;
    friend class ZepPage;
    friend bool CloseLayers(Layers& layers);
    friend BYTE* AllocateRecord(LayerRecord& layer, UINT length);

    // Records `length` bytes into a band after PrepareBand; null on failure.
    BYTE* EmitRecord(INT band, UINT length);
    INT PrepareBand(INT band);
    INT WriteSourceRecords(LayerRecord& layer, INT band);
    INT WriteGroupBegin(LayerRecord& layer);
    void TrackTransparency();
    void EndSlot(INT slot);
    void RecomputeSourceMode();
    void ClearAllBands(bool LayerRecord::*flag);
    INT BandOf(long long row) const;
    long long BandFirstRow(INT band) const;
    long long LayerTop() const;
    long long LayerBottom() const;
    void SetBandRangeWhole();
    void SetBandRangeToClip();
    void ResetSourceState();
    void DeleteLayers();
    // Band splitting of the four-cornered shapes.
    struct Edge {
        long long y0, y1;
        long long x0, x1;
        long long At(long long row) const;
    };
    INT SplitShape(long long yTop, long long yBottom, const Edge& left, const Edge& right);
    INT WritePiece(INT band, long long top, long long bottom, long long lt, long long rt, long long lb, long long rb);
    bool FitsOneBand(long long yTop, long long yBottom, std::initializer_list<long long> xs) const;
    bool Recording();
    // Calls write (band, band's first row, clip flags) for every band that a
    // bitmap rectangle covers; nothing when it lies outside the clip.
    template <class F>
    INT RecordBitmapPieces(long long l, long long t, long long r, long long b, F&& write);
    INT RunListSlice(INT encoding, INT band, long long firstRow, INT rows, const USHORT* pairs);

    UINT status_ = 0;
    INT state_ = kStateInitial;
    UINT pageId_ = 0;
    INT resolutionX_ = 0;
    INT resolutionY_ = 0;
    ZepPage* page_ = nullptr;
    PageInfoBlock info_{};
    bool rendered_ = false;
    INT outputKind_ = 0;
    bool useTransparency_ = false;
    bool hasDrawn_ = false;
    INT subEditorMode_ = 0;
    bool sourcePatternSet_ = false;
    bool ruleSet_ = false;
    bool paintPending_ = false;
    bool maskPending_ = false;
    bool clipFromGroup_ = false;
    bool clipIsRectangle_ = false;
    bool clipDefined_ = false;
    bool imagePending_ = false;
    INT sourceMode_ = 0;
    INT clipKind_ = 0;
    INT deviceOriginX_ = 0;
    INT deviceOriginY_ = 0;
    Layers* layers_ = nullptr;
    INT bandTop_ = 0;
    long long clipTop_ = 0;  // the page area
    long long clipBottom_ = INT_MAX;
    INT clipLeft_ = 0;
    INT clipRight_ = 32735;
    INT lastBandRows_ = 0;
    INT firstBand_ = 0;
    INT lastBand_ = 0;
    long long rectLeft_ = 0, rectTop_ = 0, rectRight_ = 0, rectBottom_ = 0;  // the clip rectangle
    INT clipMode_ = 0;
    INT rop_ = 119;
    INT sourceOpaque_ = 0;
    INT patternOpaque_ = 0;
    PdlPattern* legacyPattern_ = nullptr;
    INT legacyX_ = 0, legacyY_ = 0, legacyWidth_ = 0, legacyHeight_ = 0;
    UINT patternColour_[3] = {};
    BYTE patternModeBits_ = 0;
    PdlPattern* sourcePattern_ = nullptr;
    INT sourcePatternX_ = 0, sourcePatternY_ = 0;
    BYTE sourcePatternFlags_ = 255;
    PdlSource sources_[2];
    SourceCounters counters_[2];
};

// The concrete editor: records one device-space area at 600 dpi into one
// unbounded band and re-records it into page-sized bands at RenderPage.
class PetitPageEditor : public PageEditor {
public:
    PetitPageEditor();
    ~PetitPageEditor() override;

    INT DrawBitmap(INT x, INT y, PdlBitmap* bitmap, INT scaleX, INT scaleY) override;
    INT DrawStripBitmap(INT x, INT y, PdlStripBitmap* strip) override;
    INT FillRectangle(INT x, INT y, INT width, INT height) override;
    INT FillTrapezoid(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft, INT xBottomRight) override;
    INT FillParallelogram(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft) override;
    INT FillStrip(INT yTop, INT yBottom, INT xTop, INT xBottom) override;
    INT FillTriangle(INT yApex, INT yBase, INT xApex, INT xBase1, INT xBase2) override;
    INT FillEdgePair(INT yTop, INT yBottom, INT xLeft, INT xRight, INT dxLeft, INT dxRight) override;
    INT PlaceImage(INT x, INT y, INT width, INT height, INT mode, PdlRefObject* image) override;
    void SetPageTop(INT row) override;
    bool StartPage() override;
    bool RenderPage() override;
    UINT GetPageId() override { return 0; }
    bool GetPageSize(INT*, INT*) override { return false; }

    bool BeginRecording(INT xResolution, INT yResolution);
    // Width 1-32735 pixels, height at least 1 row.
    bool SetPageSize(INT width, INT height);
    // Rows per band of the rendered layers; 0 (the default) is the page
    // height, so the page renders as exactly one band.
    void SetBandRows(INT rows) { bandRows_ = rows; }
    INT PageWidth() const { return pageWidth_; }
    INT PageHeight() const { return pageHeight_; }

    INT subAreaX = 0;
    INT subAreaY = 0;

private:
    void Widen(long long minX, long long minY, long long maxX, long long maxY);
    void WidenFixed(std::initializer_list<INT> xs, long long y0, long long y1);
    bool RenderBands();

    INT pageWidth_ = 1;
    INT pageHeight_ = 1;
    INT bandRows_ = 0;
};
