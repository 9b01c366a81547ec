/*
 * Turns lines of a drawing script into RasterOp objects and plays them on a surface through the
 * ze::gdi engine calls. ParseRasterLine does the text checking and bitmap loading once;
 * DrawRasterOp then takes the finished op as const, so one op can be drawn on several bands, each
 * with its own origin. Ops keep script coordinates and the origin is subtracted only while
 * drawing. Colours are swapped into device order during parsing. DrawDeviceFill and
 * DrawDevicePicture stand apart from the ops and draw straight in surface coordinates.
 */
#include "tools/gdijob/raster_lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/engine_objects.h"
#include "platform/gdi/engine_paths.h"
#include "tools/gdijob/drawings.h"

namespace gdijob {

namespace {


// Swaps red and blue, since the device value has red in the low byte: "FF8000" parses to 0xFF8000
// and returns 0x0080FF. The top byte of the result is zero, which the pattern code relies on when
// it swaps back. The length of the text is for the caller to check.
ULONG DeviceColour(const std::string& rrggbb) {
  const ULONG v = static_cast<ULONG>(std::strtoul(rrggbb.c_str(), nullptr, 16));
  return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
}

// Appends one byte per two digits. On a bad digit it returns false with the earlier bytes already
// in `out`, so a caller must drop the result on failure.
bool HexRows(const std::string& s, std::vector<BYTE>& out) {
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = s.substr(i, 2);
    out.push_back(static_cast<BYTE>(std::strtol(pair.c_str(), &end, 16)));
    if (*end) return false;
  }
  return true;
}

// A BMP file (read by the drawings' reader) as a surface with its
// translation into device colours.
struct Bitmap {
  // Owns the pixels: `so` holds raw pointers into this buffer, so it must not be resized or
  // replaced once Load has run.
  std::vector<BYTE> file;
  SURFOBJ so{};
  std::vector<ULONG> palette;
  // Stays null for 24-bpp pictures, which are drawn without a translation.
  XLATEOBJ* xlate = nullptr;
  ~Bitmap() {
    if (xlate) ze::gdi::DeleteXlate(xlate);
  }
  bool Load(const std::string& path) {
    Picture p;
    std::string error;
    if (!ReadPicture(path, &p, &error)) return false;
    // The buffer moves before any pixel address is taken. `bitsAt` is an offset, so it still holds
    // afterwards.
    file = std::move(p.file);
    const ULONG bits = p.format == BMF_1BPP ? 1 : p.format == BMF_4BPP ? 4 : p.format == BMF_8BPP ? 8
                       : p.format == BMF_16BPP ? 16 : p.format == BMF_24BPP ? 24 : 32;
    const size_t pitch = static_cast<size_t>(p.stride), rows = static_cast<size_t>(p.size.cy);
    BYTE* pixels = file.data() + p.bitsAt;
    so.sizlBitmap = p.size;
    so.iBitmapFormat = p.format;
    so.iType = STYPE_BITMAP;
    so.cjBits = static_cast<ULONG>(pitch * rows);
    so.pvBits = pixels;
    if (p.topDown) {
      so.lDelta = static_cast<LONG>(pitch);
      so.pvScan0 = pixels;
      so.fjBitmap = BMF_TOPDOWN;
    } else {
      // Bottom-up rows: the scan starts at the last row in memory and steps backwards. With a
      // pitch of 8 and 3 rows, pvScan0 is pixels + 16 and lDelta is -8, while pvBits stays at the
      // lowest address.
      so.lDelta = -static_cast<LONG>(pitch);
      so.pvScan0 = pixels + pitch * (rows - 1);
    }
    if (bits <= 8) {
      palette = p.colours;  // 0x00RRGGBB
      xlate = ze::gdi::MakeXlate({PAL_INDEXED, palette.data(), static_cast<ULONG>(palette.size()), {}}, PAL_RGB);
    } else if (bits == 16 || bits == 32) {
      // One nonzero mask is enough for all three to be taken as given; the defaults apply only
      // when all are zero.
      const bool masked = p.masks[0] || p.masks[1] || p.masks[2];
      const ULONG masks[3] = {masked ? p.masks[0] : 0xFF0000u, masked ? p.masks[1] : 0xFF00u, masked ? p.masks[2] : 0xFFu};
      xlate = ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {masks[0], masks[1], masks[2]}}, PAL_RGB);
    }
    // 24-bpp rows are the device's own bytes, as a band's are.
    return true;
  }
};

}  // namespace

// One parsed script line; `kind` decides which of the other fields mean anything. The parsers
// create it with make_shared, which value-initialises it, so fields without an initialiser start
// at zero.
struct RasterOp {
  enum Kind { kBitmap, kMasked, kPattern, kLine, kFigure, kPaint } kind;
  RECTL r;
  ROP4 rop;
  ULONG colour, background;
  // For a bitmap or mask: whether DrawRasterOp makes a solid brush of `colour` for the raster
  // operation.
  bool brush;
  std::shared_ptr<Bitmap> bitmap;  // the picture or the mask
  LONG width, height;
  std::vector<BYTE> rows;
  POINTL origin;
  // In script coordinates; empty means the op is not clipped.
  std::vector<RECTL> clip;
  // Lines, figures and paints.
  MIX mix = 0x0D0D;
  std::vector<POINTL> points;
  std::vector<LONG> style;
  bool startGap = false, filled = false;
};

namespace {

// STYLE: "solid", or dash and gap lengths "3,1,..." ("g" first: a gap).
bool ParseStyle(std::string s, RasterOp* op) {
  // An empty `style` is what DrawPathOp takes as an unbroken line.
  if (s == "solid") return true;
  // "g3,1" sets startGap and leaves "3,1" to be parsed as lengths.
  if (!s.empty() && s[0] == 'g') op->startGap = true, s.erase(0, 1);
  std::istringstream in(s);
  for (std::string v; std::getline(in, v, ',');) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // The empty check catches "3,,1", where strtol would stop at once and leave `*end` at zero.
    if (v.empty() || *end || n <= 0 || n > 10000) return false;
    op->style.push_back(n);
  }
  return !op->style.empty() && op->style.size() <= 16;
}

std::shared_ptr<RasterOp> ParsePathLine(const std::string& verb, std::istringstream& in,
                                        const std::vector<RECTL>& clip, std::string* error) {
  auto op = std::make_shared<RasterOp>();
  op->clip = clip;
  op->brush = true;
  std::string colour, mix, style, fill;
  if (verb == "paint") {
    op->kind = RasterOp::kPaint;
    if (!(in >> op->r.left >> op->r.top >> op->r.right >> op->r.bottom >> colour >> mix) || colour.size() != 6)
      return *error = "paint L T R B RRGGBB MIX", nullptr;
    op->colour = DeviceColour(colour);
    op->mix = static_cast<MIX>(std::strtoul(mix.c_str(), nullptr, 16));
    return op;
  }
  op->kind = verb == "line" ? RasterOp::kLine : RasterOp::kFigure;
  const char* usage = verb == "line" ? "line RRGGBB MIX STYLE X Y X Y ..." : "figure RRGGBB MIX STYLE FILL|- X Y X Y ...";
  if (!(in >> colour >> mix >> style) || colour.size() != 6 || !ParseStyle(style, op.get()))
    return *error = usage, nullptr;
  if (op->kind == RasterOp::kFigure) {
    if (!(in >> fill) || (fill != "-" && fill.size() != 6)) return *error = usage, nullptr;
    op->filled = fill != "-";
    if (op->filled) op->background = DeviceColour(fill);
  }
  op->colour = DeviceColour(colour);
  op->mix = static_cast<MIX>(std::strtoul(mix.c_str(), nullptr, 16));
  // Reading stops at the first pair that is incomplete or not numeric, so "1 2 3" yields a single
  // point.
  for (POINTL p; in >> p.x >> p.y;) op->points.push_back(p);
  // DrawPathOp indexes the first point and passes the rest as line ends, so it depends on this
  // minimum of two.
  if (op->points.size() < 2 || op->points.size() > 10000) return *error = usage, nullptr;
  return op;
}

// The op's polyline or figure on `so`, offset by the band's origin.
BOOL DrawPathOp(SURFOBJ* so, const RasterOp& op, CLIPOBJ* clip, POINTL origin) {
  PATHOBJ* path = ze::gdi::CreatePath();
  if (!path) return FALSE;
  std::vector<POINTFIX> fix;
  // Path coordinates are fixed point with four fraction bits: x = 10 in a band starting at 4
  // becomes 96, which is 6 pixels.
  for (const POINTL& p : op.points) fix.push_back({(p.x - origin.x) * 16, (p.y - origin.y) * 16});
  ze::gdi::MovePath(path, fix[0]);
  ze::gdi::LinePath(path, fix.data() + 1, static_cast<ULONG>(fix.size() - 1));
  // Closing adds the edge back to the first point, so the stroke outlines the whole figure.
  if (op.kind == RasterOp::kFigure) ze::gdi::ClosePathFigure(path);
  std::vector<FLOAT_LONG> style(op.style.size());
  // A one-pixel cosmetic line has its style lengths read as integers, hence the `l` member here
  // and for elWidth. `la` points into this vector, which must outlive the stroke call.
  for (size_t i = 0; i < style.size(); ++i) style[i].l = op.style[i];
  LINEATTRS la{};
  la.fl = (style.empty() ? 0 : LA_STYLED) | (op.startGap ? LA_STARTGAP : 0);
  la.elWidth.l = 1;
  la.cstyle = static_cast<ULONG>(style.size());
  la.pstyle = style.empty() ? nullptr : style.data();
  BRUSHOBJ* pen = ze::gdi::MakeSolidBrush(op.colour);
  BRUSHOBJ* fill = op.filled ? ze::gdi::MakeSolidBrush(op.background) : nullptr;
  // The brush origin is the script's (0,0) as seen from this band, so it does not shift from band
  // to band.
  POINTL at{-origin.x, -origin.y};
  BOOL ok = pen && (!op.filled || fill);
  // The fill goes first so that the outline lies on top of it; if the fill fails, the stroke is
  // skipped.
  if (ok && op.filled) ok = ze::gdi::DrawFillPath(so, path, clip, fill, &at, op.mix, FP_ALTERNATEMODE);
  if (ok) ok = ze::gdi::DrawStrokePath(so, path, clip, nullptr, pen, &at, &la, op.mix);
  if (pen) ze::gdi::DeleteBrush(pen);
  if (fill) ze::gdi::DeleteBrush(fill);
  EngDeletePath(path);
  return ok;
}

}  // namespace

std::shared_ptr<RasterOp> ParseRasterLine(const std::string& verb, std::istringstream& in,
                                          const std::vector<RECTL>& clip, std::string* error) {
  // Lets the caller tell two null results apart: an empty error means the verb is not one handled
  // here, a text means the line is malformed or its file unreadable.
  error->clear();
  if (verb == "line" || verb == "figure" || verb == "paint") return ParsePathLine(verb, in, clip, error);
  if (verb != "bitmap" && verb != "maskblt" && verb != "patblt") return nullptr;
  auto op = std::make_shared<RasterOp>();
  op->clip = clip;
  op->brush = false;
  std::string file, a, b, rop;
  if (!(in >> op->r.left >> op->r.top >> op->r.right >> op->r.bottom)) {
    *error = "a rectangle is missing";
    return nullptr;
  }
  if (verb == "bitmap") {
    op->kind = RasterOp::kBitmap;
    op->rop = 0xCCCC;
    if (!(in >> file)) return *error = "a file is missing", nullptr;
    // Both extras are optional but ordered: a colour can only follow a ROP. If the ROP is absent
    // the stream has failed, so the next read fails too and no brush is asked for.
    if (in >> rop) op->rop = static_cast<ROP4>(std::strtoul(rop.c_str(), nullptr, 16));
    if (in >> a) op->brush = a.size() == 6, op->colour = DeviceColour(a);
  } else if (verb == "maskblt") {
    op->kind = RasterOp::kMasked;
    // The low byte applies where the mask bit is 1 and paints the brush; the high byte applies
    // where it is 0 and keeps the destination.
    op->rop = 0xAAF0;
    op->brush = true;
    if (!(in >> file >> a) || a.size() != 6) return *error = "maskblt L T R B MASK.bmp RRGGBB [ROP4]", nullptr;
    op->colour = DeviceColour(a);
    if (in >> rop) op->rop = static_cast<ROP4>(std::strtoul(rop.c_str(), nullptr, 16));
  } else {
    op->kind = RasterOp::kPattern;
    op->rop = 0xF0F0;
    std::string hex;
    // Rows are padded to 32 bits, so an 8 by 8 pattern needs 4 * 8 = 32 bytes, or 64 hex digits.
    // The size limits are tested before the product is computed, which keeps it small.
    if (!(in >> op->width >> op->height >> hex >> a >> b >> op->origin.x >> op->origin.y) || op->width <= 0 ||
        op->height <= 0 || op->width > 256 || op->height > 256 || a.size() != 6 || b.size() != 6 ||
        !HexRows(hex, op->rows) || op->rows.size() != static_cast<size_t>((op->width + 31) / 32 * 4 * op->height))
      return *error = "patblt L T R B W H HEXROWS RRGGBB RRGGBB ORGX ORGY [ROP4]", nullptr;
    op->colour = DeviceColour(a);
    op->background = DeviceColour(b);
    if (in >> rop) op->rop = static_cast<ROP4>(std::strtoul(rop.c_str(), nullptr, 16));
    // A pattern carries its bits in the line itself, so it leaves before the file loading shared
    // by the other two verbs.
    return op;
  }
  op->bitmap = std::make_shared<Bitmap>();
  if (!op->bitmap->Load(file)) return *error = "cannot read the bitmap " + file, nullptr;
  // DrawRasterOp passes this surface as the mask argument, not as a source.
  if (op->kind == RasterOp::kMasked && op->bitmap->so.iBitmapFormat != BMF_1BPP)
    return *error = "a mask is a 1-bpp bitmap", nullptr;
  return op;
}

bool DrawRasterOp(SURFOBJ* so, const RasterOp& op, POINTL origin) {
  std::vector<RECTL> rects;
  for (const RECTL& c : op.clip)
    rects.push_back({c.left - origin.x, c.top - origin.y, c.right - origin.x, c.bottom - origin.y});
  CLIPOBJ* clip = rects.empty() ? nullptr : ze::gdi::MakeClipRegion(rects.data(), static_cast<ULONG>(rects.size()));
  // With an origin of (0,100), a rectangle whose top is 150 lands at 50 in the band.
  RECTL r{op.r.left - origin.x, op.r.top - origin.y, op.r.right - origin.x, op.r.bottom - origin.y};
  BRUSHOBJ* brush = nullptr;
  XLATEOBJ* patternXlate = nullptr;
  BOOL ok = FALSE;
  if (op.kind == RasterOp::kLine || op.kind == RasterOp::kFigure) {
    ok = DrawPathOp(so, op, clip, origin);
  } else if (op.kind == RasterOp::kPaint) {
    // A paint's region: the rectangle within the script's clip.
    std::vector<RECTL> area;
    if (rects.empty()) area.push_back(r);
    // Each clip rectangle is cut down to the paint's own: a clip from 0 to 10 and a paint from 5
    // to 20 leave 5 to 10. DrawPaint gets no rectangle, so the region alone sets the area.
    for (const RECTL& c : rects)
      area.push_back({std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                      std::min(c.bottom, r.bottom)});
    CLIPOBJ* region = ze::gdi::MakeClipRegion(area.data(), static_cast<ULONG>(area.size()));
    brush = ze::gdi::MakeSolidBrush(op.colour);
    POINTL at{-origin.x, -origin.y};
    ok = region && brush && ze::gdi::DrawPaint(so, region, brush, &at, op.mix);
    if (region) EngDeleteClip(region);
  } else if (op.kind == RasterOp::kPattern) {
    SURFOBJ pattern{};
    pattern.sizlBitmap = {op.width, op.height};
    pattern.iBitmapFormat = BMF_1BPP;
    pattern.lDelta = (op.width + 31) / 32 * 4;
    pattern.pvBits = pattern.pvScan0 = const_cast<BYTE*>(op.rows.data());
    pattern.cjBits = static_cast<ULONG>(op.rows.size());
    pattern.fjBitmap = BMF_TOPDOWN;
    // Swaps back to 0x00RRGGBB, the order used for indexed palettes here. Pattern bits of 0 take
    // `colour` and bits of 1 take `background`.
    const ULONG colours[2] = {(op.colour & 0xFF) << 16 | (op.colour & 0xFF00) | op.colour >> 16,
                              (op.background & 0xFF) << 16 | (op.background & 0xFF00) | op.background >> 16};
    patternXlate = ze::gdi::MakeXlate({PAL_INDEXED, colours, 2, {}}, PAL_RGB);
    brush = ze::gdi::MakePatternBrush(&pattern, nullptr, patternXlate);
    // The pattern's origin moves with the band: ORGY 5 in a band starting at 64 becomes -59, so
    // the tiles line up across band edges.
    POINTL at{op.origin.x - origin.x, op.origin.y - origin.y};
    ok = brush && ze::gdi::DrawBitBlt(so, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, brush, &at, op.rop);
  } else {
    Bitmap& bm = *op.bitmap;
    if (op.brush) brush = ze::gdi::MakeSolidBrush(op.colour);
    POINTL zero{0, 0}, brushAt{-origin.x, -origin.y};
    const LONG w = bm.so.sizlBitmap.cx, h = bm.so.sizlBitmap.cy;
    if (op.kind == RasterOp::kMasked) {
      ok = ze::gdi::DrawBitBlt(so, nullptr, &bm.so, clip, nullptr, &r, nullptr, &zero, brush, &brushAt, op.rop);
    } else if (r.right - r.left == w && r.bottom - r.top == h && op.rop == 0xCCCC) {
      ok = ze::gdi::DrawCopyBits(so, &bm.so, clip, bm.xlate, &r, &zero);
    } else if (r.right - r.left == w && r.bottom - r.top == h) {
      ok = ze::gdi::DrawBitBlt(so, &bm.so, nullptr, clip, bm.xlate, &r, &zero, nullptr, brush, &brushAt, op.rop);
    } else {
      RECTL from{0, 0, w, h};
      ok = ze::gdi::DrawStretchBltROP(so, &bm.so, nullptr, clip, bm.xlate, nullptr, nullptr, &r, &from, nullptr,
                                      COLORONCOLOR, brush, op.rop);
    }
  }
  // All branches release here, whether drawing worked or not; the brush goes before the
  // translation it was made with.
  if (brush) ze::gdi::DeleteBrush(brush);
  if (patternXlate) ze::gdi::DeleteXlate(patternXlate);
  if (clip) EngDeleteClip(clip);
  return ok;
}

// Takes `rgb` as 0x00RRGGBB and swaps it for the brush: 0x336699 becomes 0x996633. `r` is already
// relative to the surface.
bool DrawDeviceFill(SURFOBJ* so, const RECTL& r, ULONG rgb) {
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
  RECTL dest = r;
  POINTL zero{0, 0};
  const BOOL ok = brush && ze::gdi::DrawBitBlt(so, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, brush,
                                               &zero, 0xF0F0);
  if (brush) ze::gdi::DeleteBrush(brush);
  return ok;
}

// Stretches a top-down 24-bpp picture into `r`. Rows are packed without padding, so a width of 5
// means 15 bytes per row, and `bgr` must hold width * 3 * height bytes. The surface borrows the
// vector's storage for the length of the call.
bool DrawDevicePicture(SURFOBJ* so, const RECTL& r, LONG width, LONG height, const std::vector<BYTE>& bgr) {
  SURFOBJ src{};
  src.sizlBitmap = {width, height};
  src.iBitmapFormat = BMF_24BPP;
  src.iType = STYPE_BITMAP;
  src.lDelta = width * 3;
  src.cjBits = static_cast<ULONG>(bgr.size());
  src.pvBits = src.pvScan0 = const_cast<BYTE*>(bgr.data());
  src.fjBitmap = BMF_TOPDOWN;
  RECTL dest = r, from{0, 0, width, height};
  return ze::gdi::DrawStretchBlt(so, &src, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr,
                                 COLORONCOLOR);
}

}  // namespace gdijob
