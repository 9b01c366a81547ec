// Stroke construction of the display-list engine: the outline of a path's
// stroke as a geometry of closed figures (bodies, caps, joins), filled later.
#pragma once

#include "xpsripfilter/pdl/pdl_objects.h"

class Stroke : public PDLClonableData {
public:
    enum Cap : INT { kFlat = 1, kRound = 2, kSquare = 3, kTriangle = 4 };
    enum Join : INT { kMiter = 1, kBevel = 2, kRoundJoin = 3 };
    ~Stroke() override;
    Stroke* Clone() const override;

    Brush* brush = nullptr;
    double* dashes = nullptr;  // PdlAlloc flags 2
    UINT dashCount = 0;
    INT dashCap = kFlat;
    double dashOffset = 0;  // in thicknesses
    INT endCap = kFlat;
    INT startCap = kFlat;
    INT join = kMiter;
    double miterLimit = 10;
    double thickness = 0;  // device pixels at the engine resolution
};

// One end of a straight piece as caps and joins see it: the body's corners
// there, the piece's direction scaled to the half width and pointing into
// the piece, and the point on the path. Seen along `d`, `l` lies on the
// side that the arcs of round caps turn from.
struct PieceEnd {
    double lx, ly, rx, ry;
    double dx, dy;
    double cx, cy;
};

// Caps and joins: 1 written (or nothing to write), else the creator's failure.
class CapAttacher : public PDLUnClonableData {
public:
    virtual INT Attach(const PieceEnd& end) = 0;
    double halfWidth = 0;
    GeometryCreator* creator = nullptr;
};

class FlatCapAttacher : public CapAttacher {
public:
    INT Attach(const PieceEnd&) override { return 1; }
};

class RoundCapAttacher : public CapAttacher {
public:
    INT Attach(const PieceEnd& end) override;
    // The closed figure of an arc of the half width from the first point to
    // the second (a half circle when there are only two), then lines through
    // the others.
    INT AttachArc(const double* xy, INT points);
};

class SquareCapAttacher : public CapAttacher {
public:
    INT Attach(const PieceEnd& end) override;
};

class TriangleCapAttacher : public CapAttacher {
public:
    INT Attach(const PieceEnd& end) override;
};

// `in` is the end of the incoming piece, `out` the start of the outgoing one.
class JoinAttacher : public PDLUnClonableData {
public:
    virtual INT Attach(const PieceEnd& in, const PieceEnd& out) = 0;
    double halfWidth = 0;
    double miterLimit = 1;
    GeometryCreator* creator = nullptr;
};

class MiterJoinAttacher : public JoinAttacher {
public:
    INT Attach(const PieceEnd& in, const PieceEnd& out) override;
};

class BevelJoinAttacher : public JoinAttacher {
public:
    INT Attach(const PieceEnd& in, const PieceEnd& out) override;
};

class RoundJoinAttacher : public JoinAttacher {
public:
    INT Attach(const PieceEnd& in, const PieceEnd& out) override;
    RoundCapAttacher arc;
};

// A straight piece of one segment as the divider yields it.
struct StrokePiece {
    double x0, y0, x1, y1;
    double segmentX0, segmentY0, segmentX1, segmentY1;  // its segment: the direction
    UINT run;
    bool curve;
    bool endsAtSegmentEnd;  // in an on dash
    bool nonEmpty;
};

// Gives every piece its body and the corners of its two ends.
class ThicknessAttacher : public PDLUnClonableData {
public:
    void SetCorners(const StrokePiece& piece, PieceEnd* start, PieceEnd* end) const;
    INT Attach(const PieceEnd& start, const PieceEnd& end);
    double fullWidth = 0;
    GeometryCreator* creator = nullptr;
};

// Lays the dash pattern along the stroked runs of one figure and yields the
// pieces that lie in on dashes (every segment without a pattern).
class DashDivider : public PDLUnClonableData {
public:
    ~DashDivider() override;
    // 1; -1 when the dash store cannot be had.
    INT Setup(const Stroke& stroke, double fullWidth);
    // Without a pattern from here on: a pattern too fine to walk.
    void DropPattern();
    // The runs of one figure: `runs` runs from stream[at], checked by the caller.
    void BeginFigure(const double* stream, UINT at, UINT runs);
    bool Next(StrokePiece* piece);

    bool Dashed() const { return count_ > 0; }
    // A pattern of a single 0 dash: nothing is drawn.
    bool Empty() const { return count_ == 1 && dashes_[0] == 0; }
    UINT Count() const { return count_; }
    double PatternLength() const { return sum_; }
    bool InitiallyOn() const { return initialOn_; }
    // The walk of the figure has ended inside an on dash.
    bool EndsInDash() const { return count_ < 2 || on_; }

    double halfWidth = 0;
    double walked = 0;  // stroked length of the figure

private:
    static constexpr UINT kInline = 20;
    void Restart();
    bool NextRun();
    bool NextSolidPiece(StrokePiece* piece);
    bool NextDashPiece(StrokePiece* piece);
    void NextDash();

    double inline_[kInline] = {};
    double* allocated_ = nullptr;
    double* dashes_ = inline_;
    UINT count_ = 0;
    double sum_ = 0;
    double offset_ = 0;
    UINT initialIndex_ = 0;
    double initialLeft_ = 0;
    bool initialOn_ = true;
    UINT index_ = 0;
    double left_ = 0;
    bool on_ = true;
    bool fresh_ = true;  // the current dash has not been walked yet

    const double* stream_ = nullptr;
    UINT pos_ = 0;       // header of the next run
    UINT runsLeft_ = 0;
    UINT run_ = 0;       // index of the current run
    const double* points_ = nullptr;
    UINT pointCount_ = 0;
    bool curve_ = false;
    UINT k_ = 0;         // start point of the current segment
    double along_ = 0;   // position on it
    // Dash steps taken in the figure: bounded whatever rounding does.
    static constexpr double kMaxSteps = 1 << 20;
    double steps_ = 0;
};

class PDLStrokeOrganizer : public PDLUnClonableData {
public:
    PDLStrokeOrganizer(UINT thicknessResolution, UINT deviceResX, UINT deviceResY)
    {
        SetResolutions(thicknessResolution, deviceResX, deviceResY);
    }
    ~PDLStrokeOrganizer() override { TearDown(); }
    void SetResolutions(UINT thicknessResolution, UINT deviceResX, UINT deviceResY)
    {
        resolution = thicknessResolution;
        deviceX = deviceResX;
        deviceY = deviceResY;
    }
    // 1 with the outline (possibly without figures); 2 zero width; -2 a
    // helper cannot be made; -1 the dash set-up failed; else the failing
    // step's 0 or -1.
    INT StrokePath(Geometry** result, const Stroke& stroke, const double* wireframe, UINT count);

    UINT resolution = 600, deviceX = 600, deviceY = 600;
    double halfWidth = 0;

private:
    bool SetUp(const Stroke& stroke);
    void TearDown();
    INT StrokeFigure(const double* stream, UINT at, UINT runs, bool closed);
    INT Dot(double x, double y, bool closed);

    DashDivider* divider_ = nullptr;
    ThicknessAttacher* thickness_ = nullptr;
    CapAttacher* dashCap_ = nullptr;
    CapAttacher* startCap_ = nullptr;
    CapAttacher* endCap_ = nullptr;
    RoundCapAttacher* roundCap_ = nullptr;
    JoinAttacher* join_ = nullptr;
    BevelJoinAttacher* bevel_ = nullptr;
    GeometryCreator* creator_ = nullptr;
};
