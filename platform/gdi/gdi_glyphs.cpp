// Glyph queries of the GDI font stand-in: indices, extents, text metrics,
// and glyph bitmaps and outlines under a MAT2, served by FreeType.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/gdi/gdi_state.h"
#include "platform/strings/wide.h"

using namespace ze::gdi;

namespace {

// The slant of simulated italics, tan 20 degrees.
constexpr double kItalicSlope = 0.36397023426620234;
// Largest glyph bitmap handed out: a matrix can ask for any size.
constexpr size_t kMaxBitmapBytes = size_t(64) << 20;
// 16.16 points keep 16 bits of integer pixels.
constexpr FT_Pos kMaxOutlinePos = (FT_Pos(32767) << 6);

// Joins the halves as unsigned bits and only then restores the sign, so a negative integer part is
// not shifted: value -1 with fract 0x8000 gives 0xFFFF8000, which is -0.5.
FT_Fixed FixedValue(const FIXED& f) {
  return static_cast<FT_Fixed>(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(f.value)) << 16) | f.fract));
}

// The inverse of FixedValue. The shift rounds down, so the fraction is a positive part on top of
// it: -0x8000 splits into value -1 and fract 0x8000. The integer part must fit 16 bits, which
// OutlineFitsFixed checks beforehand.
FIXED ToFixed(int64_t v16) {
  FIXED f;
  f.fract = static_cast<WORD>(v16 & 0xFFFF);
  f.value = static_cast<SHORT>(v16 >> 16);
  return f;
}

// Halves round upward on both sides of zero: 96 (1.5 pixels) gives 2 and -96 gives -1.
LONG Round26_6(FT_Pos v) { return static_cast<LONG>((v + 32) >> 6); }
LONG Floor26_6(FT_Pos v) { return static_cast<LONG>(v >> 6); }
// Adding 63 carries any fraction into the next pixel: 65 gives 2, while 64 stays 1.
LONG Ceil26_6(FT_Pos v) { return static_cast<LONG>((v + 63) >> 6); }

// Gives 0, the missing glyph, when the face has no character map or no entry for the code; callers
// test for that value.
FT_UInt GlyphForChar(const RealizedFont& font, FT_ULong c) {
  FT_Face face = font.face;
  if (!face->charmap) return 0;
  FT_UInt glyph = FT_Get_Char_Index(face, c);
  // Symbol fonts map their codes into the private area at 0xF000.
  if (glyph == 0 && font.symbol && c <= 0xFF) glyph = FT_Get_Char_Index(face, 0xF000 | c);
  return glyph;
}

// The face that draws a character, and its glyph there: the font's own,
// else the first linked face that has one; a character none has is the
// own face's missing glyph.
struct Found {
  // Borrowed from the DC's selection or its link list, so a Found is to be used while the caller
  // still holds the GDI lock.
  const RealizedFont* font;
  FT_UInt glyph;
  UINT face;
};
// The link list is asked for only when the own face lacks the character. Link i is reported as
// face i + 1, which LinkedGlyphOutline undoes when it picks the face again.
Found FindGlyph(HDC dc, const RealizedFont& font, FT_ULong c) {
  if (FT_UInt glyph = GlyphForChar(font, c)) return {&font, glyph, 0};
  const auto& links = SelectedFontLinks(dc);
  for (size_t i = 0; i < links.size(); ++i)
    if (FT_UInt glyph = GlyphForChar(*links[i], c)) return {links[i].get(), glyph, UINT(i + 1)};
  return {&font, 0, 0};
}

FT_Pos BoldStrength(const RealizedFont& font) { return (FT_Pos(font.ppem) * 64 + 25) / 50; }

// The glyph's advance in 26.6 pixels before any matrix.
bool GlyphAdvance(const RealizedFont& font, FT_UInt glyph, FT_Pos* advance) {
  FT_Fixed linear = 0;
  // The index may come straight from the caller, so it is checked against the face's glyph count
  // before FreeType is asked. FreeType answers in 16.16 pixels, which the shift by 10 turns into
  // 26.6: 688128 (10.5 pixels) becomes 672.
  if (glyph >= static_cast<FT_UInt>(font.face->num_glyphs) ||
      FT_Get_Advance(font.face, glyph, FT_LOAD_NO_HINTING, &linear) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *advance = (linear + 512) >> 10;
  if (font.embolden) *advance += BoldStrength(font);
  return true;
}

// Loads the glyph into the face's slot with the font's simulations and the
// matrix applied; the advance vector comes transformed the same way.
bool LoadTransformed(const RealizedFont& font, FT_UInt glyph, const MAT2& m, FT_Outline** outline, FT_Vector* advance) {
  // The steps run in a fixed order: embolden, slant, then the caller's matrix. Applying the matrix
  // earlier would make the weight and slant act along the turned or scaled axes instead of the
  // glyph's own.
  FT_Face face = font.face;
  FT_Pos adv = 0;
  if (!GlyphAdvance(font, glyph, &adv)) return false;
  // Embedded bitmaps are refused because the later steps need an outline to transform; a glyph
  // that still loads in another format is an error.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // The outline belongs to the face's glyph slot and is changed in place. The pointer handed out
  // stays good only until the next glyph is loaded into the same face.
  FT_Outline* o = &face->glyph->outline;
  if (font.embolden) FT_Outline_EmboldenXY(o, BoldStrength(font), BoldStrength(font));
  // The slant moves x by about 0.364 of y, so a point 10 pixels above the baseline shifts 3.64
  // pixels right and the baseline itself stays put.
  if (font.shear) {
    FT_Matrix shear = {0x10000, static_cast<FT_Fixed>(std::lround(kItalicSlope * 65536.0)), 0, 0x10000};
    FT_Outline_Transform(o, &shear);
  }
  // MAT2 maps x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
  FT_Matrix matrix = {FixedValue(m.eM11), FixedValue(m.eM21), FixedValue(m.eM12), FixedValue(m.eM22)};
  FT_Outline_Transform(o, &matrix);
  // The advance starts as a purely horizontal vector; a matrix that turns the glyph by 90 degrees
  // moves it entirely into y.
  FT_Vector a = {adv, 0};
  FT_Vector_Transform(&a, &matrix);
  *outline = o;
  *advance = a;
  return true;
}

// The defaults describe a glyph without points, such as a space: it is reported as a box of 1 by
// 1, with `empty` telling the caller that there is nothing to draw.
struct BlackBox {
  LONG left = 0, bottom = 0, width = 1, height = 1;
  bool empty = true;
};

// Rounds the exact bounds outward to whole pixels. An x range of -10 to 650 in 26.6 gives left -1
// and right 11, so a width of 12. A flat outline, whose rounded width or height could be 0, still
// gets one pixel.
BlackBox MeasureOutline(FT_Outline* o) {
  BlackBox box;
  if (o->n_points == 0) return box;
  FT_BBox b;
  FT_Outline_Get_BBox(o, &b);
  box.left = Floor26_6(b.xMin);
  box.bottom = Floor26_6(b.yMin);
  box.width = std::max<LONG>(1, Ceil26_6(b.xMax) - box.left);
  box.height = std::max<LONG>(1, Ceil26_6(b.yMax) - box.bottom);
  box.empty = false;
  return box;
}

// The glyph outline as GDI lays it out: TTPOLYGONHEADER per figure, then
// its TTPOLYCURVE records.
class OutlineRecorder {
 public:
  explicit OutlineRecorder(bool cubic_only) : cubic_only_(cubic_only) {}

  // These four static functions have the shape FT_Outline_Decompose calls, with the recorder
  // travelling as the user pointer. The methods behind them answer 0, which tells FreeType to go
  // on.
  static int MoveTo(const FT_Vector* to, void* user) { return Self(user)->Move(Point(to)); }
  static int LineTo(const FT_Vector* to, void* user) { return Self(user)->Line(Point(to)); }
  static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    return Self(user)->Conic(Point(c), Point(to));
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    return Self(user)->Cubic(Point(c1), Point(c2), Point(to));
  }

  // FreeType signals the start of a figure but not its end, so the last one is closed here. The
  // reference points into the recorder and lasts no longer than it does.
  std::vector<BYTE>& Finish() {
    EndFigure();
    return bytes_;
  }

 private:
  struct P {
    int64_t x, y;  // 16.16
    bool operator==(const P&) const = default;
  };
  static OutlineRecorder* Self(void* user) { return static_cast<OutlineRecorder*>(user); }
  // Goes from 26.6 to 16.16: 96 (1.5 pixels) becomes 98304, or 0x18000.
  static P Point(const FT_Vector* v) { return {int64_t(v->x) * 1024, int64_t(v->y) * 1024}; }

  // A new start point also closes the figure before it. The header goes in with a size of 0, which
  // EndFigure fills in once the curve records are complete.
  int Move(P p) {
    EndFigure();
    header_ = bytes_.size();
    TTPOLYGONHEADER h = {0, TT_POLYGON_TYPE, {ToFixed(p.x), ToFixed(p.y)}};
    Append(&h, sizeof h);
    curve_ = kNone;
    current_ = p;
    return 0;
  }
  int Line(P p) {
    Begin(TT_PRIM_LINE, false);
    Add(p);
    return 0;
  }
  int Conic(P c, P p) {
    if (cubic_only_) {
      // Raises the quadratic to a cubic of the same shape: each new control point lies two thirds
      // of the way from an end point to the old control point. With an end at 0 and the control at
      // 3, it lands on 2.
      P c1 = {Third(current_.x, c.x), Third(current_.y, c.y)};
      P c2 = {Third(p.x, c.x), Third(p.y, c.y)};
      return Cubic(c1, c2, p);
    }
    // Two quadratic segments share a record when the on-curve point between
    // them is the midpoint of their control points, GDI's implied point.
    if (curve_ != kNone && curve_type_ == TT_PRIM_QSPLINE && has_control_ && current_.x * 2 == control_.x + c.x &&
        current_.y * 2 == control_.y + c.y) {
      // Extends the open record by overwriting its last on-curve point with the new control point.
      // Points c1, p1 followed by a segment c2, p2 become c1, c2, p2, and a reader recovers p1 as
      // the midpoint of c1 and c2.
      Replace(c);
    } else {
      // In a quadratic record every point but the last is a control point. An on-curve point that
      // is not the midpoint would be misread inside one, so the segment needs a record of its own.
      Begin(TT_PRIM_QSPLINE, true);
      Add(c);
    }
    Add(p);
    control_ = c;
    has_control_ = true;
    return 0;
  }
  int Cubic(P c1, P c2, P p) {
    Begin(TT_PRIM_CSPLINE, false);
    Add(c1);
    Add(c2);
    Add(p);
    return 0;
  }

  // Rounds to the nearest 16.16 unit; Conic uses it per coordinate.
  static int64_t Third(int64_t end, int64_t control) {
    return static_cast<int64_t>(std::llround((double(end) + 2.0 * double(control)) / 3.0));
  }

  // Reuses the open record when the type matches, so runs of lines or cubics share one header. The
  // limit is tested before a whole segment is added: a cubic's three points stay together and the
  // 16-bit count cannot wrap, since at most 0xFFEF + 3 is reached here.
  void Begin(WORD type, bool force_new) {
    has_control_ = has_control_ && type == TT_PRIM_QSPLINE && !force_new;
    if (curve_ != kNone && curve_type_ == type && !force_new && count_ < 0xFFF0) return;
    curve_ = bytes_.size();
    curve_type_ = type;
    count_ = 0;
    WORD head[2] = {type, 0};
    Append(head, sizeof head);
  }
  // The count in the record, two bytes after its start, is rewritten after each point, so the
  // record is complete at every moment. Positions are kept as offsets because growing the vector
  // may move its storage.
  void Add(P p) {
    POINTFX f = {ToFixed(p.x), ToFixed(p.y)};
    Append(&f, sizeof f);
    ++count_;
    std::memcpy(&bytes_[curve_ + 2], &count_, sizeof count_);
    current_ = p;
  }
  // Swaps the last point without touching the count; the Add that follows in Conic raises it.
  void Replace(P p) {
    POINTFX f = {ToFixed(p.x), ToFixed(p.y)};
    std::memcpy(&bytes_[bytes_.size() - sizeof f], &f, sizeof f);
    current_ = p;
  }
  // Does nothing when no figure is open, so both Move and Finish may call it freely.
  void EndFigure() {
    if (header_ == kNone) return;
    if (bytes_.size() == header_ + sizeof(TTPOLYGONHEADER)) {
      bytes_.resize(header_);  // a figure without curves draws nothing
    } else {
      // The size covers the header and its records: a triangle drawn as one record of three lines
      // takes 16 + 4 + 3 * 8 = 44 bytes.
      DWORD cb = static_cast<DWORD>(bytes_.size() - header_);
      std::memcpy(&bytes_[header_], &cb, sizeof cb);
    }
    header_ = kNone;
    curve_ = kNone;
    has_control_ = false;
  }
  void Append(const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }

  // Marks "no header" or "no record"; 0 would not do, as it is the offset of the first figure.
  static constexpr size_t kNone = ~size_t(0);
  bool cubic_only_;
  std::vector<BYTE> bytes_;
  size_t header_ = kNone;
  size_t curve_ = kNone;
  WORD curve_type_ = 0;
  WORD count_ = 0;
  P current_ = {0, 0};
  P control_ = {0, 0};
  bool has_control_ = false;
};

bool OutlineFitsFixed(const FT_Outline* o) {
  for (int i = 0; i < o->n_points; ++i)
    if (std::llabs(o->points[i].x) > kMaxOutlinePos || std::llabs(o->points[i].y) > kMaxOutlinePos) return false;
  return true;
}

// Without a buffer this answers the size needed. A buffer that is too small is left untouched and
// gives GDI_ERROR, not a partial outline.
DWORD Deliver(const std::vector<BYTE>& data, DWORD size, LPVOID buffer) {
  if (!buffer || size == 0) return static_cast<DWORD>(data.size());
  if (size < data.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return GDI_ERROR;
  }
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return static_cast<DWORD>(data.size());
}

// Vertical metrics of the font in pixels, as GDI reports them.
struct Verticals {
  LONG ascent, descent;
};

// Turns design units into whole pixels: 1900 units in a 2048-unit em at 16 ppem is 14.84, so 15.
LONG Scale(const RealizedFont& font, long v) {
  return static_cast<LONG>(std::lround(double(v) * font.ppem / font.face->units_per_EM));
}

// Null covers both a missing table and one marked with version 0xFFFF, so callers need only one
// test.
TT_OS2* Os2(const RealizedFont& font) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
  return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}

// Both values are distances away from the baseline. They are rounded separately, and the line
// height elsewhere is the sum of the two rounded values.
Verticals FontVerticals(const RealizedFont& font) {
  if (TT_OS2* os2 = Os2(font)) return {Scale(font, os2->usWinAscent), Scale(font, os2->usWinDescent)};
  return {Scale(font, font.face->ascender), Scale(font, -font.face->descender)};
}

// The line's width sums each glyph's advance in the face that has it; its
// height is the font's own, whatever face a glyph comes from.
bool SumAdvances(const RealizedFont& font, const Found* glyphs, int count, LPSIZE size) {
  LONG width = 0;
  for (int i = 0; i < count; ++i) {
    FT_Pos advance = 0;
    if (!GlyphAdvance(*glyphs[i].font, glyphs[i].glyph, &advance)) return false;
    // Each advance is rounded before it is added, so three glyphs of 5.4 pixels measure 15 and not
    // 16. On a failure above, the caller's size is left unwritten.
    width += Round26_6(advance);
  }
  Verticals v = FontVerticals(font);
  size->cx = width;
  size->cy = v.ascent + v.descent;
  return true;
}

}  // namespace

DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags) {
  std::lock_guard<std::mutex> hold(GdiLock());
  // A count of 0 is valid even with null pointers and gives 0.
  if (count < 0 || (count > 0 && (!text || !indices))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  RealizedFont* font = SelectedFont(dc);
  if (!font) return GDI_ERROR;
  WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
  for (int i = 0; i < count; ++i) {
    FT_UInt glyph = GlyphForChar(*font, text[i]);
    // An index that does not fit a WORD is reported as missing instead of being cut down to
    // another glyph's number.
    indices[i] = glyph == 0 || glyph > 0xFFFF ? missing : static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(count);
}

namespace {

// The two modifier bits are removed before the format is compared, so 0x0081 is accepted as
// GGO_BITMAP with a glyph index.
bool ValidOutlineCall(UINT format, LPGLYPHMETRICS metrics, const MAT2* matrix) {
  UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!metrics || !matrix || (kind != GGO_METRICS && kind != GGO_BITMAP && kind != GGO_NATIVE && kind != GGO_BEZIER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Shared by the plain and the linked query; the caller holds the lock and has checked the format.
// The metrics are gathered locally and stored only at the end, so a failed call leaves the
// caller's structure as it was.
DWORD GlyphOutline(const RealizedFont& font, FT_UInt index, UINT format, LPGLYPHMETRICS metrics, DWORD buffer_size,
                   LPVOID buffer, const MAT2* matrix) {
  UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  FT_Outline* outline = nullptr;
  FT_Vector advance;
  if (!LoadTransformed(font, index, *matrix, &outline, &advance)) return GDI_ERROR;
  if (!OutlineFitsFixed(outline)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  BlackBox box = MeasureOutline(outline);
  GLYPHMETRICS gm;
  gm.gmBlackBoxX = static_cast<UINT>(box.width);
  gm.gmBlackBoxY = static_cast<UINT>(box.height);
  // GDI wants the top-left corner with y up, so the height is added to the bottom: bottom -3 and
  // height 12 give a top of 9.
  gm.gmptGlyphOrigin = box.empty ? POINT{0, 0} : POINT{box.left, box.bottom + box.height};
  gm.gmCellIncX = static_cast<SHORT>(Round26_6(advance.x));
  gm.gmCellIncY = static_cast<SHORT>(Round26_6(advance.y));

  // Stays 0 for GGO_METRICS, where success brings no data beyond the metrics.
  DWORD result = 0;
  if (kind == GGO_BITMAP) {
    // Rows are rounded up to 32 bits: a width of 33 needs (33 + 31) / 32 * 4 = 8 bytes.
    size_t row_bytes = (size_t(box.width) + 31) / 32 * 4;
    size_t needed = box.empty ? 0 : row_bytes * size_t(box.height);
    // The limit matters even for outlines that passed the range check: a box of 65534 pixels each
    // way would need about 537 million bytes.
    if (needed > kMaxBitmapBytes) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return GDI_ERROR;
    }
    // An empty glyph ends here as well, giving 0 without touching the buffer.
    if (!buffer || buffer_size == 0 || needed == 0) {
      result = static_cast<DWORD>(needed);
    } else if (buffer_size < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return GDI_ERROR;
    } else {
      // FreeType renders into the bitmap it is given without clearing it, so old buffer contents
      // would show through around the glyph.
      std::memset(buffer, 0, needed);
      FT_Bitmap bitmap;
      FT_Bitmap_Init(&bitmap);
      bitmap.rows = static_cast<unsigned>(box.height);
      bitmap.width = static_cast<unsigned>(box.width);
      bitmap.pitch = static_cast<int>(row_bytes);  // positive: the first row is the top
      bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
      bitmap.num_grays = 2;
      bitmap.buffer = static_cast<unsigned char*>(buffer);
      // Moves the box's lower-left corner to the bitmap's origin. The shift is in whole pixels, so
      // the outline keeps its position within the pixel grid and covers the same pixels the box
      // was measured for.
      FT_Outline_Translate(outline, -FT_Pos(box.left) * 64, -FT_Pos(box.bottom) * 64);
      if (FT_Outline_Get_Bitmap(Library(), outline, &bitmap) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return GDI_ERROR;
      }
      result = static_cast<DWORD>(needed);
    }
  } else if (kind == GGO_NATIVE || kind == GGO_BEZIER) {
    OutlineRecorder recorder(kind == GGO_BEZIER);
    FT_Outline_Funcs funcs = {&OutlineRecorder::MoveTo, &OutlineRecorder::LineTo, &OutlineRecorder::ConicTo,
                              &OutlineRecorder::CubicTo, 0, 0};
    if (FT_Outline_Decompose(outline, &funcs, &recorder) != 0) {
      SetLastError(ERROR_INVALID_DATA);
      return GDI_ERROR;
    }
    result = Deliver(recorder.Finish(), buffer_size, buffer);
    if (result == GDI_ERROR) return GDI_ERROR;
  }
  *metrics = gm;
  return result;
}

}  // namespace

DWORD GetGlyphOutlineW(HDC dc, UINT glyph, UINT format, LPGLYPHMETRICS metrics, DWORD buffer_size, LPVOID buffer,
                       const MAT2* matrix) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (!ValidOutlineCall(format, metrics, matrix)) return GDI_ERROR;
  RealizedFont* font = SelectedFont(dc);
  if (!font) return GDI_ERROR;
  // Without GGO_GLYPH_INDEX the argument is a character code. One that the face lacks becomes
  // glyph 0, so the missing glyph is delivered and the link list is not consulted.
  FT_UInt index = (format & GGO_GLYPH_INDEX) ? glyph : GlyphForChar(*font, glyph);
  return GlyphOutline(*font, index, format, metrics, buffer_size, buffer, matrix);
}

namespace ze::gdi {

// The face numbers written here refer to the link list of the font selected now; pass them to
// LinkedGlyphOutline while that font is still selected.
bool LinkedGlyphs(HDC dc, LPCWSTR text, int count, LinkedGlyph* glyphs) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (count < 0 || (count > 0 && (!text || !glyphs))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RealizedFont* font = SelectedFont(dc);
  if (!font) return false;
  for (int i = 0; i < count; ++i) {
    const Found f = FindGlyph(dc, *font, text[i]);
    glyphs[i] = {f.face, f.glyph};
  }
  return true;
}

DWORD LinkedGlyphOutline(HDC dc, LinkedGlyph glyph, UINT format, LPGLYPHMETRICS metrics, DWORD buffer_size,
                         LPVOID buffer, const MAT2* matrix) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (!ValidOutlineCall(format, metrics, matrix)) return GDI_ERROR;
  const RealizedFont* font = SelectedFont(dc);
  if (!font) return GDI_ERROR;
  if (glyph.face > 0) {
    const auto& links = SelectedFontLinks(dc);
    // A face number kept from another selection can run past the current list, so it is checked
    // before indexing.
    if (glyph.face > links.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    font = links[glyph.face - 1].get();
  }
  return GlyphOutline(*font, glyph.glyph, format, metrics, buffer_size, buffer, matrix);
}

}  // namespace ze::gdi

UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* out) {
  std::lock_guard<std::mutex> hold(GdiLock());
  RealizedFont* font = SelectedFont(dc);
  if (!font) return 0;
  FT_Face face = font->face;
  TT_OS2* os2 = Os2(*font);
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // These two tables supply values below without a fallback, unlike OS/2 and post, whose absence
  // leaves defaults or zeros.
  if (!hhea || !head) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  // A Windows face served by another file shows the Windows names; its
  // unique name stays the file's.
  auto name = [face](const std::u16string& instead, FT_UShort id) {
    return instead.empty() ? WindowsName(face, id) : instead;
  };
  std::u16string names[4] = {name(font->shown.family, TT_NAME_ID_FONT_FAMILY),
                             name(font->shown.full, TT_NAME_ID_FULL_NAME),
                             name(font->shown.style, TT_NAME_ID_FONT_SUBFAMILY), WindowsName(face, TT_NAME_ID_UNIQUE_ID)};
  size_t total = sizeof(OUTLINETEXTMETRICW);
  // The extra unit per name is its terminating NUL.
  for (const auto& n : names) total += (n.size() + 1) * sizeof(WCHAR);
  if (!out) return static_cast<UINT>(total);

  std::vector<BYTE> block(total, 0);
  OUTLINETEXTMETRICW m;
  std::memset(&m, 0, sizeof m);
  Verticals v = FontVerticals(*font);
  auto S = [&](long value) { return Scale(*font, value); };
  TEXTMETRICW& tm = m.otmTextMetrics;
  tm.tmHeight = v.ascent + v.descent;
  tm.tmAscent = v.ascent;
  tm.tmDescent = v.descent;
  // The part of the cell height beyond the em: a height of 19 at 16 ppem gives 3.
  tm.tmInternalLeading = tm.tmHeight - font->ppem;
  // External leading is the line gap less whatever the Windows cell already adds over the hhea
  // extent. With a gap of 100 and an extent of 2400, a cell of 2450 leaves 50 units and one of
  // 2600 leaves none; it is worked out in design units and scaled once.
  long win_cell = os2 ? long(os2->usWinAscent) + os2->usWinDescent : long(face->ascender) - face->descender;
  tm.tmExternalLeading =
      std::max<LONG>(0, S(long(hhea->Line_Gap) - (win_cell - (long(hhea->Ascender) - hhea->Descender))));
  tm.tmAveCharWidth = os2 ? S(os2->xAvgCharWidth) : 0;
  tm.tmMaxCharWidth = S(hhea->advance_Width_Max);
  int weight = os2 ? os2->usWeightClass : FW_NORMAL;
  // A face with simulated bold reports 700 whatever weight its own table gives.
  tm.tmWeight = font->embolden ? FW_BOLD : weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
  tm.tmLastChar = os2 ? os2->usLastCharIndex : 0xFF;
  tm.tmDefaultChar = os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
  tm.tmBreakChar = os2 && os2->version >= 2 ? os2->usBreakChar : 0x20;
  tm.tmItalic = (font->shear || (face->style_flags & FT_STYLE_FLAG_ITALIC)) ? 255 : 0;
  // Vector, TrueType, and the "fixed pitch" bit that means variable pitch.
  tm.tmPitchAndFamily = 0x02 | 0x04 | (FT_IS_FIXED_WIDTH(face) ? 0 : 0x01);
  tm.tmCharSet = font->symbol ? SYMBOL_CHARSET : ANSI_CHARSET;

  m.otmSize = static_cast<UINT>(total);
  if (os2) std::memcpy(&m.otmPanoseNumber, os2->panose, sizeof m.otmPanoseNumber);
  m.otmfsSelection = os2 ? os2->fsSelection : 0;
  m.otmfsType = os2 ? os2->fsType : 0;
  m.otmsCharSlopeRise = hhea->caret_Slope_Rise;
  m.otmsCharSlopeRun = hhea->caret_Slope_Run;
  // The table holds degrees in 16.16 and the field takes tenths of a degree: -12 degrees, stored
  // as -786432, becomes -120.
  m.otmItalicAngle = post ? static_cast<INT>(std::lround(double(post->italicAngle) / 65536.0 * 10.0)) : 0;
  m.otmEMSquare = face->units_per_EM;
  m.otmAscent = os2 ? S(os2->sTypoAscender) : S(face->ascender);
  m.otmDescent = os2 ? S(os2->sTypoDescender) : S(face->descender);
  m.otmLineGap = static_cast<UINT>(os2 ? S(os2->sTypoLineGap) : 0);
  m.otmsCapEmHeight = static_cast<UINT>(os2 && os2->version >= 2 ? S(os2->sCapHeight) : 0);
  m.otmsXHeight = static_cast<UINT>(os2 && os2->version >= 2 ? S(os2->sxHeight) : 0);
  m.otmrcFontBox = {S(head->xMin), S(head->yMax), S(head->xMax), S(head->yMin)};
  m.otmMacAscent = S(hhea->Ascender);
  m.otmMacDescent = S(hhea->Descender);
  m.otmMacLineGap = static_cast<UINT>(S(hhea->Line_Gap));
  m.otmusMinimumPPEM = head->Lowest_Rec_PPEM;
  if (os2) {
    m.otmptSubscriptSize = {S(os2->ySubscriptXSize), S(os2->ySubscriptYSize)};
    m.otmptSubscriptOffset = {S(os2->ySubscriptXOffset), S(os2->ySubscriptYOffset)};
    m.otmptSuperscriptSize = {S(os2->ySuperscriptXSize), S(os2->ySuperscriptYSize)};
    m.otmptSuperscriptOffset = {S(os2->ySuperscriptXOffset), S(os2->ySuperscriptYOffset)};
    m.otmsStrikeoutSize = static_cast<UINT>(S(os2->yStrikeoutSize));
    m.otmsStrikeoutPosition = S(os2->yStrikeoutPosition);
  }
  if (post) {
    m.otmsUnderscoreSize = S(post->underlineThickness);
    m.otmsUnderscorePosition = S(post->underlinePosition);
  }
  // The pointer-typed name fields receive byte offsets from the start of the block, not addresses.
  // The names follow the order of `names`: the face field takes the full name and the full-name
  // field takes the unique one.
  size_t at = sizeof m;
  LPSTR* fields[4] = {&m.otmpFamilyName, &m.otmpFaceName, &m.otmpStyleName, &m.otmpFullName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(at));
    std::memcpy(&block[at], names[i].data(), names[i].size() * sizeof(WCHAR));
    // Steps over a terminator that needs no writing, as the block was created zeroed.
    at += (names[i].size() + 1) * sizeof(WCHAR);
  }
  // The fixed part goes in after the loop, because the loop sets its name offsets.
  std::memcpy(block.data(), &m, sizeof m);
  // A smaller size gives a prefix of the block and no error, which GetTextMetricsW relies on.
  // otmSize still states the full length.
  size_t copied = std::min<size_t>(size, total);
  std::memcpy(out, block.data(), copied);
  return static_cast<UINT>(copied);
}

// Takes no lock of its own: GetOutlineTextMetricsW locks the same non-recursive mutex, so holding
// it here would deadlock.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (!metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OUTLINETEXTMETRICW otm;
  // The fixed part alone: the names behind it are not needed.
  if (GetOutlineTextMetricsW(dc, sizeof otm, &otm) == 0) return FALSE;
  *metrics = otm.otmTextMetrics;
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (count < 0 || !size || (count > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RealizedFont* font = SelectedFont(dc);
  if (!font) return FALSE;
  std::vector<Found> glyphs;
  glyphs.reserve(static_cast<size_t>(count));
  // Characters are resolved with the link list, so the width matches the glyphs LinkedGlyphs
  // reports for the same text.
  for (int i = 0; i < count; ++i) glyphs.push_back(FindGlyph(dc, *font, text[i]));
  return SumAdvances(*font, glyphs.data(), count, size) ? TRUE : FALSE;
}

BOOL GetTextExtentPointI(HDC dc, const WORD* indices, int count, LPSIZE size) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (count < 0 || !size || (count > 0 && !indices)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RealizedFont* font = SelectedFont(dc);
  if (!font) return FALSE;
  std::vector<Found> glyphs;
  glyphs.reserve(static_cast<size_t>(count));
  // Indices are taken as glyphs of the selected font's own face, with no linking. One beyond the
  // face's glyph count makes the whole call fail in GlyphAdvance.
  for (int i = 0; i < count; ++i) glyphs.push_back({font, indices[i], 0});
  return SumAdvances(*font, glyphs.data(), count, size) ? TRUE : FALSE;
}
