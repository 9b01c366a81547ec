// Scan conversion of the figure engine: outlines in 1/9600-inch units become
// filled trapezoids and rectangles of device rows, handed to a page editor
// after they are cut to the page. Coverage is all or nothing per pixel.
#pragma once

#include "xpsripfilter/pdl/page_editor.h"

// Units per inch of the figure engine.
constexpr INT kEngineUnits = 9600;

// Doublings of a resolution needed to reach at least 9600 (600 dpi: 4).
INT ResolutionShift(UINT resolution);

struct TrapezoidEdge {
    INT x0, y0, x1, y1;  // y0 < y1 unless the edge is a vertical stand-in
};

// A band [top, bottom) of units bounded by two edges.
struct Trapezoid {
    TrapezoidEdge left, right;
    INT top, bottom;
};

// The figure engine's side of the page editor: resolutions, clip state and
// the commands that reach the editor.
class PDLEditCoreIF {
public:
    PDLEditCoreIF(UINT xResolution, UINT yResolution, PetitPageEditor* editor);
    virtual ~PDLEditCoreIF() = default;

    void SetResolutions(UINT xResolution, UINT yResolution);
    void SetEditor(PetitPageEditor* editor) { editor_ = editor; }
    PetitPageEditor* Editor() const { return editor_; }

    // Mode 0 and the clip rectangle of the whole page; false when the
    // editor is not recording.
    bool ResetClip();
    void SetClip(INT left, INT top, INT width, INT height);
    bool SetMode(INT m);
    bool EndSource(BYTE slot);
    // False when the editor refuses a command.
    bool EmitTrapezoid(const Trapezoid& t, bool inclusive);
    // The parts of t inside the clip rectangle, top to bottom: 0 to 3 (room
    // is kept for the pieces that rounding at the bounds may add).
    static constexpr INT kMaxClipPieces = 5;
    INT ClipTrapezoid(const Trapezoid& t, Trapezoid out[kMaxClipPieces]) const;

    INT Mode() const { return mode_; }
    INT XShift() const { return xShift_; }
    INT YShift() const { return yShift_; }
    INT PageWidth() const { return pageWidth_; }
    INT PageHeight() const { return pageHeight_; }
    INT ClipLeft() const { return clipLeft_; }
    INT ClipTop() const { return clipTop_; }
    INT ClipRight() const { return clipRight_; }
    INT ClipBottom() const { return clipBottom_; }
    UINT XResolution() const { return xResolution_; }
    UINT YResolution() const { return yResolution_; }

    // Trapezoids handed to the editor so far (kinds 2 and 7).
    long long emitted = 0;

private:
    bool Command(INT kind, std::initializer_list<INT> args);

    PetitPageEditor* editor_;
    UINT xResolution_ = 0, yResolution_ = 0;
    INT pageWidth_ = 0, pageHeight_ = 0;
    INT mode_ = 0;
    INT clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    INT xShift_ = 0, yShift_ = 0, yUnit_ = 1;
};

// Integer figure stream (32-bit values): figure count, even-odd flag; per
// figure: run count, filled, closed, runs, 0; per run: point count, stroked
// flag, points x, y; end 0.
class PDLFigurePaint {
public:
    PDLFigurePaint(UINT yResolution, PDLEditCoreIF* core);
    virtual ~PDLFigurePaint();

    void SetResolution(UINT yResolution);
    void SetCore(PDLEditCoreIF* core) { core_ = core; }

    // The whole outline with its fill rule, half-open (fills, clip masks).
    bool FillStream(const INT* stream, UINT count);
    // Each figure by itself, non-zero, boundaries included (stroke outlines).
    bool FillFigures(const INT* stream, UINT count);

    BYTE inclusive = 0;

    struct Edge;

private:
    // Scan-converts `edgeCount` built edges over the sorted y list.
    bool Sweep(Edge* edges, UINT edgeCount, bool inclusive);
    bool Reserve(UINT edges);

    PDLEditCoreIF* core_;
    UINT yResolution_ = 0;
    INT yShift_ = 0;
    // Scratch arrays kept for following figures that fit.
    Edge* edges_ = nullptr;
    Edge** active_ = nullptr;
    INT* ys_ = nullptr;
    UINT capacity_ = 0;
};
