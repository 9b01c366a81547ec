// The drawing calls that polygons make on a display-list surface. The
// display-list side installs its entry points once; until then polygons
// draw into nothing, which keeps this layer free of the display list.
#pragma once

class PdlSurface;

namespace zepvector {

struct PdlSurfaceDrawCalls {
    // Starts a new geometry of the current path: even-odd when set, else non-zero.
    void (*beginGeometry)(PdlSurface* surface, bool evenOdd);
    // Closes the pending figure and starts one at the point.
    void (*beginFigure)(PdlSurface* surface, double x, double y);
    void (*lineTo)(PdlSurface* surface, double x, double y);
};

// Null restores the calls that draw nothing.
void SetPdlSurfaceDrawCalls(const PdlSurfaceDrawCalls* calls);
const PdlSurfaceDrawCalls& SurfaceDrawCalls();

}  // namespace zepvector
