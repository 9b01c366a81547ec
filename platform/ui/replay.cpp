/*
 * Draws recorded marks back onto a DC. ReplayDrawing saves the DC, sets the shared modes, then
 * sets each mark's text colour and passes it to Text, Fill, Picture or, for the remaining kinds,
 * Figure; RestoreDC undoes the settings at the end. Helpers that select a pen, brush or font put
 * the old one back before deleting their own, since GDI doesn't delete an object still selected
 * into a DC.
 */
#include "platform/ui/replay.h"

#include <algorithm>

namespace ze::ui {
namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

void Text(HDC dc, const ze::gdi::DrawnMark& m, bool path) {
  const LOGFONTW& f = m.font;
  HFONT font = CreateFontW(f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                           f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                           f.lfQuality, f.lfPitchAndFamily, f.lfFaceName);
  if (!font) return;
  HGDIOBJ oldFont = SelectObject(dc, Obj(font));
  const POINT at = m.points.empty() ? POINT{0, 0} : m.points[0];
  // With ETO_GLYPH_INDEX these values are glyph indices of the font, not characters.
  const auto* glyphs = reinterpret_cast<LPCWSTR>(m.glyphs.data());
  const UINT count = static_cast<UINT>(m.glyphs.size());
  if (!path) {
    ExtTextOutW(dc, at.x, at.y, ETO_GLYPH_INDEX, nullptr, glyphs, count, nullptr);
  } else {
    const bool solid = std::all_of(std::begin(m.pattern), std::end(m.pattern), [](WORD w) { return w == 0; });
    HBITMAP bits = nullptr;
    HBRUSH brush = nullptr;
    if (solid) {
      brush = CreateSolidBrush(m.colour);
    } else {
      // Each row's low byte is its eight pixels, as brush patterns are kept.
      WORD rows[8];
      for (int i = 0; i < 8; ++i) rows[i] = static_cast<WORD>(m.pattern[i] & 0xFF);
      bits = CreateBitmap(8, 8, 1, 1, rows);
      // A monochrome pattern takes the DC's text colour for 0 bits and its background colour for 1
      // bits, so this depends on ReplayDrawing having set both.
      brush = CreatePatternBrush(bits);
    }
    HGDIOBJ oldBrush = SelectObject(dc, Obj(brush));
    // Between BeginPath and EndPath the text is gathered as outlines instead of drawn; FillPath
    // then paints them with the selected brush.
    BeginPath(dc);
    ExtTextOutW(dc, at.x, at.y, ETO_GLYPH_INDEX, nullptr, glyphs, count, nullptr);
    EndPath(dc);
    FillPath(dc);
    SelectObject(dc, oldBrush);
    DeleteObject(Obj(brush));
    if (bits) DeleteObject(Obj(bits));
  }
  SelectObject(dc, oldFont);
  DeleteObject(Obj(font));
}

void Figure(HDC dc, const ze::gdi::DrawnMark& m) {
  HPEN pen = CreatePen(PS_SOLID, std::max<LONG>(1, m.penWidth), m.colour);
  HGDIOBJ oldPen = SelectObject(dc, Obj(pen));
  // The null brush keeps an ellipse hollow, so only its outline is drawn.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (m.kind == ze::gdi::DrawnMark::kEllipse && m.points.size() >= 2)
    Ellipse(dc, m.points[0].x, m.points[0].y, m.points[1].x, m.points[1].y);
  else if (m.kind == ze::gdi::DrawnMark::kPolyline && m.points.size() >= 2)
    Polyline(dc, m.points.data(), static_cast<int>(m.points.size()));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(Obj(pen));
}

void Fill(HDC dc, const ze::gdi::DrawnMark& m) {
  if (m.points.size() < 2) return;
  HBRUSH brush = CreateSolidBrush(m.colour);
  const RECT r{m.points[0].x, m.points[0].y, m.points[1].x, m.points[1].y};
  FillRect(dc, &r, brush);
  DeleteObject(Obj(brush));
}

void Picture(HDC dc, const ze::gdi::DrawnMark& m) {
  const LONG w = m.pictureSize.cx, h = m.pictureSize.cy;
  // Rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, rounded up to 16. A
  // buffer too short for h such rows is skipped, as StretchDIBits would read past its end.
  if (m.points.size() < 2 || w <= 0 || h <= 0 ||
      m.pixels.size() < static_cast<size_t>((static_cast<int64_t>(w) * 3 + 3) / 4 * 4) * static_cast<size_t>(h))
    return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  StretchDIBits(dc, m.points[0].x, m.points[0].y, m.points[1].x - m.points[0].x, m.points[1].y - m.points[0].y, 0, 0,
                w, h, m.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

bool ReplayDrawing(HDC dc, const std::vector<ze::gdi::DrawnMark>& marks) {
  const int saved = SaveDC(dc);
  if (!saved) return false;
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BOTTOM);
  // R2_MASKPEN ANDs the drawn colour with what is there: white changes nothing and red over green
  // turns black.
  SetROP2(dc, R2_MASKPEN);
  for (const auto& m : marks) {
    SetTextColor(dc, m.colour);
    switch (m.kind) {
      case ze::gdi::DrawnMark::kText: Text(dc, m, false); break;
      case ze::gdi::DrawnMark::kTextPath: Text(dc, m, true); break;
      case ze::gdi::DrawnMark::kFill: Fill(dc, m); break;
      case ze::gdi::DrawnMark::kPicture: Picture(dc, m); break;
      default: Figure(dc, m);
    }
  }
  return RestoreDC(dc, saved) != FALSE;
}

}  // namespace ze::ui
