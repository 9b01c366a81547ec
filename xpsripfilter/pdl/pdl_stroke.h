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

class PDLStrokeOrganizer : public PDLUnClonableData {
public:
    PDLStrokeOrganizer(UINT thicknessResolution, UINT deviceResX, UINT deviceResY)
    {
        SetResolutions(thicknessResolution, deviceResX, deviceResY);
    }
    void SetResolutions(UINT thicknessResolution, UINT deviceResX, UINT deviceResY)
    {
        resolution = thicknessResolution;
        deviceX = deviceResX;
        deviceY = deviceResY;
    }
    // 1 with the outline (possibly without figures); 2 zero width; -2 a
    // helper cannot be made; -1 or 0 from a failing step.
    INT StrokePath(Geometry** result, const Stroke& stroke, const double* wireframe, UINT count);

    UINT resolution = 600, deviceX = 600, deviceY = 600;
    double halfWidth = 0;
};
