#include "xpsripfilter/pdl/petit_rasterise.h"

#include <memory>
#include <new>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/pdl/band_painter.h"
#include "xpsripfilter/pdl/page_editor.h"
#include "xpsripfilter/pdl/pdl_page.h"

namespace {

struct PlaneDeleter {
    void operator()(ImagePlane* p) const
    {
        if (p == nullptr) return;
        delete[] p->data;
        delete p;
    }
};
using PlanePtr = std::unique_ptr<ImagePlane, PlaneDeleter>;

// A zero-filled plane; its size is computed in 64 bits and refused when it
// would not fit the address space.
PlanePtr NewPlane(INT width, INT height, INT bytesPerPixel)
{
    const unsigned long long size = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) *
                                    static_cast<unsigned long long>(bytesPerPixel);
    if (width <= 0 || height <= 0 || size / static_cast<unsigned long long>(height) / bytesPerPixel !=
                                         static_cast<unsigned long long>(width) ||
        size > static_cast<unsigned long long>(PTRDIFF_MAX)) {
        ReportMemPoolGetError();
        return nullptr;
    }
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[static_cast<size_t>(size)]());
    PlanePtr plane(new (std::nothrow) ImagePlane);
    if (!data || !plane) {
        ReportMemPoolGetError();
        return nullptr;
    }
    *plane = ImagePlane{width, height, bytesPerPixel, data.release()};
    return plane;
}

INT Play(PetitPageEditor& editor, INT colourMode, bool withAlpha, PdlRasterHolder** result)
{
    *result = nullptr;
    if (colourMode == -1) return -1;
    ZepPage* page = editor.Page();
    if (page == nullptr || page->layers == nullptr) return -1;
    Layers& layers = *page->layers;
    const INT width = editor.PageWidth(), height = editor.PageHeight();
    const INT bpp = colourMode == 1 ? 1 : 4;
    PlanePtr colour = NewPlane(width, height, bpp);
    if (!colour) return -1;
    PlanePtr alpha;
    if (withAlpha) {
        alpha = NewPlane(width, height, 1);
        if (!alpha) return -1;
    }
    // Bands follow each other down the page.
    INT row = 0;
    for (INT b = 0; b < layers.BandCount() && row < height; ++b) {
        LayerRecord& band = *layers.Band(b);
        const INT rows = std::min(band.rows > 0 ? band.rows : height, height - row);
        BandRaster raster;
        raster.data = colour->data + static_cast<size_t>(row) * width * bpp;
        raster.width = width;
        raster.height = rows;
        raster.stride = width * bpp;
        raster.bytesPerPixel = bpp;
        raster.alpha = alpha ? alpha->data + static_cast<size_t>(row) * width : nullptr;
        band.cursorState = 0;
        if (!PaintBand(band, raster, &page->objects)) return -1;
        row += rows;
    }
    std::unique_ptr<PdlRasterHolder> holder(new (std::nothrow) PdlRasterHolder);
    if (!holder) {
        ReportMemPoolGetError();
        return -1;
    }
    holder->colorPlane = colour.release();
    holder->alphaPlane = alpha.release();
    *result = holder.release();
    return 0;
}

}  // namespace

INT PetitPage::RasterizeWithAlpha(PetitPageEditor& editor, INT colourMode, PdlRasterHolder** result)
{
    return Play(editor, colourMode, true, result);
}

INT PetitPage::Rasterize(PetitPageEditor& editor, INT colourMode, PdlRasterHolder** result)
{
    return Play(editor, colourMode, false, result);
}
