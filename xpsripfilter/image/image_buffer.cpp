/*
 * Builds, measures and tears down image buffers, each a pooled header pointing to a colour or grey
 * plane and an alpha plane. The creators end in Init, which clears the ownership flags; a creator
 * that allocates its own planes sets its flag afterwards. From then on those flags pick both the
 * allocator for a new plane and the way plane data is released, so they must match where the data
 * came from. A buffer made over a raster holder leaves its planes to the holder's release instead.
 */
#include "xpsripfilter/image/image_buffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_buffer_memory.h"

namespace {

ImagePlane* NewPlane(BYTE* data, INT width, INT height, INT bytesPerPixel)
{
    // Only the record is allocated here; the data pointer is stored as given, so record and data
    // are released separately.
    return new ImagePlane{width, height, bytesPerPixel, data};
}

ImageBuffer* NewHeader()
{
    MemPool* pool = GetMemPool(kPoolImageHeaders);
    if (pool == nullptr) return nullptr;
    void* p = MemPoolAlloc(pool, sizeof(ImageBuffer));
    if (p == nullptr) return nullptr;
    // Placement new constructs the vector member, which Init later swaps and therefore needs
    // alive. The scalar fields hold nothing usable until Init has run.
    return new (p) ImageBuffer;
}

ImageBuffer* CreateWithPlanes(ImagePlane* alpha, ImagePlane* color)
{
    ImageBuffer* buffer = NewHeader();
    if (buffer == nullptr) {
        // Only the records go. The pixel data stays with the caller, which is why CreateOwnPlanes
        // can still release its blocks after a null result.
        delete alpha;
        delete color;
        return nullptr;
    }
    ImageBuffer::Init(buffer, alpha, color);
    return buffer;
}

ImageBuffer* CreateTwoPlanes(BYTE* colorData, INT colorBytes, BYTE* alphaData, INT width, INT height)
{
    ImagePlane* color = colorData != nullptr ? NewPlane(colorData, width, height, colorBytes) : nullptr;
    ImagePlane* alpha = nullptr;
    try {
        alpha = alphaData != nullptr ? NewPlane(alphaData, width, height, 1) : nullptr;
    } catch (...) {
        // The colour record has no other owner yet, so it would leak if the alpha record cannot be
        // allocated.
        delete color;
        throw;
    }
    return CreateWithPlanes(alpha, color);
}

// Releases plane data the way the buffer's ownership flags say it was had.
void FreePlaneData(const ImageBuffer* buffer, BYTE* data)
{
    if (data == nullptr) return;
    // The order of these tests is the same as in AllocPlaneData, so a buffer with several flags
    // set still frees through the source it allocated from. planesNotOwned counts only when no
    // other flag is set.
    if (buffer->planesInPool12) {
        if (MemPool* pool = PeekMemPool(kPoolLargeImagePlanes)) MemPoolFree(data, pool);
    } else if (buffer->planesInPool9) {
        if (MemPool* pool = PeekMemPool(kPoolImagePlanes)) MemPoolFree(data, pool);
    } else if (buffer->planesInImageMemory) {
        FreeImageMemoryBlock(data);
    } else if (buffer->planesCalloced) {
        std::free(data);
    } else if (!buffer->planesNotOwned) {
        delete[] data;
    }
}

BYTE* AllocPlaneData(const ImageBuffer* buffer, SIZE_T size)
{
    if (buffer->planesInPool12) return static_cast<BYTE*>(AllocPool12(size));
    if (buffer->planesInPool9) return static_cast<BYTE*>(AllocPool9(size));
    if (buffer->planesInImageMemory) return static_cast<BYTE*>(AllocImageMemoryBlock(size));
    // Cleared memory is not needed here because the caller fills the plane; malloc is enough,
    // since FreePlaneData returns it with free. A size of 0 asks for one byte, so that null can
    // only mean failure.
    if (buffer->planesCalloced) return static_cast<BYTE*>(std::malloc(size == 0 ? 1 : size));
    return new (std::nothrow) BYTE[size == 0 ? 1 : size];
}

void DestroyPlane(const ImageBuffer* buffer, ImagePlane*& plane)
{
    if (plane == nullptr) return;
    FreePlaneData(buffer, plane->data);
    delete plane;
    plane = nullptr;
}

// opacity x 255, truncated toward zero, low 8 bits.
BYTE OpacityByte(double opacity)
{
    const double v = opacity * 255.0;
    // The bound lies just under the largest 64-bit integer, about 9.22e18, so the cast below is
    // defined; NaN and infinities give 0 as well. Values out of range wrap rather than clamp: 0.5
    // gives 127, but 1.5 gives 382 and so 126.
    if (!std::isfinite(v) || v >= 9.0e18 || v <= -9.0e18) return 0;
    return static_cast<BYTE>(static_cast<long long>(v) & 0xFF);
}

const ImagePlane* SizePlane(const ImageBuffer* buffer)
{
    if (buffer == nullptr) return nullptr;
    return buffer->colorPlane != nullptr ? buffer->colorPlane : buffer->alphaPlane;
}

}  // namespace

ImageBuffer* ImageBuffer::CreateColor(BYTE* colorData, BYTE* alphaData, INT width, INT height)
{
    return CreateTwoPlanes(colorData, 4, alphaData, width, height);
}

ImageBuffer* ImageBuffer::CreateGray(BYTE* grayData, BYTE* alphaData, INT width, INT height)
{
    return CreateTwoPlanes(grayData, 1, alphaData, width, height);
}

namespace {

// Width x height planes from `allocate` (bytes -> memory) under a new header
// whose ownership flag `flag` names them; null, the planes given back through
// `release`, when any part cannot be had.
template <class Allocate, class Release>
ImageBuffer* CreateOwnPlanes(INT width, INT height, INT valueBytes, bool withAlpha, Allocate allocate, Release release,
                             BYTE ImageBuffer::*flag)
{
    if (width < 0 || height < 0) return nullptr;
    // Two non-negative 32-bit sizes cannot overflow a 64-bit product.
    const unsigned long long pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    // Dividing by 8 leaves room for 4 bytes per pixel plus the extra byte below without SIZE_T
    // overflow.
    if (pixels > (~static_cast<SIZE_T>(0)) / 8) return nullptr;
    const SIZE_T n = static_cast<SIZE_T>(pixels);
    // The added byte keeps the request above zero even for an empty image.
    BYTE* value = valueBytes > 0 ? static_cast<BYTE*>(allocate(n * valueBytes + 1)) : nullptr;
    BYTE* alpha = withAlpha ? static_cast<BYTE*>(allocate(n + 1)) : nullptr;
    ImageBuffer* b = nullptr;
    if ((valueBytes <= 0 || value != nullptr) && (!withAlpha || alpha != nullptr)) {
        try {
            b = valueBytes == 4 ? ImageBuffer::CreateColor(value, alpha, width, height)
                                : ImageBuffer::CreateGray(value, alpha, width, height);
        } catch (const std::bad_alloc&) {
            b = nullptr;
        }
    }
    // Reached with none, one or both blocks allocated; both release functions accept null.
    if (b == nullptr) {
        release(value);
        release(alpha);
        return nullptr;
    }
    // Set last because Init, run inside the creator, clears the flags. Without it the planes would
    // go back through delete[].
    b->*flag = 1;
    return b;
}

}  // namespace

ImageBuffer* ImageBuffer::CreateUncleared(INT width, INT height, INT valueBytes, bool withAlpha)
{
    // Page-sized brush and layer planes come back to the same few sizes, which
    // the shared image memory keeps mapped between them.
    return CreateOwnPlanes(width, height, valueBytes, withAlpha, AllocImageMemoryBlock, FreeImageMemoryBlock,
                           &ImageBuffer::planesInImageMemory);
}

ImageBuffer* ImageBuffer::CreateCleared(INT width, INT height, INT valueBytes, bool withAlpha)
{
    return CreateOwnPlanes(
        width, height, valueBytes, withAlpha, [](SIZE_T bytes) { return std::calloc(bytes, 1); },
        [](void* p) { std::free(p); }, &ImageBuffer::planesCalloced);
}

ImageBuffer* ImageBuffer::CreateSinglePixel(BYTE* alpha)
{
    ImagePlane* plane = alpha != nullptr ? NewPlane(alpha, 1, 1, 1) : nullptr;
    return CreateWithPlanes(plane, nullptr);
}

ImageBuffer* ImageBuffer::CreateFromPlanes(PdlRasterHolder* holder)
{
    ImageBuffer* buffer = NewHeader();
    if (buffer == nullptr) return nullptr;
    // Init sees no planes and would leave the alpha kind opaque, so the planes and the kind are
    // set after it. The records are shared with the holder, not copied.
    Init(buffer, nullptr, nullptr);
    buffer->sourceRaster = holder;
    if (holder != nullptr) {
        buffer->colorPlane = holder->colorPlane;
        buffer->alphaPlane = holder->alphaPlane;
    }
    buffer->alphaKind = AlphaUnclassified;
    return buffer;
}

void ImageBuffer::Init(ImageBuffer* buffer, ImagePlane* alphaPlane, ImagePlane* colorPlane)
{
    buffer->orComposite = 0;
    buffer->originX = 0.0;
    buffer->originY = 0.0;
    buffer->sourceRaster = nullptr;
    buffer->alphaPlane = alphaPlane;
    buffer->colorPlane = colorPlane;
    buffer->resolutionX = 96.0;
    buffer->resolutionY = 96.0;
    // A buffer without alpha is opaque at once; with alpha the kind stays open until somebody
    // classifies it.
    buffer->alphaKind = alphaPlane != nullptr ? AlphaUnclassified : AlphaOpaque;
    buffer->constantAlpha = 0;
    buffer->opacity = 1.0;
    // Swapping with an empty vector also gives back the capacity, which clear would keep.
    std::vector<void*>().swap(buffer->sideList);
    buffer->planesInPool12 = 0;
    buffer->planesInPool9 = 0;
    buffer->planesInImageMemory = 0;
    buffer->planesNotOwned = 0;
    buffer->uniform = 0;
    buffer->planesCalloced = 0;
}

bool ImageBuffer::Delete(ImageBuffer** slot)
{
    if (slot == nullptr || *slot == nullptr) return false;
    ImageBuffer* buffer = *slot;
    DestroyPlanes(buffer);
    // The header was built by placement new in pool memory, so its destructor is called by hand
    // and the memory goes back to the pool, never through delete.
    buffer->~ImageBuffer();
    if (MemPool* pool = PeekMemPool(kPoolImageHeaders)) MemPoolFree(buffer, pool);
    *slot = nullptr;
    return true;
}

void ImageBuffer::DestroyPlanes(ImageBuffer* buffer)
{
    if (buffer == nullptr) return;
    if (buffer->sourceRaster != nullptr) {
        // This frees the plane records and their data. The buffer's own pointers name the same
        // records, so they are cleared and not destroyed a second time.
        FreePdlRaster(buffer->sourceRaster);
        delete buffer->sourceRaster;
        buffer->sourceRaster = nullptr;
        // The planes were the holder's.
        buffer->colorPlane = nullptr;
        buffer->alphaPlane = nullptr;
    } else {
        DestroyPlane(buffer, buffer->colorPlane);
        DestroyPlane(buffer, buffer->alphaPlane);
    }
    std::vector<void*>().swap(buffer->sideList);
}

bool ImageBuffer::SetConstantOpacity(ImageBuffer* buffer, double opacity)
{
    // Plane memory that is someone else's cannot take a new plane.
    if (buffer == nullptr || buffer->planesNotOwned) return false;
    const INT width = Width(buffer);
    const INT height = Height(buffer);
    if (width < 0 || height < 0) return false;
    const SIZE_T size = static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height);
    // Taken from the same source as the buffer's other planes, because one set of flags governs
    // the release of both. Until the new plane is complete the buffer is unchanged, so a failure
    // leaves it as it was.
    BYTE* data = AllocPlaneData(buffer, size);
    if (data == nullptr) return false;
    std::memset(data, OpacityByte(opacity), size);
    ImagePlane* plane;
    try {
        plane = NewPlane(data, width, height, 1);
    } catch (...) {
        FreePlaneData(buffer, data);
        throw;
    }
    // An existing alpha record carries no data (the callers' rule); replace it.
    if (buffer->alphaPlane != nullptr) DestroyPlane(buffer, buffer->alphaPlane);
    buffer->alphaPlane = plane;
    // The plane is marked constant and graded whatever the value, even for an opacity of 1.
    buffer->constantAlpha = 1;
    buffer->alphaKind = AlphaGraded;
    return true;
}

INT ImageBuffer::Width(const ImageBuffer* buffer)
{
    const ImagePlane* p = SizePlane(buffer);
    return p != nullptr ? p->width : 0;
}

INT ImageBuffer::Height(const ImageBuffer* buffer)
{
    const ImagePlane* p = SizePlane(buffer);
    return p != nullptr ? p->height : 0;
}

INT ImageBuffer::BytesPerPixel(const ImageBuffer* buffer)
{
    const ImagePlane* p = SizePlane(buffer);
    return p != nullptr ? p->bytesPerPixel : 0;
}

void* AllocPool12(SIZE_T size) { return MemPoolAlloc(GetMemPool(kPoolLargeImagePlanes), size); }

void* AllocPool9(SIZE_T size) { return MemPoolAlloc(GetMemPool(kPoolImagePlanes), size); }
