/*
 * Draws the two page marks by working out a layout and sending finished drawing records to the
 * printer DC. Both draw functions run the layout twice: a first pass with no text extent yields
 * the font, the text is then measured in that font, and the second pass places it using the extent
 * and the DC's page size. Position 7 repeats the text over a lattice, while other positions draw
 * it once and may be skipped. Nothing is kept between calls except the caller's flags word, which
 * is cleared when no definition is found.
 */
#include "driver/pcl/ui/watermarks.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/watermark_layout.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/wide.h"

namespace {

constexpr LONG kOutTtPrecis = 4;
constexpr size_t kMaxWatermarkGlyphs = 64;
constexpr size_t kMaxJobInfoGlyphs = 1024;

struct Measured {
  LONG cx = 0, cy = 0, space = 0;
  std::vector<WORD> glyphs;
};

// The text's extent and glyphs in the font, measured on a screen DC: the
// font machinery is the system's, whatever DC draws.
Measured Measure(const LOGFONTW& font, std::u16string_view text, size_t maxGlyphs) {
  // If the font cannot be created, the extents stay 0 and the glyph list stays empty.
  Measured m;
  HDC screen = GetDC(nullptr);
  HFONT f = CreateFontW(font.lfHeight, 0, font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic, 0, 0,
                        font.lfCharSet, font.lfOutPrecision, 0, 0, 0, font.lfFaceName);
  HGDIOBJ old = f ? SelectObject(screen, reinterpret_cast<HGDIOBJ>(f)) : nullptr;
  // Extent and glyphs are both taken from the same shortened text, so the box fits what is drawn.
  const int n = static_cast<int>(std::min(text.size(), maxGlyphs));
  SIZE size{};
  if (f && n > 0 && GetTextExtentPoint32W(screen, text.data(), n, &size)) m.cx = size.cx, m.cy = size.cy;
  SIZE space{};
  if (f && GetTextExtentPoint32W(screen, u" ", 1, &space)) m.space = space.cx;
  if (f && n > 0) {
    m.glyphs.resize(static_cast<size_t>(n));
    if (GetGlyphIndicesW(screen, text.data(), n, m.glyphs.data(), 0) == GDI_ERROR) m.glyphs.clear();
  }
  // GDI does not delete a font that is still selected, so the old one goes back first.
  if (old) SelectObject(screen, old);
  if (f) DeleteObject(reinterpret_cast<HGDIOBJ>(f));
  ReleaseDC(nullptr, screen);
  return m;
}

LOGFONTW FontFor(LONG height, LONG escapement, LONG weight, BYTE italic, BYTE charSet, LPCWSTR face) {
  LOGFONTW f{};
  f.lfHeight = height;
  // In its default graphics mode GDI expects both angles to be equal.
  f.lfEscapement = f.lfOrientation = escapement;
  f.lfWeight = weight;
  f.lfItalic = italic;
  f.lfCharSet = charSet;
  f.lfOutPrecision = kOutTtPrecis;
  if (face) lstrcpynW(f.lfFaceName, face, LF_FACESIZE);
  return f;
}

void PageOf(HDC dc, WatermarkGeometryInput& in) {
  // Both points start at 0, which is what remains if the driver does not answer an escape.
  POINT size{}, offset{};
  ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, sizeof size, reinterpret_cast<LPSTR>(&size));
  ExtEscape(dc, GETPRINTINGOFFSET, 0, nullptr, sizeof offset, reinterpret_cast<LPSTR>(&offset));
  in.pw = size.x, in.ph = size.y, in.ox = offset.x, in.oy = offset.y;
}

void Bracket(HDC dc, int code) { ExtEscape(dc, code, 0, nullptr, 0, nullptr); }

void Text(HDC dc, ze::gdi::DrawnMark::Kind kind, const LOGFONTW& font, DWORD colour, POINT at,
          const std::vector<WORD>& glyphs, const WORD* pattern) {
  ze::gdi::DrawnMark mark{};
  mark.kind = kind;
  mark.font = font;
  mark.colour = colour;
  mark.points = {at};
  mark.glyphs = glyphs;
  if (pattern) std::memcpy(mark.pattern, pattern, sizeof mark.pattern);
  ze::gdi::DrawOnPrinterDc(dc, std::move(mark));
}

void Frame(HDC dc, const WatermarkDefinition& def, const WatermarkGeometry& g) {
  if (def.frame < 1 || def.frame > 3 || def.position == 7) return;
  ze::gdi::DrawnMark mark{};
  mark.colour = def.color;
  mark.penWidth = g.penWidth;
  const WatermarkPoint o = g.frameOrigin;
  if (def.frame == 1) {
    mark.kind = ze::gdi::DrawnMark::kEllipse;
    // Equal width and height make the ellipse a circle.
    mark.points = {{o.x, o.y}, {o.x + g.diagonal, o.y + g.diagonal}};
    ze::gdi::DrawOnPrinterDc(dc, std::move(mark));
    return;
  }
  auto rectangle = [&](LONG w, LONG h, WatermarkPoint at, LONG pen) {
    ze::gdi::DrawnMark r{};
    r.kind = ze::gdi::DrawnMark::kPolyline;
    r.colour = def.color;
    r.penWidth = pen;
    for (const auto& p : RotatedRectangle(w, h, def.angle, at)) r.points.push_back({p.x, p.y});
    r.points.push_back(r.points.front());
    ze::gdi::DrawOnPrinterDc(dc, std::move(r));
  };
  if (def.frame == 2) {
    rectangle(g.frameWidth, g.lineHeight, o, g.penWidth);
    return;
  }
  const LONG m = g.frameMargin;
  // Frame 3 is two outlines that share the pen width between them, the outer one larger by the
  // margin.
  rectangle(g.frameWidth + m, g.lineHeight + m, o, g.penWidth / 2);
  // Centres the inner outline by scaling the placement box down in the same ratio: a placement
  // width of 1100 with frame width 1000 and margin 100 scales to 1000, which gives an inset of 50.
  const LONG inset = (g.placementWidth - (g.placementWidth * g.frameWidth) / std::max<LONG>(1, g.frameWidth + m)) / 2;
  const LONG insetY = (g.placementHeight - (g.placementHeight * g.lineHeight) / std::max<LONG>(1, g.lineHeight + m)) / 2;
  rectangle(g.frameWidth, g.lineHeight, {o.x + inset, o.y + insetY}, g.penWidth / 2);
}

}  // namespace

LONG WatermarkPenResolution(const DriverDevmode& dm, const ModelCaps* caps) {
  // A local copy, because the lookup takes the quality by pointer.
  SHORT quality = dm.uiQuality.get();
  LONG dpi = caps ? ResolveResolution(caps, &quality) : 0;
  if (dpi <= 0) dpi = 600;
  // The scale is a percentage: 600 dpi at 50 gives 300.
  if (dm.detailBits.get() & 1) dpi = dpi * dm.driverScale.get() / 100;
  return dpi;
}

void DrawWatermarkOnPage(HDC dc, LPCWSTR name, WORD* flags, bool designated, LONG resolution, LONG penResolution,
                         LONG marginX, LONG marginY, LPCWSTR text, const BYTE* privatePart) {
  if (!flags || ((*flags & 2) && !designated)) return;
  WatermarkDefinition def{};
  if (!ReadWatermarkDefinition(&def, name) && !WatermarkDefinitionFromDevmode(&def, name, privatePart)) {
    *flags = 0;
    return;
  }
  // A value in the low four bits of jobInfo replaces the definition's own text with the caller's,
  // and a null pointer then counts as empty.
  std::u16string shown = (def.jobInfo & 0xF) ? (text ? text : u"") : def.text;
  WatermarkGeometryInput in{};
  in.size = def.size;
  in.angle = def.angle;
  in.position = def.position;
  in.frame = def.frame;
  in.xOffset = def.xOffset;
  in.yOffset = def.yOffset;
  in.resolution = resolution;
  in.penResolution = penResolution;
  in.marginX = marginX;
  in.marginY = marginY;
  WatermarkGeometry probe = ComputeWatermarkGeometry(in);  // the font only
  const LOGFONTW font = FontFor(probe.fontHeight, probe.escapement, def.weight, def.italic, def.charSet, def.faceName);
  Measured m = Measure(font, shown, kMaxWatermarkGlyphs);
  in.cx = m.cx + (def.position == 7 ? m.space : 0);
  in.cy = m.cy;
  PageOf(dc, in);
  const WatermarkGeometry g = ComputeWatermarkGeometry(in);
  // Leaving here, before the first escape, keeps the opening and closing escapes paired.
  if (def.position != 7 && g.skipped) return;
  Bracket(dc, 10000);
  Bracket(dc, 11046);
  Frame(dc, def, g);
  Bracket(dc, 11047);
  // With empty text the frame above is still drawn.
  if (!shown.empty()) {
    if (def.position == 7) {
      for (const auto& p : g.lattice) Text(dc, ze::gdi::DrawnMark::kTextPath, font, def.color, {p.x, p.y}, m.glyphs, nullptr);
    } else {
      Text(dc, ze::gdi::DrawnMark::kText, font, def.color, {g.start.x, g.start.y}, m.glyphs, nullptr);
    }
  }
  Bracket(dc, 10001);
}

// Unlike the text watermark this mark has no frame and no surrounding escapes, and its text
// carries a dither pattern.
void DrawJobInfoWatermark(HDC dc, const JobInfoWatermark* record, LONG resolution, LONG marginX, LONG marginY) {
  if (!record || !record->text || !*record->text) return;
  WatermarkGeometryInput in{};
  in.size = record->size;
  in.angle = record->angle;
  in.position = record->position;
  in.xOffset = record->xOffset;
  in.yOffset = record->yOffset;
  in.resolution = in.penResolution = resolution;
  in.marginX = marginX;
  in.marginY = marginY;
  WatermarkGeometry probe = ComputeWatermarkGeometry(in);
  const LOGFONTW font = FontFor(probe.fontHeight, probe.escapement, record->weight, record->italic, record->charSet,
                                record->faceName);
  // Reads at most 1024 characters, so an unterminated text ends there.
  const std::u16string text(record->text, wcsnlen(record->text, kMaxJobInfoGlyphs));
  Measured m = Measure(font, text, kMaxJobInfoGlyphs);
  in.cx = m.cx + (record->position == 7 ? m.space : 0);
  // The tiled form's line height follows the record's spacing.
  const LONG k = record->lineSpacing;
  // Spacing -2 with a text height of 50 gives 100, spacing 0 gives 50, and a positive spacing is
  // in points, so 12 at 600 dpi gives 100.
  in.cy = record->position == 7 ? (k < 0 ? -k * m.cy : k == 0 ? m.cy : static_cast<int16_t>(resolution * k / 72)) : m.cy;
  PageOf(dc, in);
  const WatermarkGeometry g = ComputeWatermarkGeometry(in);
  if (record->position != 7 && g.skipped) return;
  WORD pattern[8];
  // Density is a percentage mapped to 64 steps: 50 gives 32.
  BuildDitherBrushPattern(record->density * 64 / 100, pattern);
  if (record->position == 7) {
    for (const auto& p : g.lattice) Text(dc, ze::gdi::DrawnMark::kTextPath, font, record->colour, {p.x, p.y}, m.glyphs, pattern);
  } else {
    Text(dc, ze::gdi::DrawnMark::kTextPath, font, record->colour, {g.start.x, g.start.y}, m.glyphs, pattern);
  }
}
