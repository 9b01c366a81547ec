// Text in the printer's resident fonts: the font chosen with "SD" (and in
// PCL where the model selects fonts there too), the label mode, the
// direction, and every character a label "LB" at a pen move, or PCL text at
// a cursor position when nothing rotates or clips it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "platform/strings/sbcs_codepages.h"
#include "platform/strings/wide.h"

namespace {

// Prints text in the printer's resident fonts, as HP-GL/2 labels or, where the model and the text
// allow it, as PCL characters. WriteDeviceFontLabels drives the work: it settles clipping, byte
// width and label mode, has SelectDeviceFont describe the font, then converts and places the
// characters one at a time through PutGlyph or OverstrikeGlyph. The fields of p->text mirror what
// the printer was last told, so most commands go out on a change alone, and that mirror has to be
// dropped whenever the printer's own state is lost. Models that LabelOnly accepts get no PCL font
// selection and no PCL characters from the label loop.
bool LabelOnly(const PclPdev* p) { return p->caps.flags.get() & 0x4000000; }

// Raw bytes end any escape sequence still open for combining, so lastFinal is set here and the
// next escape starts afresh.
BOOL Raw(PclPdev* p, const void* data, DWORD n) {
  const BOOL ok = PclSpoolAppend(p, data, n);
  p->lastFinal = TRUE;
  return ok && !(p->status & kStatusWriteFailed);
}

BOOL Escape(PclPdev* p, const char* prefix, char letter, LONG value, BOOL final) {
  char v[16];
  FormatText(v, sizeof v, "%d", static_cast<int>(value));
  return PclEmitEscape(p, prefix, letter, v, final);
}

// The value is in 1/256 units, so 10 * 256 stands for 10; FormatText's %f takes that integer and
// not a double.
BOOL EscapeFixed(PclPdev* p, const char* prefix, char letter, LONG value, BOOL final) {
  char v[24];
  FormatText(v, sizeof v, "%f", static_cast<int>(value));
  return PclEmitEscape(p, prefix, letter, v, final);
}

// Turns a PCL symbol set name into the number SD wants: digits * 32 + (letter - 64). "19U" gives
// 19 * 32 + 21 = 629, and "9U" gives 309.
LONG SymbolNumber(const char* text) {
  LONG v = 0;
  const char* c = text;
  for (; *c >= '0' && *c <= '9'; ++c) v = v * 10 + (*c - '0');
  return *c ? v * 32 + (*c - 64) : v * 32;
}

// The characters above U+00FF that code page 1252 prints (its 0x80..0x9F).
constexpr WCHAR kWesternExtras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                    0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

bool IsDoubleByteCodePage(UINT cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

// One character into at most `max` bytes; 0 when it converts to nothing.
int Convert(UINT codePage, WCHAR c, BYTE* out, int max) {
  char buf[8];
  const int n = WideCharToMultiByte(codePage, 0, &c, 1, buf, sizeof buf, nullptr, nullptr);
  // A character that needs more than `max` bytes is dropped whole, so no lone lead byte reaches
  // the printer.
  if (n <= 0 || n > max) return 0;
  std::memcpy(out, buf, static_cast<size_t>(n));
  return n;
}

}  // namespace

// Makes the next SelectDeviceFont send its full SD and PCL selection, even for the same font.
void ForgetStandardFont(PclPdev* p) {
  for (LONG& v : p->text.sd) v = kNoValue;
  p->text.sdValid = false;
}

// Returns the symbol set number for the text's code page and records the matching code page in
// p->text.codePage, which the label loop later converts with. 309 is the fallback throughout; the
// double-byte answer 619 leaves codePage as it was.
LONG SymbolSetForText(STROBJ* text, PclPdev* p) {
  const UINT cp = text ? STROBJ_dwGetCodePage(text) : 0;
  UINT pair[2];
  UINT look = cp;
  if (!cp) {
    if (p->text.doubleByte) return 619;
    look = TextCodePage();
    if (look == 1252) {
      p->text.codePage = 1252;
      return 309;
    }
  }
  if (!CodePageToCharset(look, pair)) {
    p->text.codePage = 1252;
    return 309;
  }
  p->text.codePage = pair[1];
  // Preset because SymbolSetOfCharset may find nothing, in which case 309 stands.
  LONG n = 309;
  SymbolSetOfCharset(pair[0], &n, nullptr);
  return n;
}

// The text form of the lookup above: `buffer` keeps its old name when the code page or its symbol
// set is unknown, so the caller fills it first.
void SymbolSetTextForText(STROBJ* text, char* buffer, PclPdev* p) {
  UINT pair[2];
  if (!CodePageToCharset(text ? STROBJ_dwGetCodePage(text) : 0, pair)) {
    p->text.codePage = 1252;
    return;
  }
  p->text.codePage = pair[1];
  const char* t = nullptr;
  if (SymbolSetOfCharset(pair[0], nullptr, &t)) std::strcpy(buffer, t);
}

// Finds a character's two cell values by binary search, which needs the table sorted by code.
// `index` counts from 1. Entries are 6 bytes, little-endian: the code, then two signed words.
// Returns 0 and leaves `out` alone when there is no table, no match or no transform.
int LookupCharCell(PclPdev* p, FONTOBJ* font, LONG index, WORD code, LONG out[3]) {
  if (!p->text.active || index < 1 || static_cast<DWORD>(index) > p->text.activeCount) return 0;
  const LoadedFont& f = p->text.active[index - 1];
  const DWORD n = f.cellTable ? f.record->cellTableEntries.get() : 0;
  if (!n) return 0;
  auto entry = [&](DWORD i, int word) {
    const BYTE* e = f.cellTable + 6 * static_cast<size_t>(i) + 2 * word;
    return static_cast<WORD>(e[0] | e[1] << 8);
  };
  DWORD lo = 0, hi = n;  // [lo, hi): never past the last entry
  while (lo < hi) {
    const DWORD mid = lo + (hi - lo) / 2;
    const WORD c = entry(mid, 0);
    if (c == code) {
      if (!ReadFontXform(p, font)) return 0;
      // TransformFix yields 28.4 fixed point, so a vector of 16 units has length 256 at scale 1.
      // Dividing by 256 below then leaves pixels: at half scale s is 128 and a cell value of 500
      // becomes 250.
      const POINTL v = TransformFix(p, 0, 16);
      const int64_t s = IntLength(v.x, v.y);
      out[0] = code;
      out[1] = static_cast<LONG>(static_cast<SHORT>(entry(mid, 1)) * s / 256);
      out[2] = static_cast<LONG>(static_cast<SHORT>(entry(mid, 2)) * s / 256);
      return 1;
    }
    if (c < code) lo = mid + 1;
    else hi = mid;
  }
  return 0;
}

// Describes the current font to the printer, first by SD and then, unless the model is label-only,
// by the same values in PCL. It reads t.doubleByte, so the caller sets that first, and it may set
// t.codePage on the way. The result is 0 when no font is current or for symbol set 306 outside two
// typefaces.
int SelectDeviceFont(PclPdev* p, FONTOBJ* font, STROBJ* text, TextRecord* tr) {
  PclTextState& t = p->text;
  const LoadedFont* f = t.current;
  if (!f) return 0;
  const DeviceFontRecord& r = *f->record;
  char symbol[8] = {};
  // The record's name fills 4 bytes without a promised terminator; the zeroed 8-byte array
  // supplies one.
  std::memcpy(symbol, r.symbolSet, 4);
  // "19U" is replaced by the symbol set that fits the text's own code page, if one is found.
  if (std::strcmp(symbol, "19U") == 0) SymbolSetTextForText(text, symbol, p);
  const LONG symbolSet = SymbolNumber(symbol);
  const DWORD attr = r.attributes.get(), style = r.style.get();
  const LONG spacing = (attr & 0x80) ? 1 : 0;
  LONG pitch = kNoValue, height = kNoValue;
  const bool fixedSize = attr & 0x200;
  if (fixedSize && (style & 0x20)) {
    // Pitch and height are held in 1/256 units: this is 10 characters per inch at 12 points, and
    // the pair below is about 16.67 at 8.5 points.
    pitch = 10 * 256, height = 12 * 256;
  } else if (fixedSize && (style & 0x40)) {
    pitch = 4267, height = 2176;
  } else {
    height = (style & 0x10) ? 16588 : FontEmPoints(p, font);
  }
  const LONG r0 = p->resolution ? p->resolution : 600;
  // A fixed-pitch font without a preset size has its pitch derived from a character width: the
  // average width for TrueType, else the cell of the space, else the font box width.
  if (!spacing && !(fixedSize && (style & 0x60))) {
    LONG width;
    LONG cell[3];
    if (font->flFontType & FO_TYPE_TRUETYPE) {
      width = TransformedLength(p, font, t.metrics ? t.metrics->fwdAveCharWidth : 500);
    } else if (LookupCharCell(p, font, tr->lookupIndex, 32, cell)) {
      width = cell[1];
    } else {
      width = TransformedLength(p, font, t.fontBoxWidth);
    }
    LONG scaled = static_cast<WORD>(static_cast<int64_t>(width) * (p->scale ? p->scale : 1000) / 1000);
    // A width that scales to nothing would divide by zero in the next step.
    if (!scaled) scaled = 1;
    // Resolution over width gives characters per inch: 60 pixels at 600 dpi make 600 * 256 / 60 =
    // 2560, which is 10.
    pitch = r0 * 256 / scaled;
  }
  LONG weight = 0, posture = 0;
  if (t.doubleByte) {
    // Double-byte fonts get weight and slant when the text asks for simulation and the font's
    // style permits it; other fonts take both from the record alone.
    weight = tr->simBold && (style & kStyleDbcsBold) ? 3 : 0;
    posture = tr->simItalic && (style & kStyleDbcsItalic) ? 1 : 0;
  } else {
    weight = (attr & (0x20 | 0x400 | 0x1000)) ? 3 : 0;
    posture = (style & 0x200) ? 1 : (style & 0x4000) ? 4 : (style & 0x8000) ? 5 : 0;
  }
  const LONG typeface = static_cast<LONG>(r.typeface.get());
  if (!t.sb1) {
    WriteHpgl(p, "SB1;");
    t.sb1 = true;
  }
  // Values the command will not carry are stored as kNoValue, so a change in an unused pitch or
  // height does not cause a resend.
  const LONG values[kSdSlots] = {symbolSet, spacing, spacing ? kNoValue : pitch,
                                 (!spacing && !fixedSize) ? kNoValue : height, posture, weight, typeface};
  if (!t.sdValid || !std::equal(values, values + kSdSlots, t.sd)) {
    std::copy(values, values + kSdSlots, t.sd);
    t.sdValid = true;
    if (fixedSize)
      WriteHpgl(p, "SD1,%d,2,%d,3,%f,4,%f,5,%d,6,%d,7,%d;", symbolSet, spacing, pitch, height, posture, weight, typeface);
    else if (!spacing)
      WriteHpgl(p, "SD1,%d,2,%d,3,%f,5,%d,6,%d,7,%d;", symbolSet, spacing, pitch, posture, weight, typeface);
    else
      WriteHpgl(p, "SD1,%d,2,%d,4,%f,5,%d,6,%d,7,%d;", symbolSet, spacing, height, posture, weight, typeface);
    if (!LabelOnly(p)) {
      SwitchToPcl(p);
      PclEmitEscape(p, "\x1B(", 0, symbol, TRUE);
      // The parts share the prefix ESC(s and are marked not final so they can merge into one
      // sequence; the typeface closes it with TRUE.
      Escape(p, "\x1B(s", 'p', spacing, FALSE);
      if (spacing == 0 || fixedSize) EscapeFixed(p, "\x1B(s", 'h', pitch, FALSE);
      if (spacing || fixedSize) EscapeFixed(p, "\x1B(s", 'v', height, FALSE);
      Escape(p, "\x1B(s", 's', posture, FALSE);
      Escape(p, "\x1B(s", 'b', weight, FALSE);
      Escape(p, "\x1B(s", 't', typeface, TRUE);
    }
  }
  return symbolSet == 306 && typeface != 4099 && typeface != 4101 ? 0 : 1;
}

// Sends the PCL text path and parsing method when they differ from the last ones. Modes 2 and 3
// are vertical (path -1); modes 1 and 3 are double-byte and need a parsing method, 31 for code
// page 932 and 21 or 38 otherwise.
BOOL SetPclTextMode(PclPdev* p, LONG mode, BOOL fixed) {
  SwitchToPcl(p);
  PclTextState& t = p->text;
  const LONG path = mode >= 2 ? -1 : 0;
  if (t.textPath != path) {
    t.textPath = path;
    Escape(p, "\x1B&c", 't', path, TRUE);
  }
  const LONG parsing = (mode == 0 || mode == 2) ? 0 : fixed ? 21 : TextCodePage() == 932 ? 31 : 38;
  if (t.parsing != parsing) {
    t.parsing = parsing;
    Escape(p, "\x1B&t", 'p', parsing, TRUE);
  }
  return !(p->status & kStatusWriteFailed);
}

// Derives the label direction from the font transform and sends DI on a change. Without `forced`
// or an outline font it leaves the printer's direction alone.
BOOL SetLabelDirection(PclPdev* p, FONTOBJ* font, BOOL forced) {
  PclTextState& t = p->text;
  if (!forced && !t.outline) {
    if (t.run == 0 || t.run == -1) t.directionState = false;
    return TRUE;
  }
  if (!ReadFontXform(p, font)) return FALSE;
  const FLOAT* m = t.xform;
  LONG run = static_cast<LONG>(m[0] * 256), rise = static_cast<LONG>(m[2] * 256);
  if (p->nupMode) {
    // On a turned n-up page the other two matrix elements carry the direction, negated at 270
    // degrees.
    if (p->vec.pageAngle == 90) run = static_cast<LONG>(m[1] * 256), rise = static_cast<LONG>(m[3] * 256);
    else if (p->vec.pageAngle == 270) run = -static_cast<LONG>(m[1] * 256), rise = -static_cast<LONG>(m[3] * 256);
  }
  // Axis-parallel directions shrink to 0, 1 or -1, and plain left-to-right becomes 0,0, the
  // printer's default. A slanted one keeps its 1/256 fractions: 0.707 becomes 180.
  if (rise == 0) run = run > 0 ? 0 : run < 0 ? -1 : 0;
  else if (run == 0) rise = rise > 0 ? 1 : -1;
  const bool fraction = forced || (t.outline && p->printerData.charRotate);
  if (run == t.run && rise == t.rise) {
    t.directionState = run || rise;
    return TRUE;
  }
  if (run && rise && !fraction) run = rise = 0;  // the printer cannot turn it: upright
  t.run = run, t.rise = rise;
  t.directionState = run || rise;
  if (!run && !rise) return WriteHpgl(p, "DI;");
  if (!run || !rise) return WriteHpgl(p, "DI%d,%d;", run, rise);
  return WriteHpgl(p, "DI%f,%f;", run, rise);
}

// Sets one of four directions for `angle` relative to the page rotation already in force. An angle
// of 90 on a page turned by 270 gives 90 + 360 - 270 = 180, hence run -1.
BOOL SetQuarterTurnDirection(PclPdev* p, FONTOBJ* font, LONG angle, BOOL* rotated) {
  PclTextState& t = p->text;
  LONG rotation = p->cache.rotation == kUnsent ? 0 : p->cache.rotation;
  LONG a = angle + 360 - rotation;
  if (a >= 360) a -= 360;
  LONG run = 0, rise = 0;
  if (a == 90) rise = 1;
  else if (a == 180) run = -1;
  else if (a == 270) rise = -1;
  if (rotated) *rotated = FALSE;
  // Label-only models get DI on every call, and `rotated` stays FALSE for them.
  if (LabelOnly(p)) {
    t.run = run, t.rise = rise;
    return run || rise ? WriteHpgl(p, "DI%d,%d;", run, rise) : WriteHpgl(p, "DI;");
  }
  if (!ReadFontXform(p, font)) return FALSE;
  if (rotated) *rotated = !(static_cast<LONG>(t.xform[2] * 256) == 0 && static_cast<LONG>(t.xform[0] * 256) > 0);
  if (run == t.run && rise == t.rise) return TRUE;
  t.run = run, t.rise = rise;
  return run || rise ? WriteHpgl(p, "DI%d,%d;", run, rise) : WriteHpgl(p, "DI;");
}

// Writes one label of at most two bytes at the current pen position, ended by ETX (3). With
// double-byte parsing the terminator is 16 bits wide too, and a single byte gets a leading zero:
// 'A' goes out as L, B, 0, 0x41, 0, 3. A count of 0 makes an empty label.
BOOL WriteLabel(PclPdev* p, const BYTE* bytes, DWORD count, DWORD* length) {
  if (!SwitchPclHpgl(p, 1)) return FALSE;
  BYTE out[8];
  DWORD n = 0;
  out[n++] = 'L', out[n++] = 'B';
  if (p->text.doubleByte) {
    if (count == 1) out[n++] = 0;
    for (DWORD i = 0; i < count && i < 2; ++i) out[n++] = bytes[i];
    out[n++] = 0, out[n++] = 3;
  } else {
    for (DWORD i = 0; i < count && i < 2; ++i) out[n++] = bytes[i];
    out[n++] = 3;
  }
  if (length) *length = n;
  return Raw(p, out, n);
}

BOOL WriteDirectChars(PclPdev* p, const BYTE* bytes, DWORD count) {
  SwitchToPcl(p);
  return Raw(p, bytes, count);
}

BOOL SetTransparency(PclPdev* p, BOOL on) { return WriteHpgl(p, on ? "TR" : "TR0"); }

namespace {

// One glyph out (step 9 of the label road): `x`, `y` already placed.
void PutGlyph(PclPdev* p, FONTOBJ* font, const BYTE* bytes, DWORD count, WORD code, LONG x, LONG y) {
  // The direction is set before the choice of road because SetLabelDirection updates t.run and
  // t.rise, which the test below reads. PCL characters need an upright, unclipped glyph and a code
  // of at least 32, since lower codes are controls in PCL.
  PclTextState& t = p->text;
  if (LabelOnly(p)) {
    MovePenUp(p, x, y);
    SetLabelDirection(p, font, TRUE);
    WriteLabel(p, bytes, count, nullptr);
    return;
  }
  SetLabelDirection(p, font, TRUE);
  if (!t.clip && p->vec.directChars && code >= 32 && !t.run && !t.rise) {
    SetCursorPage(p, x, y);
    WriteDirectChars(p, bytes, count);
  } else {
    MovePenUp(p, x, y);
    WriteLabel(p, bytes, count, nullptr);
  }
}

void OverstrikeGlyph(PclPdev* p, TextRecord*, FONTOBJ* font, LONG x, LONG y, LONG advance, const BYTE* bytes,
                     DWORD count, WORD code, bool horizontal, LONG offset) {
  // The number of copies grows with the em height: 100 pixels give 99 / 5 + 2 = 21 at 600 dpi, 10
  // at 300 and 42 at 1200.
  LONG n = ((p->text.emHeight >> 8) - 1) / 5 + 2;
  if (p->resolution == 300) n = std::max<LONG>(2, n / 2);
  else if (p->resolution == 1200) n *= 2;
  const LONG width = static_cast<LONG>(p->printableWidth), height = static_cast<LONG>(p->printableHeight);
  for (LONG i = 0; i < n; ++i) {
    // Each copy moves one pixel right, whatever the text direction, which thickens the strokes. A
    // copy that would leave the printable area is dropped on its own while the others still print.
    LONG gx = x + i, gy = y;
    if (horizontal) gx += offset;
    else gy += offset;
    if (gx + advance > width || gx < 0 || gy < 0 || gy > height) continue;
    PutGlyph(p, font, bytes, count, code, gx, gy);
  }
}

// Writes one code page 1252 byte for each character at the current cursor, with '?' for what does
// not convert.
ULONG WriteTransparentText(PclPdev* p, ULONG count, const WCHAR* chars, const LoadedFont& f) {
  const bool framed = f.record->style.get() & 0x80;
  SwitchToPcl(p);
  // The announced length covers the characters and the closing '@', hence count + 1; the loop must
  // write exactly one byte per character for it to hold.
  if (framed) Escape(p, "\x1B/b", 'w', static_cast<LONG>(count + 1), TRUE);
  for (ULONG i = 0; i < count; ++i) {
    BYTE b = '?';
    const WCHAR c = chars[i] == 0xA0 ? u' ' : chars[i];
    if (!Convert(1252, c, &b, 1)) b = '?';
    Raw(p, &b, 1);
  }
  if (framed) Raw(p, "@", 1);
  return count;
}

}  // namespace

ULONG WriteDeviceFontLabels(PclPdev* p, ULONG count, const WCHAR* chars, TextRecord* tr, GLYPHPOS* glyphs,
                            FONTOBJ* font, const RECTL* background, STROBJ* text, CLIPOBJ* clip, LONG substitution,
                            ULONG start, BYTE* done) {
  // Returns how many characters were dealt with and marks them in `done`. Those it cannot print
  // stay unmarked and uncounted, so the caller can tell that work is left.
  PclTextState& t = p->text;
  const LoadedFont* f = t.current;
  if (!f || !glyphs || !chars) return 0;
  const DeviceFontRecord& r = *f->record;
  if (r.style.get() & 0x1) return WriteTransparentText(p, count, chars, *f);
  if (!t.clip && !IsTextInsideClip(text, font, clip, p)) {
    t.clip = true;
    ApplyClipForText(p, clip);
  }
  const UINT recordCp = r.codePage.get();
  const bool vertical = r.vertical.get() == 1;
  LONG mode;
  if (IsDoubleByteCodePage(recordCp)) {
    t.doubleByte = true;
    mode = vertical ? 3 : 1;
  } else {
    t.doubleByte = false;
    mode = vertical ? 2 : 0;
  }
  if (t.labelMode != mode) {
    t.labelMode = mode;
    WriteHpgl(p, "LM%d;", mode);
  }
  // The byte width is settled by now, which both this call and SelectDeviceFont depend on.
  if (!LabelOnly(p)) SetPclTextMode(p, mode, FALSE);
  if (!SelectDeviceFont(p, font, text, tr) && tr->substituted) return 0;
  const bool horizontal = text->flAccel & SO_HORIZONTAL;
  const LONG inc = static_cast<LONG>(text->ulCharInc);
  LONG runX = glyphs[0].ptl.x, runY = glyphs[0].ptl.y;
  const UINT ansi = TextCodePage();
  ULONG handled = 0;
  for (ULONG i = 0; i < count; ++i) {
    LONG x = glyphs[i].ptl.x, y = glyphs[i].ptl.y;
    // With a constant increment the first glyph's position is the origin and the rest are stepped
    // from it. The step comes before the tests that skip a character, so skipped ones still take
    // up their space.
    if (inc) {
      if (i) (horizontal ? runX : runY) += inc;
      x = horizontal ? runX : glyphs[0].ptl.x;
      y = horizontal ? glyphs[0].ptl.y : runY;
    }
    if (done && done[start + i]) {  // printed by an earlier road of this call
      ++handled;
      continue;
    }
    const WCHAR c = chars[i];
    BYTE bytes[4] = {};
    int n = 0;
    bool skip = false;
    if (IsDoubleByteCodePage(recordCp)) {
      n = Convert(ansi, c, bytes, 2);
      // With substitution 2, single-byte characters above the space are left unhandled.
      if (substitution == 2 && n == 1 && bytes[0] > 32) skip = true;
    } else {
      // Symbol fonts keep their glyphs at U+F020..U+F0FF, and CP_SYMBOL maps those to the low
      // byte: U+F041 becomes 0x41.
      const bool symbol = c >= 0xF020 && c <= 0xF0FF;
      const UINT cp = symbol ? CP_SYMBOL : (t.codePage ? t.codePage : 1252);
      if (!symbol && c > 0xFF && std::find(std::begin(kWesternExtras), std::end(kWesternExtras), c) == std::end(kWesternExtras))
        skip = true;
      else
        n = Convert(cp, c, bytes, 1);
    }
    if (skip) continue;
    WORD code = 0;
    LONG advance = 500;
    if (n == 1) {
      // Rejects conversions that would print a different character: a Latin-1 letter that came
      // back changed, such as 0xE9 as 'e', or a '?' that was not in the text. Control bytes of a
      // substituted TrueType font are refused as well.
      if ((c >= 0xA0 && c <= 0xFF && bytes[0] != c) || (c != u'?' && bytes[0] == '?') ||
          ((font->flFontType & FO_TYPE_TRUETYPE) && tr->substituted && (bytes[0] < 32 || bytes[0] == 127)))
        continue;
      code = bytes[0];
    } else if (n == 2) {
      // Private-use characters are user-defined, so the resident font is not asked for them.
      if (c >= 0xE000 && c <= 0xF8FF) continue;
      code = static_cast<WORD>(bytes[0] << 8 | bytes[1]);
      advance = 1000;
    }
    LONG offset = 0;
    LONG cell[3];
    if (tr->bearing && n && LookupCharCell(p, font, tr->lookupIndex, code, cell)) {
      if (!(font->flFontType & FO_TYPE_TRUETYPE)) {
        advance = cell[1];
      } else {
        // Centres the printer's glyph in the width the engine laid out: with 40 pixels from fxD
        // and a cell of 30, the offset is 5. Fonts flagged kFontSubstituteOnly get no offset.
        const LONG cw = cell[1] * t.fontBoxWidth / 1000;
        GLYPHDATA* gd = nullptr;
        HGLYPH hg = glyphs[i].hg;
        LONG whole = 0;
        if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)) == 1 && gd) whole = gd->fxD >> 4;
        const LONG a = (whole - cw) / 2;
        offset = (t.active && tr->lookupIndex >= 1 &&
                  (t.active[tr->lookupIndex - 1].record->attributes.get() & kFontSubstituteOnly))
                     ? 0
                     : a;
      }
    }
    if (!n) {
      // Nothing to print: an empty label keeps the count.
      MovePenUp(p, x, y);
      WriteLabel(p, bytes, 0, nullptr);
    } else if ((tr->simBold && (r.style.get() & 0x1000)) || (r.style.get() & 0x2000)) {
      OverstrikeGlyph(p, tr, font, x, y, advance, bytes, static_cast<DWORD>(n), code, horizontal, offset);
    } else if (!(n == 1 && bytes[0] == 32)) {
      PutGlyph(p, font, bytes, static_cast<DWORD>(n), code, horizontal ? x + offset : x, horizontal ? y : y + offset);
    }
    ++handled;
    if (done) done[start + i] = 1;
  }
  t.clip = false;
  (void)background;
  return handled;
}
