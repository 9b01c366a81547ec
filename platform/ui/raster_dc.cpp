// The rasterising DC; see raster_dc.h. A DC is used by one thread at a
// time, as GDI's are.

#include "platform/ui/raster_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/gdi/rop3.h"
#include "platform/ui/palette_device.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/raster_region.h"

namespace ze::ui {
namespace {

using raster::PixelSet;

// Bitmaps keep one DWORD per pixel, red in bits 16 to 23 and the top byte zero. A monochrome
// bitmap uses the same layout with two values, 0 and kWhite, so bitwise raster operations on it
// again give one of the two.
constexpr DWORD kWhite = 0x00FFFFFF;
constexpr DWORD kRgbMask = 0x00FFFFFF;
// The largest width or height a bitmap or DIB may have, 32768. It keeps coordinates and row
// products within the integer types used below.
constexpr int kMaxSide = 1 << 15;

// COLORREF (0x00BBGGRR) and pixel (0x00RRGGBB) are each other's mirror.
DWORD PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// Swapping the outer bytes is its own inverse, so one routine serves both directions: 0x00112233
// becomes 0x00332211 and back again.
COLORREF ColourOf(DWORD p) { return PixelOf(p); }
// Reduces a pixel to black or white by the sum of its channels. A grey of 128 sums to 384 and
// turns white; a grey of 127 sums to 381 and turns black.
DWORD Mono(DWORD p) {
  const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
  return sum >= 384 ? kWhite : 0;
}

// A DIB's layout: what its header promises about the bits behind it.
struct DibLayout {
  int width = 0, height = 0, bpp = 0;
  bool topDown = false;
  // Bytes from one row to the next, padding included.
  size_t stride = 0;
  // Empty above 8 bits per pixel, where the bits hold colours and not indices.
  std::vector<DWORD> table;  // pixels
};

// Checks the header before filling the layout, so on false `out` is left as it was. The row
// decoders rely on these checks: positive width, nonzero height, a known depth and no compression.
bool ReadDibHeader(const BITMAPINFO* info, DibLayout* out) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bpp = h.biBitCount;
  // The height's range is tested before its sign is dropped below, so the negation cannot
  // overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
      h.biHeight < -kMaxSide || h.biHeight > kMaxSide || h.biCompression != BI_RGB ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
    return false;
  out->width = h.biWidth;
  out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out->topDown = h.biHeight < 0;
  out->bpp = bpp;
  // DIB rows are padded to whole 32-bit units. Five pixels at 24 bits are 120 bits, (120 + 31) /
  // 32 is 4 units, so the stride is 16 bytes.
  out->stride = ((static_cast<size_t>(h.biWidth) * bpp + 31) / 32) * 4;
  out->table.clear();
  if (bpp <= 8) {
    const DWORD most = 1u << bpp;
    // A zero colour count stands for a full table, 256 entries at 8 bits. A larger count than the
    // depth can address is cut, which also keeps the indices NearestIndex returns within the
    // depth.
    const DWORD n = h.biClrUsed ? std::min(h.biClrUsed, most) : most;
    // The colour table starts where the header ends by its own stated size, so headers longer than
    // BITMAPINFOHEADER work too.
    const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    for (DWORD i = 0; i < n; ++i)
      out->table.push_back((DWORD(colours[i].rgbRed) << 16) | (DWORD(colours[i].rgbGreen) << 8) | colours[i].rgbBlue);
  }
  return true;
}

// Row y (top-down) of the DIB's bits as pixels.
void DecodeRow(const DibLayout& l, const BYTE* bits, int y, DWORD* out) {
  // A bottom-up DIB stores its last row first: with a height of 10, row 0 of the picture is stored
  // row 9.
  const BYTE* row = bits + l.stride * static_cast<size_t>(l.topDown ? y : l.height - 1 - y);
  for (int x = 0; x < l.width; ++x) {
    DWORD index = 0;
    switch (l.bpp) {
      // The leftmost pixel is the top bit of its byte. Pixel 10 is in byte 1, shifted down by 7 -
      // 2 = 5.
      case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
      // Two pixels share a byte, the even one in the high half.
      case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
      case 8: index = row[x]; break;
      case 16: {
        // 5-5-5 words, each channel widened to 8 bits by repeating its top bits.
        const DWORD w = DWORD(row[2 * x]) | (DWORD(row[2 * x + 1]) << 8);
        // 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. EncodeRow keeps the top five
        // bits, so a 5-bit channel comes back unchanged from a decode and encode.
        const auto wide = [](DWORD v) { return (v << 3) | (v >> 2); };
        out[x] = (wide((w >> 10) & 31) << 16) | (wide((w >> 5) & 31) << 8) | wide(w & 31);
        // Direct colours are complete here; `continue` moves to the next pixel and skips the table
        // lookup after the switch.
        continue;
      }
      case 24: out[x] = (DWORD(row[3 * x + 2]) << 16) | (DWORD(row[3 * x + 1]) << 8) | row[3 * x]; continue;
      default: out[x] = (DWORD(row[4 * x + 2]) << 16) | (DWORD(row[4 * x + 1]) << 8) | row[4 * x]; continue;
    }
    // An index past a short colour table reads as black and not beyond the vector.
    out[x] = index < l.table.size() ? l.table[index] : 0;
  }
}

// Finds the table entry with the smallest squared distance in red, green and blue. On a tie the
// lowest index stays, because a later entry must be strictly nearer. An empty table gives index 0.
BYTE NearestIndex(const std::vector<DWORD>& table, DWORD p) {
  long best = -1;
  BYTE at = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const long dr = long((table[i] >> 16) & 0xFF) - long((p >> 16) & 0xFF);
    const long dg = long((table[i] >> 8) & 0xFF) - long((p >> 8) & 0xFF);
    const long db = long(table[i] & 0xFF) - long(p & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) best = d, at = static_cast<BYTE>(i);
    // No entry can beat an exact match, so the search ends. Pixels that came from the table
    // usually take this way out.
    if (d == 0) break;
  }
  return at;
}

// The inverse of DecodeRow, with the same row order and bit order. Indexed depths store the
// nearest table entry, so a colour the table lacks changes when it is next decoded.
void EncodeRow(const DibLayout& l, BYTE* bits, int y, const DWORD* in) {
  BYTE* row = bits + l.stride * static_cast<size_t>(l.topDown ? y : l.height - 1 - y);
  for (int x = 0; x < l.width; ++x) {
    const DWORD p = in[x];
    switch (l.bpp) {
      case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        // Eight pixels share the byte, so just this pixel's bit is set or cleared and its
        // neighbours stay.
        row[x >> 3] = NearestIndex(l.table, p) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
      }
      case 4: {
        const BYTE i = NearestIndex(l.table, p);
        // Replaces one half of the byte and keeps the other, which belongs to the neighbouring
        // pixel.
        row[x >> 1] = (x & 1) ? ((row[x >> 1] & 0xF0) | i) : ((row[x >> 1] & 0x0F) | (i << 4));
        break;
      }
      case 8: row[x] = NearestIndex(l.table, p); break;
      case 16: {
        // Keeps the top five bits of each channel and leaves bit 15 zero. The word is then stored
        // low byte first, as DecodeRow reads it.
        const DWORD w = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
        row[2 * x] = static_cast<BYTE>(w), row[2 * x + 1] = static_cast<BYTE>(w >> 8);
        break;
      }
      case 24: row[3 * x] = p & 0xFF, row[3 * x + 1] = (p >> 8) & 0xFF, row[3 * x + 2] = (p >> 16) & 0xFF; break;
      default:
        // The fourth byte is written as zero, so whatever a caller kept there is gone after a
        // drawing call on a 32-bit section.
        row[4 * x] = p & 0xFF, row[4 * x + 1] = (p >> 8) & 0xFF, row[4 * x + 2] = (p >> 16) & 0xFF, row[4 * x + 3] = 0;
    }
  }
}

// The drawing surface behind an HBITMAP. Drawing works on `px`, whatever the bitmap's outer
// format. `width`, `height` and the size of `px` must agree, since Row does no checking; NewBitmap
// sets them together. The defaults are the 1 x 1 monochrome bitmap that CreateCompatibleDC gives a
// new DC.
struct Bitmap : gdi::TableObject {
  int width = 1, height = 1;
  bool mono = true;
  std::vector<DWORD> px = std::vector<DWORD>(1, 0);
  // A DIB section: its memory in its own layout, read before each drawing
  // call and written back after.
  bool dib = false;
  DibLayout layout;
  // The memory CreateDIBSection hands to the application, which keeps a raw pointer into it. The
  // vector must not be resized after that, or the pointer would dangle.
  std::vector<BYTE> bits;
  // The DC that has this bitmap selected, or null. Drawing::Select uses it to keep a bitmap out of
  // two DCs at once.
  HDC selectedInto = nullptr;

  DWORD* Row(int y) { return px.data() + static_cast<size_t>(y) * width; }
  // Decodes the section's memory into `px`, since the application may have written to it directly
  // since the last call. For other bitmaps `px` is the sole copy and nothing happens.
  void Load() {
    if (!dib) return;
    for (int y = 0; y < height; ++y) DecodeRow(layout, bits.data(), y, Row(y));
  }
  // Encodes `px` back into the section's memory. Call it after Load and the drawing; storing
  // without a Load would overwrite what the application wrote in between.
  void Store() {
    if (!dib) return;
    for (int y = 0; y < height; ++y) EncodeRow(layout, bits.data(), y, Row(y));
  }
};

struct Pen : gdi::TableObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Brush : gdi::TableObject {
  // A null brush paints nothing: PaintSpan returns before touching a pixel.
  bool null = false;
  COLORREF colour = 0;
  // 8 x 8 pattern: pixels, or for a monochrome pattern white/black bits
  // drawn in the DC's colours.
  bool pattern = false, monoPattern = false;
  // Row by row, cell (x, y) at y * 8 + x. BrushPixel reads it relative to the DC's brush origin.
  DWORD cells[64] = {};
};

struct Region : gdi::TableObject {
  PixelSet set;
};

// What SaveDC copies and RestoreDC puts back. Copies share the objects behind the pointers, so a
// clip must be replaced by a new PixelSet and not changed in place, or the saved states would
// change with it. Each handle is kept beside its object so that Select can return the earlier one.
struct State {
  std::shared_ptr<Pen> pen;
  HGDIOBJ penHandle = nullptr;
  std::shared_ptr<Brush> brush;
  HGDIOBJ brushHandle = nullptr;
  std::shared_ptr<Bitmap> bitmap;
  HGDIOBJ bitmapHandle = nullptr;
  // The selected font is held by the gdi layer; this copy is refreshed in NewDc and SaveDC so that
  // RestoreDC knows which font to select again.
  HGDIOBJ font = nullptr;
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, fill = ALTERNATE;
  UINT align = TA_LEFT | TA_TOP;
  // `pos` is in logical units and is converted when a line is drawn, so moving an origin between
  // MoveToEx and LineTo moves the start point too.
  POINT pos{}, viewport{}, window{}, brushOrigin{};
  std::shared_ptr<PixelSet> clip;  // device pixels; null: the whole bitmap
  HGDIOBJ palette = nullptr;       // SelectPalette's; PALETTEINDEX reads it
  bool paletteBackground = false;
};

struct Drawing : gdi::DcDrawing {
  State s;
  std::vector<State> saved;
  // When set, Select refuses another bitmap, so the DC stays on its surface.
  bool fixedBitmap = false;  // a window's surface
  bool tracing = false;
  std::vector<DcTraceEntry> trace;
  // Between BeginPath and EndPath, filled shapes and text add their pixels to `path` and do not
  // paint.
  bool inPath = false;
  // In device pixels, already converted, so later changes of origin do not move it.
  PixelSet path;

  ~Drawing() override {
    // The bitmap may go into another DC now.
    if (s.bitmap) s.bitmap->selectedInto = nullptr;
  }
  HGDIOBJ Select(HGDIOBJ handle, const std::shared_ptr<gdi::TableObject>& object) override;
  int Caps(int index) const override;
  // Zero asks for the current mode without changing it; another value is stored and the former one
  // returned.
  int FillMode(int mode) override { return mode ? std::exchange(s.fill, mode) : s.fill; }
  // The pixel of a colour: PALETTEINDEX through the selected palette.
  DWORD Colour(COLORREF c) const {
    // A top byte of 1 marks a palette index, held in the low 16 bits. For other values the top
    // byte is dropped and the rest is taken as plain RGB. The lookup happens at drawing time, so a
    // pen or brush made from an index follows the palette of the DC it is used in.
    return (c >> 24) == 1 ? palette::EntryPixel(s.palette, c & 0xFFFF) : PixelOf(c & kRgbMask);
  }
  // The mapping is a pure shift, so lengths are the same in logical and device units. With a
  // window origin of 10 and a viewport origin of 100, x = 15 lands on device column 105.
  int Dx(int x) const { return x - s.window.x + s.viewport.x; }
  int Dy(int y) const { return y - s.window.y + s.viewport.y; }
  // Records a call in device coordinates, and does nothing unless TraceDc has switched tracing on.
  void Trace(const char* call, RECT r, HGDIOBJ bitmap = nullptr, DWORD rop = 0) {
    if (tracing) trace.push_back({call, r, bitmap, rop});
  }
};

// Finds out the object's type by trying each cast in turn, swaps it into the state and returns the
// previous handle of that type. Null means that the object was refused or is of a kind this DC
// does not hold.
HGDIOBJ Drawing::Select(HGDIOBJ handle, const std::shared_ptr<gdi::TableObject>& object) {
  if (auto p = std::dynamic_pointer_cast<Pen>(object)) {
    HGDIOBJ old = s.penHandle;
    s.pen = p, s.penHandle = handle;
    return old;
  }
  if (auto b = std::dynamic_pointer_cast<Brush>(object)) {
    HGDIOBJ old = s.brushHandle;
    s.brush = b, s.brushHandle = handle;
    return old;
  }
  if (auto bm = std::dynamic_pointer_cast<Bitmap>(object)) {
    // Refuses to change a fixed surface, or to take a bitmap that another DC holds. The current
    // bitmap's `selectedInto` serves as this DC's own handle, so selecting the same bitmap again
    // is allowed.
    if (fixedBitmap || (bm->selectedInto && bm->selectedInto != s.bitmap->selectedInto)) return nullptr;
    HGDIOBJ old = s.bitmapHandle;
    // The DC's handle is read before it is cleared. If `bm` is the bitmap already selected,
    // clearing first would lose the handle, and the last step could not put it back.
    HDC self = s.bitmap->selectedInto;
    s.bitmap->selectedInto = nullptr;
    s.bitmap = bm, s.bitmapHandle = handle;
    bm->selectedInto = self;
    return old;
  }
  if (auto r = std::dynamic_pointer_cast<Region>(object)) {
    // The clip is a copy, so the region can be changed or deleted afterwards without affecting the
    // DC. The result here is the region's kind cast to a handle, not an earlier object.
    s.clip = std::make_shared<PixelSet>(r->set);
    return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(s.clip->Kind()));
  }
  return nullptr;
}

int Drawing::Caps(int index) const {
  switch (index) {
    case 2: return 1;  // TECHNOLOGY: a raster display
    // The size is that of the selected bitmap, so it changes when another is selected.
    case 8: return s.bitmap->width;
    case 10: return s.bitmap->height;
    // Colour bitmaps report 8 bits while a palette device is simulated, though `px` still holds
    // full RGB values.
    case 12: return s.bitmap->mono ? 1 : palette::On() ? 8 : 32;  // BITSPIXEL
    case 14: return 1;                        // PLANES
    case 88:
    case 90: return 96;  // LOGPIXELSX, LOGPIXELSY
    case RASTERCAPS: return 0x0001 | 0x0080 | 0x0200 | 0x0800 | (palette::On() ? RC_PALETTE : 0);
    case SIZEPALETTE: return palette::On() ? 256 : 0;
    case NUMRESERVED: return palette::On() ? 20 : 0;
    case COLORRES: return palette::On() ? 18 : 24;
    default: return 0;
  }
}

struct Stock {
  HGDIOBJ objects[9] = {};
  HGDIOBJ bitmap = nullptr;
  std::shared_ptr<Bitmap> bitmapObject;
  HGDIOBJ sysBrushes[25] = {};
};

// The fixed table of system colours. An index outside 0 to 24 gives black.
COLORREF SysColour(int index) {
  static const COLORREF colours[25] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
  return index >= 0 && index < 25 ? colours[index] : 0;
}

// Marks the object as stock before it is registered, so that it never has a handle without the
// mark.
HGDIOBJ AddStock(std::shared_ptr<gdi::TableObject> o) {
  o->stock = true;
  return gdi::AddObject(std::move(o));
}

// Builds the shared objects on first use and keeps them for the life of the process. C++ runs the
// initialiser of a local static once, even when several threads arrive together.
Stock& Stocks() {
  static Stock stock = [] {
    Stock s;
    const COLORREF greys[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), 0};
    for (int i = 0; i < 5; ++i) {
      auto b = std::make_shared<Brush>();
      b->colour = greys[i];
      // Indices 0 to 4 are the stock brushes from white to black, in the order of the Windows
      // constants, so GetStockObject can use its argument as the array index.
      s.objects[i] = AddStock(b);
    }
    auto nullBrush = std::make_shared<Brush>();
    nullBrush->null = true;
    s.objects[NULL_BRUSH] = AddStock(nullBrush);
    const COLORREF pens[2] = {RGB(255, 255, 255), 0};
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_shared<Pen>();
      p->colour = pens[i];
      // BLACK_PEN directly follows WHITE_PEN, so the loop counter picks the slot.
      s.objects[WHITE_PEN + i] = AddStock(p);
    }
    auto nullPen = std::make_shared<Pen>();
    nullPen->style = PS_NULL;
    s.objects[NULL_PEN] = AddStock(nullPen);
    for (int i = 0; i < 25; ++i) {
      auto b = std::make_shared<Brush>();
      b->colour = SysColour(i);
      s.sysBrushes[i] = AddStock(b);
    }
    return s;
  }();
  return stock;
}

// Looks up the DC and checks that it is one of this file's drawings. On failure it sets the last
// error, so callers just return their own failure value.
std::shared_ptr<Drawing> DrawingOf(HDC dc) {
  auto d = std::dynamic_pointer_cast<Drawing>(gdi::DrawingOf(dc));
  if (!d) SetLastError(ERROR_INVALID_HANDLE);
  return d;
}

// A DC's drawing for one call: a DIB section is read first and written
// back at the end.
class Target {
 public:
  // Loading at the start and storing in the destructor covers early returns as well. The shared
  // pointer keeps the Drawing alive for the whole call. Functions that just read or set DC state
  // use DrawingOf instead and avoid converting a whole section.
  explicit Target(HDC dc) : d_(DrawingOf(dc)) {
    if (d_) d_->s.bitmap->Load();
  }
  ~Target() {
    if (d_) d_->s.bitmap->Store();
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  explicit operator bool() const { return d_ != nullptr; }
  Drawing* operator->() const { return d_.get(); }
  Drawing& operator*() const { return *d_; }

 private:
  std::shared_ptr<Drawing> d_;
};

// What a span is painted with: the pattern of each pixel (a solid colour
// or a brush) and, for blits, the source row.
struct Paint {
  // A solid value is resolved to a pixel when the Paint is made; a brush is resolved pixel by
  // pixel in BrushPixel.
  enum { kSolid, kBrush } kind = kSolid;
  DWORD solid = 0;
  // Not owned: the caller must keep the brush alive until the painting is done, as the FillRect
  // family does with its shared pointer.
  const Brush* brush = nullptr;
  // The default is the code of PATCOPY: the pattern replaces the destination. Text, backgrounds
  // and SetPixel leave it so, and thereby ignore the DC's ROP2.
  BYTE rop3 = 0xF0;
};

DWORD BrushPixel(const Drawing& d, const Brush& b, int x, int y) {
  if (!b.pattern) return d.Colour(b.colour);
  // The second modulo keeps the cell index in 0 to 7 left of or above the origin. With x = 2 and
  // an origin of 5, -3 % 8 is -3, and (-3 + 8) % 8 gives 5.
  const int px = ((x - d.s.brushOrigin.x) % 8 + 8) % 8, py = ((y - d.s.brushOrigin.y) % 8 + 8) % 8;
  const DWORD cell = b.cells[py * 8 + px];
  if (!b.monoPattern) return cell;
  // Set bits take the background colour and clear bits the text colour, read now and not when the
  // brush was made, so the same brush changes with SetTextColor and SetBkColor.
  return cell ? d.Colour(d.s.bk) : d.Colour(d.s.text);
}

// Span [x0, x1) of device row y, inside the bitmap and the clip.
template <typename F>
void ForClipped(const Drawing& d, int y, int x0, int x1, F&& f) {
  // Calls `f` with each visible piece of the span and not at all when nothing is left. The
  // painting code writes through raw row pointers and depends on these bounds. A span [-5, 300) on
  // a bitmap 200 wide with a clip span [50, 80) leads to one call, f(50, 80).
  const Bitmap& b = *d.s.bitmap;
  if (y < 0 || y >= b.height) return;
  x0 = std::max(x0, 0), x1 = std::min(x1, b.width);
  if (x1 <= x0) return;
  if (!d.s.clip) {
    f(x0, x1);
    return;
  }
  const PixelSet& c = *d.s.clip;
  // Clip rows are stored from `top` downwards, so a row outside that range has no spans and is
  // fully hidden.
  if (y < c.top || y >= c.top + int(c.rows.size())) return;
  for (const auto& span : c.rows[static_cast<size_t>(y - c.top)]) {
    const int a = std::max(x0, span.first), e = std::min(x1, span.second);
    if (a < e) f(a, e);
  }
}

// The one place where shapes, text and blits reach the bitmap's pixels. It combines pattern,
// source and destination by the raster operation, inside the clip. `source`, when given, must
// cover the span, with source[0] belonging to device column `sourceX0`.
void PaintSpan(Drawing& d, const Paint& p, int y, int x0, int x1, const DWORD* source = nullptr, int sourceX0 = 0) {
  if (p.kind == Paint::kBrush && (!p.brush || p.brush->null)) return;
  Bitmap& b = *d.s.bitmap;
  const bool solid = p.kind == Paint::kSolid && !source;
  // A palette device shows each colour as the nearest one it holds.
  const bool mapped = !b.mono && palette::On();
  // The colour is brought to what the bitmap can show before it is combined, so that an operation
  // such as XOR works on the same values the destination holds.
  const DWORD solidValue = b.mono ? Mono(p.solid) : mapped ? palette::DevicePixel(p.solid) : p.solid;
  ForClipped(d, y, x0, x1, [&](int a, int e) {
    const size_t n = static_cast<size_t>(e - a);
    // Whole spans of one value: what page-sized fills and text ink are.
    if (solid && (p.rop3 == 0xF0 || p.rop3 == 0x00 || p.rop3 == 0xFF)) {
      const DWORD v = p.rop3 == 0xF0 ? solidValue : p.rop3 == 0xFF ? kWhite : 0;
      std::fill(b.Row(y) + a, b.Row(y) + e, v);
      return;
    }
    // The buffers stay allocated between spans, one pair per thread, to avoid an allocation for
    // each span. Their contents do not carry over, as both are filled again below.
    static thread_local std::vector<DWORD> pattern, src;
    pattern.resize(n);
    src.assign(n, 0);
    if (p.kind == Paint::kSolid) std::fill(pattern.begin(), pattern.end(), solidValue);
    else
      for (size_t i = 0; i < n; ++i) {
        const DWORD v = BrushPixel(d, *p.brush, a + int(i), y);
        pattern[i] = b.mono ? Mono(v) : v;
      }
    // Clipping may have moved the left edge, so the copy starts at the same offset in the source.
    // With sourceX0 = 10 and a = 14, it begins at source[4].
    if (source) std::memcpy(src.data(), source + (a - sourceX0), n * sizeof(DWORD));
    DWORD* dest = b.Row(y) + a;
    // The raster operation is bitwise, so pixels can be handled as bytes. The destination is both
    // an input and the output.
    gdi::Rop3Bytes(p.rop3, reinterpret_cast<const BYTE*>(pattern.data()), reinterpret_cast<const BYTE*>(src.data()),
                   reinterpret_cast<const BYTE*>(dest), reinterpret_cast<BYTE*>(dest), n * sizeof(DWORD));
    // An operation that inverts also turns on the unused top byte. It must go back to zero, as
    // pixels are compared as whole values elsewhere, for instance in Converted.
    for (size_t i = 0; i < n; ++i) dest[i] &= kRgbMask;
    // Combining two device colours can give one the palette lacks, so the result is mapped again.
    if (mapped)
      for (size_t i = 0; i < n; ++i) dest[i] = palette::DevicePixel(dest[i]);
  });
}

// Paints row i of the set at device row top + i. Where a shape is made of overlapping parts,
// callers merge them into one set first, since with an XOR mode a pixel painted twice would
// revert.
void PaintSet(Drawing& d, const Paint& p, const PixelSet& set) {
  for (size_t i = 0; i < set.rows.size(); ++i)
    for (const auto& span : set.rows[i]) PaintSpan(d, p, set.top + int(i), span.first, span.second);
}

// Lines and outlines use the DC's ROP2, turned into the ternary code that PaintSpan understands.
Paint PenPaint(const Drawing& d, COLORREF colour) {
  Paint p;
  p.solid = d.Colour(colour);
  p.rop3 = gdi::Rop2ToRop3(d.s.rop2);
  return p;
}

Paint BrushPaint(const Drawing& d, const Brush* brush, BYTE rop3) {
  Paint p;
  p.kind = Paint::kBrush;
  p.brush = brush;
  p.rop3 = rop3;
  (void)d;
  return p;
}

// False for a missing or null pen; the shapes then draw their inside without an outline.
bool PenDraws(const Drawing& d) { return d.s.pen && d.s.pen->style != PS_NULL; }

// The dash lengths of the cosmetic styles, on and off in turn.
const std::vector<int>& DashOf(int style) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
  }
}

// A wide pen's stroke: each segment as a band and a disc at each point, one
// set so that overlaps are painted once.
PixelSet WideStroke(const std::vector<POINT>& pts, int width) {
  // Each point gets a disc, so joints and ends are round and the bands leave no notch at a corner.
  // Widths are in device pixels.
  PixelSet set;
  const double r = width / 2.0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const POINT a = pts[i];
    PixelSet disc = PixelSet::Ellipse(int(std::floor(a.x - r + 0.5)), int(std::floor(a.y - r + 0.5)),
                                      int(std::floor(a.x - r + 0.5)) + width, int(std::floor(a.y - r + 0.5)) + width);
    set = PixelSet::Combine(set, disc, RGN_OR);
    // The last point has a disc but no segment after it.
    if (i + 1 == pts.size()) break;
    const POINT b = pts[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two equal points have no direction, and dividing by the length would fail. Their disc
    // already covers them.
    if (len == 0) continue;
    // The normal to the segment, scaled to half the pen width. For a segment from (0, 0) to (10,
    // 0) with width 4, len is 10 and r is 2, so the offset is (0, 2) and the band reaches 2 either
    // side of the centre line.
    const double nx = -dy / len * r, ny = dx / len * r;
    // The half added to each coordinate moves the band from the pixel's corner to its centre.
    std::vector<std::pair<double, double>> quad = {
        {a.x + 0.5 + nx, a.y + 0.5 + ny}, {b.x + 0.5 + nx, b.y + 0.5 + ny},
        {b.x + 0.5 - nx, b.y + 0.5 - ny}, {a.x + 0.5 - nx, a.y + 0.5 - ny}};
    set = PixelSet::Combine(set, PixelSet::Polygon(quad, true), RGN_OR);
  }
  return set;
}

// The pen along device points: cosmetic lines pixel by pixel (the end
// pixel of each segment left out), wide ones as one set.
void StrokeDevice(Drawing& d, const std::vector<POINT>& pts) {
  // A line needs two points. A single point draws nothing, even with a wide pen.
  if (!PenDraws(d) || pts.size() < 2) return;
  const Pen& pen = *d.s.pen;
  const Paint paint = PenPaint(d, pen.colour);
  // Wide pens are drawn unbroken whatever their style; dashes apply to the one-pixel lines below.
  if (pen.width > 1) {
    PaintSet(d, paint, WideStroke(pts, pen.width));
    return;
  }
  const std::vector<int>& dash = DashOf(pen.style);
  // The dash state lives outside the segment loop, so the pattern runs on round the corners of a
  // polyline.
  int dashAt = 0, dashLeft = dash.empty() ? 0 : dash[0];
  Paint gap = PenPaint(d, d.s.bk);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    int x = pts[i].x, y = pts[i].y;
    const int x1 = pts[i + 1].x, y1 = pts[i + 1].y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // Bresenham's line walk: `err` tracks the distance from the ideal line and decides whether the
    // next step goes across, down or both, for any direction. From (0, 0) to (4, 2), dx is 4, dy
    // is -2 and err starts at 2.
    int err = dx + dy;
    // Stopping at the end point leaves it undrawn, so the next segment, which starts there, paints
    // it once. That matters for XOR modes. A segment of no length draws nothing.
    while (x != x1 || y != y1) {
      const bool on = dash.empty() || (dashAt % 2) == 0;
      if (on) PaintSpan(d, paint, y, x, x + 1);
      else if (d.s.bkMode == OPAQUE) PaintSpan(d, gap, y, x, x + 1);
      // Moves on to the next entry when the current dash or gap is used up, and wraps round at the
      // end of the list.
      if (!dash.empty() && --dashLeft == 0) dashAt = (dashAt + 1) % int(dash.size()), dashLeft = dash[size_t(dashAt)];
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
}

// A null pointer or a count of zero gives an empty list.
std::vector<POINT> ToDevice(const Drawing& d, const POINT* pts, int count) {
  std::vector<POINT> out;
  for (int i = 0; pts && i < count; ++i) out.push_back({d.Dx(pts[i].x), d.Dy(pts[i].y)});
  return out;
}

RECT DeviceRect(const Drawing& d, const RECT& r) { return {d.Dx(r.left), d.Dy(r.top), d.Dx(r.right), d.Dy(r.bottom)}; }

std::shared_ptr<Brush> BrushOf(HBRUSH h) { return gdi::FindObjectAs<Brush>(reinterpret_cast<HGDIOBJ>(h)); }

HBITMAP AddBitmap(std::shared_ptr<Bitmap> b) { return reinterpret_cast<HBITMAP>(gdi::AddObject(std::move(b))); }

// Returns null for a size outside 1 to kMaxSide, and otherwise a bitmap with zeroed pixels. The
// object has no handle yet; AddBitmap gives it one.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = width, b->height = height, b->mono = mono;
  b->px.assign(static_cast<size_t>(width) * height, 0);
  return b;
}

// A colour bitmap without a handle, used as the source of one blit and then dropped.
std::shared_ptr<Bitmap> BitmapFromDib(const DibLayout& l, const BYTE* bits) {
  auto b = NewBitmap(l.width, l.height, false);
  if (!b || !bits) return nullptr;
  for (int y = 0; y < l.height; ++y) DecodeRow(l, bits, y, b->Row(y));
  return b;
}

// Source pixel row for a blit into `d`, converted between monochrome and colour.
DWORD Converted(const Drawing& dest, const Drawing* source, const Bitmap& src, DWORD p) {
  // From monochrome to colour, set pixels take the destination's background colour and clear ones
  // its text colour.
  if (src.mono && !dest.s.bitmap->mono) return p ? dest.Colour(dest.s.bk) : dest.Colour(dest.s.text);
  if (!src.mono && dest.s.bitmap->mono) {
    // From colour to monochrome, pixels equal to the source DC's background turn white and the
    // rest black. With a white background this gives the usual mask: white where nothing was
    // drawn. Without a source DC, white is the background.
    DWORD bk = source ? source->Colour(source->s.bk) : kWhite;
    if (source && !src.mono && palette::On()) bk = palette::DevicePixel(bk);  // as the source drew it
    return p == bk ? kWhite : 0;
  }
  return p;
}

// Nearest-neighbour stretch of source [sx, sx+sw) x [sy, sy+sh) onto device
// [x, x+w) x [y, y+h); negative sizes mirror.
bool Stretch(Drawing& d, int x, int y, int w, int h, const Drawing* sourceDc, Bitmap* src, int sx, int sy, int sw,
             int sh, DWORD rop) {
  const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  // Two negative signs cancel out: the picture is mirrored when just one of the two sizes is
  // negative.
  const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
  // A negative size runs leftwards from x, which is included. x = 10 with w = -3 covers columns
  // 10, 9 and 8, and becomes x = 8 with w = 3.
  if (w < 0) x += w + 1, w = -w;
  if (h < 0) y += h + 1, h = -h;
  if (sw < 0) sx += sw + 1, sw = -sw;
  if (sh < 0) sy += sh + 1, sh = -sh;
  if (w == 0 || h == 0) return TRUE;
  Paint p = BrushPaint(d, d.s.brush.get(), rop3);
  // The high half of the code holds the results for a set pattern bit, the low half those for a
  // clear one. If the halves are equal the pattern has no effect: 0xCC for SRCCOPY does not use
  // it, 0xF0 for PATCOPY does.
  const bool usesPattern = ((rop3 >> 4) ^ rop3) & 0x0F;
  // A blit that ignores the pattern must not depend on the brush. Left as a brush paint, it would
  // draw nothing with a null brush selected.
  if (!usesPattern) p.kind = Paint::kSolid, p.solid = 0;
  std::vector<DWORD> row(static_cast<size_t>(w));
  std::vector<char> inside(static_cast<size_t>(w));
  for (int j = 0; j < h; ++j) {
    int srow = 0;
    if (src) {
      if (sh == 0 || sw == 0) return TRUE;
      // Samples at the middle of the destination pixel, in 64 bits so that the product cannot
      // overflow. Shrinking 4 rows to 2 takes rows 1 and 3; growing 2 rows to 4 takes 0, 0, 1 and
      // 1.
      const int t = int((int64_t(j) * 2 + 1) * sh / (int64_t(h) * 2));
      srow = sy + (mirrorY ? sh - 1 - t : t);
      // A row outside the source leaves its destination row untouched.
      if (srow < 0 || srow >= src->height) continue;
      for (int i = 0; i < w; ++i) {
        const int t2 = int((int64_t(i) * 2 + 1) * sw / (int64_t(w) * 2));
        const int scol = sx + (mirrorX ? sw - 1 - t2 : t2);
        inside[size_t(i)] = scol >= 0 && scol < src->width;
        // Converted here, before the raster operation, so that PaintSpan sees source and
        // destination in the same form.
        row[size_t(i)] = inside[size_t(i)] ? Converted(d, sourceDc, *src, src->Row(srow)[scol]) : 0;
      }
      // Only the pixels the source covers are drawn.
      int i = 0;
      while (i < w) {
        while (i < w && !inside[size_t(i)]) ++i;
        int e = i;
        while (e < w && inside[size_t(e)]) ++e;
        // `row` starts at device column x, so the pointer and the column move forward together.
        if (e > i) PaintSpan(d, p, y + j, x + i, x + e, row.data() + i, x + i);
        i = e;
      }
    } else {
      // Without a source the row stays zero. It is still passed on, but the operations that come
      // this way do not read it.
      PaintSpan(d, p, y + j, x, x + w, row.data(), x);
    }
  }
  return TRUE;
}

bool UsesSource(DWORD rop) {
  const BYTE r = static_cast<BYTE>((rop >> 16) & 0xFF);
  // Compares the results for a set and a clear source bit, which lie two bits apart in the code.
  // 0xCC for SRCCOPY leaves 0x33, so the source is used; 0xF0 for PATCOPY leaves 0.
  return ((r >> 2) ^ r) & 0x33;
}

// The selected font's ascent and descent in pixels.
void FontMetrics(HDC dc, int* ascent, int* descent) {
  *ascent = *descent = 0;
  // The first call asks for the size, as the structure is followed by strings of varying length.
  // If either call fails, both results stay zero.
  const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  if (!size) return;
  std::vector<BYTE> buffer(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  if (!GetOutlineTextMetricsW(dc, size, otm)) return;
  *ascent = otm->otmTextMetrics.tmAscent;
  *descent = otm->otmTextMetrics.tmDescent;
}

// Splits a number into a signed whole part and a fraction that counts upwards from it. -0.5 gives
// -32768, stored as -1 and 0x8000, that is -1 + 0.5.
FIXED Fixed(double v) {
  const long f = std::lround(v * 65536.0);
  FIXED r;
  r.value = static_cast<SHORT>(f >> 16);
  r.fract = static_cast<WORD>(f & 0xFFFF);
  return r;
}

int Advance(HDC dc, WORD glyph) {
  // The advance is measured with an unturned matrix; ExtTextOutW turns the sum of the advances
  // along the text itself. A glyph without metrics counts as zero wide.
  static const MAT2 identity = {Fixed(1), Fixed(0), Fixed(0), Fixed(1)};
  GLYPHMETRICS gm{};
  if (GetGlyphOutlineW(dc, glyph, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity) == GDI_ERROR) return 0;
  return gm.gmCellIncX;
}

int Advance(HDC dc, gdi::LinkedGlyph glyph) {
  static const MAT2 identity = {Fixed(1), Fixed(0), Fixed(0), Fixed(1)};
  GLYPHMETRICS gm{};
  if (gdi::LinkedGlyphOutline(dc, glyph, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) return 0;
  return gm.gmCellIncX;
}

// The glyphs text output draws: glyph indices name the font's own face;
// characters fall back along its link list.
std::vector<gdi::LinkedGlyph> LinkedGlyphsOf(HDC dc, LPCWSTR text, UINT count, bool indexes) {
  // The result has `count` entries in both cases, so callers may index it alongside the text. When
  // the lookup fails the entries are default ones.
  std::vector<gdi::LinkedGlyph> glyphs(count);
  if (!count) return glyphs;
  if (indexes)
    for (UINT i = 0; i < count; ++i) glyphs[i].glyph = static_cast<WORD>(text[i]);
  else if (!gdi::LinkedGlyphs(dc, text, int(count), glyphs.data()))
    glyphs.assign(count, {});
  return glyphs;
}

// Glyph indices in the selected font alone, without the link list; GetCharacterPlacementW returns
// these to its caller. A failed lookup gives zeros, one per character.
std::vector<WORD> GlyphsOf(HDC dc, LPCWSTR text, UINT count, bool indexes) {
  std::vector<WORD> glyphs(count);
  if (!count) return glyphs;
  if (indexes) std::memcpy(glyphs.data(), text, count * sizeof(WORD));
  else if (GetGlyphIndicesW(dc, text, int(count), glyphs.data(), 0) == GDI_ERROR) glyphs.assign(count, 0);
  return glyphs;
}

}  // namespace

void TraceDc(HDC dc, bool on) {
  // Switching tracing either way also empties the trace, so a new recording starts clean.
  if (auto d = DrawingOf(dc)) d->tracing = on, d->trace.clear();
}

std::vector<DcTraceEntry> TakeDcTrace(HDC dc) {
  auto d = DrawingOf(dc);
  // Hands over the entries and leaves an empty trace behind, with tracing still on if it was.
  return d ? std::exchange(d->trace, {}) : std::vector<DcTraceEntry>{};
}

bool BitmapPixels(HBITMAP bitmap, int* width, int* height, std::vector<DWORD>* pixels) {
  auto b = gdi::FindObjectAs<Bitmap>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (!b) return false;
  // A section's memory may have changed since the last drawing call, so it is decoded before the
  // pixels are copied out.
  b->Load();
  if (width) *width = b->width;
  if (height) *height = b->height;
  if (pixels) *pixels = b->px;
  return true;
}

HBITMAP CurrentBitmap(HDC dc) {
  auto d = DrawingOf(dc);
  return d ? reinterpret_cast<HBITMAP>(d->s.bitmapHandle) : nullptr;
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& path) {
  auto b = gdi::FindObjectAs<Bitmap>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (!b) return false;
  b->Load();
  PngImage image;
  image.width = static_cast<uint32_t>(b->width);
  image.height = static_cast<uint32_t>(b->height);
  image.kind = b->mono ? PngImage::kGrey1 : PngImage::kRgb8;
  // The rows start zeroed, which lets the monochrome branch below set just the white bits.
  image.rows.assign(image.RowBytes() * image.height, 0);
  for (int y = 0; y < b->height; ++y) {
    uint8_t* out = image.rows.data() + image.RowBytes() * static_cast<size_t>(y);
    const DWORD* in = b->Row(y);
    for (int x = 0; x < b->width; ++x) {
      if (b->mono) {
        if (in[x]) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else {
        out[3 * x] = (in[x] >> 16) & 0xFF, out[3 * x + 1] = (in[x] >> 8) & 0xFF, out[3 * x + 2] = in[x] & 0xFF;
      }
    }
  }
  return WritePng(path, image);
}

namespace {

// Makes a DC with the standard black pen and white brush. `bitmap` must not be null, since the
// drawing code uses the selected bitmap without checking.
HDC NewDc(std::shared_ptr<Bitmap> bitmap, HGDIOBJ bitmapHandle, bool fixed) {
  Stock& stock = Stocks();
  auto d = std::make_shared<Drawing>();
  d->fixedBitmap = fixed;
  d->s.pen = gdi::FindObjectAs<Pen>(stock.objects[BLACK_PEN]);
  d->s.penHandle = stock.objects[BLACK_PEN];
  d->s.brush = gdi::FindObjectAs<Brush>(stock.objects[WHITE_BRUSH]);
  d->s.brushHandle = stock.objects[WHITE_BRUSH];
  d->s.bitmap = std::move(bitmap);
  d->s.bitmapHandle = bitmapHandle;
  // The DC must be registered before the two steps after it: both the font query and the bitmap's
  // `selectedInto` need its handle.
  HDC dc = gdi::AddDrawingDc(d);
  d->s.font = gdi::SelectedFontHandle(dc);
  d->s.bitmap->selectedInto = dc;
  return dc;
}

}  // namespace

bool SelectDrawingPalette(HDC dc, HPALETTE palette, bool background, HPALETTE* before) {
  // Uses the gdi lookup directly, so a DC of another kind is reported by the result alone and the
  // last error stays as it was.
  auto d = std::dynamic_pointer_cast<Drawing>(gdi::DrawingOf(dc));
  if (!d) return false;
  *before = reinterpret_cast<HPALETTE>(d->s.palette);
  // Just the choice is recorded. Pixels already drawn keep their values; later palette-index
  // colours are looked up in the new palette.
  d->s.palette = reinterpret_cast<HGDIOBJ>(palette);
  d->s.paletteBackground = background;
  return true;
}

bool DrawingPalette(HDC dc, HPALETTE* palette, bool* background) {
  auto d = std::dynamic_pointer_cast<Drawing>(gdi::DrawingOf(dc));
  if (!d) return false;
  *palette = reinterpret_cast<HPALETTE>(d->s.palette);
  *background = d->s.paletteBackground;
  return true;
}

HDC CreateSurfaceDc(HBITMAP surface) {
  auto b = gdi::FindObjectAs<Bitmap>(reinterpret_cast<HGDIOBJ>(surface));
  if (!b) return nullptr;
  // The surface is fixed: SelectObject cannot swap it for another bitmap, and
  // CreateCompatibleBitmap gives a colour bitmap for this DC.
  return NewDc(b, reinterpret_cast<HGDIOBJ>(surface), true);
}

}  // namespace ze::ui

using namespace ze::ui;
namespace gdi = ze::gdi;

HDC CreateCompatibleDC(HDC) {
  // Each memory DC has a 1 x 1 monochrome bitmap of its own until another is selected.
  auto b = std::make_shared<Bitmap>();
  // The bitmap gets a handle of its own, so that selecting another one returns something the
  // caller can select back.
  HGDIOBJ h = gdi::AddObject(b);
  return NewDc(b, h, false);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto d = DrawingOf(dc);
  // Follows the selected bitmap, so a fresh memory DC, which holds a monochrome one, gives a
  // monochrome result. To get a colour bitmap, pass a window's DC. A null DC also gives colour.
  const bool mono = d && d->s.bitmap->mono && !d->fixedBitmap;
  auto b = NewBitmap(width, height, mono);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddBitmap(b);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = NewBitmap(width, height, bitsPerPixel == 1);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits) {
    const BYTE* in = static_cast<const BYTE*>(bits);
    // Rows here are padded to 16 bits and not to 32 as in a DIB. A monochrome row of 17 pixels
    // takes 4 bytes.
    const size_t stride = bitsPerPixel == 1 ? ((size_t(width) + 15) / 16) * 2 : size_t(width) * 4;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const BYTE* row = in + stride * size_t(y);
        // Copying the 32-bit value with memcpy avoids relying on the caller's buffer being
        // aligned. The top byte is dropped to keep the pixel format.
        if (bitsPerPixel == 1) b->Row(y)[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kWhite : 0;
        else b->Row(y)[x] = [&] { DWORD v; std::memcpy(&v, row + 4 * x, 4); return v & kRgbMask; }();
      }
  }
  return AddBitmap(b);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  DibLayout l;
  if (usage != DIB_RGB_COLORS || section || !ReadDibHeader(info, &l)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Sections are held as colour bitmaps even at 1 bit per pixel; the limit to their own colours
  // comes from the encoding in Store.
  auto b = NewBitmap(l.width, l.height, false);
  if (!b) return nullptr;
  b->dib = true;
  b->layout = l;
  b->bits.assign(l.stride * size_t(l.height), 0);
  // Zeroed bits mean entry 0 of the colour table, which need not be black, so `px` is decoded once
  // to agree with them.
  b->Load();
  // The memory belongs to the bitmap object and lasts as long as it does.
  if (bits) *bits = b->bits.data();
  return AddBitmap(b);
}

// Copies scan lines into a bitmap and returns how many fell inside it. Widths must match exactly;
// heights may differ.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto b = gdi::FindObjectAs<Bitmap>(reinterpret_cast<HGDIOBJ>(bitmap));
  DibLayout l;
  if (!b || !bits || usage != DIB_RGB_COLORS || !ReadDibHeader(info, &l) || l.width != b->width) return 0;
  // If the target is a section, its other lines must be read first, because Store at the end
  // writes the whole bitmap back.
  b->Load();
  std::vector<DWORD> row(static_cast<size_t>(l.width));
  int done = 0;
  // Lines count from the DIB's bottom; `bits` holds just those lines.
  DibLayout part = l;
  // `part` describes just the lines supplied. DecodeRow counts back from the layout's height, so
  // the full height would make it read beyond a short buffer of bottom-up lines.
  part.height = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(l.height)));
  for (int i = 0; i < part.height; ++i) {
    const int fromBottom = static_cast<int>(start) + i;
    const int y = l.topDown ? fromBottom : b->height - 1 - fromBottom;
    if (y < 0 || y >= b->height) continue;
    // Undoes DecodeRow's own flip, so that line i is the i-th row in the caller's memory in either
    // orientation.
    DecodeRow(part, static_cast<const BYTE*>(bits), l.topDown ? i : part.height - 1 - i, row.data());
    for (int x = 0; x < l.width; ++x)
      b->Row(y)[x] = b->mono ? Mono(row[size_t(x)]) : palette::DevicePixel(row[size_t(x)]);
    ++done;
  }
  b->Store();
  return done;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  DibLayout l;
  Target d(dc);
  if (!d || usage != DIB_RGB_COLORS || !ReadDibHeader(info, &l)) return 0;
  auto src = BitmapFromDib(l, static_cast<const BYTE*>(bits));
  if (!src) return 0;
  // Source rows count from the DIB's bottom-left for a bottom-up DIB.
  const int top = l.topDown ? sy : l.height - sy - sh;
  d->Trace("StretchDIBits", {d->Dx(x), d->Dy(y), d->Dx(x + width), d->Dy(y + height)}, nullptr, rop);
  // The mapping does not scale, so the sizes go through unchanged. There is no source DC, which
  // makes white the background if the destination is monochrome.
  Stretch(*d, d->Dx(x), d->Dy(y), width, height, nullptr, src.get(), sx, top, sw, sh, rop);
  return height;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  (void)start;
  (void)lines;
  return StretchDIBits(dc, x, y, int(width), int(height), sx, sy, int(width), int(height), bits, info, usage, SRCCOPY)
             ? int(height)
             : 0;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  if (auto b = gdi::FindObjectAs<Bitmap>(object)) {
    // A null buffer asks for the size needed. A buffer that is too small gives 0 and is not
    // written to.
    if (!out) return sizeof(BITMAP);
    if (size < int(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    bm.bmPlanes = 1;
    // A section reports its own depth and stride, because the caller reads its memory directly
    // through bmBits. Other bitmaps report 1 or 32 bits and no pointer.
    bm.bmBitsPixel = static_cast<WORD>(b->dib ? b->layout.bpp : b->mono ? 1 : 32);
    bm.bmWidthBytes = b->dib ? LONG(b->layout.stride) : b->mono ? ((b->width + 15) / 16) * 2 : b->width * 4;
    bm.bmBits = b->dib ? b->bits.data() : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
  }
  if (auto br = gdi::FindObjectAs<Brush>(object)) {
    if (!out) return sizeof(LOGBRUSH);
    if (size < int(sizeof(LOGBRUSH))) return 0;
    LOGBRUSH lb{br->null ? UINT(BS_NULL) : br->pattern ? UINT(BS_PATTERN) : UINT(BS_SOLID), br->colour, 0};
    std::memcpy(out, &lb, sizeof lb);
    return sizeof lb;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Pen>();
  p->style = style;
  // A width of zero, or a negative one, means the thinnest line: one pixel.
  p->width = std::max(1, width);
  p->colour = colour;  // PALETTEINDEX kept: the DC resolves it
  return reinterpret_cast<HPEN>(gdi::AddObject(p));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_shared<Brush>();
  b->colour = colour;  // PALETTEINDEX kept: the DC resolves it
  return reinterpret_cast<HBRUSH>(gdi::AddObject(b));
}

// Copies the 8 x 8 cells out of the bitmap, so the bitmap can be changed or deleted afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto src = gdi::FindObjectAs<Bitmap>(reinterpret_cast<HGDIOBJ>(bitmap));
  if (!src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  src->Load();
  auto b = std::make_shared<Brush>();
  b->pattern = true;
  b->monoPattern = src->mono;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b->cells[y * 8 + x] = src->Row(y % src->height)[x % src->width];
  return reinterpret_cast<HBRUSH>(gdi::AddObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

// The range check covers the whole `objects` array, whose last slot is NULL_PEN.
HGDIOBJ GetStockObject(int index) { return index >= 0 && index <= NULL_PEN ? Stocks().objects[index] : nullptr; }
COLORREF GetSysColor(int index) { return SysColour(index); }
HBRUSH GetSysColorBrush(int index) {
  return index >= 0 && index < 25 ? reinterpret_cast<HBRUSH>(Stocks().sysBrushes[index]) : nullptr;
}

int SaveDC(HDC dc) {
  auto d = DrawingOf(dc);
  if (!d) return 0;
  // The font can change through the gdi layer without this state hearing of it, so it is fetched
  // just before the copy.
  d->s.font = gdi::SelectedFontHandle(dc);
  d->saved.push_back(d->s);
  // The result is the new depth, counted from 1, and RestoreDC accepts it as a level.
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  auto d = DrawingOf(dc);
  if (!d) return FALSE;
  const int depth = static_cast<int>(d->saved.size());
  // Negative numbers count back from the latest save. With three saved states, -1 is level 3 and
  // -3 is level 1.
  const int level = saved < 0 ? depth + saved + 1 : saved;
  if (level < 1 || level > depth) return FALSE;
  State s = d->saved[size_t(level - 1)];
  // Drops the restored level together with those saved after it.
  d->saved.resize(size_t(level - 1));
  // The bitmap goes back only when nothing else took it meanwhile.
  if (s.bitmap != d->s.bitmap) {
    if (s.bitmap->selectedInto && s.bitmap->selectedInto != dc) return FALSE;
    d->s.bitmap->selectedInto = nullptr;
    s.bitmap->selectedInto = dc;
  }
  d->s = s;
  // The font is selected through SelectObject because the gdi layer, not the state, decides which
  // font text uses.
  if (s.font) SelectObject(dc, s.font);
  return TRUE;
}

// Makes a setter that stores the value unchecked and returns the former one. On a bad DC the
// result has all bits set, which for colours is CLR_INVALID.
#define ZE_DC_SETTER(Name, Type, field)     \
  Type Name(HDC dc, Type value) {           \
    auto d = DrawingOf(dc);                 \
    if (!d) return static_cast<Type>(-1);   \
    Type old = static_cast<Type>(d->s.field); \
    d->s.field = value;                     \
    return old;                             \
  }
ZE_DC_SETTER(SetTextColor, COLORREF, text)
ZE_DC_SETTER(SetBkColor, COLORREF, bk)
ZE_DC_SETTER(SetTextAlign, UINT, align)
#undef ZE_DC_SETTER

COLORREF GetTextColor(HDC dc) {
  auto d = DrawingOf(dc);
  return d ? d->s.text : CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) {
  auto d = DrawingOf(dc);
  return d ? d->s.bk : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
  auto d = DrawingOf(dc);
  // Zero reports failure and can't be mistaken for an old mode, as neither mode is zero.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(d->s.bkMode, mode);
}

int SetROP2(HDC dc, int rop2) {
  auto d = DrawingOf(dc);
  if (!d || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(d->s.rop2, rop2);
}

int GetROP2(HDC dc) {
  auto d = DrawingOf(dc);
  return d ? d->s.rop2 : 0;
}

int SetMapMode(HDC dc, int mode) {
  auto d = DrawingOf(dc);
  // One logical unit is one pixel throughout, so MM_TEXT is the sole mode accepted and there is
  // nothing to store.
  return d && mode == MM_TEXT ? MM_TEXT : 0;
}

namespace {
// The shared body of the four calls below; the member pointer says which point of the state to
// change. The old value is handed out before it is overwritten.
BOOL SetPoint(HDC dc, POINT State::*field, int x, int y, POINT* old) {
  auto d = DrawingOf(dc);
  if (!d) return FALSE;
  if (old) *old = d->s.*field;
  d->s.*field = {x, y};
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &State::viewport, x, y, old); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &State::window, x, y, old); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &State::brushOrigin, x, y, old); }
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &State::pos, x, y, old); }

BOOL LineTo(HDC dc, int x, int y) {
  Target d(dc);
  if (!d) return FALSE;
  const POINT from = d->s.pos;
  d->Trace("LineTo", {d->Dx(from.x), d->Dy(from.y), d->Dx(x), d->Dy(y)});
  // The end pixel is left out, so a following LineTo that starts there paints it for the first
  // time.
  StrokeDevice(*d, {{d->Dx(from.x), d->Dy(from.y)}, {d->Dx(x), d->Dy(y)}});
  d->s.pos = {x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  Target d(dc);
  // A count under two is refused, which also guarantees that pts[0] exists below.
  if (!d || !points || count < 2) return FALSE;
  std::vector<POINT> pts = ToDevice(*d, points, count);
  RECT bounds{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const POINT& p : pts)
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  d->Trace("Polyline", bounds);
  StrokeDevice(*d, pts);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  Target d(dc);
  if (!d || !points || count < 2) return FALSE;
  std::vector<POINT> pts = ToDevice(*d, points, count);
  PixelSet inside = PixelSet::Polygon(pts.data(), count, d->s.fill == WINDING);
  d->Trace("Polygon", inside.Box());
  // While a path is open the shape is just collected, with neither fill nor outline.
  if (d->inPath) {
    d->path = PixelSet::Combine(d->path, inside, RGN_OR);
    return TRUE;
  }
  PaintSet(*d, BrushPaint(*d, d->s.brush.get(), gdi::Rop2ToRop3(d->s.rop2)), inside);
  // StrokeDevice draws open lines, so the first point is repeated to close the outline. This comes
  // after the fill, which needs just the original points.
  pts.push_back(pts.front());
  StrokeDevice(*d, pts);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Target d(dc);
  if (!d) return FALSE;
  // The corners may be given in either order; sorting them gives a rectangle with its right and
  // bottom edges outside.
  RECT r = DeviceRect(*d, {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  d->Trace("Rectangle", r);
  const bool pen = PenDraws(*d);
  // Without a pen the inside loses its right and bottom pixels, as in GDI.
  PixelSet inside = PixelSet::Rect(r.left, r.top, r.right - (pen ? 0 : 1), r.bottom - (pen ? 0 : 1));
  if (d->inPath) {
    d->path = PixelSet::Combine(d->path, inside, RGN_OR);
    return TRUE;
  }
  PaintSet(*d, BrushPaint(*d, d->s.brush.get(), gdi::Rop2ToRop3(d->s.rop2)), inside);
  if (pen && r.right - r.left >= 1 && r.bottom - r.top >= 1) {
    if (d->s.pen->width > 1) {
      // The right and bottom edges are exclusive, so the line's centre runs along the last pixels
      // inside, right - 1 and bottom - 1.
      StrokeDevice(*d, {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                        {r.left, r.top}});
    } else {
      // The frame's pixels, each once.
      PixelSet frame = PixelSet::Combine(PixelSet::Rect(r.left, r.top, r.right, r.bottom),
                                         PixelSet::Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), RGN_DIFF);
      PaintSet(*d, PenPaint(*d, d->s.pen->colour), frame);
    }
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  Target d(dc);
  if (!d) return FALSE;
  RECT r = DeviceRect(*d, {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  d->Trace("Ellipse", r);
  PixelSet outer = PixelSet::Ellipse(r.left, r.top, r.right, r.bottom);
  if (d->inPath) {
    d->path = PixelSet::Combine(d->path, outer, RGN_OR);
    return TRUE;
  }
  PaintSet(*d, BrushPaint(*d, d->s.brush.get(), gdi::Rop2ToRop3(d->s.rop2)), outer);
  if (PenDraws(*d)) {
    const int w = d->s.pen->width;
    // A pen w wide is centred on the outline: half outside, half inside.
    const int out = w / 2, in = w - out;
    PixelSet ring = PixelSet::Combine(PixelSet::Ellipse(r.left - out, r.top - out, r.right + out, r.bottom + out),
                                      PixelSet::Ellipse(r.left + in, r.top + in, r.right - in, r.bottom - in), RGN_DIFF);
    PaintSet(*d, PenPaint(*d, d->s.pen->colour), ring);
  }
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Target d(dc);
  auto b = BrushOf(brush);
  if (!d || !rect || !b) return 0;
  RECT r = DeviceRect(*d, *rect);
  d->Trace("FillRect", r, nullptr, PATCOPY);
  // Uses the plain copy code, so the fill does not depend on the DC's ROP2 or its selected brush.
  PaintSet(*d, BrushPaint(*d, b.get(), 0xF0), PixelSet::Rect(r.left, r.top, r.right, r.bottom));
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Target d(dc);
  auto b = BrushOf(brush);
  if (!d || !rect || !b) return 0;
  RECT r = DeviceRect(*d, *rect);
  d->Trace("FrameRect", r, nullptr, PATCOPY);
  // The frame is one pixel thick and lies inside the rectangle, drawn with the brush and not with
  // the pen.
  PaintSet(*d, BrushPaint(*d, b.get(), 0xF0),
           PixelSet::Combine(PixelSet::Rect(r.left, r.top, r.right, r.bottom),
                             PixelSet::Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), RGN_DIFF));
  return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  Target d(dc);
  if (!d || !rect) return FALSE;
  RECT r = DeviceRect(*d, *rect);
  d->Trace("DrawFocusRect", r, nullptr, PATINVERT);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  Paint invert;
  // XOR with white inverts a pixel. Where no palette mapping alters the result, a second call with
  // the same rectangle removes the dots again.
  invert.solid = kWhite;
  invert.rop3 = 0x5A;  // P xor D
  // Every other pixel along the border, clockwise from the top-left corner;
  // a pixel is inverted once even where the sides meet.
  PixelSet dots;
  int k = 0;
  auto dot = [&](int x, int y) {
    // The counter advances on every visit, drawn or not, so the alternation carries on round the
    // corners.
    if ((k++ & 1) == 0 && !dots.Contains(x, y)) dots.AddRowSpan(y, x, x + 1);
  };
  for (int x = r.left; x < r.right; ++x) dot(x, r.top);
  // The sides start or stop one pixel short, so a corner is visited once. For a 4 x 3 rectangle
  // the four loops visit 4, 2, 3 and 1 pixels, 10 in total, which is its border.
  for (int y = r.top + 1; y < r.bottom; ++y) dot(r.right - 1, y);
  // The second condition skips this side when the rectangle is one row high, since the top side
  // has covered it. The next loop does the same for a single column.
  for (int x = r.right - 2; x >= r.left && r.bottom - 1 > r.top; --x) dot(x, r.bottom - 1);
  for (int y = r.bottom - 2; y > r.top && r.right - 1 > r.left; --y) dot(r.left, y);
  PaintSet(*d, invert, dots);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Target d(dc);
  if (!d) return CLR_INVALID;
  Paint p;
  p.solid = d->Colour(colour);
  PaintSpan(*d, p, d->Dy(y), d->Dx(x), d->Dx(x) + 1);
  return colour;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Target d(dc);
  if (!d) return CLR_INVALID;
  const int dx = d->Dx(x), dy = d->Dy(y);
  const Bitmap& b = *d->s.bitmap;
  // Tests the bitmap's bounds but not the clip, so a hidden pixel can still be read.
  if (dx < 0 || dy < 0 || dx >= b.width || dy >= b.height) return CLR_INVALID;
  return ColourOf(b.px[size_t(dy) * b.width + dx]);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  Target d(dc);
  // An operation that needs a source is refused, as there is none to read.
  if (!d || UsesSource(rop)) return FALSE;
  d->Trace("PatBlt", {d->Dx(x), d->Dy(y), d->Dx(x + width), d->Dy(y + height)}, nullptr, rop);
  return Stretch(*d, d->Dx(x), d->Dy(y), width, height, nullptr, nullptr, 0, 0, 0, 0, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  Target d(dc);
  if (!d) return FALSE;
  // Tested before the source is looked up, so operations such as PATCOPY work with a null source
  // DC. PatBlt's own load and store on the same bitmap finish before this call's store, which then
  // writes the same pixels again.
  if (!UsesSource(rop)) return PatBlt(dc, x, y, width, height, rop);
  std::shared_ptr<Drawing> s = source == dc ? nullptr : DrawingOf(source);
  Drawing* src = source == dc ? &*d : s.get();
  if (!src) return FALSE;
  // Target loads the destination alone, so a section selected in the source DC is decoded here. It
  // is not stored back, as it is just read.
  if (src != &*d) src->s.bitmap->Load();
  d->Trace(width == sw && height == sh ? "BitBlt" : "StretchBlt",
           {d->Dx(x), d->Dy(y), d->Dx(x + width), d->Dy(y + height)}, src->s.bitmapHandle, rop);
  // Blitting a bitmap onto itself reads a copy.
  std::shared_ptr<Bitmap> copy;
  Bitmap* from = src->s.bitmap.get();
  // Rows are written while later ones are still to be read. Without the copy, moving a picture
  // down within its own bitmap would read rows already overwritten.
  if (from == d->s.bitmap.get()) copy = std::make_shared<Bitmap>(*from), from = copy.get();
  return Stretch(*d, d->Dx(x), d->Dy(y), width, height, src, from, src->Dx(sx), src->Dy(sy), sw, sh, rop);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  // Equal sizes make the stretch pick each source pixel once: (2j + 1) * h / (2h) is j.
  return StretchBlt(dc, x, y, width, height, source, sx, sy, width, height, rop);
}

namespace {
std::shared_ptr<Region> RegionOf(HRGN h) { return gdi::FindObjectAs<Region>(reinterpret_cast<HGDIOBJ>(h)); }
HRGN AddRegion(PixelSet set) {
  auto r = std::make_shared<Region>();
  r->set = std::move(set);
  return reinterpret_cast<HRGN>(gdi::AddObject(r));
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return AddRegion(PixelSet::Rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                  std::max(top, bottom)));
}
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (!points || count < 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  return AddRegion(PixelSet::Polygon(points, count, mode == WINDING));
}
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return AddRegion(PixelSet::Ellipse(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                     std::max(top, bottom)));
}

int CombineRgn(HRGN out, HRGN a, HRGN b, int mode) {
  // RGN_COPY takes `a` alone, so `b` may be null in that mode.
  auto o = RegionOf(out), ra = RegionOf(a), rb = mode == RGN_COPY ? ra : RegionOf(b);
  if (!o || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The result is computed in full before it is assigned, so `out` may be the same region as `a`
  // or `b`.
  o->set = PixelSet::Combine(ra->set, rb->set, mode);
  return o->set.Kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = RegionOf(region);
  if (!r) return ERROR;
  r->set.Offset(dx, dy);
  return r->set.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = RegionOf(region);
  return r && r->set.Contains(x, y);
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = RegionOf(region);
  if (!r || !box) return ERROR;
  *box = r->set.Box();
  return r->set.Kind();
}

int SelectClipRgn(HDC dc, HRGN region) {
  auto d = DrawingOf(dc);
  if (!d) return ERROR;
  if (!region) {
    // A null region removes the clip, and drawing is then limited by the bitmap alone.
    d->s.clip.reset();
    return SIMPLEREGION;
  }
  auto r = RegionOf(region);
  if (!r) return ERROR;
  // The region is taken in device pixels, without the origins. A fresh copy is made, which keeps
  // the clips of saved states and the caller's region independent of this one.
  d->s.clip = std::make_shared<PixelSet>(r->set);
  return d->s.clip->Kind();
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto d = DrawingOf(dc);
  if (!d) return ERROR;
  const PixelSet whole = PixelSet::Rect(0, 0, d->s.bitmap->width, d->s.bitmap->height);
  const PixelSet rect = PixelSet::Rect(d->Dx(left), d->Dy(top), d->Dx(right), d->Dy(bottom));
  // With no clip set, the whole bitmap is the starting point. The rectangle is in logical units,
  // unlike the region of SelectClipRgn, and a new set is stored because saved states may share the
  // old one.
  d->s.clip = std::make_shared<PixelSet>(PixelSet::Combine(d->s.clip ? *d->s.clip : whole, rect, RGN_AND));
  return d->s.clip->Kind();
}

int GetClipBox(HDC dc, RECT* box) {
  auto d = DrawingOf(dc);
  if (!d || !box) return ERROR;
  const PixelSet whole = PixelSet::Rect(0, 0, d->s.bitmap->width, d->s.bitmap->height);
  const PixelSet visible = d->s.clip ? PixelSet::Combine(*d->s.clip, whole, RGN_AND) : whole;
  // The box is worked out in device pixels and then shifted back by the origins, the reverse of Dx
  // and Dy.
  RECT b = visible.Box();
  *box = {b.left - d->s.viewport.x + d->s.window.x, b.top - d->s.viewport.y + d->s.window.y,
          b.right - d->s.viewport.x + d->s.window.x, b.bottom - d->s.viewport.y + d->s.window.y};
  return visible.Kind();
}

namespace {
PixelSet DeviceSet(const Drawing& d, const PixelSet& logical) {
  // Works on a copy, so that drawing a region does not move the region object itself.
  PixelSet s = logical;
  s.Offset(d.s.viewport.x - d.s.window.x, d.s.viewport.y - d.s.window.y);
  return s;
}
}  // namespace

BOOL PaintRgn(HDC dc, HRGN region) {
  Target d(dc);
  auto r = RegionOf(region);
  if (!d || !r) return FALSE;
  PixelSet s = DeviceSet(*d, r->set);
  d->Trace("PaintRgn", s.Box(), nullptr, d->s.rop2);
  PaintSet(*d, BrushPaint(*d, d->s.brush.get(), gdi::Rop2ToRop3(d->s.rop2)), s);
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  Target d(dc);
  auto r = RegionOf(region);
  auto b = BrushOf(brush);
  if (!d || !r || !b) return FALSE;
  PixelSet s = DeviceSet(*d, r->set);
  d->Trace("FillRgn", s.Box(), nullptr, PATCOPY);
  PaintSet(*d, BrushPaint(*d, b.get(), 0xF0), s);
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  Target d(dc);
  auto r = RegionOf(region);
  auto b = BrushOf(brush);
  if (!d || !r || !b || width < 1 || height < 1) return FALSE;
  // The work is done in the region's own coordinates; the finished frame is moved to device pixels
  // once, at the end.
  const PixelSet& set = r->set;
  // A pixel of the region is on its border when a pixel within width
  // across or height up or down is outside.
  PixelSet inner = set;
  for (int k = 1; k <= width; ++k) {
    // A pixel stays in `inner` if its neighbours k to the left and right are inside too. For a row
    // [0, 10) and k = 1 the shifted copies are [-1, 9) and [1, 11), so [1, 9) stays and columns 0
    // and 9 become frame.
    PixelSet l = set, rr = set;
    l.Offset(-k, 0), rr.Offset(k, 0);
    inner = PixelSet::Combine(PixelSet::Combine(inner, l, RGN_AND), rr, RGN_AND);
  }
  for (int k = 1; k <= height; ++k) {
    PixelSet u = set, dn = set;
    u.Offset(0, -k), dn.Offset(0, k);
    inner = PixelSet::Combine(PixelSet::Combine(inner, u, RGN_AND), dn, RGN_AND);
  }
  // The frame is what the region has and `inner` lacks.
  PixelSet frame = DeviceSet(*d, PixelSet::Combine(set, inner, RGN_DIFF));
  d->Trace("FrameRgn", frame.Box(), nullptr, PATCOPY);
  PaintSet(*d, BrushPaint(*d, b.get(), 0xF0), frame);
  return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  Target d(dc);
  if (!d || (count && !text)) return FALSE;
  const RECT box = rect ? DeviceRect(*d, *rect) : RECT{0, 0, 0, 0};
  // The background rectangle is not painted while a path is open, since a path collects just the
  // shapes of the glyphs.
  if ((options & ETO_OPAQUE) && rect && !d->inPath) {
    Paint bk;
    bk.solid = d->Colour(d->s.bk);
    PaintSet(*d, bk, PixelSet::Rect(box.left, box.top, box.right, box.bottom));
  }
  const std::vector<gdi::LinkedGlyph> glyphs = LinkedGlyphsOf(dc, text, count, options & ETO_GLYPH_INDEX);
  std::vector<int> advances(count);
  int total = 0;
  // Spacing given by the caller replaces the font's own advances, entry by entry.
  for (UINT i = 0; i < count; ++i) total += advances[i] = dx ? dx[i] : Advance(dc, glyphs[i]);
  int ascent = 0, descent = 0;
  FontMetrics(dc, &ascent, &descent);
  // The escapement is in tenths of a degree, counter-clockwise. At 900 the text runs straight up:
  // (ux, uy) is (0, -1), and its descent side (vx, vy) is (1, 0), to the right.
  const double angle = gdi::SelectedFontEscapement(dc) / 10.0 * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // Along the text (ux, uy) and towards its descent (vx, vy), y down.
  const double ux = c, uy = -s, vx = s, vy = c;
  double bx = d->Dx(x), by = d->Dy(y);
  // The alignment flags are small bit fields, and TA_CENTER and TA_BASELINE have all the bits of
  // theirs set, so they serve as masks. The results must be compared as whole values: TA_CENTER
  // contains the bit of TA_RIGHT.
  const UINT h = d->s.align & TA_CENTER, v = d->s.align & TA_BASELINE;
  const double shift = h == TA_CENTER ? total / 2.0 : h == TA_RIGHT ? total : 0;
  bx -= shift * ux, by -= shift * uy;
  // Moves from the given point to the baseline: down by the ascent for TA_TOP, up by the descent
  // for TA_BOTTOM. Both shifts follow the turned axes, so alignment works at any angle.
  const double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -descent : ascent;
  bx += down * vx, by += down * vy;
  const RECT traced = {LONG(std::lround(bx)), LONG(std::lround(by - ascent)), LONG(std::lround(bx + total)),
                       LONG(std::lround(by + descent))};
  d->Trace("ExtTextOutW", traced);
  if (d->s.bkMode == OPAQUE && !d->inPath && count) {
    // The text's cells, turned with it.
    std::vector<std::pair<double, double>> cell = {
        {bx - ascent * vx, by - ascent * vy},
        {bx - ascent * vx + total * ux, by - ascent * vy + total * uy},
        {bx + descent * vx + total * ux, by + descent * vy + total * uy},
        {bx + descent * vx, by + descent * vy}};
    Paint bk;
    bk.solid = d->Colour(d->s.bk);
    PaintSet(*d, bk, PixelSet::Polygon(cell, true));
  }
  MAT2 turn = {Fixed(c), Fixed(s), Fixed(-s), Fixed(c)};
  Paint ink;
  ink.solid = d->Colour(d->s.text);
  double pen = 0;
  PixelSet clipBox;
  if ((options & ETO_CLIPPED) && rect) clipBox = PixelSet::Rect(box.left, box.top, box.right, box.bottom);
  std::vector<BYTE> bits;
  for (UINT i = 0; i < count; ++i) {
    GLYPHMETRICS gm{};
    // The first call asks for the size of the glyph's bitmap, the second fills it.
    const DWORD size = gdi::LinkedGlyphOutline(dc, glyphs[i], GGO_BITMAP, &gm, 0, nullptr, &turn);
    // Rounded from the exact position for each glyph, so rounding errors do not add up along a
    // turned line.
    const long ox = std::lround(bx + pen * ux), oy = std::lround(by + pen * uy);
    // The pen moves on before the checks below, so a glyph without pixels, such as a space, still
    // takes up its width.
    pen += advances[i];
    if (size == GDI_ERROR || size == 0) continue;
    bits.assign(size, 0);
    if (gdi::LinkedGlyphOutline(dc, glyphs[i], GGO_BITMAP, &gm, size, bits.data(), &turn) == GDI_ERROR)
      continue;
    // Glyph bitmap rows are padded to 32 bits: a box 33 pixels wide has a stride of 8 bytes.
    const size_t stride = ((gm.gmBlackBoxX + 31) / 32) * 4;
    PixelSet glyph;
    // Collects the runs of set bits as spans of one set per glyph. The size test stops the loop
    // before a row that the buffer does not hold in full.
    for (UINT row = 0; row < gm.gmBlackBoxY && stride * (row + 1) <= bits.size(); ++row) {
      const BYTE* line = bits.data() + stride * row;
      // The glyph's origin is given with y upwards, while device rows count downwards, hence the
      // subtraction.
      const int py = int(oy - gm.gmptGlyphOrigin.y + LONG(row));
      UINT col = 0;
      while (col < gm.gmBlackBoxX) {
        while (col < gm.gmBlackBoxX && !((line[col >> 3] >> (7 - (col & 7))) & 1)) ++col;
        UINT end = col;
        while (end < gm.gmBlackBoxX && ((line[end >> 3] >> (7 - (end & 7))) & 1)) ++end;
        if (end > col) glyph.AddRowSpan(py, int(ox + gm.gmptGlyphOrigin.x + LONG(col)), int(ox + gm.gmptGlyphOrigin.x + LONG(end)));
        col = end;
      }
    }
    if ((options & ETO_CLIPPED) && rect) glyph = PixelSet::Combine(glyph, clipBox, RGN_AND);
    if (d->inPath) d->path = PixelSet::Combine(d->path, glyph, RGN_OR);
    else PaintSet(*d, ink, glyph);
  }
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // The count is tested before the cast, as a negative one would become a huge unsigned length.
  return count >= 0 && ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

DWORD GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int, GCP_RESULTSW* results, DWORD) {
  if (!text || count < 0 || !DrawingOf(dc)) return 0;
  const std::vector<WORD> glyphs = GlyphsOf(dc, text, UINT(count), false);
  int width = 0;
  // The number of entries the caller's arrays can take. The width below still covers the whole
  // text, even when the arrays are shorter.
  const UINT room = results ? std::min<UINT>(results->nGlyphs, UINT(count)) : 0;
  for (int i = 0; i < count; ++i) {
    const int a = Advance(dc, glyphs[size_t(i)]);
    width += a;
    if (results && UINT(i) < room) {
      if (results->lpGlyphs) results->lpGlyphs[i] = glyphs[size_t(i)];
      if (results->lpDx) results->lpDx[i] = a;
    }
  }
  if (results) results->nGlyphs = room, results->nMaxFit = int(room);
  int ascent = 0, descent = 0;
  FontMetrics(dc, &ascent, &descent);
  // The width goes in the low word and the height in the high word, each cut to 16 bits.
  return static_cast<DWORD>(MAKELONG(width & 0xFFFF, (ascent + descent) & 0xFFFF));
}

// Splits the text into lines, measures them and draws each through ExtTextOutW, which makes its
// own Target. That is why this function needs just DrawingOf.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  auto d = DrawingOf(dc);
  if (!d || !text || !rect) return 0;
  std::u16string all = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
  if (!(format & DT_NOPREFIX)) {
    std::u16string plain;
    for (size_t i = 0; i < all.size(); ++i) {
      // Drops the ampersand and keeps the character after it, so "&File" becomes "File" and "&&"
      // becomes "&". One at the very end of the text has nothing to mark and stays.
      if (all[i] == u'&' && i + 1 < all.size()) ++i;
      plain.push_back(all[i]);
    }
    all = plain;
  }
  const int width = rect->right - rect->left;
  auto extent = [&](const std::u16string& t) {
    SIZE sz{};
    if (!t.empty()) GetTextExtentPoint32W(dc, t.data(), int(t.size()), &sz);
    return int(sz.cx);
  };
  std::vector<std::u16string> lines;
  // A single line keeps its line breaks as ordinary characters and is not wrapped.
  if (format & DT_SINGLELINE) lines.push_back(all);
  else
    for (size_t at = 0;;) {
      const size_t nl = all.find(u'\n', at);
      std::u16string line = all.substr(at, nl == std::u16string::npos ? std::u16string::npos : nl - at);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      // Words that pass the right edge go to the next line; a word wider
      // than the rectangle stays whole on a line of its own.
      while ((format & DT_WORDBREAK) && extent(line) > width) {
        size_t cut = line.size();
        while (cut > 0) {
          // Looks for spaces from the right, so the longest beginning that fits is taken. The
          // search starts left of the previous cut, so `cut` shrinks on each turn and the loop
          // ends.
          const size_t space = line.rfind(u' ', cut - 1);
          if (space == std::u16string::npos || space == 0) {
            cut = 0;
            break;
          }
          cut = space;
          if (extent(line.substr(0, cut)) <= width) break;
        }
        if (cut == 0) break;
        // The spaces at the break belong to neither line: they are left off this one, and the skip
        // below removes them from the next.
        lines.push_back(line.substr(0, cut));
        size_t next = cut;
        while (next < line.size() && line[next] == u' ') ++next;
        line = line.substr(next);
      }
      lines.push_back(line);
      // The last piece is added before this test, so text that ends in a line break yields a final
      // empty line, which counts towards the height.
      if (nl == std::u16string::npos) break;
      at = nl + 1;
    }
  int ascent = 0, descent = 0;
  FontMetrics(dc, &ascent, &descent);
  const int lineHeight = ascent + descent;
  int widest = 0;
  for (auto& line : lines) {
    // The ellipsis is put in before the widths are collected, so DT_CALCRECT reports the shortened
    // text.
    if ((format & DT_END_ELLIPSIS) && extent(line) > width) {
      std::u16string cut = line;
      while (!cut.empty() && extent(cut + u"...") > width) cut.pop_back();
      line = cut + u"...";
      if ((format & DT_MODIFYSTRING) && (format & DT_SINGLELINE) && count < 0) {
        LPWSTR out = const_cast<LPWSTR>(text);
        std::copy(line.begin(), line.end(), out);
        out[line.size()] = 0;
      }
    }
    widest = std::max(widest, extent(line));
  }
  const int height = lineHeight * int(lines.size());
  // Measures without drawing: the left and top edges stay, the right and bottom ones are moved to
  // fit the text.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  // Vertical placement applies to single-line text; several lines start at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  // ExtTextOutW obeys the DC's alignment, while the positions here are top-left corners. The
  // caller's setting is put back after the loop.
  const UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = extent(lines[i]);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // The rectangle clips the glyphs unless DT_NOCLIP is given. The options do not include
    // ETO_OPAQUE, so the rectangle itself is not filled.
    ExtTextOutW(dc, x, top + int(i) * lineHeight, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect,
                reinterpret_cast<LPCWSTR>(lines[i].data()), UINT(lines[i].size()), nullptr);
  }
  SetTextAlign(dc, align);
  return height;
}

BOOL BeginPath(HDC dc) {
  auto d = DrawingOf(dc);
  if (!d) return FALSE;
  d->inPath = true;
  // Starting a path discards what an earlier one had collected.
  d->path = PixelSet();
  return TRUE;
}

BOOL EndPath(HDC dc) {
  auto d = DrawingOf(dc);
  if (!d || !d->inPath) return FALSE;
  // Ends the collecting but keeps the pixels, which wait for FillPath.
  d->inPath = false;
  return TRUE;
}

BOOL FillPath(HDC dc) {
  Target d(dc);
  // An open path cannot be filled; EndPath has to come first.
  if (!d || d->inPath) return FALSE;
  d->Trace("FillPath", d->path.Box(), nullptr, d->s.rop2);
  PaintSet(*d, BrushPaint(*d, d->s.brush.get(), gdi::Rop2ToRop3(d->s.rop2)), d->path);
  // The path is used up by the fill, so a second FillPath paints nothing.
  d->path = PixelSet();
  return TRUE;
}
