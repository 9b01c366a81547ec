// The one pixel container of the render filter: a pooled header with a
// colour (4 bytes per pixel, C M Y K) or grey (1 byte) plane, an optional
// alpha plane, its resolution, opacity and alpha kind, and flags that say who
// owns the plane memory.
#pragma once

#include <vector>

#include "platform/base/types.h"

struct ImagePlane {
    INT width = 0;
    INT height = 0;
    INT bytesPerPixel = 0;  // 4 colour, 1 grey or alpha
    BYTE* data = nullptr;   // rows top to bottom, no gap between rows
};

enum ImageAlphaKind : INT {
    AlphaOpaque = 0,
    AlphaBinary = 1,
    AlphaGraded = 2,
    AlphaUnclassified = 3,
};

// The display-list engine's raster holder, whose planes a buffer can borrow.
struct PdlRasterHolder {
    ImagePlane* colorPlane = nullptr;
    ImagePlane* alphaPlane = nullptr;
};

// Plane data with no ownership flag set comes from the general heap as
// new BYTE[] and goes back with delete[]; with planesCalloced it comes from
// calloc and goes back with free.
struct ImageBuffer {
    BYTE orComposite;
    double originX;
    double originY;
    PdlRasterHolder* sourceRaster;
    ImagePlane* alphaPlane;
    ImagePlane* colorPlane;
    double resolutionX;
    double resolutionY;
    INT alphaKind;
    BYTE constantAlpha;
    double opacity;
    std::vector<void*> sideList;
    BYTE planesInPool12;
    BYTE planesInPool9;
    BYTE planesInImageMemory;
    BYTE planesNotOwned;
    BYTE uniform;
    BYTE planesCalloced;

    // Creators adopt the data without copying; null when pool 10 has no
    // memory. A plane record that cannot be allocated raises std::bad_alloc.
    static ImageBuffer* CreateColor(BYTE* colorData, BYTE* alphaData, INT width, INT height);
    static ImageBuffer* CreateGray(BYTE* grayData, BYTE* alphaData, INT width, INT height);
    static ImageBuffer* CreateSinglePixel(BYTE* alpha);
    // Width x height with a value plane of valueBytes (4, 1, or 0 for none)
    // and, when asked, an alpha plane, both of shared image memory and
    // uncleared: for callers that write every byte. Null when the size is
    // negative or too large or memory is short.
    static ImageBuffer* CreateUncleared(INT width, INT height, INT valueBytes, bool withAlpha);
    // The same with every byte 0, from the C heap: a large plane is a fresh
    // mapping there, whose pages are only faulted in where they are written.
    static ImageBuffer* CreateCleared(INT width, INT height, INT valueBytes, bool withAlpha);
    // The buffer owns the holder; the planes stay the holder's.
    static ImageBuffer* CreateFromPlanes(PdlRasterHolder* holder);

    static void Init(ImageBuffer* buffer, ImagePlane* alphaPlane, ImagePlane* colorPlane);
    static bool Delete(ImageBuffer** slot);
    static void DestroyPlanes(ImageBuffer* buffer);
    static bool SetConstantOpacity(ImageBuffer* buffer, double opacity);

    // Colour plane first, then alpha plane, else 0.
    static INT Width(const ImageBuffer* buffer);
    static INT Height(const ImageBuffer* buffer);
    static INT BytesPerPixel(const ImageBuffer* buffer);
};

static_assert(alignof(ImageBuffer) == 8 && sizeof(ImageBuffer) % 8 == 0,
              "headers are bumped back to back in their pool and must stay aligned");

// Plane memory of output writers and masks.
void* AllocPool12(SIZE_T size);
void* AllocPool9(SIZE_T size);

// Frees both planes of a display-list raster but not the holder.
void FreePdlRaster(PdlRasterHolder* holder);
