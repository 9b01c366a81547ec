// Figure division: one Path becomes page-editor commands - its rule, clip,
// sources and the area of its geometry (and of its stroke outline) as
// rectangles and trapezoids of device rows. The clip coordinator turns a
// path's clip geometries into the editor's clip rectangle or clip masks, which
// it paints with a figure division of its own.
#pragma once

#include "xpsripfilter/pdl/pdl_clip.h"
#include "xpsripfilter/pdl/pdl_objects.h"
#include "xpsripfilter/pdl/pdl_scan_convert.h"

class PDLStrokeOrganizer;

// Builder of the wireframe value stream (doubles, 1/9600 inch): figure count,
// even-odd value; per figure: run count, filled, closed, runs, 0.0; per run:
// point count, stroked, curve, points; end 0.0.
class PDLWireframe : public PDLUnClonableData {
public:
    PDLWireframe(UINT coordResX, UINT coordResY) { SetResolutions(coordResX, coordResY); }
    void SetResolutions(UINT coordResX, UINT coordResY);
    // 1 with *out (PdlAlloc) and *count, or *out null when nothing is left;
    // -1 on failure (allocation, flattening, a coordinate that is not finite).
    INT Build(Geometry& geometry, const Transform* pathTransform, double** out, UINT* count);

    UINT resX = 600, resY = 600;
    double factorX = 16, factorY = 16;
};

// Scales pattern placement to the device's aspect.
struct PatternIntegrator {
    UINT r1 = 600, r2 = 600;
    double factorX = 1, factorY = 1;
};

class PDLFigureDivision : public PDLUnClonableData {
public:
    PDLFigureDivision() = default;
    ~PDLFigureDivision() override;

    // Takes the path and deletes it. 1 drawn; 2 nothing to draw; 0 no rule,
    // or a rule, source or transform hand-over failed; -1 failure; -2 a
    // companion object cannot be created; -3 aborted.
    INT Draw(Path* path, PetitPageEditor* editor);
    // 1, 0 (the clip cannot be reset) or -2.
    INT Setup(UINT coordResX, UINT coordResY, UINT deviceResX, UINT deviceResY, PetitPageEditor* editor);
    // Builds the wireframe of `geometry` and paints it: 1, 0 (nothing to
    // paint) or -1.
    INT PaintGeometry(Geometry& geometry, const Transform* pathTransform, bool inclusive);

    PDLEditCoreIF* Core() const { return core_; }
    PDLFigurePaint* Painter() const { return paint_; }

    BYTE abort = 0;

private:
    INT PaintWireframe(const Transform* pathTransform, bool inclusive);
    INT Paint(Path& path, PetitPageEditor& editor, Geometry& clone, const Transform* transform,
              PDLCloneableObject* stroke, Geometry* outline);
    INT SetSource(Brush* brush, bool mask, const Transform* pathTransform, PetitPageEditor& editor);
    INT SetPatternSource(PatternBrush& brush, bool mask, PetitPageEditor& editor);
    INT FastRectangle(Path& path, Geometry& clone, const Transform* transform, PetitPageEditor& editor,
                      bool* handled);
    void FreeStreams();

    INT* figureStream_ = nullptr;
    UINT figureCount_ = 0;
    double* wireframe_ = nullptr;
    UINT wireframeCount_ = 0;
    PDLWireframe* wire_ = nullptr;
    PDLFigurePaint* paint_ = nullptr;
    PDLStrokeOrganizer* stroker_ = nullptr;
    PDLEditCoreIF* core_ = nullptr;
    PatternIntegrator* pattern_ = nullptr;
};

class ClipCoordinator : public PDLUnClonableData {
public:
    ~ClipCoordinator() override;
    // 1; 2 when the clip leaves nothing to paint; 0 or -1 on failure.
    INT SetupForPath(PDLFigureDivision& division, Path& path, PetitPageEditor& editor);
    // Ownership passes; -1 (and the geometry deleted) on failure.
    INT AddGeometry(Geometry* geometry);
    // 1 done, 2 the clip is empty, 0 the editor is not recording, -1 failure.
    INT Apply(PetitPageEditor& editor);
    static INT ResetClip(PetitPageEditor& editor);

    double left = 0, top = 0, width = 0, height = 0;  // device pixels

private:
    PdlList geometries_;
};
