// The least of the display-list engine's raster release that image buffers
// need: the engine's raster planes are plane records from new with data from
// new BYTE[]. The display-list engine replaces this with its own allocators.
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_buffer.h"

namespace {

void FreeRasterPlane(ImagePlane*& plane)
{
    if (plane == nullptr) return;
    if (plane == kMemPoolFailureMarker) {
        ReportNullPointerFree();
    } else {
        delete[] plane->data;
        delete plane;
    }
    plane = nullptr;
}

}  // namespace

void FreePdlRaster(PdlRasterHolder* holder)
{
    if (holder == nullptr) return;
    FreeRasterPlane(holder->colorPlane);
    FreeRasterPlane(holder->alphaPlane);
}
