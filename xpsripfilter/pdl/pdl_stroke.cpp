#include "xpsripfilter/pdl/pdl_stroke.h"

#include <cstring>

Stroke::~Stroke()
{
    if (brush != nullptr) PdlDelete(brush);
    if (dashes != nullptr) PdlFree(dashes);
}

Stroke* Stroke::Clone() const
{
    Stroke* copy = PdlNew<Stroke>();
    if (copy == nullptr) return nullptr;
    copy->dashCap = dashCap;
    copy->dashOffset = dashOffset;
    copy->endCap = endCap;
    copy->startCap = startCap;
    copy->join = join;
    copy->miterLimit = miterLimit;
    copy->thickness = thickness;
    if (brush != nullptr) {
        copy->brush = brush->Clone();
        if (copy->brush == nullptr) {
            PdlDelete(copy);
            return nullptr;
        }
    }
    if (dashes != nullptr && dashCount > 0) {
        copy->dashes = static_cast<double*>(PdlAlloc(dashCount * 8, kPdlScratchFlags));
        if (copy->dashes == nullptr) {
            ReportMemPoolGetError();
            PdlDelete(copy);
            return nullptr;
        }
        std::memcpy(copy->dashes, dashes, dashCount * 8);
        copy->dashCount = dashCount;
    }
    return copy;
}

INT PDLStrokeOrganizer::StrokePath(Geometry** result, const Stroke&, const double*, UINT)
{
    *result = nullptr;
    return -2;
}
