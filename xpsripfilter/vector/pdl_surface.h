// The drawing surface through which the vector layer's polygons reach the
// display-list engine: a petit page of one device rectangle at 600 dpi that
// takes paths (a brush image, an optional mask image and opacity, and
// geometries of straight-line figures in device pixels) and gives back its
// picture as an image buffer.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/records/vector_types.h"

class PetitPageEditor;
class PageRasterMemory;
class PDLFigureDivision;
class Path;
class Figure;
class Geometry;

namespace zepvector {
class Vector_PolygonComponent;
}
namespace zepxps {
class RasterRowMark;
}

class PdlSurface {
public:
    // Each value rounded half up in magnitude (R(2.5) = 3, R(-2.5) = -2);
    // null when the surface or its editor cannot be set up.
    static PdlSurface* Create(double width, double height, double left, double top);
    // Draws the pending path, then starts one painted with the brush image at
    // (x, y), masked by the mask image and the opacity. The surface takes
    // both images. rule: OR painting; mono: grey brushes.
    static bool BeginPath(PdlSurface* surface, ImageBuffer* brush, ImageBuffer* mask, bool rule, bool mono,
                          double opacity, double x, double y);
    static bool BeginPathFlagged(PdlSurface* surface, ImageBuffer* brush, ImageBuffer* mask, INT flag, bool mono,
                                 double opacity, double x, double y)
    {
        return BeginPath(surface, brush, mask, flag != 0, mono, opacity, x, y);
    }
    static void BeginGeometry(PdlSurface* surface, bool evenOdd);
    static void BeginFigure(PdlSurface* surface, double x, double y);
    static bool LineTo(PdlSurface* surface, double x, double y);
    // A clone of the source's geometry becomes a clip of the target's path.
    static bool AppendGeometryToPath(PdlSurface* source, PdlSurface* target);
    // The picture, or null after a failed draw, render or playback, or
    // without the opaque flag when no path was begun.
    static ImageBuffer* Rasterize(PdlSurface* surface, bool opaque, bool mono);
    static void Release(PdlSurface** slot);

    // Makes the vector layer's polygons draw through surfaces.
    static void InstallDrawCalls();

    ~PdlSurface();
    PdlSurface(const PdlSurface&) = delete;
    PdlSurface& operator=(const PdlSurface&) = delete;

    INT Width() const { return width_; }
    INT Height() const { return height_; }
    INT Left() const { return left_; }
    INT Top() const { return top_; }

private:
    PdlSurface() = default;
    template <class T, class... A>
    friend T* PdlNew(A&&...);

    bool DrawPending();
    void CloseFigure();
    void Adopt(ImageBuffer* image);

    PetitPageEditor* editor_ = nullptr;  // heap
    PDLFigureDivision* division_ = nullptr;
    Path* path_ = nullptr;
    Figure* figure_ = nullptr;
    Geometry* geometry_ = nullptr;
    PdlRasterHolder* raster_ = nullptr;
    INT width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    bool drawFailed_ = false;
    std::vector<ImageBuffer*> images_;
    // The last brush image and its place, for a geometry begun without a
    // path; it is one of this surface's images, so it goes with them.
    ImageBuffer* lastBrush_ = nullptr;
    double lastX_ = 0, lastY_ = 0;
};

// The component drawn through a surface of (width x dpiX / 96) x (height x
// dpiY / 96) device pixels at (left, top), colour or mono. *outX and *outY are
// 0; *image is the picture or null (a failed draw or an empty component). A
// surface that cannot be had for a non-empty size gives
// kResultPageRasterFailed.
ResultPair RasterizeComponentAtResolution(zepvector::Vector_PolygonComponent& component, INT* outX, INT* outY,
                                          bool mono, ImageBuffer** image, double width, double height, double dpiX,
                                          double dpiY, double left, double top);

// The composite drawn through one surface over its bounds.
ImageBuffer* RasterizePolygonComposite(zepvector::Vector_PolygonComponent& composite, bool mono);

// Takes the page raster's memory into *memory (without one, into a block
// kept between pages and reused while pages do not grow), lets the
// composite draw itself onto it and answers it in *image (not owning the
// raster memory). With the bounds flag the raster covers the composite's
// bounds within the page. A raster that cannot be allocated fails the page:
// *image null and the code kResultPageRasterFailed. With a mark, `started`
// (when given) is handed the raster before the first component is drawn,
// and the mark follows the rows the drawing has finished.
ResultPair RasterizePage(zepvector::Vector_PolygonComponent& composite, INT* outX, INT* outY, bool mono,
                                    bool boundsFlag, ImageBuffer** image, double width, double height,
                                    double resolutionX, double resolutionY, PageRasterMemory* memory = nullptr,
                                    zepxps::RasterRowMark* finished = nullptr,
                                    const std::function<void(BYTE* raster)>* started = nullptr);
inline constexpr uint32_t kResultPageRasterFailed = 0x8007000E;  // E_OUTOFMEMORY
