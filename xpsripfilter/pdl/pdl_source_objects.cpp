/*
 * Builds the reference-counted objects behind gradients and image patterns. A gradient copies its
 * stops into its own block, while an image takes over the planes handed to it and describes each
 * as one band of full height. Both work out flagWord once, at creation, and free their blocks on
 * destruction.
 */
#include "xpsripfilter/pdl/pdl_source_objects.h"

#include <algorithm>
#include <cstring>

PdlGradientObject::~PdlGradientObject()
{
    if (stops != nullptr) PdlFree(stops);
}

PdlGradientObject* PdlGradientObject::Create(const PdlGradientStop* stops, INT count)
{
    // The upper limit also keeps the byte size well inside the allocator's 32 bits.
    if (count < 0 || count > 0x100000 || (count > 0 && stops == nullptr)) return nullptr;
    PdlGradientObject* g = PdlNew<PdlGradientObject>();
    if (g == nullptr) return nullptr;
    if (count > 0) {
        g->stops = static_cast<PdlGradientStop*>(PdlAlloc(static_cast<UINT>(count * sizeof(PdlGradientStop)), 0));
        if (g->stops == nullptr) {
            ReportMemPoolGetError();
            PdlDelete(g);
            return nullptr;
        }
        std::memcpy(g->stops, stops, count * sizeof(PdlGradientStop));
    }
    g->stopCount = count;
    // A gradient without stops counts as opaque too, since all_of is true for an empty range.
    g->flagWord = std::all_of(stops, stops + count, [](const PdlGradientStop& s) { return s.alpha == 0xFF; }) ? 1 : 0;
    return g;
}

PdlImageSource::~PdlImageSource()
{
    if (colourPlane_ != nullptr) PdlFree(colourPlane_);
    if (alphaPlane_ != nullptr) PdlFree(alphaPlane_);
}

PdlImageSource* PdlImageSource::Create(INT width, INT height, bool grey, BYTE* colourPlane, BYTE* alphaPlane,
                                       double opacity)
{
    PdlImageSource* s = width > 0 && height > 0 && (colourPlane != nullptr || alphaPlane != nullptr)
                            ? PdlNew<PdlImageSource>()
                            : nullptr;
    // Bad dimensions end here as well, so the caller gives up the planes whatever the outcome.
    if (s == nullptr) {
        if (colourPlane != nullptr) PdlFree(colourPlane);
        if (alphaPlane != nullptr) PdlFree(alphaPlane);
        return nullptr;
    }
    s->width = width;
    s->height = height;
    s->colourPlane_ = colourPlane;
    s->alphaPlane_ = alphaPlane;
    s->colourBand_ = PdlImageBand{nullptr, height, colourPlane};
    s->alphaBand_ = PdlImageBand{nullptr, height, alphaPlane};
    s->image.width = width;
    s->image.height = height;
    s->image.kind = grey ? 1 : 0;
    // The image points at bands inside this same object, so it is valid only as long as the object
    // lives.
    s->image.colorBands = &s->colourBand_;
    s->image.alphaBands = alphaPlane != nullptr ? &s->alphaBand_ : nullptr;
    s->opacity = opacity;
    s->flagWord = alphaPlane == nullptr && opacity >= 0.9999999 ? 1 : 0;
    return s;
}
