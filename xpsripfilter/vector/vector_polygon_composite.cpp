/*
 * Draws a group of components, either straight onto the page or into a layer of its own that is
 * then cut by clips and faded by mask and opacity. Children are painted in list order and deleted
 * as soon as they are done, so a composite can be drawn only once. Each child draws itself through
 * DrawOntoPage or DrawOntoLayer, whose default versions render a layer and pick the compose
 * routine by its kind of alpha. Nested groups charge their layers to one budget per thread, which
 * a GroupLayerBudget::Scope opens and closes.
 */
#include "xpsripfilter/vector/vector_polygon_composite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/vector_render_support.h"

namespace zepvector {
namespace {

struct ImageDeleter {
    // Delete wants the address of a pointer; unique_ptr hands its pointer over by value, so that
    // is the address of the local copy.
    void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

struct SurfaceDeleter {
    void operator()(PdlSurface* surface) const { PdlSurface::Release(&surface); }
};
using Surface = std::unique_ptr<PdlSurface, SurfaceDeleter>;

// The rounded span of the bounds; equal rounded edges give 1.
INT BoundsSpan(double lo, double hi)
{
    // Only an exact zero is raised to 1, so that a shape lying within one rounded position still
    // gets a row or column.
    const INT n = PixelSpan(lo, hi);
    return n == 0 ? 1 : n;
}

// A w x h group layer: alpha cleared (transparent), values cleared too so
// that nothing stale reaches a kernel that reads them. Most of a page-sized
// layer is never painted; its pages stay untouched.
ImageBuffer* NewGroupLayer(INT w, INT h, bool mono)
{
    // A null result from here is reported by RenderToLayer as out of memory.
    if (w <= 0 || h <= 0) return nullptr;
    return ImageBuffer::CreateCleared(w, h, mono ? 1 : 4, true);
}


void Indent(std::ostream& out, int indent)
{
    for (int i = 0; i < indent; ++i) out << "  ";
}

void Comment(std::ostream& out, int indent, const std::string& text)
{
    Indent(out, indent);
    out << "<!--" << text << "-->\n";
}

void Tag(std::ostream& out, int indent, const std::string& text)
{
    Indent(out, indent);
    out << '<' << text << ">\n";
}

// Take keeps used at or below limit while a scope is active, so limit - used cannot wrap. With a
// limit of 100 and 70 used, a request for 40 is refused because only 30 are left, and used stays
// 70.
struct BudgetState {
    bool active = false;
    size_t limit = 0, used = 0;
    bool refused = false;
};
thread_local BudgetState t_budget;

}  // namespace

// Scopes do not stack: a second one on the same thread overwrites the first, and its end switches
// the budget off. Refused() has to be read before the scope ends, since the destructor clears the
// flag.
GroupLayerBudget::Scope::Scope(size_t limitBytes) { t_budget = {true, limitBytes, 0, false}; }
GroupLayerBudget::Scope::~Scope() { t_budget = {}; }

bool GroupLayerBudget::Take(size_t bytes)
{
    if (!t_budget.active) return true;
    if (bytes > t_budget.limit - t_budget.used) {
        t_budget.refused = true;
        return false;
    }
    t_budget.used += bytes;
    return true;
}

// Clamped because a composite may outlive the scope that charged it; used is then 0 and an
// unclamped subtraction would wrap.
void GroupLayerBudget::Give(size_t bytes) { t_budget.used -= std::min(bytes, t_budget.used); }

bool GroupLayerBudget::Refused() { return t_budget.refused; }

// Owns the component from the call on and deletes it when it cannot be stored. The bounds are read
// once, here, so the component should have its final bounds before it is added.
bool Vector_PolygonComposite::AddComponent(Vector_PolygonComposite* composite, Vector_PolygonComponent* component)
{
    if (!composite->components.PushBack(component)) {
        delete component;
        return false;
    }
    if (component->minX < composite->minX) composite->minX = component->minX;
    if (component->minY < composite->minY) composite->minY = component->minY;
    if (component->maxX > composite->maxX) composite->maxX = component->maxX;
    if (component->maxY > composite->maxY) composite->maxY = component->maxY;
    return true;
}

Vector_PolygonComposite::~Vector_PolygonComposite()
{
    DeleteChildren();
    // The charge lasts as long as the composite, not just as long as its layer. Nested composites
    // have given back their own share in DeleteChildren by now.
    GroupLayerBudget::Give(layerBytes_);
}

void Vector_PolygonComposite::DeleteChildren()
{
    // Children that were already drawn are null here, which delete accepts. The destructor may run
    // this again after AddToSurface, so it relies on Free leaving an empty list.
    for (Vector_PolygonComponent* child : components) delete child;
    components.Free();
}

ImageBuffer* Vector_PolygonComposite::RasterizeToImage(bool mono) { return RasterizePolygonComposite(*this, mono); }

bool Vector_PolygonComposite::FillIntoSurface(PdlSurface* surface, bool mono)
{
    for (Vector_PolygonComponent*& child : components) {
        // The child's result is ignored: one that fails to draw is dropped and the rest still go
        // onto the surface.
        child->AddToSurface(surface, mono);
        delete child;
        child = nullptr;
    }
    components.Free();
    return true;
}

void Vector_PolygonComponent::ComposeByKind(ImageBuffer& page, const ImageBuffer& layer)
{
    // The OR mark is tested first and so overrides the alpha kind. Whatever is neither opaque nor
    // binary takes the graded routine.
    if (layer.orComposite != 0) {
        ComposeOntoPageOr(page, layer);
    } else if (layer.alphaKind == AlphaOpaque) {
        ComposeOntoPageOpaque(page, layer);
    } else if (layer.alphaKind == AlphaBinary) {
        ComposeOntoPageBinaryAlpha(page, layer);
    } else {
        ComposeOntoPageAlpha(page, layer);
    }
}

// Inside a group a watermark's OR mark has no effect.
void Vector_PolygonComponent::ComposeOntoGroupByKind(ImageBuffer& group, const ImageBuffer& layer)
{
    if (layer.alphaKind == AlphaOpaque) {
        ComposeOntoLayerOpaque(group, layer);
    } else if (layer.alphaKind == AlphaBinary) {
        ComposeOntoLayerBinaryAlpha(group, layer);
    } else {
        ComposeOntoLayerAlpha(group, layer);
    }
}

ResultPair Vector_PolygonComponent::DrawThrough(double originX, double originY, bool mono, ImageBuffer& target,
                                                void (*compose)(ImageBuffer&, const ImageBuffer&))
{
    ImageBuffer* raw = nullptr;
    const ResultPair status = RenderToLayer(originX, originY, mono, &raw);
    // Wrapped before the status is looked at, so a layer handed out along with an error is freed
    // as well.
    Image layer(raw);
    // Success without a layer means there is nothing to paint, and the target stays as it is.
    if (status.code == 0 && layer) compose(target, *layer);
    return status;
}

ResultPair Vector_PolygonComponent::DrawOntoLayer(double originX, double originY, bool mono, ImageBuffer& group)
{
    return DrawThrough(originX, originY, mono, group, ComposeOntoGroupByKind);
}

ResultPair Vector_PolygonComponent::DrawOntoPage(double originX, double originY, bool mono, ImageBuffer& page)
{
    return DrawThrough(originX, originY, mono, page, ComposeByKind);
}

namespace {

// The first page row that a child may paint: its bounds' top, or its clip
// bounds' where a leaf works over those, less the row a thin component's
// coverage moves up and a row for rounding.
LONG FirstRowTouched(const Vector_PolygonComponent& child, double originY)
{
    // With minY = 100.7 and originY = 20 the top lies at 80.7, which floors to 80 and gives row 78
    // after the margin.
    double top = child.minY;
    if (const auto* leaf = dynamic_cast<const Vector_MultiPolygons*>(&child); leaf != nullptr && !leaf->clips.Empty())
        top = std::min(top, leaf->clipBounds.minY);
    const double row = std::floor(top - originY) - 2;
    if (!(row > 0)) return 0;  // NaN too
    // Compared as doubles before the cast, because converting a value too large for LONG is
    // undefined. A child without geometry has minY = DBL_MAX and ends up at kAllRows, so it holds
    // no row back.
    return row < static_cast<double>(zepxps::RasterRowMark::kAllRows) ? static_cast<LONG>(row)
                                                                        : zepxps::RasterRowMark::kAllRows;
}

}  // namespace

ResultPair Vector_PolygonComposite::RenderOntoPage(double originX, double originY, ImageBuffer* page, bool mono,
                                                   zepxps::RasterRowMark* finished)
{
    // firstRows[i]: the first row children i .. end may touch.
    std::vector<LONG> firstRows;
    if (finished != nullptr) {
        try {
            firstRows.assign(components.Size() + 1, zepxps::RasterRowMark::kAllRows);
        } catch (const std::bad_alloc&) {
            finished = nullptr;  // the rows are final when the page ends
        }
        // Runs from the back so that each entry is the minimum over its own child and all later
        // ones. First rows of 50, 10 and 200 become 10, 10, 200, followed by the kAllRows seed.
        for (size_t i = components.Size(); finished != nullptr && i-- > 0;) {
            const Vector_PolygonComponent* child = components[i];
            firstRows[i] = child == nullptr ? firstRows[i + 1]
                                            : std::min(firstRows[i + 1], FirstRowTouched(*child, originY));
        }
    }
    size_t index = 0;
    for (Vector_PolygonComponent*& child : components) {
        // Raised before the child draws: neither this child nor a later one reaches the rows
        // above. The seed entry is never raised, so the rows below the last mark are left to the
        // caller.
        if (finished != nullptr) finished->Raise(firstRows[index]);
        ++index;
        if (child == nullptr) continue;
        const ResultPair status = child->DrawOntoPage(originX, originY, mono, *page);
        // The failing child and those after it stay in the list for the destructor.
        if (status.code != 0) return status;
        // Deleting at once keeps memory down to the children still waiting, and a nested composite
        // returns its layer charge before the next child starts.
        delete child;
        child = nullptr;
    }
    components.Free();
    return {0, 0};
}

ResultPair Vector_PolygonComposite::RenderToLayer(double originX, double originY, bool mono, ImageBuffer** out)
{
    *out = nullptr;
    const INT w = BoundsSpan(minX, maxX), h = BoundsSpan(minY, maxY);
    // Nested groups hold their layers at once: past the page's budget the
    // page fails rather than the process growing without bound.
    const size_t perPixel = mono ? 2 : 5;  // value and alpha planes
    // A colour layer of 2000 by 3000 has 6,000,000 pixels and is charged 30,000,000 bytes. A
    // product that does not fit is charged as SIZE_MAX instead of a small wrapped number.
    const size_t pixels = w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
    const size_t bytes = pixels > SIZE_MAX / perPixel ? SIZE_MAX : pixels * perPixel;
    // A nonzero layerBytes_ means the charge was already taken, so a repeated call does not count
    // it twice.
    if (pixels > 0 && layerBytes_ == 0) {
        if (!GroupLayerBudget::Take(bytes)) return {kResultOutOfMemory, 0};
        layerBytes_ = bytes;
    }
    Image group(NewGroupLayer(w, h, mono));
    if (!group) return {kResultOutOfMemory, 0};
    // The layer starts on a rounded position, expressed relative to the page origin that the
    // children are given too.
    group->originX = RoundPosition(minX) - originX;
    group->originY = RoundPosition(minY) - originY;

    for (Vector_PolygonComponent*& child : components) {
        if (child == nullptr) continue;
        const ResultPair status = child->DrawOntoLayer(originX, originY, mono, *group);
        if (status.code != 0) return status;
        delete child;
        child = nullptr;
    }
    components.Free();

    // Clips stay with the composite; only their coverage is used here.
    for (Vector_PolygonComponent* clip : clips) {
        ImageBuffer* raw = nullptr;
        const ResultPair status = clip->RenderToLayer(originX, originY, mono, &raw);
        Image clipLayer(raw);
        if (status.code != 0) return status;
        // A clip that yields no layer cuts nothing.
        if (clipLayer) IntersectAlphaWithMask(*group, *clipLayer);
    }

    if (opacityMask != nullptr) {
        Image mask(zeprip::RenderBrushImageAlpha(opacityMask, minX, minY, maxX, maxY));
        if (!mask) return {kResultBrushImageFailed, 0};
        mask->originX = minX - originX;
        mask->originY = minY - originY;
        // Opacity goes in together with the mask, so the branch below must not apply it again.
        if (!MultiplyAlphaByMask(*group, *mask, opacity)) return {kResultOutOfMemory, 0};
    } else if (opacity != 1.0 && !MultiplyAlphaByOpacity(*group, opacity)) {
        return {kResultOutOfMemory, 0};
    }
    // Children, clips, mask and opacity can all leave partial alpha, so the parent has to take the
    // graded compose routine.
    group->alphaKind = AlphaGraded;
    *out = group.release();
    return {0, 0};
}

bool Vector_PolygonComposite::AddToSurface(PdlSurface* target, bool mono)
{
    const INT w = BoundsSpan(minX, maxX), h = BoundsSpan(minY, maxY);
    Surface flat(PdlSurface::Create(w, h, minX, minY));
    if (!flat) {
        // The children are used up on this path too, as they are when FillIntoSurface succeeds.
        DeleteChildren();
        return false;
    }
    FillIntoSurface(flat.get(), mono);
    Image image(PdlSurface::Rasterize(flat.get(), false, mono));
    flat.reset();
    // Children that drew nothing leave nothing to paint.
    if (!image) return true;
    Image mask;
    if (opacityMask != nullptr) mask.reset(zeprip::RenderBrushImageAlpha(opacityMask, minX, minY, maxX, maxY));
    // Read before release() empties the pointer in the next statement; from then on neither image
    // nor mask is freed here.
    const INT iw = ImageBuffer::Width(image.get()), ih = ImageBuffer::Height(image.get());
    PdlSurface::BeginPath(target, image.release(), mask.release(), false, mono, opacity, minX, minY);
    if (!AttachClipGeometries(clips, target, mono)) return false;
    PdlSurface::BeginGeometry(target, true);
    // The rectangle takes its size from the image, not from maxX and maxY: with minX = 10.3 and an
    // image 5 pixels wide, the right edge is 15.3. Three lines are sent, and the side back to the
    // start is not among them.
    PdlSurface::BeginFigure(target, minX, minY);
    PdlSurface::LineTo(target, minX + iw, minY);
    PdlSurface::LineTo(target, minX + iw, minY + ih);
    PdlSurface::LineTo(target, minX, minY + ih);
    return true;
}

bool Vector_PolygonComposite::DumpMarkup(int indent, std::ostream& out)
{
    Comment(out, indent, "Canvas's #Clip: " + std::to_string(clips.Size()) + " ");
    int depth = indent;
    // Each clip opens a Canvas of its own around the next, so that the nested clips act together.
    // Two clips at indent 0 open at depths 0 and 1, the group itself sits at depth 2, and the
    // closing loop writes depths 1 and 0.
    for (Vector_PolygonComponent* clip : clips) {
        Tag(out, depth, "Canvas");
        clip->WriteGeometryMarkup("Canvas.Clip", depth + 1, out);
        ++depth;
    }
    Comment(out, depth, "Canvas's Clip ");
    Indent(out, depth);
    out << "<Canvas Opacity=\"" << opacity << "\">\n";
    if (opacityMask != nullptr) {
        Tag(out, depth + 1, "Canvas.OpacityMask");
        opacityMask->DumpMarkup(minX, minY, maxX, maxY, u"", depth + 2, out);
        Tag(out, depth + 1, "/Canvas.OpacityMask");
    }
    // Drawing empties the list, so the children show up only in a dump made before rendering.
    for (Vector_PolygonComponent* child : components)
        if (child != nullptr) child->DumpMarkup(depth + 1, out);
    Tag(out, depth, "/Canvas");
    Comment(out, depth, "Canvas's Clip ");
    while (depth > indent) Tag(out, --depth, "/Canvas");
    Comment(out, indent, "Canvas's Clip ");
    return true;
}

}  // namespace zepvector
