#include "xpsripfilter/vector/image_tile_copy.h"

#include <algorithm>
#include <cstring>

#include "xpsripfilter/pdl/image_sample_mapping.h"

namespace zeprip {
namespace {

enum class Family { kColor, kMono, kAlpha };

const BYTE kOpaqueSource[4] = {255, 255, 255, 255};

struct Plane {
  BYTE* data = nullptr;
  long long width = 0, height = 0;
  INT bytes = 1;
};

// A scaled image's plane: pixel (row, column) lies at row * rowStride +
// column * pixelStep pixels from data. A whole image has steps (width, 1);
// the constant 255 (0, 0); a strip stands for its repetition across the
// other axis without being expanded: a row (0, 1), a column (1, 0).
struct Source {
  const BYTE* data = nullptr;
  long long width = 0, height = 0;
  INT rowStride = 0, pixelStep = 0;
  long long firstRow = 0, firstColumn = 0;  // of a window
  long long rows = 0, columns = 0;          // of a window: what it holds
  long long Offset(long long row, long long column) const {
    return (row - firstRow) * rowStride + (column - firstColumn) * pixelStep;
  }
};

bool DestinationPlane(ImageBuffer* d, Family f, Plane* p) {
  if (!d) return false;
  const ImagePlane* plane = f == Family::kAlpha ? d->alphaPlane : d->colorPlane;
  const INT bytes = f == Family::kColor ? 4 : 1;
  if (!plane || !plane->data || plane->bytesPerPixel != bytes || plane->width <= 0 || plane->height <= 0) return false;
  *p = {plane->data, plane->width, plane->height, bytes};
  return true;
}

// Null data when the image's plane does not have the scaled size: nothing
// is drawn from it.
Source SourcePlane(const ScaledTileImage& s, Family f) {
  Source src;
  src.width = s.size.x.size;
  src.height = s.size.y.size;
  const ImagePlane* plane = s.image ? (f == Family::kAlpha ? s.image->alphaPlane : s.image->colorPlane) : nullptr;
  const INT bytes = f == Family::kColor ? 4 : 1;
  if (!plane || !plane->data || plane->bytesPerPixel != bytes) {
    src.data = kOpaqueSource;
    return src;
  }
  if (s.window) {
    if (s.firstColumn < 0 || s.firstColumn + plane->width > src.width || s.firstRow < 0 ||
        s.firstRow + plane->height > src.height)
      return src;
    src.rowStride = plane->width, src.pixelStep = 1, src.firstRow = s.firstRow, src.firstColumn = s.firstColumn;
    src.rows = plane->height, src.columns = plane->width;
  } else if (plane->width == src.width && plane->height == src.height) {
    src.rowStride = plane->width, src.pixelStep = 1;
  } else if (plane->height == 1 && plane->width == src.width) {
    src.pixelStep = 1;
  } else if (plane->width == 1 && plane->height == src.height) {
    src.rowStride = 1;
  } else {
    return src;
  }
  src.data = plane->data;
  return src;
}

// A tile piece along one axis, in the traversal order of its mirror code:
// image span [start, start + length) of the scaled image, placed at dest.
struct AxisPiece {
  long long start = 0, length = 0, dest = 0;
};

enum class PieceKind { kLeading, kFull, kTrailing };

// near and far are the margins in traversal order: a mirrored axis counts
// from the image's far edge.
AxisPiece MakePiece(PieceKind kind, const TileAxis& axis, const ScaledSpan& span, bool mirrored, long long fullSize,
                    long long fullDest, long long planeExtent) {
  const long long nearM = mirrored ? span.farMargin : span.nearMargin;
  const long long farM = mirrored ? span.nearMargin : span.farMargin;
  switch (kind) {
    case PieceKind::kLeading: {
      const long long shorten = axis.trail < 0 ? axis.trail : 0;
      return {span.size - farM - axis.lead, axis.lead + shorten, 0};
    }
    case PieceKind::kFull: return {nearM, fullSize, fullDest};
    case PieceKind::kTrailing: return {nearM, axis.trail, planeExtent - axis.trail};
  }
  return {};
}

void CopyTile(const Plane& dst, INT rows, INT columns, BYTE* to, const BYTE* from, INT stride, INT mirror) {
  if (dst.bytes == 4) {
    CopyTile32(rows, static_cast<INT>(dst.width), columns, to, from, stride, mirror);
  } else {
    CopyTile8(rows, static_cast<INT>(dst.width), columns, to, from, stride, mirror);
  }
}

// sourceIndex: the pixel offset of the piece's first source pixel in
// traversal order.
void CopyRows(const Plane& dst, const Source& src, long long rows, long long columns, long long dx, long long dy,
              long long sourceIndex, INT mirror) {
  BYTE* to = dst.data + (dy * dst.width + dx) * dst.bytes;
  const BYTE* from = src.data + sourceIndex * dst.bytes;
  const size_t rowBytes = static_cast<size_t>(dst.width) * dst.bytes;
  const INT r = static_cast<INT>(rows), c = static_cast<INT>(columns);
  if (src.pixelStep == 1 && src.rowStride == 0) {
    // A repeated row: every destination row is the same (a vertical mirror
    // changes nothing).
    for (INT i = 0; i < r; ++i) CopyTile(dst, 1, c, to + i * rowBytes, from, 1, mirror);
  } else if (src.pixelStep == 0 && src.rowStride == 1) {
    // A repeated column: each destination row is one pixel throughout.
    const bool upward = mirror == kMirrorY || mirror == kMirrorXY;
    for (INT i = 0; i < r; ++i) {
      const BYTE* pixel = from + static_cast<size_t>(upward ? r - 1 - i : i) * dst.bytes;
      BYTE* row = to + i * rowBytes;
      if (dst.bytes == 1) {
        std::memset(row, pixel[0], static_cast<size_t>(c));
      } else {
        for (INT x = 0; x < c; ++x) std::memcpy(row + 4 * static_cast<size_t>(x), pixel, 4);
      }
    }
  } else {
    CopyTile(dst, r, c, to, from, src.rowStride, mirror);
  }
}

void CopyPiece(const Plane& dst, const Source& src, AxisPiece x, AxisPiece y, INT mirror) {
  if (!src.data) return;
  const long long p = src.width, q = src.height;
  // Only image pixels inside the scaled image are copied...
  long long sx = std::max(x.start, 0LL), dx = x.dest + (sx - x.start), cx = std::min(x.start + x.length, p) - sx;
  long long sy = std::max(y.start, 0LL), dy = y.dest + (sy - y.start), cy = std::min(y.start + y.length, q) - sy;
  // ...and only into the destination plane.
  if (dx < 0) sx -= dx, cx += dx, dx = 0;
  if (dy < 0) sy -= dy, cy += dy, dy = 0;
  cx = std::min(cx, dst.width - dx);
  cy = std::min(cy, dst.height - dy);
  if (cx <= 0 || cy <= 0) return;
  // The piece's first source pixel in traversal order: a mirrored axis
  // starts from the far end of its span.
  const bool mx = mirror == kMirrorX || mirror == kMirrorXY, my = mirror == kMirrorY || mirror == kMirrorXY;
  CopyRows(dst, src, cy, cx, dx, dy, src.Offset(my ? q - cy - sy : sy, mx ? p - cx - sx : sx), mirror);
}

// One row band: its leading column piece, the full columns, the trailing
// column piece, all of the band's row piece kind.
// The destination holds the layout's rows from `first` of a region
// `regionHeight` rows high.
void DrawBand(const TileLayout& layout, const std::vector<ScaledTileImage>& images, Family family, const Plane& dst,
              PieceKind rowKind, INT row, long long rowSize, long long rowDest, INT rowVariant, long long first,
              long long regionHeight) {
  const TileAxis& cols = layout.columns;
  INT column = 0;
  size_t previous = 0;
  const auto draw = [&](PieceKind columnKind, size_t variant, long long columnSize, long long columnDest) {
    previous = variant;
    const INT mirror = TileMirrorCode(layout, row, column++);
    if (variant >= images.size()) return;
    const ScaledTileImage& image = images[variant];
    const bool mx = mirror == kMirrorX || mirror == kMirrorXY, my = mirror == kMirrorY || mirror == kMirrorXY;
    AxisPiece y = MakePiece(rowKind, layout.rows, image.size.y, my, rowSize, rowDest, regionHeight);
    y.dest -= first;
    CopyPiece(dst, SourcePlane(image, family),
              MakePiece(columnKind, cols, image.size.x, mx, columnSize, columnDest, dst.width), y, mirror);
  };
  const INT firstColumnVariant = layout.columnVariant.empty() ? 0 : layout.columnVariant[0];
  if (cols.lead > 0) {
    const INT variant = rowKind == PieceKind::kFull ? rowVariant + firstColumnVariant : 0;
    draw(PieceKind::kLeading, static_cast<size_t>(variant), 0, 0);
  }
  long long dest = cols.lead;
  for (size_t j = 0; j < cols.tiles.size(); ++j) {
    draw(PieceKind::kFull, static_cast<size_t>(rowVariant + layout.columnVariant[j]), cols.tiles[j], dest);
    dest += cols.tiles[j];
  }
  if (cols.trail > 0) draw(PieceKind::kTrailing, previous, 0, 0);
}

void DrawTiled(const TileLayout& layout, const std::vector<ScaledTileImage>& images, ImageBuffer* destination,
               Family family, const TileRows* rows_) {
  Plane dst;
  if (!DestinationPlane(destination, family, &dst)) return;
  const long long first = rows_ ? rows_->first : 0, height = rows_ ? rows_->regionHeight : dst.height;
  const long long end = first + dst.height;
  const TileAxis& rows = layout.rows;
  const INT firstRowVariant = layout.rowVariant.empty() ? 0 : layout.rowVariant[0];
  INT row = 0;
  if (rows.lead > 0)
    DrawBand(layout, images, family, dst, PieceKind::kLeading, row++, 0, 0, firstRowVariant, first, height);
  long long dest = rows.lead;
  for (size_t i = 0; i < rows.tiles.size(); ++i) {
    // Tile rows wholly outside the destination's rows draw nothing.
    if (dest < end && dest + rows.tiles[i] > first)
      DrawBand(layout, images, family, dst, PieceKind::kFull, row, rows.tiles[i], dest, layout.rowVariant[i], first,
               height);
    ++row;
    dest += rows.tiles[i];
  }
  if (rows.trail > 0)
    DrawBand(layout, images, family, dst, PieceKind::kTrailing, row, 0, 0, firstRowVariant, first, height);
}

}  // namespace

bool SingleSpan(long long at, const ScaledSpan& span, long long planeExtent, long long* dest, long long* source,
                long long* count) {
  const long long c0 = at - span.nearMargin;
  const long long start = std::max({0LL, at, c0});
  const long long end = std::min(planeExtent, span.farMargin >= 0 ? c0 + span.size - span.farMargin : c0 + span.size);
  *dest = start;
  *source = start - c0;
  *count = end - start;
  return start < planeExtent && *source < span.size && *count > 0;
}

namespace {

// Clears the plane outside the rectangle of columns [x0, x1) and rows
// [y0, y1) (an empty rectangle: the whole plane).
void ClearOutside(const Plane& dst, long long x0, long long x1, long long y0, long long y1) {
  const size_t rowBytes = static_cast<size_t>(dst.width) * dst.bytes;
  if (x0 >= x1 || y0 >= y1) x0 = x1 = y0 = y1 = 0;
  std::memset(dst.data, 0, static_cast<size_t>(y0) * rowBytes);
  for (long long y = y0; y < y1; ++y) {
    BYTE* row = dst.data + static_cast<size_t>(y) * rowBytes;
    std::memset(row, 0, static_cast<size_t>(x0) * dst.bytes);
    std::memset(row + x1 * dst.bytes, 0, static_cast<size_t>(dst.width - x1) * dst.bytes);
  }
  std::memset(dst.data + static_cast<size_t>(y1) * rowBytes, 0, static_cast<size_t>(dst.height - y1) * rowBytes);
}

void DrawSingle(const TilePlacement& at, const ScaledTileImage& image, ImageBuffer* destination, Family family) {
  Plane dst;
  if (!DestinationPlane(destination, family, &dst)) return;
  const Source src = SourcePlane(image, family);
  long long dx, sx, cx, dy, sy, cy;
  if (!src.data || !SingleSpan(at.x, image.size.x, dst.width, &dx, &sx, &cx) ||
      !SingleSpan(at.y, image.size.y, dst.height, &dy, &sy, &cy)) {
    ClearOutside(dst, 0, 0, 0, 0);
    return;
  }
  // A window must hold what is drawn; the constant source stands for every
  // pixel.
  const bool windowed = image.window && src.data != kOpaqueSource;
  if (windowed && (sx < src.firstColumn || sx + cx > src.firstColumn + src.columns || sy < src.firstRow ||
                   sy + cy > src.firstRow + src.rows)) {
    ClearOutside(dst, 0, 0, 0, 0);
    return;
  }
  ClearOutside(dst, dx, dx + cx, dy, dy + cy);
  CopyRows(dst, src, cy, cx, dx, dy, src.Offset(sy, sx), kMirrorNone);
}

}  // namespace

INT TileMirrorCode(const TileLayout& layout, INT row, INT column) {
  const bool oddColumn = (layout.columns.parity + column) % 2 != 0;
  const bool oddRow = (layout.rows.parity + row) % 2 != 0;
  switch (layout.tileMode) {
    case kImageTileFlipX: return oddColumn ? kMirrorX : kMirrorNone;
    case kImageTileFlipY: return oddRow ? kMirrorY : kMirrorNone;
    case kImageTileFlipXY:
      if (!oddColumn) return oddRow ? kMirrorY : kMirrorNone;
      return oddRow ? kMirrorXY : kMirrorX;
    default: return kMirrorNone;
  }
}

void CopyTile32(INT rows, INT destinationStride, INT columns, BYTE* destination, const BYTE* source, INT sourceStride,
                INT mirror) {
  const size_t n = static_cast<size_t>(columns);
  for (INT r = 0; r < rows; ++r) {
    BYTE* to = destination + static_cast<size_t>(r) * destinationStride * 4;
    if (sourceStride == 0) {
      std::memset(to, source[0], n * 4);
      continue;
    }
    const bool upward = mirror == kMirrorY || mirror == kMirrorXY;
    const BYTE* from = source + static_cast<size_t>(upward ? rows - 1 - r : r) * sourceStride * 4;
    if (mirror == kMirrorX || mirror == kMirrorXY) {
      for (size_t i = 0; i < n; ++i) std::memcpy(to + 4 * i, from + 4 * (n - 1 - i), 4);
    } else {
      std::memcpy(to, from, n * 4);
    }
  }
}

void CopyTile8(INT rows, INT destinationStride, INT columns, BYTE* destination, const BYTE* source, INT sourceStride,
               INT mirror) {
  const size_t n = static_cast<size_t>(columns);
  for (INT r = 0; r < rows; ++r) {
    BYTE* to = destination + static_cast<size_t>(r) * destinationStride;
    if (sourceStride == 0) {
      std::memset(to, source[0], n);
      continue;
    }
    const bool upward = mirror == kMirrorY || mirror == kMirrorXY;
    const BYTE* from = source + static_cast<size_t>(upward ? rows - 1 - r : r) * sourceStride;
    if (mirror == kMirrorX || mirror == kMirrorXY) {
      std::reverse_copy(from, from + n, to);
    } else {
      std::memcpy(to, from, n);
    }
  }
}

void DrawTiledColor(const TileLayout& l, const std::vector<ScaledTileImage>& i, ImageBuffer* d, const TileRows* r) {
  DrawTiled(l, i, d, Family::kColor, r);
}
void DrawTiledMono(const TileLayout& l, const std::vector<ScaledTileImage>& i, ImageBuffer* d, const TileRows* r) {
  DrawTiled(l, i, d, Family::kMono, r);
}
void DrawTiledAlpha(const TileLayout& l, const std::vector<ScaledTileImage>& i, ImageBuffer* d, const TileRows* r) {
  DrawTiled(l, i, d, Family::kAlpha, r);
}

void DrawSingleColor(const TilePlacement& a, const ScaledTileImage& i, ImageBuffer* d) { DrawSingle(a, i, d, Family::kColor); }
void DrawSingleMono(const TilePlacement& a, const ScaledTileImage& i, ImageBuffer* d) { DrawSingle(a, i, d, Family::kMono); }
void DrawSingleAlpha(const TilePlacement& a, const ScaledTileImage& i, ImageBuffer* d) { DrawSingle(a, i, d, Family::kAlpha); }

}  // namespace zeprip
