/*
 * Turns drawing state into PCL escapes and HP-GL/2 commands for one instance, and keeps in
 * `cache`, `paletteColours`, `paletteId` and `foreground` what the printer was last told. Many
 * setters compare against that record and write nothing when the value stands, so resets here only
 * mark values unsent. PCL goes through `Pcl`, `Raw` or PclEmitEscape after a SwitchToPcl, vectors
 * through WriteHpgl, and points through PlotterPoint, which flips y. A raster image is bracketed
 * by StartRasterImage and EndRasterImage, with the rows encoded in between. Palettes are created
 * before their entries are set, and SelectForeground follows a change of entry 1.
 */
#include "driver/pcl/gdi/emitters.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/spool.h"

namespace {

// A `colorOutput` other than 1 counts as grey, and this choice also decides which toner-save
// limits and darkness settings apply.
bool Grey(const PclPdev* p) { return p->devmode.colorOutput.get() != 1; }

// With `final` FALSE the escape is left open so that the next parameter with the same prefix can
// join it; the last of such a group must be sent with TRUE.
BOOL Pcl(PclPdev* p, const char* prefix, char letter, LONG value, BOOL final = TRUE) {
  SwitchToPcl(p);
  char v[16];
  FormatText(v, sizeof v, "%d", static_cast<int>(value));
  return PclEmitEscape(p, prefix, letter, v, final);
}

// Bytes straight into the spool buffer (a full buffer goes out; a failed
// write sets the write-failed bit there).
BOOL Raw(PclPdev* p, const void* data, DWORD n) {
  DWORD written;
  return PclWriteSpool(p, data, n, &written);
}

// The digit before W announces exactly the three bytes that follow, so the two must change
// together. The bytes bypass PclEmitEscape, which is why `lastFinal` is set by hand.
BOOL Configure3(PclPdev* p, BYTE a, BYTE b, BYTE c) {
  SwitchToPcl(p);
  const BYTE bytes[] = {0x1B, '*', 'o', '3', 'W', a, b, c};
  p->lastFinal = TRUE;
  return Raw(p, bytes, sizeof bytes);
}

// `refresh` overrides the cache, so values are sent again even when they match.
bool Changed(const PclPdev* p, LONG cached, LONG value) { return p->refresh || cached != value; }

// 360 gives 0 and 450 gives 90, so equal directions share one cached value. Negative angles pass
// through unchanged.
LONG Reduce360(LONG degrees) { return degrees >= 360 ? degrees % 360 : degrees; }

}  // namespace

// Writes nothing to the printer. Each value becomes unsent, so the next setter call for it goes
// out, and the palette record is dropped with the rest.
void ResetEmitterCaches(PclPdev* p) {
  auto& c = p->cache;
  c.mergeRop = kUnsent;
  std::fill(std::begin(c.fillType), std::end(c.fillType), kUnsent);
  std::fill(std::begin(c.screened), std::end(c.screened), kUnsent);
  std::fill(std::begin(c.lineType), std::end(c.lineType), kUnsent);
  std::fill(std::begin(c.scale), std::end(c.scale), kUnsent);
  std::fill(std::begin(c.destination), std::end(c.destination), kUnsent);
  c.rotation = c.rasterHeight = c.rasterWidth = c.printDirection = c.pattern = c.patternId = c.fontId = kUnsent;
  c.sourceOpaque = c.patternOpaque = c.windowSet = false;
  c.penX = c.penY = 0;
  ForgetPalettes(p);
}

// Resetting the first element is enough: the setters test it through Changed, and a mismatch there
// resends the whole command. Palettes, scale and windows keep their cached state.
void ResetDrawingCaches(PclPdev* p) {
  auto& c = p->cache;
  for (LONG* v : {&c.fillType[0], &c.lineType[0], &c.screened[0]}) *v = kUnsent;
  c.penX = c.penY = 0;
}

// Bit 2 of `trueBlackSave` governs grey output, which also needs `monoTonerSave`; bit 1 governs
// colour output. Neither counts unless `tonerSave` is 1.
bool DarkSubstitutionOn(const PclPdev* p) {
  if (p->devmode.tonerSave.get() != 1) return false;
  const WORD flags = p->devmode.trueBlackSave.get();
  return Grey(p) ? (flags & 2) && p->devmode.monoTonerSave.get() : (flags & 1);
}

// Works channel by channel against three packed colours. With limit 0x404040, floor 0x202020 and
// replacement 0x303030, 0x103020 becomes 0x303020, as only the channel 0x10 lies below the floor.
// The top byte is kept.
DWORD SubstituteDarkColour(const PclPdev* p, DWORD colour) {
  if (!DarkSubstitutionOn(p)) return colour;
  const bool grey = Grey(p);
  const auto& rgb = p->devmode.blackRgb;
  const DWORD limit = rgb[grey ? kBlackLimitMono : kBlackLimitColour].get(),
              floor = rgb[grey ? kBlackThresholdMono : kBlackThresholdColour].get(),
              replacement = rgb[grey ? kBlackDensityMono : kBlackDensityColour].get();
  // One channel at or above its limit is enough to leave the whole colour as it is, so a saturated
  // colour with two dark channels is not altered.
  for (int s = 0; s < 24; s += 8)
    if (((colour >> s) & 0xFF) >= ((limit >> s) & 0xFF)) return colour;
  DWORD out = colour & 0xFF000000;
  for (int s = 0; s < 24; s += 8) {
    const DWORD c = (colour >> s) & 0xFF;
    out |= (c < ((floor >> s) & 0xFF) ? (replacement >> s) & 0xFF : c) << s;
  }
  return out;
}

// The cell offset is added before the rotation, the origin and page offsets after it. With an
// extent of 6000, an originY of 100 and no yOffset, a rotated y of 200 plots at 5700.
POINTL PlotterPoint(PclPdev* p, LONG x, LONG y) {
  x += p->cellHpglX;
  y += p->cellHpglY;
  RotatePoint(p, &x, &y);
  // y runs up from the bottom of the frame the page is drawn in, whichever
  // way the page lies.
  const LONG extent =
      p->frameHeight > 0 ? p->frameHeight : static_cast<LONG>(p->rotated ? p->printableWidth : p->printableHeight);
  // The page offsets move the page right and down, as they move the PCL
  // cursor of its pictures and text.
  return {x + p->originX + p->xOffset, extent - p->yOffset - p->originY - y};
}

BOOL WriteHpglInit(PclPdev* p) {
  WriteHpgl(p, "INPC0,255,255,255PC1,0,0,0SP1PP1SB1LO21WU0PW0.05TR0");
  // IN puts the plotter back to its defaults, so the cached line type no longer counts; marking it
  // unsent makes the next call write LT even if a solid line was already recorded.
  p->cache.lineType[0] = kUnsent;
  SetLineType(p, 0, 0, 0);
  return SwitchToPcl(p);
}

BOOL EnterPolygonMode(PclPdev* p) { return WriteHpgl(p, "PM0"); }
BOOL ExitPolygonMode(PclPdev* p) { return WriteHpgl(p, "PM2"); }

// Types 3 and 4 carry both parameters, type 0 and 1 none, and the others only `a`. All three
// values are compared, so a change in an unused parameter still resends the command.
BOOL SetFillType(PclPdev* p, LONG type, LONG a, LONG b) {
  LONG* c = p->cache.fillType;
  if (!Changed(p, c[0], type) && c[1] == a && c[2] == b) return TRUE;
  c[0] = type, c[1] = a, c[2] = b;
  if (type == 0) return WriteHpgl(p, "FT;");
  if (type == 1) return WriteHpgl(p, "FT%d", type);
  if (type == 3 || type == 4) return WriteHpgl(p, "FT%d,%d,%d", type, a, b);
  return WriteHpgl(p, "FT%d,%d", type, a);
}

BOOL FillPolygon(PclPdev* p, LONG rule) { return WriteHpgl(p, "FP%d", rule); }

BOOL SetScreenedVectors(PclPdev* p, LONG type, LONG option) {
  LONG* c = p->cache.screened;
  if (!Changed(p, c[0], type) && c[1] == option) return TRUE;
  c[0] = type, c[1] = option;
  return type == 0 ? WriteHpgl(p, "SV;") : WriteHpgl(p, "SV%d,%d", type, option);
}

BOOL SetLineType(PclPdev* p, LONG type, LONG length, LONG mode) {
  LONG* c = p->cache.lineType;
  if (!Changed(p, c[0], type) && c[1] == length && c[2] == mode) return TRUE;
  c[0] = type, c[1] = length, c[2] = mode;
  return type == 0 ? WriteHpgl(p, "LT;") : WriteHpgl(p, "LT%d,%f,%d;", type, length, mode);
}

BOOL WriteRelativeRect(PclPdev* p, LONG w, LONG h) { return WriteHpgl(p, "RR%d,%d", w, h); }

// The pen position is remembered in the caller's coordinates, before rotation and the y flip, as
// SetCursorPage does.
BOOL MovePenUp(PclPdev* p, LONG x, LONG y) {
  const POINTL at = PlotterPoint(p, x, y);
  p->cache.penX = x, p->cache.penY = y;
  return WriteHpgl(p, "PU%d,%d", at.x, at.y);
}

// RR is relative to the pen, so the pen must first stand at the top left corner. Taking the
// difference of two converted points cancels the offsets: without rotation or scaling, (10, 20) to
// (110, 70) gives RR100,-50.
BOOL FillRectAt(PclPdev* p, const RECTL& r) {
  MovePenUp(p, r.left, r.top);
  const POINTL a = PlotterPoint(p, r.left, r.top), b = PlotterPoint(p, r.right, r.bottom);
  // Plot y runs up the page: the rectangle reaches down from its top.
  return WriteRelativeRect(p, b.x - a.x, b.y - a.y);
}

BOOL SetAnchorCorner(PclPdev* p, LONG y) { return WriteHpgl(p, "AC%d,%d", 0, y); }

BOOL SetRotation(PclPdev* p, LONG degrees) {
  degrees = Reduce360(degrees);
  if (p->cache.rotation == degrees) return TRUE;
  p->cache.rotation = degrees;
  return WriteHpgl(p, "RO%d", degrees);
}

BOOL SetMergeControl(PclPdev* p, LONG rop3) {
  // Inside these brackets the caller's operation is replaced altogether. The cache test comes
  // after both adjustments, so it compares the operation that is really sent.
  if ((p->status & kStatusWatermarkBracket) || (p->status & 0x100000))
    rop3 = (p->status & kStatusSecondBracket) ? 0xA0 : 0xA8;
  // The mask clears the odd-valued bits of the operation: 0xF0 becomes 0xA0, while the two bracket
  // values 0xA0 and 0xA8 pass unchanged.
  if (!Grey(p) && p->devmode.redOnBlackDialog.get() == 1) rop3 &= 0xAA;
  if (p->cache.mergeRop == rop3) return TRUE;
  p->cache.mergeRop = rop3;
  return WriteHpgl(p, "MC1,%d", rop3);
}

BOOL SetInputWindow(PclPdev* p, const RECTL& r) {
  // Because y is flipped, left and bottom give the lower corner in plotter units, and right and
  // top the upper one.
  const POINTL a = PlotterPoint(p, r.left, r.bottom), b = PlotterPoint(p, r.right, r.top);
  p->cache.windowSet = true;
  return WriteHpgl(p, "IW%d,%d,%d,%d", a.x, a.y, b.x, b.y);
}

// A null clip returns to the page window, and does so only once after a window was set;
// `windowSet` saves repeating it.
BOOL SetInputWindowClip(PclPdev* p, const RECTL* clip) {
  if (clip) return SetInputWindow(p, *clip);
  if (!p->cache.windowSet) return TRUE;
  p->cache.windowSet = false;
  const LONG* w = p->vec.pageWindow;
  if (p->devmode.pub.dmDuplex.get() == 1) {
    // The page window's corners in plotter units, unscaled.
    // A poster tile's window is its sheet's, not moved with the page.
    const WORD flags = p->devmode.detailBits.get();
    // The scaling flag and the origin are instance state that other conversions share. They are
    // altered only around the two PlotterPoint calls and must be put back before returning.
    p->devmode.detailBits.set(static_cast<WORD>(flags & ~kDetailDriverScaling));
    const LONG ox = p->originX, oy = p->originY;
    if (p->devmode.layoutMode.get() == 2) p->originX = p->originY = 0;
    const POINTL a = PlotterPoint(p, w[0], w[3]), b = PlotterPoint(p, w[2], w[1]);
    p->originX = ox, p->originY = oy;
    p->devmode.detailBits.set(flags);
    return WriteHpgl(p, "IW%d,%d,%d,%d", a.x, a.y, b.x, b.y);
  }
  LONG width = static_cast<LONG>(p->printableWidth), height = static_cast<LONG>(p->printableHeight);
  // For an orientation other than 1 the sides change places: a printable area of 4800 by 6400
  // gives IW0,0,6400,4800.
  if (p->devmode.pub.dmOrientation.get() != 1) std::swap(width, height);
  return WriteHpgl(p, "IW0,0,%d,%d", width, height);
}

BOOL SetScalingPoints(PclPdev* p, LONG p1x, LONG p1y, LONG p2x, LONG p2y) {
  return WriteHpgl(p, "IP%d,%d,%d,%d;", p1x, p1y, p2x, p2y);
}

BOOL SetScale(PclPdev* p, LONG x, LONG y) {
  LONG* c = p->cache.scale;
  if (!Changed(p, c[0], x) && c[1] == y) return TRUE;
  c[0] = x, c[1] = y;
  return WriteHpgl(p, "SC0,%d,0,%d;", x, y);
}

// The colour is substituted before the comparison, so the cache holds what the printer received.
// HP-GL/2 pens are recorded in slot 5 of the palette record. Red is the low byte: 0x0000FF on pen
// 1 gives PC1,255,0,0.
BOOL SetPenColor(PclPdev* p, DWORD colour, DWORD pen) {
  // A white pen 0 would overwrite index 0 of an 8-bit image's grey palette.
  if (Grey(p) && pen == 0 && (colour & 0xFFFFFF) == 0xFFFFFF && p->eightBitImage) return TRUE;
  colour = SubstituteDarkColour(p, colour) & 0xFFFFFF;
  DWORD& cached = p->paletteColours[5][pen & 0xFF];
  if (cached == colour && !p->refresh) return TRUE;
  cached = colour;
  return WriteHpgl(p, "PC%d,%d,%d,%d", pen, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

BOOL SetPenPair(PclPdev* p, DWORD colour, BOOL select) {
  SetPenColor(p, 0xFFFFFF, 0);
  SetPenColor(p, colour, 1);
  return select ? SelectForeground(p) : TRUE;
}

// Here the cell offset is added after the rotation, unlike in PlotterPoint. Positions left of or
// above the page are clamped to 0, since a minus sign would make the PCL move relative.
BOOL SetCursorPage(PclPdev* p, LONG x, LONG y) {
  LONG tx = x, ty = y;
  RotatePoint(p, &tx, &ty);
  tx += p->cellPclX, ty += p->cellPclY;
  // The x page offset moves PCL as it moves HP-GL/2: images and PCL text
  // stay where the vectors of the same page are (the picture frame's
  // anchor alone is written without it).
  const LONG cx = std::max<LONG>(0, tx + p->cellOriginX + p->originX + p->xOffset);
  const LONG cy = std::max<LONG>(0, ty + p->cellOriginY + p->originY + p->yOffset);
  p->cache.penX = x, p->cache.penY = y;
  Pcl(p, "\x1B*p", 'x', cx, FALSE);
  return Pcl(p, "\x1B*p", 'y', cy);
}

// Takes a position that is already rotated, so only the cell offset is turned. An offset of (10,
// 4) becomes (4, -10) at 90, (-10, -4) at 180 and (-4, 10) at 270. The remembered pen position is
// left alone.
BOOL SetCursorCell(PclPdev* p, LONG x, LONG y) {
  LONG dx = p->cellPclX, dy = p->cellPclY;
  switch (p->rotation) {
    case 90: std::tie(dx, dy) = std::pair<LONG, LONG>(dy, -dx); break;
    case 180: dx = -dx, dy = -dy; break;
    case 270: std::tie(dx, dy) = std::pair<LONG, LONG>(-dy, dx); break;
    default: break;
  }
  Pcl(p, "\x1B*p", 'x', std::max<LONG>(0, x + dx + p->cellOriginX), FALSE);
  return Pcl(p, "\x1B*p", 'y', std::max<LONG>(0, y + dy + p->cellOriginY));
}

BOOL StartRasterImage(PclPdev* p, LONG height, LONG width, LONG mode, DWORD bits) {
  SetPrintDirection(p, p->rotation);
  if (p->cache.rasterHeight != height) Pcl(p, "\x1B*r", 't', height), p->cache.rasterHeight = height;
  if (p->cache.rasterWidth != width) Pcl(p, "\x1B*r", 's', width), p->cache.rasterWidth = width;
  Pcl(p, "\x1B*r", 'a', mode);
  // EncodeColorRow uses this same test to pick three-byte PackBits units. The two must agree, or
  // the printer would unpack the rows with the wrong unit.
  const bool slash = (p->devmode.detailBits.get() & 0x80) && bits >= 16 && bits <= 32;
  return Pcl(p, slash ? "\x1B/b" : "\x1B*b", 'm', 5);
}

// The order matters: counted duplicate rows go into the block, then the block is sent, and only
// then does the image end. Rows still waiting after the end command would no longer belong to the
// image. The print direction returns to 0, undoing the one set at the start.
BOOL EndRasterImage(PclPdev* p) {
  FlushPendingRowHeader(p);
  FlushRasterBlock(p);
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B*r", 'c', nullptr, TRUE);
  return SetPrintDirection(p, 0);
}

BOOL SetCurrentPattern(PclPdev* p, LONG n) {
  if (!Changed(p, p->cache.pattern, n)) return TRUE;
  p->cache.pattern = n;
  return Pcl(p, "\x1B*v", 't', n);
}

BOOL SetSourceOpaque(PclPdev* p) {
  if (p->cache.sourceOpaque && !p->refresh) return TRUE;
  p->cache.sourceOpaque = true;
  return Pcl(p, "\x1B*v", 'n', 1);
}

BOOL SetPatternOpaque(PclPdev* p) {
  if (p->cache.patternOpaque && !p->refresh) return TRUE;
  p->cache.patternOpaque = true;
  return Pcl(p, "\x1B*v", 'o', 1);
}

// Sent on each call without a comparison; the cache only records the id.
BOOL SetPatternId(PclPdev* p, LONG id) {
  p->cache.patternId = id;
  return Pcl(p, "\x1B*c", 'g', id);
}

BOOL SetPrintDirection(PclPdev* p, LONG degrees) {
  degrees = Reduce360(degrees);
  if (!Changed(p, p->cache.printDirection, degrees)) return TRUE;
  p->cache.printDirection = degrees;
  return Pcl(p, "\x1B&a", 'p', degrees);
}

BOOL SetFontId(PclPdev* p, LONG id) {
  if (!Changed(p, p->cache.fontId, id)) return FALSE;
  p->cache.fontId = id;
  return Pcl(p, "\x1B*c", 'd', id);
}

// `cid` packs the driver setting in the low byte, bits per index in the second and the colour
// space in the third. For palette 0, 0x0201FF with encoding 1 sends the bytes 0, 1, 1, 1, 1, 1,
// and the driver byte 0xFF means that no driver setting is sent.
BOOL ConfigureImageData(PclPdev* p, DWORD cid, LONG render, LONG encoding) {
  const BYTE driver = cid & 0xFF, bits = (cid >> 8) & 0xFF, space = (cid >> 16) & 0xFF;
  BYTE six[6] = {2, static_cast<BYTE>(encoding), bits, 8, 8, 8};
  if (space == 1) six[0] = 0;
  else if (space == 2) six[0] = 0, six[2] = 1, six[3] = six[4] = six[5] = 1;
  SwitchToPcl(p);
  const BYTE head[] = {0x1B, '*', 'v', '6', 'W'};
  p->lastFinal = TRUE;
  // The header announces six bytes, so they must follow at once, with no other escape between.
  Raw(p, head, sizeof head);
  Raw(p, six, sizeof six);
  if (driver != 0xFF) Configure3(p, 6, 4, driver);
  Pcl(p, "\x1B*t", 'j', render);
  BYTE v0, v1;
  if (Grey(p)) {
    v0 = static_cast<BYTE>(p->devmode.darkness.get()), v1 = static_cast<BYTE>(p->devmode.contrast.get());
  } else {
    const DriverDevmode& dm = p->devmode;
    v0 = dm.colorMode.get() == 0 && dm.colorOption2776.get() ? 20 : static_cast<BYTE>(dm.colorDarkness.get());
    v1 = static_cast<BYTE>(p->devmode.colorContrast.get());
  }
  Configure3(p, 6, 0, v0);
  return Configure3(p, 6, 1, v1);
}

// Each side is sent only if it changed. The height closes the escape itself when no width follows.
// For example 600 pixels at 300 dpi come as 14400, which is 1440 decipoints or two inches.
BOOL SetDestinationSize(PclPdev* p, LONG height, LONG width) {
  LONG* c = p->cache.destination;
  const bool h = c[0] != height, w = c[1] != width;
  c[0] = height, c[1] = width;
  // The sizes come as pixels x 7200 / dpi, tenths of a decipoint: they go
  // with their decimal, as the picture frame's do, so that the printer
  // reads decipoints.
  char v[24];
  SwitchToPcl(p);
  if (h) FormatDecimalTenths(static_cast<int>(height), v), PclEmitEscape(p, "\x1B*t", 'v', v, !w);
  if (w) FormatDecimalTenths(static_cast<int>(width), v), PclEmitEscape(p, "\x1B*t", 'h', v, TRUE);
  return TRUE;
}

BOOL SelectPalette(PclPdev* p, LONG id) {
  if (!Changed(p, p->paletteId, id)) return TRUE;
  p->paletteId = id;
  Pcl(p, "\x1B&p", 's', id);
  // A selected palette starts white at 0 and black at 1.
  if (id >= 0 && id < static_cast<LONG>(kPalettes)) {
    p->paletteColours[id][0] = 0xFFFFFF;
    p->paletteColours[id][1] = 0x000000;
  }
  return TRUE;
}

// Entry i becomes the grey i, so 0x80 gives 0x808080, after dark substitution. Entries already
// recorded with that colour are skipped, which makes a repeated call cheap while palette 4 stays
// selected.
BOOL LoadGreyPalette(PclPdev* p) {
  SelectPalette(p, 4);
  const bool substitute = p->devmode.tonerSave.get() == 1;
  for (DWORD i = 0; i < 256; ++i) {
    const DWORD grey = SubstituteDarkColour(p, i | i << 8 | i << 16) & 0xFFFFFF;
    (void)substitute;
    if (p->paletteColours[4][i] == grey && !p->refresh) continue;
    SetPaletteEntry(p, grey, i, FALSE);
  }
  return TRUE;
}

BOOL CreatePalette(PclPdev* p, LONG id) {
  Pcl(p, "\x1B&p", 'i', id);
  Pcl(p, "\x1B&p", 'c', 6);
  // Forgetting the selected id forces SelectPalette to write its escape, even if this id was the
  // current one before.
  p->paletteId = kUnsent;
  return SelectPalette(p, id);
}

BOOL WriteAlphanumericId(PclPdev* p, const char* text) {
  const DWORD n = text ? static_cast<DWORD>(std::strlen(text)) : 0;
  SwitchToPcl(p);
  char head[24];
  // The count covers the letter d as well as the text: "ab" gives a count of 3. A null text is
  // sent as an empty one, with a count of 1.
  const int k = FormatText(head, sizeof head, "\x1B&n%dWd", static_cast<int>(n + 1));
  p->lastFinal = TRUE;
  Raw(p, head, static_cast<DWORD>(k));
  return Raw(p, text ? text : "", n);
}

// Builds the packed value that ConfigureImageData takes apart. The id must lie in 0 to 6, as it
// indexes `kBits`. For id 4 with `colorMode` 1 and `colorAdjust` 2 the result is 0x0108FF: eight
// bits, colour space byte 0 and no driver setting.
DWORD PaletteCid(const PclPdev* p, LONG id) {
  if (id == 0) return 0x0201FF;
  static const BYTE kBits[7] = {0, 8, 1, 4, 8, 1, 1};
  DWORD driver = id < 5 ? 6 : 5, flag = 0;
  const bool capBit = p->caps.flags.get() & 0x4000000;
  if (p->devmode.colorMode.get() == 1) {
    if (p->devmode.colorAdjust.get() == 2) {
      driver = 0xFF, flag = 1;
    } else if (capBit) {
      driver = 0xFF, flag = 1;
      if (p->devmode.colorImageSmooth.get()) {
        flag = 0;
        const SHORT v = p->devmode.colorAdjustOption.get();
        driver = v == 1 ? 6 : v == 2 ? 2 : v == 3 ? 7 : 8;
      }
    }
  } else if (p->devmode.colorMode.get() == 0 && capBit) {
    driver = 6;
  }
  return driver | static_cast<DWORD>(kBits[id]) << 8 | flag << 16;
}

LONG PaletteRenderAlgorithm(const PclPdev* p, LONG id) {
  if (!p->model) return id == 0 ? 5 : 3;
  const ModelDefaults& d = p->model->defaults;
  // The table is in palette order, so an entry's position is the palette id it serves. Ids outside
  // it get 3.
  const ze::LeI16* const kKeys[kPalettes] = {&d.UDMonoRender,       &d.UDBitmapDRTRender,  &d.UDBitmapIDX1Render,
                                             &d.UDBitmapIDX4Render, &d.UDBitmapIDX8Render, &d.UDGraphicsRender,
                                             &d.UDTextRender};
  return id >= 0 && id < static_cast<LONG>(kPalettes) ? kKeys[id]->get() : 3;
}

BOOL InitPalettes(PclPdev* p) {
  for (LONG id = 0; id < static_cast<LONG>(kPalettes); ++id) {
    if (id == 6) WriteHpgl(p, "PW0.05");
    CreatePalette(p, id);
    ConfigureImageData(p, PaletteCid(p, id), PaletteRenderAlgorithm(p, id), id == 1 ? 3 : 1);
    if (id >= 1) {
      // The cache is bypassed because SelectPalette has just recorded white and black for these
      // entries; a cached call could take them as already sent.
      SetPaletteEntry(p, 0xFFFFFF, 0, FALSE);
      SetPaletteEntry(p, 0x000000, 1, FALSE);
      SelectForeground(p);
    }
  }
  return !(p->status & kStatusWriteFailed);
}

// Puts a marker in place of each colour, so that entries count as unknown and are sent again. With
// the id at -1, SetPaletteEntry and SelectForeground work on the record of palette 0 until a
// palette is selected.
void ForgetPalettes(PclPdev* p) {
  for (auto& palette : p->paletteColours)
    for (DWORD& c : palette) c = kPaletteUnknown;
  p->foreground = kPaletteUnknown;
  p->paletteId = -1;
}

// The three components go first and the index last, since the index command is what stores them in
// the palette. The escape stays open until then, so the four parameters form one sequence.
BOOL SetPaletteEntry(PclPdev* p, DWORD colour, DWORD index, BOOL useCache) {
  colour = SubstituteDarkColour(p, colour) & 0xFFFFFF;
  const DWORD palette = p->paletteId >= 0 && p->paletteId < static_cast<LONG>(kPalettes) ? p->paletteId : 0;
  DWORD& cached = p->paletteColours[palette][index & 0xFF];
  if (useCache && cached == colour && !p->refresh) return TRUE;
  cached = colour;
  SwitchToPcl(p);
  char v[12];
  FormatText(v, sizeof v, "%d", static_cast<int>(colour & 0xFF));
  PclEmitEscape(p, "\x1B*v", 'a', v, FALSE);
  FormatText(v, sizeof v, "%d", static_cast<int>((colour >> 8) & 0xFF));
  PclEmitEscape(p, "\x1B*v", 'b', v, FALSE);
  FormatText(v, sizeof v, "%d", static_cast<int>((colour >> 16) & 0xFF));
  PclEmitEscape(p, "\x1B*v", 'c', v, FALSE);
  FormatText(v, sizeof v, "%d", static_cast<int>(index & 0xFF));
  PclEmitEscape(p, "\x1B*v", 'i', v, TRUE);
  return TRUE;
}

// The printer takes the colour of entry 1 at the moment of selection, so a later change of the
// entry needs a new selection. The cache therefore compares the colour and not the index.
BOOL SelectForeground(PclPdev* p) {
  const DWORD palette = p->paletteId >= 0 && p->paletteId < static_cast<LONG>(kPalettes) ? p->paletteId : 0;
  const DWORD colour = p->paletteColours[palette][1];
  if (colour == p->foreground && !p->refresh) return TRUE;
  p->foreground = colour;
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B*v", 's', "1", TRUE);
  return TRUE;
}
