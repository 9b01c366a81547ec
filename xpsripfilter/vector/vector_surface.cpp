/*
 * Routes drawing through one shared table pointer, which starts at do-nothing calls and is never
 * null.
 */
#include "xpsripfilter/vector/vector_surface.h"

namespace zepvector {
namespace {

void NoGeometry(PdlSurface*, bool) {}
void NoPoint(PdlSurface*, double, double) {}

constexpr PdlSurfaceDrawCalls kDrawNothing = {NoGeometry, NoPoint, NoPoint};
const PdlSurfaceDrawCalls* g_calls = &kDrawNothing;

}  // namespace

// Only the pointer is kept, so the table must outlive its use.
void SetPdlSurfaceDrawCalls(const PdlSurfaceDrawCalls* calls) { g_calls = calls != nullptr ? calls : &kDrawNothing; }

const PdlSurfaceDrawCalls& SurfaceDrawCalls() { return *g_calls; }

}  // namespace zepvector
