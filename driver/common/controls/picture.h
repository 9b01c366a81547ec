#pragma once
// Pictures of the controls: bitmap resources (DIBs) of a module turned
// into device bitmaps, and drawn with magenta (255, 0, 255) transparent.

#include "driver/common/controls/colour_adjustment.h"
#include "platform/memory/memory.h"
#include "platform/ui/palette.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

namespace ze::controls {

// A control's block (movable memory whose handle is in window slot 0),
// locked for one message; false when the window has none.
template <typename T>
class LockedBlock {
 public:
  explicit LockedBlock(HWND w)
      : handle_(reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0))),
        data_(handle_ ? static_cast<T*>(GlobalLock(handle_)) : nullptr) {}
  ~LockedBlock() {
    if (data_) GlobalUnlock(handle_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  T* operator->() const { return data_; }
  T& operator*() const { return *data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL handle_;
  T* data_;
};

// A colour copy of a bitmap handle's picture (a monochrome one keeps black
// and white), with its size and bit depth; null for an unknown handle.
HBITMAP CopyPictureBitmap(HANDLE bitmap, int* width, int* height, int* bitsPerPixel = nullptr);

// The entries of a DIB's colour table: its colours-used value (at most
// 2^bits below 9 bits), else 2, 16 or 256 for 1-, 4- and 8-bit pictures and
// none for deeper ones; never more than `available` bytes after the header
// hold.
size_t DibColourCount(const BITMAPINFOHEADER& h, size_t available);

// The resource's DIB as a colour bitmap of its size, its colour table
// adjusted when `adjust` is given; null when the id is missing or the
// header, table and bits do not fit the resource. `bitsPerPixel` gets the
// DIB's.
HBITMAP LoadResourcePicture(HMODULE module, int id, int* width, int* height, const ColorAdjustment* adjust = nullptr,
                            int* bitsPerPixel = nullptr);
// A palette of the resource DIB's colour table (adjusted when `adjust` is
// given); null for a picture without a table or one that does not fit.
HPALETTE ResourcePicturePalette(HMODULE module, int id, const ColorAdjustment* adjust = nullptr);
// On a palette device that cannot show `colour`: a palette of the device's
// entries with the colour in the middle one (reserved), for drawing in
// exactly that colour (PALETTEINDEX of the middle entry once realized);
// null on a true-colour device or when the device holds the colour.
HPALETTE CreateColourPalette(HDC dc, COLORREF colour);
// The palette realized into the window's DC: the device entries changed,
// after which the window is repainted whole (0 without a palette).
UINT RealizeInWindow(HWND window, HPALETTE palette);

// An 8-bit resource DIB as a DIB section with its colour 0 replaced by
// `colour0` (the button face, a strip's ink); null when the id is missing or
// the header and bits do not fit the resource.
HBITMAP LoadPictureWithColour0(HMODULE module, int id, COLORREF colour0, int* width, int* height);
// The same with palette entry `index` (0..255) replaced.
HBITMAP LoadPictureWithColour(HMODULE module, int id, int index, COLORREF colour, int* width, int* height);
// A monochrome mask of the picture (white where it is magenta) and a copy
// white there, each of the picture's size.
struct TransparentPicture {
  HBITMAP mask = nullptr, masked = nullptr;
  int width = 0, height = 0;
  TransparentPicture(HBITMAP picture, int width, int height);
  ~TransparentPicture();
  TransparentPicture(const TransparentPicture&) = delete;
  TransparentPicture& operator=(const TransparentPicture&) = delete;
  // Source (sx, sy, sw, sh) into (x, y, w, h): the mask by MERGEPAINT, then
  // the copy by SRCAND, against a white background and black text colour.
  void Draw(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh) const;
};

// A picture of the module fitted to a rectangle: plain (AND-blitted from its
// top-left), or transparent (magenta keeps the screen) in pieces by style
// (-1 the sheet with shadow edges, 0-2 with a page-turn corner, 3 whole,
// 4-7 with a strip from an edge); `edge` is the shadow's width.
void DrawPaperSheetBitmap(HMODULE module, HDC dc, int id, const RECT& r, int edge, int style, bool transparent);

}  // namespace ze::controls
