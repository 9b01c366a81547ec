// The node of the render tree: components drawn as one unit. The page
// composite renders its children onto the page raster one by one; a canvas,
// a translucent path with fill and stroke, or a merged path group renders
// into a group layer that takes its clips, opacity and mask once; a visual
// brush's composite is flattened into one image. Every road consumes the
// children: each is deleted as soon as its output has been composed.
#pragma once

#include <iosfwd>
#include <new>

#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

// What the group layers of the page being drawn may hold at once, on this
// thread (the one that draws the page). A group whose layer would take the
// live layers past the limit fails with E_OUTOFMEMORY instead of
// allocating it. Without a scope there is no limit.
class GroupLayerBudget {
public:
    class Scope {
    public:
        explicit Scope(size_t limitBytes);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
    static bool Take(size_t bytes);
    static void Give(size_t bytes);
    // A group was refused since the scope began.
    static bool Refused();
};

class Vector_PolygonComposite final : public Vector_PolygonComponent {
public:
    // From the heap; null when memory is short.
    static Vector_PolygonComposite* Create() { return new (std::nothrow) Vector_PolygonComposite(); }
    // Grows the bounds by the component's and appends it (the composite owns
    // it from here). False, with the component deleted, when the list cannot
    // grow.
    static bool AddComponent(Vector_PolygonComposite* composite, Vector_PolygonComponent* component);

    Vector_PolygonComposite() = default;
    ~Vector_PolygonComposite() override;

    // The composite drawn through one surface over its bounds.
    ImageBuffer* RasterizeToImage(bool mono) override;
    // Every child added to the surface and deleted; true.
    bool FillIntoSurface(PdlSurface* surface, bool mono) override;
    // Child by child in document order onto the page raster; the first
    // failing child stops the page with its status. Before each child the
    // mark is raised to the first row that it or a later child may touch.
    ResultPair RenderOntoPage(double originX, double originY, ImageBuffer* page, bool mono,
                              zepxps::RasterRowMark* finished = nullptr) override;
    // The group layer of the bounds: children composed, then clips, mask and
    // opacity applied once.
    ResultPair RenderToLayer(double originX, double originY, bool mono, ImageBuffer** layer) override;
    bool DumpMarkup(int indent, std::ostream& stream) override;
    // Flattened into one image that the target's path paints as a rectangle.
    bool AddToSurface(PdlSurface* surface, bool mono) override;

    PoolPtrVector<Vector_PolygonComponent> components;  // owned, document order
    // Set for the group of a path whose merged children render together.
    uint8_t merged_group = 0;

private:
    void DeleteChildren();
    // The budget this composite's group layer holds until the composite
    // goes (its parent deletes it once the layer is composed).
    size_t layerBytes_ = 0;
};

}  // namespace zepvector
