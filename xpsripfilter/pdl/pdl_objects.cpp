/*
 * Builds, copies, flattens and releases the tree of a path: geometries hold figures, figures hold
 * segments, and each list element is a wrapper that owns its object. Clones are deep, so a copy
 * can be changed or deleted without touching its source. The Add methods pass ownership in and the
 * Take methods pass it out, keeping the counts in step with the lists. Flattening runs down from
 * geometry to figure to segment and leaves the points in the segments.
 */
#include "xpsripfilter/pdl/pdl_objects.h"

#include <cstring>

namespace {

// Null in gives null out, but so does a failed clone; a caller that must tell them apart compares
// the result with the source.
template <class T>
T* CloneOrNull(const T* object)
{
    return object != nullptr ? static_cast<T*>(object->Clone()) : nullptr;
}

template <class T>
void DeleteOwned(T*& object)
{
    if (object != nullptr) PdlDelete(object);
    // Cleared so that a later call, such as the destructor's after DropTransform, finds nothing to
    // delete.
    object = nullptr;
}

}  // namespace

// A wrapper around null is copied as a wrapper around null; only a failed copy of a real object
// makes the result null.
template <class T>
ListWrapper<T>* ListWrapper<T>::Clone() const
{
    T* copy = CloneOrNull(object);
    if (object != nullptr && copy == nullptr) return nullptr;
    auto* wrapper = PdlNew<ListWrapper<T>>(copy);
    // No wrapper took the copied object, so it has to be deleted here.
    if (wrapper == nullptr && copy != nullptr) PdlDelete(copy);
    return wrapper;
}

// The Clone body is visible only in this source file, so the wrappers used elsewhere are
// instantiated here for the linker.
template class ListWrapper<Segment>;
template class ListWrapper<Figure>;
template class ListWrapper<Geometry>;

// ---- segments ------------------------------------------------------------------

Segment::~Segment()
{
    // This is the array that flattening handed over, or the one CopyFrom allocated.
    if (points != nullptr) PdlFree(points);
}

// Expects a fresh destination: its points pointer is overwritten without being freed. Points
// already computed are copied too, so the clone of a flattened segment need not be flattened
// again.
bool Segment::CopyFrom(const Segment& s)
{
    endX = s.endX;
    endY = s.endY;
    stroked = s.stroked;
    kind = s.kind;
    absolute = s.absolute;
    if (s.points != nullptr && s.count > 0) {
        // The count is in doubles, so 8 bytes each; a line's 4 doubles take 32 bytes.
        points = static_cast<double*>(PdlAlloc(s.count * 8, kPdlScratchFlags));
        if (points == nullptr) {
            ReportMemPoolGetError();
            return false;
        }
        std::memcpy(points, s.points, s.count * 8);
        count = s.count;
    }
    return true;
}

Line* Line::Clone() const
{
    Line* copy = PdlNew<Line>();
    // A copy whose points could not be allocated is dropped whole, so callers get a complete line
    // or null.
    if (copy != nullptr && !copy->CopyFrom(*this)) {
        PdlDelete(copy);
        return nullptr;
    }
    return copy;
}

bool Line::CloneInto(Segment** out) const
{
    *out = Clone();
    return *out != nullptr;
}

Arc* Arc::Clone() const
{
    Arc* copy = PdlNew<Arc>();
    if (copy == nullptr) return nullptr;
    if (!copy->CopyFrom(*this)) {
        PdlDelete(copy);
        return nullptr;
    }
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->rotation = rotation;
    copy->largeArc = largeArc;
    copy->sweep = sweep;
    return copy;
}

bool Arc::CloneInto(Segment** out) const
{
    *out = Clone();
    return *out != nullptr;
}

// ---- figures -------------------------------------------------------------------

Figure* Figure::Clone() const
{
    Figure* copy = PdlNew<Figure>();
    if (copy == nullptr) return nullptr;
    copy->filled = filled;
    copy->closed = closed;
    copy->startX = startX;
    copy->startY = startY;
    // Copied as it stands because the segments bring their flattened points along.
    copy->flattenedCount = flattenedCount;
    for (PdlList::Node* n = segments.First(); n != nullptr; n = n->next) {
        PDLCloneableObject* element = n->element->Clone();
        // An element that was cloned but not appended belongs to no list yet, so it is deleted
        // separately from the copy.
        if (element == nullptr || copy->segments.Append(element) < 0) {
            // A copy missing segments would draw another shape.
            if (element != nullptr) PDLCloneableObject::Delete(element);
            PdlDelete(copy);
            return nullptr;
        }
    }
    // The elements went straight into the list, past the counting in AddSegment, so the count is
    // set here.
    copy->segmentCount = segmentCount;
    return copy;
}

// On success the figure owns the segment. On -1 it still belongs to the caller.
int Figure::AddSegment(Segment* segment)
{
    auto* wrapper = PdlNew<SegmentObject>(segment);
    if (wrapper == nullptr) return -1;
    if (segments.Append(wrapper) < 0) {
        // Detached first, so that deleting the wrapper does not take the caller's segment with it.
        wrapper->object = nullptr;
        PdlDelete(wrapper);
        return -1;
    }
    ++segmentCount;
    return 1;
}

// The caller becomes the owner of the returned segment. Null means that the list is empty, or that
// the wrapper held nothing.
Segment* Figure::TakeFirstSegment()
{
    auto* wrapper = static_cast<SegmentObject*>(segments.FirstElement());
    if (wrapper == nullptr) return nullptr;
    Segment* segment = wrapper->object;
    wrapper->object = nullptr;
    segments.RemoveFirst();
    PdlDelete(wrapper);
    --segmentCount;
    return segment;
}

bool Figure::Flatten(double sx, double sy)
{
    // A segment stores only its end, so its start is carried along: first the figure's start
    // point, then the end of the segment before.
    double x = startX, y = startY;
    for (PdlList::Node* n = segments.First(); n != nullptr; n = n->next) {
        Segment* s = static_cast<SegmentObject*>(n->element)->object;
        const bool hadPoints = s->points != nullptr;
        double ex = x, ey = y;
        if (!s->Flatten(x, y, &ex, &ey, sx, sy)) return false;
        if (!hadPoints) {
            x = ex;
            y = ey;
        }
        // Adds up doubles, not points: two lines contribute 8.
        flattenedCount += static_cast<INT>(s->count);
    }
    return true;
}

// ---- geometries ----------------------------------------------------------------

Geometry::~Geometry()
{
    DeleteOwned(figures);
    DeleteOwned(transform);
}

Geometry* Geometry::Clone() const
{
    Geometry* copy = PdlNew<Geometry>();
    if (copy == nullptr) return nullptr;
    copy->coordResX = coordResX;
    copy->coordResY = coordResY;
    copy->deviceResX = deviceResX;
    copy->deviceResY = deviceResY;
    copy->fillRule = fillRule;
    copy->flattenedCount = flattenedCount;
    // A copy missing figures or its transform would draw another shape.
    if (figures != nullptr) {
        copy->figures = figures->Clone();
        // The source's counts are taken over only after its list has been copied, so a copy
        // without figures keeps its own initial counts.
        if (copy->figures == nullptr) {
            PdlDelete(copy);
            return nullptr;
        }
        copy->figureCount = figureCount;
        copy->segmentCount = segmentCount;
    }
    copy->transform = CloneOrNull(transform);
    if (transform != nullptr && copy->transform == nullptr) {
        PdlDelete(copy);
        return nullptr;
    }
    return copy;
}

// The figure must not be null, and becomes the geometry's on success; on -1 the caller keeps it.
int Geometry::AddFigure(Figure* figure)
{
    if (figures == nullptr) {
        figures = PdlNew<PdlList>();
        if (figures == nullptr) return -1;
    }
    auto* wrapper = PdlNew<FigureObject>(figure);
    if (wrapper == nullptr) return -1;
    if (figures->Append(wrapper) < 0) {
        wrapper->object = nullptr;
        PdlDelete(wrapper);
        return -1;
    }
    ++figureCount;
    // Reads the figure's count at this moment, so segments should be added to the figure before
    // the figure is added here.
    segmentCount += figure->segmentCount;
    return 1;
}

// Undoes AddFigure for the first figure: the caller owns the result, and both counts go down.
Figure* Geometry::TakeFigure()
{
    if (figures == nullptr) return nullptr;
    auto* wrapper = static_cast<FigureObject*>(figures->FirstElement());
    if (wrapper == nullptr) return nullptr;
    Figure* figure = wrapper->object;
    wrapper->object = nullptr;
    figures->RemoveFirst();
    PdlDelete(wrapper);
    --figureCount;
    // Takes off what the figure holds now, which matches what was added as long as its segments
    // have not changed in between.
    if (figure != nullptr) segmentCount -= figure->segmentCount;
    return figure;
}

// The list keeps its figure and the caller owns the copy. Null stands for no figure as well as for
// a failed copy.
Figure* Geometry::CloneFirstFigure() const
{
    if (figures == nullptr) return nullptr;
    auto* wrapper = static_cast<const FigureObject*>(figures->FirstElement());
    return wrapper != nullptr ? CloneOrNull(wrapper->object) : nullptr;
}

// The geometry forgets the transform without deleting it, so the caller must release it;
// CopyTransform leaves it in place instead.
Transform* Geometry::TakeTransform()
{
    Transform* t = transform;
    transform = nullptr;
    return t;
}

Transform* Geometry::CopyTransform() const { return CloneOrNull(transform); }

void Geometry::DropTransform() { DeleteOwned(transform); }

bool Geometry::Flatten(double scaleX, double scaleY)
{
    double fx = 1, fy = 1;
    // The transform's scale is passed on so that arcs are stepped for their final size. An arc of
    // radius 100 under a scale of 2 is stepped as radius 200, in steps of 1 degree instead of 3,
    // while its points stay untransformed.
    if (transform != nullptr) transform->GetScaleFactors(&fx, &fy);
    // A geometry without figures has nothing to flatten and counts as success.
    if (figures == nullptr) return true;
    for (PdlList::Node* n = figures->First(); n != nullptr; n = n->next) {
        Figure* f = static_cast<FigureObject*>(n->element)->object;
        // Stops at the first failure; segments flattened before it keep their points.
        if (!f->Flatten(fx * scaleX, fy * scaleY)) return false;
        flattenedCount += f->flattenedCount;
    }
    return true;
}

// ---- brushes -------------------------------------------------------------------

Brush::~Brush() { DeleteOwned(transform); }

// Fills in the part shared by all brushes and expects a destination without a transform, since the
// pointer is overwritten.
bool Brush::CopyBrush(const Brush& s)
{
    kind = s.kind;
    one = s.one;
    opacity = s.opacity;
    patternResX = s.patternResX;
    patternResY = s.patternResY;
    transform = CloneOrNull(s.transform);
    // False only when the source has a transform and its copy failed; a source without one is
    // fine.
    return (transform != nullptr) == (s.transform != nullptr);
}

SolidColorBrush::~SolidColorBrush() { DeleteOwned(color); }

SolidColorBrush* SolidColorBrush::Clone() const
{
    SolidColorBrush* copy = PdlNew<SolidColorBrush>();
    if (copy == nullptr) return nullptr;
    const bool brushOk = copy->CopyBrush(*this);
    copy->color = CloneOrNull(color);
    // A copy that lost its transform or its colour is no copy.
    if (!brushOk || (copy->color != nullptr) != (color != nullptr)) {
        PdlDelete(copy);
        return nullptr;
    }
    return copy;
}

bool SolidColorBrush::CloneInto(Brush** out) const
{
    *out = Clone();
    return *out != nullptr;
}

// The planes are raw blocks, so they go back through PdlFree; the transform is left to the base
// destructor.
PatternBrush::~PatternBrush()
{
    if (colorPlane != nullptr) PdlFree(colorPlane);
    if (alphaPlane != nullptr) PdlFree(alphaPlane);
}

// ---- paths ---------------------------------------------------------------------

Path::~Path()
{
    DeleteOwned(opacityMask);
    DeleteOwned(geometry);
    DeleteOwned(clips);
    DeleteOwned(stroke);
    DeleteOwned(fill);
    DeleteOwned(transform);
    DeleteOwned(rule);
}

Path* Path::Clone() const
{
    Path* copy = PdlNew<Path>();
    if (copy == nullptr) return nullptr;
    copy->coordResX = coordResX;
    copy->coordResY = coordResY;
    copy->deviceResX = deviceResX;
    copy->deviceResY = deviceResY;
    copy->opacity = opacity;
    copy->geometry = CloneOrNull(geometry);
    if (clips != nullptr) {
        copy->clips = clips->Clone();
        // The count follows the list, because CloneClipGeometry checks its index against it.
        copy->clipCount = copy->clips != nullptr ? clipCount : 0;
    }
    copy->stroke = CloneOrNull(stroke);
    copy->fill = CloneOrNull(fill);
    copy->opacityMask = CloneOrNull(opacityMask);
    copy->transform = CloneOrNull(transform);
    copy->rule = CloneOrNull(rule);
    return copy;
}

// Works as AddFigure does: the list is created on first use, and the geometry changes hands only
// when 1 is returned.
int Path::AddClipGeometry(Geometry* g)
{
    if (clips == nullptr) {
        clips = PdlNew<PdlList>();
        if (clips == nullptr) return -1;
    }
    auto* wrapper = PdlNew<GeometryObject>(g);
    if (wrapper == nullptr) return -1;
    if (clips->Append(wrapper) < 0) {
        wrapper->object = nullptr;
        PdlDelete(wrapper);
        return -1;
    }
    ++clipCount;
    return 1;
}

// Indexes start at 0. The caller owns the copy, and an index outside the list gives null.
Geometry* Path::CloneClipGeometry(INT index) const
{
    if (clips == nullptr || index < 0 || index >= clipCount) return nullptr;
    PdlList::Node* n = clips->First();
    for (INT i = 0; i < index && n != nullptr; ++i) n = n->next;
    return n != nullptr ? CloneOrNull(static_cast<const GeometryObject*>(n->element)->object) : nullptr;
}

// The caller owns the copy; null means no stroke or a failed clone.
PDLCloneableObject* Path::CopyStroke() const { return CloneOrNull(stroke); }

Transform* Path::CopyTransform() const { return CloneOrNull(transform); }

void Path::DropTransform() { DeleteOwned(transform); }

VisualGraphic::~VisualGraphic() { DeleteOwned(owned); }

// Deletes whatever is still held, so a geometry or figure passed on elsewhere has to be detached
// from its field first.
GeometryCreator::~GeometryCreator()
{
    DeleteOwned(geometry);
    DeleteOwned(figure);
}
