/*
 * Turns bitmap resources into device bitmaps, DIB sections and palettes, and draws pictures with
 * magenta left out. The resource readers share one helper that gives a pointer into the module
 * itself; they check the header against the resource's size, then copy what they change. The
 * bitmaps and palettes returned are the caller's to delete, while a transparent picture builds its
 * mask and copy once and deletes them itself.
 */
#include "driver/common/controls/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/paint.h"

namespace ze::controls {
namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// Made from the screen DC, not a memory DC: a fresh memory DC holds a 1 x 1 monochrome bitmap, so
// a bitmap compatible with it would be monochrome too.
HBITMAP ColourBitmap(int w, int h) {
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  return b;
}

// The picture resource's bytes and size; null when the module has no such
// picture.
const BYTE* PictureBytes(HMODULE module, int id, DWORD* size) {
  *size = 0;
  // FindResourceW takes a null module as the program's own file, so without this test a picture
  // could come from the wrong place.
  if (!module) return nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) return nullptr;
  *size = SizeofResource(module, found);
  // The pointer leads into the loaded module: it needs no freeing, must not be written through,
  // and holds only while the module stays loaded.
  return static_cast<const BYTE*>(LockResource(loaded));
}

}  // namespace

// An 8-bit header claiming 300 colours gives 256; with only 400 bytes after the header, 400 / 4 =
// 100.
size_t DibColourCount(const BITMAPINFOHEADER& h, size_t available) {
  const int bits = h.biBitCount;
  size_t n = h.biClrUsed ? size_t(h.biClrUsed) : bits <= 8 ? size_t(1) << bits : 0;
  if (bits <= 8) n = std::min(n, size_t(1) << bits);
  return std::min(n, available / sizeof(RGBQUAD));
}

HBITMAP LoadResourcePicture(HMODULE module, int id, int* width, int* height, const ColorAdjustment* adjust,
                            int* bitsPerPixel) {
  DWORD size = 0;
  const BYTE* bytes = PictureBytes(module, id, &size);
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto& h = *reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  const int bits = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biWidth > 4096 ||
      h.biHeight == 0 || std::abs(h.biHeight) > 4096 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return nullptr;
  // Stride from width and bit count; a table that passes the resource
  // leaves no room for the bits, so the picture is refused.
  const size_t colours = DibColourCount(h, SIZE_MAX);
  // Rows of a DIB are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
  // words, so 8 bytes.
  const size_t stride = ((size_t(h.biWidth) * size_t(bits) + 31) / 32) * 4;
  const size_t rows = size_t(std::abs(h.biHeight));
  const size_t header = h.biSize + colours * sizeof(RGBQUAD);
  // The first test must come first: the sizes are unsigned, so size - header would wrap to a huge
  // number when the header is the larger.
  if (header > size || stride * rows > size - header) return nullptr;
  std::vector<BYTE> info(bytes, bytes + header);
  // The count written back is the one the copy was sized for, so SetDIBits finds the table exactly
  // as long as the header says.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biClrUsed = static_cast<DWORD>(colours);
  if (adjust && colours) {
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + h.biSize);
    AdjustPaletteColors(table, table, int(colours), *adjust);
  }
  HBITMAP b = ColourBitmap(h.biWidth, int(rows));
  if (!b) return nullptr;
  SetDIBits(nullptr, b, 0, UINT(rows), bytes + header, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  *width = h.biWidth, *height = int(rows);
  // The outputs are written only once the bitmap exists, so a refused picture leaves the caller's
  // variables as they were.
  if (bitsPerPixel) *bitsPerPixel = bits;
  return b;
}

HPALETTE ResourcePicturePalette(HMODULE module, int id, const ColorAdjustment* adjust) {
  DWORD size = 0;
  const BYTE* bytes = PictureBytes(module, id, &size);
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto& h = *reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size) return nullptr;
  // Here the bytes really present are the limit, so a table cut short gives a smaller palette,
  // where LoadResourcePicture refuses the picture.
  const size_t n = DibColourCount(h, size - h.biSize);
  if (n == 0) return nullptr;
  std::vector<RGBQUAD> table(n);
  std::copy_n(reinterpret_cast<const RGBQUAD*>(bytes + h.biSize), n, table.data());
  if (adjust) AdjustPaletteColors(table.data(), table.data(), int(n), *adjust);
  std::vector<BYTE> block(offsetof(LOGPALETTE, palPalEntry) + n * sizeof(PALETTEENTRY));
  auto* p = reinterpret_cast<LOGPALETTE*>(block.data());
  p->palVersion = 0x300;
  p->palNumEntries = static_cast<WORD>(n);
  // Copied by name because the orders differ: RGBQUAD starts with blue, PALETTEENTRY with red.
  for (size_t i = 0; i < n; ++i) p->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return CreatePalette(p);
}

HPALETTE CreateColourPalette(HDC dc, COLORREF colour) {
  const int n = GetDeviceCaps(dc, SIZEPALETTE);
  // The top byte of a COLORREF can mark a palette index or a palette match; it is cleared so that
  // the comparison below is between plain RGB values.
  colour &= 0xFFFFFF;
  if (n <= 0 || !(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) || GetNearestColor(dc, colour) == colour) return nullptr;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + size_t(n) * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  GetSystemPaletteEntries(dc, 0, UINT(n), lp->palPalEntry);
  // With 256 device entries this is entry 128. PC_RESERVED keeps other colours from being matched
  // to it.
  lp->palPalEntry[n / 2] = {GetRValue(colour), GetGValue(colour), GetBValue(colour), PC_RESERVED};
  return CreatePalette(lp);
}

UINT RealizeInWindow(HWND window, HPALETTE palette) {
  if (!palette) return 0;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  const UINT changed = RealizePalette(dc);
  // The old palette goes back before the DC is released; the palette passed in stays the caller's
  // to delete.
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  if (changed) InvalidateRect(window, nullptr, TRUE);
  return changed;
}

HBITMAP CopyPictureBitmap(HANDLE bitmap, int* width, int* height, int* bitsPerPixel) {
  BITMAP bm{};
  if (!GetObjectW(Obj(bitmap), sizeof bm, &bm)) return nullptr;
  *width = bm.bmWidth, *height = bm.bmHeight;
  if (bitsPerPixel) *bitsPerPixel = bm.bmBitsPixel;
  HBITMAP copy = ColourBitmap(bm.bmWidth, bm.bmHeight);
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  // A bitmap can be in only one DC at a time, so the source must not be selected elsewhere during
  // the copy.
  HGDIOBJ a = SelectObject(from, Obj(bitmap)), b = SelectObject(to, Obj(copy));
  // These two colours matter for a monochrome source only: its 0 bits take the text colour, its 1
  // bits the background colour.
  SetTextColor(to, RGB(0, 0, 0));
  SetBkColor(to, RGB(255, 255, 255));
  BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
  SelectObject(from, a), SelectObject(to, b);
  DeleteDC(from), DeleteDC(to);
  return copy;
}

// The picture is only read here and stays the caller's; it must not be selected into another DC
// meanwhile.
TransparentPicture::TransparentPicture(HBITMAP picture, int w, int h) : width(w), height(h) {
  mask = CreateBitmap(w, h, 1, 1, nullptr);
  masked = ColourBitmap(w, h);
  HDC source = CreateCompatibleDC(nullptr), maskDc = CreateCompatibleDC(nullptr), maskedDc = CreateCompatibleDC(nullptr);
  HGDIOBJ o1 = SelectObject(source, Obj(picture)), o2 = SelectObject(maskDc, Obj(mask)),
          o3 = SelectObject(maskedDc, Obj(masked));
  // In a colour to monochrome blit, pixels equal to the source DC's background colour become 1 and
  // the rest 0, so this line is what makes magenta the transparent colour.
  SetBkColor(source, RGB(255, 0, 255));
  BitBlt(maskDc, 0, 0, w, h, source, 0, 0, SRCCOPY);
  BitBlt(maskedDc, 0, 0, w, h, source, 0, 0, SRCCOPY);
  SetBkColor(maskedDc, RGB(255, 255, 255));
  SetTextColor(maskedDc, RGB(0, 0, 0));
  // The mask expands to white where the picture is magenta and black elsewhere; ORed in, it turns
  // magenta white and leaves other pixels alone.
  BitBlt(maskedDc, 0, 0, w, h, maskDc, 0, 0, SRCPAINT);
  SelectObject(source, o1), SelectObject(maskDc, o2), SelectObject(maskedDc, o3);
  DeleteDC(source), DeleteDC(maskDc), DeleteDC(maskedDc);
}

TransparentPicture::~TransparentPicture() {
  if (mask) DeleteObject(Obj(mask));
  if (masked) DeleteObject(Obj(masked));
}

void TransparentPicture::Draw(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh) const {
  HDC maskDc = CreateCompatibleDC(dc), maskedDc = CreateCompatibleDC(dc);
  HGDIOBJ o1 = SelectObject(maskDc, Obj(mask)), o2 = SelectObject(maskedDc, Obj(masked));
  const COLORREF bk = SetBkColor(dc, RGB(255, 255, 255));
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  // MERGEPAINT ORs in the inverted mask: opaque pixels turn white, transparent ones stay. SRCAND
  // then gives white & colour = colour where opaque and screen & white = screen where transparent,
  // so the order cannot be swapped.
  StretchBlt(dc, x, y, w, h, maskDc, sx, sy, sw, sh, MERGEPAINT);
  StretchBlt(dc, x, y, w, h, maskedDc, sx, sy, sw, sh, SRCAND);
  SetBkColor(dc, bk), SetTextColor(dc, text);
  SelectObject(maskDc, o1), SelectObject(maskedDc, o2);
  DeleteDC(maskDc), DeleteDC(maskedDc);
}

HBITMAP LoadPictureWithColour(HMODULE module, int id, int index, COLORREF colour, int* width, int* height) {
  DWORD size = 0;
  const BYTE* bytes = PictureBytes(module, id, &size);
  // 40 bytes of header and 256 * 4 of table, 1064 in all; the bits are read from there on.
  constexpr size_t kHeader = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  if (!bytes || size < kHeader) return nullptr;
  std::vector<BYTE> info(bytes, bytes + kHeader);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  if (h->biSize != sizeof(BITMAPINFOHEADER) || h->biBitCount != 8 || h->biWidth <= 0 || h->biWidth > 4096 ||
      h->biHeight == 0 || std::abs(h->biHeight) > 4096)
    return nullptr;
  const size_t stride = ((size_t(h->biWidth) * 8 + 31) / 32) * 4, rows = size_t(std::abs(h->biHeight));
  if (stride * rows > size - kHeader) return nullptr;
  h->biClrUsed = 256;
  if (index < 0 || index > 255) return nullptr;
  reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER))[index] = {GetBValue(colour), GetGValue(colour),
                                                                                GetRValue(colour), 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return nullptr;
  // The section is made from the same header, so its stride and row order match the resource's and
  // the bits can be copied as one run. Their memory belongs to the section and goes with
  // DeleteObject.
  std::copy(bytes + kHeader, bytes + kHeader + stride * rows, static_cast<BYTE*>(bits));
  if (width) *width = h->biWidth;
  if (height) *height = int(rows);
  return section;
}

HBITMAP LoadPictureWithColour0(HMODULE module, int id, COLORREF colour0, int* width, int* height) {
  return LoadPictureWithColour(module, id, 0, colour0, width, height);
}

}  // namespace ze::controls
