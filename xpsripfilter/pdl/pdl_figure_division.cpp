/*
 * Draws a path by flattening its geometry to a wireframe of doubles, moving that by the path
 * transform, converting it to integers and filling it while a paint source is set on the editor.
 * Draw keeps the order the rest depends on: setup, rendering rule, clip, then either the direct
 * rectangle or wireframe, stroke outline and paint. The clip coordinator intersects upright clip
 * rectangles into one and paints other clips as masks through a division of its own. The wireframe
 * belongs to the division and is freed once converted, so a stroke after a fill needs a new one.
 * Draw owns the path and deletes it on every return.
 */
#include "xpsripfilter/pdl/pdl_figure_division.h"

#include <algorithm>
#include <cmath>

#include "xpsripfilter/pdl/pdl_source_objects.h"
#include "xpsripfilter/pdl/pdl_stroke.h"

namespace {

// Clears the caller's pointer as well, so a second call on the same member does nothing.
template <class T>
void DeleteOwned(T*& object)
{
    if (object != nullptr) PdlDelete(object);
    object = nullptr;
}

double UnitFactor(UINT resolution)
{
    // No resolution given: coordinates count as engine units.
    if (resolution == 0) return 1;
    // A coordinate resolution finer than the engine's would give 0; such
    // coordinates are taken as engine units.
    return std::max<UINT>(1, kEngineUnits / resolution);
}

// A bounds-checked writer of the wireframe stream.
struct WireWriter {
    double* v;
    UINT capacity;
    UINT pos = 0;
    bool ok = true;
    // Returns the place written, which the caller keeps when a count has to be filled in later. A
    // full buffer only clears `ok`, so a caller can write on and check once at the end.
    UINT Put(double value)
    {
        if (pos >= capacity) {
            ok = false;
            return pos;
        }
        v[pos] = value;
        return pos++;
    }
};

}  // namespace

// ---- wireframe --------------------------------------------------------------------------

void PDLWireframe::SetResolutions(UINT coordResX, UINT coordResY)
{
    resX = coordResX;
    resY = coordResY;
    factorX = UnitFactor(coordResX);
    factorY = UnitFactor(coordResY);
}

// Writes the figure count and fill rule, then per figure a header of three values, its runs and an
// end value, and one more end value for the stream. Only the geometry's own transform is applied
// to the points; the path transform serves here for measuring and is applied in PaintWireframe.
// Returns 1 with a null stream when there is nothing to draw, and -1 on failure. The geometry is
// flattened in place.
INT PDLWireframe::Build(Geometry& g, const Transform* pathTransform, double** out, UINT* count)
{
    *out = nullptr;
    *count = 0;
    if (g.figureCount == 0 || g.segmentCount == 0) return 1;
    double sx = 1, sy = 1;
    // The points do not carry the path transform yet, so its scale is given to the flattening
    // separately.
    if (pathTransform != nullptr) pathTransform->GetScaleFactors(&sx, &sy);
    if (!g.Flatten(sx, sy)) return -1;
    if (g.flattenedCount <= 0) return 1;
    // Each segment can open a run with three header values. A figure adds at most 13 more: three
    // for its header, two for the start point, seven for a closing run and one end value. One
    // figure with 4 segments and a flattened count of 8 reserves 8 + 12 + 14 + 8 = 42 values.
    const unsigned long long need = static_cast<unsigned long long>(g.flattenedCount) + 3ull * g.segmentCount +
                                    14ull * g.figureCount + 8;
    // Keeps the size in bytes within the UINT passed to the allocation.
    if (need > 0x7FFFFF00ull / 8) return -1;
    auto* values = static_cast<double*>(PdlAlloc(static_cast<UINT>(need * 8), kPdlScratchFlags));
    if (values == nullptr) {
        ReportMemPoolGetError();
        return -1;
    }
    WireWriter w{values, static_cast<UINT>(need)};
    // Filled in at the end, because figures without segments are left out of the count.
    const UINT figureCountAt = w.Put(0);
    w.Put(g.fillRule == Geometry::kEvenOdd ? 1.0 : 0.0);

    double m[6] = {1, 0, 0, 1, 0, 0};
    if (g.transform != nullptr) g.transform->GetAffine(m);
    // The points are scaled before the matrix is applied, so the translation needs the same
    // factor. With factor 10, point 2 and translation 5 become 20 + 50 = 70, which is (2 + 5) *
    // 10.
    m[4] *= factorX;
    m[5] *= factorY;
    double pm[6] = {1, 0, 0, 1, 0, 0};
    if (pathTransform != nullptr) pathTransform->GetAffine(pm);
    const auto map = [&](double x, double y, double* ox, double* oy) {
        x *= factorX;
        y *= factorY;
        *ox = m[0] * x + m[2] * y + m[4];
        *oy = m[1] * x + m[3] * y + m[5];
    };
    // Distance on the device: the path transform's linear part.
    const auto close = [&](double ax, double ay, double bx, double by) {
        // Compares squared lengths, 0.25 being half a unit squared: an offset of (0.3, 0.3) gives
        // 0.18 and is close, while (0.5, 0) gives 0.25 and is not.
        const double dx = ax - bx, dy = ay - by;
        const double ex = pm[0] * dx + pm[2] * dy, ey = pm[1] * dx + pm[3] * dy;
        return ex * ex + ey * ey < 0.25;
    };

    bool finite = true;
    INT figures = g.figureCount;
    // Fixed before the loop, since every figure taken out is put back into the same geometry.
    const INT total = g.figureCount;
    for (INT fi = 0; fi < total; ++fi) {
        Figure* f = g.TakeFigure();
        if (f == nullptr) break;
        if (f->segmentCount == 0) {
            --figures;
            g.AddFigure(f);
            continue;
        }
        const UINT header = w.Put(f->segmentCount);
        w.Put(f->filled != 0 ? 1.0 : 0.0);
        w.Put(f->closed != 0 ? 1.0 : 0.0);
        // Starts with one run per segment, then drops by one for each segment that is skipped or
        // joins the current run, and grows by one for a closing run.
        INT runs = f->segmentCount;
        bool any = false;
        UINT runHeader = 0;
        double runCount = 0;
        BYTE runStroked = 0;
        bool runStartedByLine = true;
        bool lastIsLine = true;
        double lastX = 0, lastY = 0;  // the last point written
        double startX, startY;
        map(f->startX, f->startY, &startX, &startY);
        const INT segments = f->segmentCount;
        for (INT si = 0; si < segments; ++si) {
            Segment* s = f->TakeFirstSegment();
            if (s == nullptr) break;
            lastIsLine = s->kind == Segment::kLine;
            if (s->count < 2 || s->points == nullptr) {
                --runs;
                f->AddSegment(s);
                continue;
            }
            const bool isLine = s->kind == Segment::kLine;
            // Lines with the same stroke flag share a run. A curve always gets its own, and a line
            // after a curve opens a new one. Line, line, curve, line, all stroked, thus give three
            // runs.
            const bool newRun = !any || s->stroked != runStroked || !isLine || !runStartedByLine;
            const bool firstRun = !any;
            if (newRun) {
                // The run that ends here gets its point count before the header position moves on.
                if (any) w.v[runHeader] = runCount;
                runHeader = w.Put(0);
                w.Put(s->stroked != 0 ? 1.0 : 0.0);
                w.Put(isLine ? 0.0 : 1.0);
                runCount = 0;
                runStroked = s->stroked;
                runStartedByLine = isLine;
                // The figure's start point is written only once, as the first point of its first
                // run.
                if (firstRun) {
                    w.Put(startX);
                    w.Put(startY);
                    lastX = startX;
                    lastY = startY;
                    ++runCount;
                }
                any = true;
            } else {
                --runs;
            }
            for (UINT k = 0; k + 1 < s->count; k += 2) {
                double x, y;
                map(s->points[k], s->points[k + 1], &x, &y);
                if (!std::isfinite(x) || !std::isfinite(y)) finite = false;
                // A new run after the first repeats the junction point as it is.
                const bool junction = newRun && !firstRun && k == 0;
                // Measured from the last point written, so that a dense
                // polyline keeps a point every half unit instead of collapsing.
                if (!junction && close(x, y, lastX, lastY)) continue;
                w.Put(x);
                w.Put(y);
                lastX = x;
                lastY = y;
                ++runCount;
            }
            f->AddSegment(s);
        }
        // The figure does not end where it began, so the edge back to the start is added. It can
        // extend the current run only if that run ends in a line and its stroke flag equals the
        // closed flag. Otherwise it becomes a run of two points that is stroked only for a closed
        // figure: an open stroked polyline is filled as a closed shape but gets no stroke along
        // the added edge.
        if (any && (startX != lastX || startY != lastY)) {
            if (runStroked == f->closed && lastIsLine) {
                w.Put(startX);
                w.Put(startY);
                ++runCount;
            } else {
                w.v[runHeader] = runCount;
                runHeader = w.Put(2);
                w.Put(f->closed != 0 ? 1.0 : 0.0);
                w.Put(0.0);
                w.Put(lastX);
                w.Put(lastY);
                w.Put(startX);
                w.Put(startY);
                runCount = 2;
                ++runs;
            }
        }
        if (any && w.ok) w.v[runHeader] = runCount;
        if (w.ok) w.v[header] = runs;
        w.Put(0.0);
        g.AddFigure(f);
    }
    w.Put(0.0);
    // One coordinate that is not finite, or a full buffer, discards the whole stream.
    if (!w.ok || !finite) {
        PdlFree(values);
        return -1;
    }
    values[figureCountAt] = figures;
    *out = values;
    *count = w.pos;
    return 1;
}

// ---- division ------------------------------------------------------------------------

PDLFigureDivision::~PDLFigureDivision()
{
    // The helpers go in an order that deletes the painter before the core it was created with.
    FreeStreams();
    DeleteOwned(wire_);
    DeleteOwned(paint_);
    DeleteOwned(stroker_);
    DeleteOwned(core_);
    DeleteOwned(pattern_);
}

void PDLFigureDivision::FreeStreams()
{
    if (figureStream_ != nullptr) PdlFree(figureStream_);
    if (wireframe_ != nullptr) PdlFree(wireframe_);
    figureStream_ = nullptr;
    wireframe_ = nullptr;
    figureCount_ = 0;
    wireframeCount_ = 0;
}

// Creates the helpers on the first call and afterwards only hands them new resolutions. Returns 1,
// 0 when the clip cannot be reset and -2 when a helper cannot be created; those already made are
// kept for the next call. The editor reaches the core only when the core is created, so a caller
// that changes editors must set it on the core itself, as Draw does.
INT PDLFigureDivision::Setup(UINT coordResX, UINT coordResY, UINT deviceResX, UINT deviceResY,
                             PetitPageEditor* editor)
{
    FreeStreams();
    if (wire_ == nullptr) {
        wire_ = PdlNew<PDLWireframe>(coordResX, coordResY);
        if (wire_ == nullptr) return -2;
    } else {
        wire_->SetResolutions(coordResX, coordResY);
    }
    if (core_ == nullptr) {
        core_ = PdlNew<PDLEditCoreIF>(deviceResX, deviceResY, editor);
        if (core_ == nullptr) return -2;
        if (!core_->ResetClip()) return 0;
    } else {
        core_->SetResolutions(deviceResX, deviceResY);
    }
    if (paint_ == nullptr) {
        paint_ = PdlNew<PDLFigurePaint>(deviceResY, core_);
        if (paint_ == nullptr) return -2;
    } else {
        paint_->SetResolution(deviceResY);
    }
    if (stroker_ == nullptr) {
        stroker_ = PdlNew<PDLStrokeOrganizer>(coordResY, deviceResX, deviceResY);
        if (stroker_ == nullptr) return -2;
    } else {
        stroker_->SetResolutions(coordResY, deviceResX, deviceResY);
    }
    if (pattern_ == nullptr) {
        pattern_ = PdlNew<PatternIntegrator>();
        if (pattern_ == nullptr) return -2;
        pattern_->r1 = pattern_->r2 = std::min(deviceResX, deviceResY);
        if (deviceResX < deviceResY && deviceResX != 0) {
            pattern_->factorY = static_cast<double>(deviceResY) / deviceResX;
        } else if (deviceResY != 0) {
            pattern_->factorX = static_cast<double>(deviceResX) / deviceResY;
        }
    } else {
        pattern_->r1 = deviceResX;
        pattern_->r2 = deviceResY;
    }
    return 1;
}

// Applies the path transform to the stored wireframe in place, converts it to integers and fills
// it. Returns 0 when there is no wireframe; callers test for a negative result, so that does not
// count as an error. After the conversion the wireframe is gone, whether it succeeded or not.
INT PDLFigureDivision::PaintWireframe(const Transform* pathTransform, bool inclusive)
{
    if (wireframe_ == nullptr || wireframeCount_ == 0) return 0;
    if (pathTransform != nullptr && !pathTransform->IsIdentity()) {
        double m[6];
        pathTransform->GetAffine(m);
        // The wireframe is already in engine units, so the translation is brought to the same
        // units, as in Build.
        m[4] *= wire_->factorX;
        m[5] *= wire_->factorY;
        Transform t;
        t.SetAffine(m[0], m[1], m[2], m[3], m[4], m[5]);
        // Only the points move: walk the stream's structure.
        UINT pos = 2;
        // Two values precede the first figure. With one figure holding one run of 4 points, the
        // figure header is at 2 to 4, the run header at 5 to 7, the points at 8 to 15 and the
        // figure's end value at 16.
        const UINT figures = static_cast<UINT>(wireframe_[0]);
        for (UINT f = 0; f < figures && pos + 3 <= wireframeCount_; ++f) {
            const UINT runs = static_cast<UINT>(wireframe_[pos]);
            pos += 3;
            for (UINT r = 0; r < runs && pos + 3 <= wireframeCount_; ++r) {
                const UINT n = static_cast<UINT>(wireframe_[pos]);
                pos += 3;
                // Computed in 64 bits, so that doubling a large count cannot wrap round and pass
                // the test.
                if (pos + 2ull * n > wireframeCount_) return -1;
                t.TransformPoints(wireframe_ + pos, static_cast<int>(n));
                pos += 2 * n;
            }
            ++pos;
        }
    }
    SegmentClipper* clipper = PdlNew<SegmentClipper>(wireframeCount_);
    if (clipper == nullptr) return -1;
    const INT converted = clipper->Convert(wireframe_, wireframeCount_);
    PdlFree(wireframe_);
    wireframe_ = nullptr;
    wireframeCount_ = 0;
    if (converted != 1) {
        PdlDelete(clipper);
        return -1;
    }
    // The buffer belongs to the clipper, so its values are copied out before the clipper is
    // deleted.
    DynamicLongBuffer* buffer = clipper->Buffer();
    if (figureStream_ != nullptr) PdlFree(figureStream_);
    figureCount_ = buffer->used;
    figureStream_ = static_cast<INT*>(PdlAlloc(figureCount_ * 4, kPdlScratchFlags));
    if (figureStream_ == nullptr || buffer->CopyOut(figureStream_, figureCount_) != 0) {
        if (figureStream_ == nullptr) ReportMemPoolGetError();
        PdlDelete(clipper);
        return -1;
    }
    PdlDelete(clipper);
    paint_->inclusive = inclusive ? 1 : 0;
    // Stroke outlines come with `inclusive` set; path fills and clip masks come without it.
    const bool ok = inclusive ? paint_->FillFigures(figureStream_, figureCount_)
                              : paint_->FillStream(figureStream_, figureCount_);
    return ok ? 1 : -1;
}

// Builds and paints in one step, for a geometry whose paint source or mask mode the caller has
// already set up.
INT PDLFigureDivision::PaintGeometry(Geometry& geometry, const Transform* pathTransform, bool inclusive)
{
    if (wire_ == nullptr) return -1;
    if (wireframe_ != nullptr) PdlFree(wireframe_);
    wireframe_ = nullptr;
    if (wire_->Build(geometry, pathTransform, &wireframe_, &wireframeCount_) < 0) return -1;
    return PaintWireframe(pathTransform, inclusive);
}

// Makes the brush the editor's paint source, or its mask source. Returns 1 when set, 0 for a brush
// it does not handle and -1 on failure. The path transform is appended to the brush's own, which
// changes the brush, so a second call with the same brush would apply it twice.
INT PDLFigureDivision::SetSource(Brush* brush, bool mask, const Transform* pathTransform, PetitPageEditor& editor)
{
    if (pathTransform != nullptr) {
        double m[6];
        pathTransform->GetAffine(m);
        if (brush->transform != nullptr) {
            brush->transform->Append(m);
        } else if (!pathTransform->CopyInto(&brush->transform)) {
            return -1;
        }
    }
    if (brush->kind == Brush::kPattern) return SetPatternSource(*static_cast<PatternBrush*>(brush), mask, editor);
    if (brush->kind != Brush::kSolidColor) return 0;
    const ColorInfo* c = static_cast<SolidColorBrush*>(brush)->color;
    if (c == nullptr || c->kind != 5 || c->count != 5 || c->bytes == nullptr) return 0;
    PdlSource s;
    s.kind = PdlSource::kSolid;
    // The first byte is the alpha, the four after it are the colour values.
    for (int k = 0; k < 4; ++k) s.colour[k] = c->bytes[k + 1];
    // One channel is enough when the first three colour values are 0. Bytes 255, 0, 0, 0, 200 give
    // 1 << 8 | 1 = 257; with any of those three set it is 4 << 8 | 1 = 1025, and the low bit is
    // clear when alpha is below 255.
    const INT channels = (c->bytes[1] | c->bytes[2] | c->bytes[3]) != 0 ? 4 : 1;
    s.alphaFlag = channels << 8 | (c->bytes[0] == 255 ? 1 : 0);
    s.alpha = c->bytes[0];
    return editor.SetPaintSource(mask ? 7 : 3, s) ? 1 : -1;
}

// An image source over the pattern's planes, which the image takes over: the
// whole image (its viewbox, in image pixels) shown once over the placed
// tile.
INT PDLFigureDivision::SetPatternSource(PatternBrush& brush, bool mask, PetitPageEditor& editor)
{
    if (pattern_ == nullptr || brush.patternResX <= 0 || brush.patternResY <= 0) return 0;
    // From the pattern's resolution to the target's: with r1 = 600 and a pattern resolution of 300
    // the factor is 2, so a tile at x = 10 is placed at 20.
    const double sx = static_cast<double>(pattern_->r1) / brush.patternResX;
    const double sy = static_cast<double>(pattern_->r2) / brush.patternResY;
    PdlImageSource* image = PdlImageSource::Create(brush.width, brush.height, brush.colorFlag == 0, brush.colorPlane,
                                                   brush.alphaPlane, 1.0);
    // Done before the null test, so the brush gives the planes up even when no image came back.
    brush.colorPlane = brush.alphaPlane = nullptr;
    if (image == nullptr) return -1;
    PdlSource s;
    s.kind = PdlSource::kImage;
    const double values[8] = {0, 0, static_cast<double>(brush.width), static_cast<double>(brush.height),
                              brush.x * sx, brush.y * sy, brush.tileWidth * sx, brush.tileHeight * sy};
    std::copy(values, values + 8, s.values);
    s.matrix[0] = s.matrix[3] = 1.0;
    s.words[0] = 0;  // tile mode none
    s.object = image;
    const bool set = editor.SetPaintSource(mask ? 6 : 2, s);
    image->DropUse();  // the editor holds its own use
    return set ? 1 : -1;
}

// Paints an upright rectangle with a single command instead of a wireframe. While `handled` is
// false, a result of 1 sends the caller on to the ordinary way. Once it is true the result is
// final: 1, 2 for a rectangle beyond the page, or an error. From then on the path's brushes have
// been changed, so the ordinary way must not be tried any more.
INT PDLFigureDivision::FastRectangle(Path& path, Geometry& clone, const Transform* transform,
                                     PetitPageEditor& editor, bool* handled)
{
    *handled = false;
    // Three segments leave the last side to the implicit closing; four must return to the start,
    // which is checked below.
    if (clone.figureCount > 1 || (clone.segmentCount != 3 && clone.segmentCount != 4)) return 1;
    Figure* f = clone.CloneFirstFigure();
    if (f == nullptr) return -1;
    double xy[10];
    INT n = 1;
    xy[0] = f->startX;
    xy[1] = f->startY;
    bool lines = true;
    // Collects the start and each segment's end. `n` counts the points, and five of them fill the
    // array.
    for (PdlList::Node* node = f->segments.First(); node != nullptr && n < 5; node = node->next, ++n) {
        const Segment* s = static_cast<SegmentObject*>(node->element)->object;
        lines = lines && s->kind == Segment::kLine;
        xy[2 * n] = s->endX;
        xy[2 * n + 1] = s->endY;
    }
    PdlDelete(f);
    if (!lines || n != clone.segmentCount + 1) return 1;
    if (clone.transform != nullptr) clone.transform->TransformPoints(xy, n);
    if (transform != nullptr) transform->TransformPoints(xy, n);
    // Compared exactly and after both transforms, so a rotated shape or one off by a rounding
    // error goes the ordinary way.
    for (INT k = 1; k < n; ++k) {
        if (xy[2 * k] != xy[2 * k - 2] && xy[2 * k + 1] != xy[2 * k - 1]) return 1;
    }
    if (n == 5 && (xy[8] != xy[0] || xy[9] != xy[1])) return 1;
    // Four corners, sides alternating horizontal and vertical, none empty.
    const bool h0 = xy[1] == xy[3];
    // For (0,0), (10,0), (10,5), (0,5) the first side is horizontal, so sides 0 and 2 must keep y
    // and change x, and sides 1 and 3 the reverse. A side without length fails.
    for (INT k = 0; k < 4; ++k) {
        const double* a = xy + 2 * k;
        const double* b = xy + 2 * ((k + 1) % 4);
        const bool horizontal = (k % 2 == 0) == h0;
        if (horizontal ? (a[1] != b[1] || a[0] == b[0]) : (a[0] != b[0] || a[1] == b[1])) return 1;
    }
    *handled = true;
    const double left = std::min({xy[0], xy[2], xy[4], xy[6]});
    const double top = std::min({xy[1], xy[3], xy[5], xy[7]});
    const double width = std::max({xy[0], xy[2], xy[4], xy[6]}) - left;
    const double height = std::max({xy[1], xy[3], xy[5], xy[7]}) - top;

    if (path.fill == nullptr) return -1;
    if (path.opacity < 1) {
        path.fill->opacity *= path.opacity;
        if (path.opacityMask != nullptr) path.opacityMask->opacity *= path.opacity;
        path.opacity = 1;
    }
    const bool mask = path.opacityMask != nullptr;
    if (mask) {
        const INT r = SetSource(path.opacityMask, true, transform, editor);
        if (r != 1) return r;
    }
    const INT r = SetSource(path.fill, false, transform, editor);
    // The mask source was set first and must be ended here, since the caller knows nothing of it.
    if (r != 1) {
        if (mask) core_->EndSource(2);
        return r;
    }
    const double q = path.coordResX != 0 ? static_cast<double>(path.deviceResX) / path.coordResX : 1.0;
    // The cast below cuts toward zero, so a value such as 2.99999999 is first pushed outward to
    // come out as 3.
    const auto toward = [](double v) { return v >= 0 ? v + 1e-7 : v - 1e-7; };
    const auto whole = [](double v) {
        // The limit lets two such values be added without overflow: 8e18 still fits into 64 bits.
        return static_cast<long long>(std::clamp(v, -4e18, 4e18));
    };
    long long l = whole(toward(left * q)), t = whole(toward(top * q));
    long long w = whole(width * q + 1e-7), h = whole(height * q + 1e-7);
    const long long pw = editor.PageWidth(), ph = editor.PageHeight();
    INT result = 2;
    if (!(l + w < 0 || l > pw || t + h < 0 || t > ph)) {
        // Cutting at the page edge moves the origin and shortens the size by the same amount: l =
        // -5 with w = 20 becomes l = 0 with w = 15.
        if (l < 0) {
            w += l;
            l = 0;
        }
        if (t < 0) {
            h += t;
            t = 0;
        }
        w = std::min(w, pw - l);
        h = std::min(h, ph - t);
        result = 1;
        // A rectangle that only touches the page edge ends up empty here; it sends no command and
        // still counts as done.
        if (w > 0 && h > 0) {
            PdlCommand c{2, {static_cast<INT>(l), static_cast<INT>(t), static_cast<INT>(w), static_cast<INT>(h)}, nullptr};
            if (!editor.Execute(c)) result = -1;
        }
    }
    // The sources are ended even when nothing was painted or the command failed.
    if (!core_->EndSource(1)) result = -1;
    if (mask && !core_->EndSource(2)) result = -1;
    return result;
}

// Paints the fill and then the stroke outline, each between setting its source and ending it. The
// brushes are taken out of the path and the stroke copy first, so that this method owns them and
// deletes them through `release` on both returns.
INT PDLFigureDivision::Paint(Path& path, PetitPageEditor& editor, Geometry& clone, const Transform* transform,
                             PDLCloneableObject* strokeCopy, Geometry* outline)
{
    Brush* fill = path.fill;
    path.fill = nullptr;
    Brush* mask = path.opacityMask;
    path.opacityMask = nullptr;
    Brush* strokeBrush = nullptr;
    auto* stroke = dynamic_cast<Stroke*>(strokeCopy);
    // Without an outline there is nothing to paint for the stroke, and its brush stays with the
    // copy.
    if (stroke != nullptr && stroke->brush != nullptr && outline != nullptr) {
        strokeBrush = stroke->brush;
        stroke->brush = nullptr;
    }
    const auto release = [&]() {
        DeleteOwned(fill);
        DeleteOwned(mask);
        DeleteOwned(strokeBrush);
    };
    // With a single brush the path's opacity can move onto that brush. With fill and stroke
    // together it stays in `alpha` and leads to the refusal below, unless it is 1 and there is no
    // mask.
    double alpha = path.opacity;
    if (alpha < 1) {
        if (fill != nullptr && strokeBrush == nullptr) {
            fill->opacity *= alpha;
            alpha = 1;
        } else if (strokeBrush != nullptr && fill == nullptr) {
            strokeBrush->opacity *= alpha;
            alpha = 1;
        }
    }
    if (mask != nullptr) {
        mask->opacity *= alpha;
        alpha = 1;
    }
    // Fill and stroke under one opacity or mask form a group painted once;
    // groups and transparent strokes need the sub-page images, which the
    // engine does not record yet.
    if (fill != nullptr && strokeBrush != nullptr && (alpha < 1 || mask != nullptr)) {
        release();
        return -1;
    }
    INT result = 1;
    if (fill != nullptr) {
        result = SetSource(fill, false, transform, editor);
        if (result == 1 && mask != nullptr && strokeBrush == nullptr) {
            result = SetSource(mask, true, transform, editor);
            // Takes back the fill source that was already set when the mask's cannot be.
            if (result != 1) core_->EndSource(1);
        }
        if (result == 1) {
            const bool maskSet = mask != nullptr && strokeBrush == nullptr;
            // Draw has normally built this wireframe already; it is built here only if it is
            // missing.
            if (wireframe_ == nullptr && wire_->Build(clone, transform, &wireframe_, &wireframeCount_) < 0) {
                result = -1;
            }
            if (result == 1 && PaintWireframe(transform, false) < 0) result = -1;
            // Runs after a failed paint too, so that a source is not left open on the editor.
            if (!core_->EndSource(1)) result = -1;
            if (maskSet && !core_->EndSource(2)) result = -1;
        }
    }
    if (result == 1 && strokeBrush != nullptr) {
        const bool transparent = strokeBrush->kind == Brush::kSolidColor &&
                                 static_cast<SolidColorBrush*>(strokeBrush)->color != nullptr &&
                                 static_cast<SolidColorBrush*>(strokeBrush)->color->count > 0 &&
                                 static_cast<SolidColorBrush*>(strokeBrush)->color->bytes != nullptr &&
                                 static_cast<SolidColorBrush*>(strokeBrush)->color->bytes[0] != 255;
        if (transparent || (fill == nullptr && mask != nullptr)) {
            result = -1;
        } else {
            result = SetSource(strokeBrush, false, transform, editor);
            if (result == 1) {
                // The outline is in engine units: its points are not scaled
                // again, while the path transform's translation still is.
                const UINT resX = wire_->resX, resY = wire_->resY;
                // The fill may have used up the path's wireframe; if not, it is dropped here,
                // because the stroke is painted from the outline's.
                if (wireframe_ != nullptr) PdlFree(wireframe_);
                wireframe_ = nullptr;
                wire_->SetResolutions(outline->coordResX, outline->coordResY);
                const INT built = wire_->Build(*outline, transform, &wireframe_, &wireframeCount_);
                // Restored before painting, because PaintWireframe scales the path transform's
                // translation with these factors.
                wire_->SetResolutions(resX, resY);
                if (built < 0 || PaintWireframe(transform, true) < 0) result = -1;
                if (!core_->EndSource(1)) result = -1;
            }
        }
    }
    release();
    return result;
}

// Returns 1 when painted, 2 when there is nothing to draw, 0 when the path or a setting is
// refused, -3 when aborted, and other negative values on failure. The path must not be used after
// the call, whatever the result.
INT PDLFigureDivision::Draw(Path* path, PetitPageEditor* editor)
{
    if (abort != 0) {
        if (path != nullptr) PdlDelete(path);
        return -3;
    }
    if (path == nullptr) return 2;
    if (path->rule == nullptr) {
        PdlDelete(path);
        return 0;
    }
    if (path->geometry == nullptr || editor == nullptr) {
        PdlDelete(path);
        return 2;
    }
    auto* stroke = dynamic_cast<Stroke*>(path->stroke);
    if (path->fill == nullptr && (stroke == nullptr || stroke->brush == nullptr)) {
        PdlDelete(path);
        return 2;
    }
    INT r = Setup(path->coordResX, path->coordResY, path->deviceResX, path->deviceResY, editor);
    // A core kept from an earlier path still has that path's editor.
    if (r == 1) core_->SetEditor(editor);
    if (r == 1 && !core_->ResetClip()) r = 0;
    if (r != 1) {
        PdlDelete(path);
        return r;
    }
    RenderingRule* rule = path->rule;
    path->rule = nullptr;
    // The values are read out first, so the rule can be deleted before they are used.
    const BYTE code = rule->Code(), a = rule->FlagA(), b = rule->FlagB();
    PdlDelete(rule);
    if (a > 1 || b > 1) {
        PdlDelete(path);
        return 0;
    }
    if (!editor->SetRule(code, a, b)) {
        PdlDelete(path);
        return -1;
    }
    const bool clipped = path->clipCount > 0;
    if (clipped) {
        ClipCoordinator* clip = PdlNew<ClipCoordinator>();
        r = clip != nullptr ? clip->SetupForPath(*this, *path, *editor) : -1;
        if (clip != nullptr) PdlDelete(clip);
        // A result of 2 means that the clip leaves nothing of the page: the path is skipped
        // without an error.
        if (r != 1) {
            if (r == 2) ClipCoordinator::ResetClip(*editor);
            PdlDelete(path);
            return r;
        }
    }
    Geometry* clone = path->geometry->Clone();
    Transform* transform = path->CopyTransform();
    PDLCloneableObject* strokeCopy = nullptr;
    Geometry* outline = nullptr;
    // The only way out from here on. It takes the editor's clip off again after a clipped path was
    // painted, and a failure there turns success into -1.
    const auto finish = [&](INT result) {
        if (clipped && result == 1 && ClipCoordinator::ResetClip(*editor) != 1) result = -1;
        DeleteOwned(clone);
        DeleteOwned(transform);
        DeleteOwned(strokeCopy);
        DeleteOwned(outline);
        PdlDelete(path);
        return result;
    };
    if (clone == nullptr || (path->transform != nullptr && transform == nullptr)) return finish(-1);
    clone->coordResX = path->coordResX;
    clone->coordResY = path->coordResY;
    clone->deviceResX = path->deviceResX;
    clone->deviceResY = path->deviceResY;
    FreeStreams();
    // The short way is tried only without a stroke, since it paints nothing but the fill.
    if (stroke == nullptr) {
        bool handled = false;
        r = FastRectangle(*path, *clone, transform, *editor, &handled);
        // A rectangle beyond the page counts as painted, which also lets `finish` reset the clip.
        if (handled) return finish(r == 1 || r == 2 ? 1 : r);
        if (r < 0) return finish(-1);
    }
    if (wire_->Build(*clone, transform, &wireframe_, &wireframeCount_) < 0) return finish(-1);
    if (wireframe_ == nullptr) return finish(2);
    if (stroke != nullptr) {
        strokeCopy = stroke->Clone();
        auto* copy = static_cast<Stroke*>(strokeCopy);
        if (copy == nullptr) return finish(-1);
        if (copy->brush != nullptr) {
            // The outline is made from the same wireframe the fill uses afterwards, so this must
            // come before Paint. The outline may remain null, and then only the fill is painted.
            r = stroker_->StrokePath(&outline, *copy, wireframe_, wireframeCount_);
            if (r != 1 && r != 2) return finish(r);
            // The outline is built from wireframe points that already went
            // through the geometry's transform: it takes no transform again.
            if (outline != nullptr) outline->DropTransform();
        }
    }
    r = Paint(*path, *editor, *clone, transform, strokeCopy, outline);
    return finish(r);
}

// ---- ClipCoordinator ----------------------------------------------------------------

namespace {

constexpr double kEps = 1e-7;

bool Near(double a, double b) { return std::fabs(a - b) <= kEps; }

bool SetClipColour(PetitPageEditor& editor)
{
    const UINT colour[3] = {0xFF000000u, 0, 0};
    return editor.SetLegacy(1, nullptr, 0, 0, 0, 0, colour);
}

// The arguments are copied without a count check, so a caller must not pass more than the command
// holds.
bool Command(PetitPageEditor& editor, INT kind, std::initializer_list<INT> args)
{
    PdlCommand c{kind, {}, nullptr};
    INT i = 0;
    for (INT a : args) c.args[i++] = a;
    return editor.Execute(c);
}

}  // namespace

ClipCoordinator::~ClipCoordinator() = default;

// Takes over the geometry from the moment of the call, also when it fails; the caller must not
// delete it.
INT ClipCoordinator::AddGeometry(Geometry* g)
{
    auto* wrapper = PdlNew<GeometryObject>(g);
    if (wrapper == nullptr) {
        PdlDelete(g);
        return -1;
    }
    if (geometries_.Append(wrapper) < 0) {
        PdlDelete(wrapper);
        return -1;
    }
    return 1;
}

// Gathers copies of the path's clip geometries, with the path transform appended to each, and
// applies them together. A result of 2 from Apply is passed on and means that nothing remains to
// be painted.
INT ClipCoordinator::SetupForPath(PDLFigureDivision& division, Path& path, PetitPageEditor& editor)
{
    if (!SetClipColour(editor)) return -1;
    for (INT k = 0; k < path.clipCount; ++k) {
        Geometry* g = path.CloneClipGeometry(k);
        if (g == nullptr) return -1;
        if (path.transform != nullptr) {
            double m[6];
            path.transform->GetAffine(m);
            if (g->transform != nullptr) {
                g->transform->Append(m);
            } else if (!path.transform->CopyInto(&g->transform)) {
                PdlDelete(g);
                return -1;
            }
        }
        if (AddGeometry(g) < 0) return -1;
    }
    const INT r = Apply(editor);
    if (r != 1) return r;
    return division.Core()->ResetClip() ? 1 : 0;
}

// Works in two passes. The first takes each geometry off the list, intersects it with the current
// rectangle if it is an upright rectangle, and otherwise puts it back. What is left is painted as
// masks in the second pass. Returns 1, 2 for an empty clip, 0 when the editor is not recording and
// -1 on failure.
INT ClipCoordinator::Apply(PetitPageEditor& editor)
{
    if (geometries_.Count() == 0) return 1;
    if (editor.State() != kStateRecording) return 0;
    left = 0;
    top = 0;
    width = editor.PageWidth();
    height = editor.PageHeight();
    // Taken before the loop, because other shapes are appended again while it runs. Rectangle,
    // circle, rectangle takes three turns and leaves only the circle.
    const INT initial = geometries_.Count();
    for (INT k = 0; k < initial; ++k) {
        auto* wrapper = static_cast<GeometryObject*>(geometries_.FirstElement());
        Geometry* g = wrapper->object;
        bool rectangle = false;
        double px[4], py[4];
        Figure* f = g->figureCount == 1 ? g->CloneFirstFigure() : nullptr;
        if (f != nullptr && f->segmentCount == 3) {
            px[0] = f->startX;
            py[0] = f->startY;
            INT i = 1;
            bool lines = true;
            for (PdlList::Node* n = f->segments.First(); n != nullptr && i < 4; n = n->next, ++i) {
                const Segment* s = static_cast<SegmentObject*>(n->element)->object;
                lines = lines && s->kind == Segment::kLine;
                px[i] = s->endX;
                py[i] = s->endY;
            }
            if (lines && i == 4) {
                double xy[8] = {px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]};
                if (g->transform != nullptr) g->transform->TransformPoints(xy, 4);
                // From coordinate to device resolution, the units in which the page size is
                // compared.
                const double sx = g->coordResX != 0 ? static_cast<double>(g->deviceResX) / g->coordResX : 1.0;
                const double sy = g->coordResY != 0 ? static_cast<double>(g->deviceResY) / g->coordResY : 1.0;
                for (int c = 0; c < 4; ++c) {
                    px[c] = xy[2 * c] * sx;
                    py[c] = xy[2 * c + 1] * sy;
                }
                // The two cases are a rectangle that begins with a vertical side and one that
                // begins with a horizontal side.
                rectangle = (Near(px[0], px[1]) && Near(py[1], py[2]) && Near(px[2], px[3]) && Near(py[3], py[0])) ||
                            (Near(py[0], py[1]) && Near(px[1], px[2]) && Near(py[2], py[3]) && Near(px[3], px[0]));
            }
        }
        if (f != nullptr) PdlDelete(f);
        // Detached first, so that deleting the wrapper leaves the geometry alive for the steps
        // below.
        wrapper->object = nullptr;
        geometries_.RemoveFirst();
        PdlDelete(wrapper);
        if (!rectangle) {
            if (AddGeometry(g) < 0) return -1;
            continue;
        }
        // The top left corner has the smallest x + y, wherever the outline starts: (10,0), (10,5),
        // (0,5), (0,0) give 10, 15, 5 and 0, so the last one is taken.
        int best = 0;
        for (int c = 1; c < 4; ++c) {
            if (px[c] + py[c] < px[best] + py[best] - kEps) best = c;
        }
        const double rl = px[best], rt = py[best];
        // Points 0 and 2 lie diagonally opposite, so their differences are the width and the
        // height.
        const double rr = rl + std::fabs(px[0] - px[2]), rb = rt + std::fabs(py[0] - py[2]);
        if (rl < left + width - kEps && rt < top + height - kEps && rr > left + kEps && rb > top + kEps) {
            const double nl = std::max(left, rl), nt = std::max(top, rt);
            const double nr = std::min(left + width, rr), nb = std::min(top + height, rb);
            left = nl;
            top = nt;
            width = nr - nl;
            height = nb - nt;
        } else {
            // Once empty, the clip stays empty: a later rectangle is cut to a right edge and
            // bottom of 0.
            left = top = width = height = 0;
        }
        PdlDelete(g);
    }
    // The small addition keeps 9.99999999 from being cut down to 9.
    const INT cl = static_cast<INT>(left + kEps), ct = static_cast<INT>(top + kEps);
    const INT cw = static_cast<INT>(width + kEps), ch = static_cast<INT>(height + kEps);
    // The editor takes an empty rectangle for "no clip": a clip that leaves
    // nothing is kept here and the path is not painted at all.
    if (cw <= 0 || ch <= 0) return 2;
    // Sent even if no rectangle was found; it then covers the whole page and the masks do the
    // narrowing.
    if (!Command(editor, 9, {2, cl, ct, cw, ch})) return -1;
    if (geometries_.Count() == 0) return 1;

    // Clip masks, the last geometry first.
    PDLFigureDivision* masks = PdlNew<PDLFigureDivision>();
    if (masks == nullptr) return -1;
    INT result = 1;
    for (PdlList::Node* n = geometries_.Last(); n != nullptr && result == 1; n = n->previous) {
        Geometry* g = static_cast<GeometryObject*>(n->element)->object;
        // The division is shared by all masks, and each geometry brings its own resolutions.
        result = masks->Setup(g->coordResX, g->coordResY, g->deviceResX, g->deviceResY, &editor);
        if (result != 1) break;
        // Each mask is painted between mode 3 and mode 4, with the clip colour set again before
        // it. No path transform is passed, because SetupForPath has already put it into the
        // geometry.
        if (!masks->Core()->SetMode(3) || !SetClipColour(editor) || masks->PaintGeometry(*g, nullptr, false) < 0 ||
            !masks->Core()->SetMode(4)) {
            result = -1;
        }
    }
    geometries_.DeleteAll();
    PdlDelete(masks);
    return result;
}

// Sends the commands in a fixed order and stops at the first that fails. It uses no coordinator
// state, so Draw can call it after its coordinator has been deleted.
INT ClipCoordinator::ResetClip(PetitPageEditor& editor)
{
    if (!Command(editor, 10, {0, 0, 5})) return -1;
    if (!Command(editor, 10, {2, 0, 0})) return -1;
    if (!Command(editor, 10, {255, 0, 0})) return -1;
    if (!Command(editor, 9, {1})) return -1;
    return 1;
}
