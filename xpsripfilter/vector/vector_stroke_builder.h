// The stroke outline builder: turns the stroked runs of a path's figure
// polygons into bodies, joins and caps (through the dash division when the
// stroke is dashed), all added to one NonZero component.
#pragma once

#include <cstdint>

#include "xpsripfilter/vector/vector_dash.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

struct StrokeStyle {
    int32_t startCap;
    int32_t endCap;
    int32_t dashCap;
    int32_t lineJoin;
    bool thin;
    double miterLimit;
    double thickness;
};

bool StrokeFigure(const Vector_PolygonInternal* polygon, const AffineMatrix& matrix, const double* dashes,
                  uint32_t dashCount, const StrokeStyle& style, double dashOffset, Vector_MultiPolygons* stroke);

// Strokes one run from the phase; the phase at its end.
double StrokeRun(Vector_MultiPolygons* stroke, const Vector_Segment* run, const AffineMatrix& matrix,
                 const DashPattern& pattern, const StrokeStyle& style, double phase);

}  // namespace zepvector
