// Text in soft fonts: outline or bitmap, the font and each character the
// text uses made sure of in the printer, the font selected in HP-GL/2 (and
// PCL), each character a label or PCL text.

#include <algorithm>
#include <cstring>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "platform/memory/memory.h"
#include "platform/strings/cjk_codepages.h"
#include "platform/strings/sbcs_codepages.h"
#include "platform/strings/wide.h"

namespace {

// With this capability bit set, text goes out solely as HP-GL/2 labels: SelectSoftFont returns
// before its PCL half, and WriteSoftGlyph never sends direct characters.
bool LabelOnly(const PclPdev* p) { return p->caps.flags.get() & 0x4000000; }
bool HighQuality(const PclPdev* p) { return p->devmode.pub.dmPrintQuality.get() == -4; }

BOOL Escape(PclPdev* p, const char* prefix, char letter, LONG value, BOOL final, const char* format = "%d") {
  char v[24];
  FormatText(v, sizeof v, format, static_cast<int>(value));
  return PclEmitEscape(p, prefix, letter, v, final);
}

// A PCL symbol set number packs a count and a letter as count * 32 + letter - 64, so 277 splits
// into 8 and 21 and comes out as "8U".
void SymbolText(LONG s, char out[8]) { FormatText(out, 8, "%d%c", static_cast<int>(s / 32), static_cast<int>(s % 32 + 64)); }

// The HP-GL/2 half is cached in t.sd and sent again only when a value differs. The PCL half has no
// cache and goes out at each call.
void SelectSoftFont(PclPdev* p, STROBJ* text, SoftFont* r, bool outline, LONG height, LONG posture, LONG weight) {
  PclTextState& t = p->text;
  const LONG s = SymbolSetForText(text, p), id = r->pclId;
  if (!t.sb1) {
    WriteHpgl(p, "SB1;");
    t.sb1 = true;
  }
  // Bitmap fonts leave height, posture and weight at kNoValue, so switching between outline and
  // bitmap forms counts as a change and sends SD again.
  const LONG want[kSdSlots] = {s, 1, kNoValue, outline ? height : kNoValue, outline ? posture : kNoValue,
                               outline ? weight : kNoValue, id};
  if (!t.sdValid || !std::equal(want, want + kSdSlots, t.sd)) {
    std::copy(want, want + kSdSlots, t.sd);
    t.sdValid = true;
    WriteHpgl(p, "SD1,%d,2,%d,7,%d;", s, 1, id);
    WriteHpgl(p, "FI%d;", id);
    if (outline) WriteHpgl(p, "SD4,%f,5,%d,6,%d;", height, posture, weight);
  }
  if (LabelOnly(p)) return;
  SwitchToPcl(p);
  char symbol[8];
  SymbolText(s, symbol);
  PclEmitEscape(p, "\x1B(", 0, symbol, TRUE);
  Escape(p, "\x1B(s", 'p', 1, FALSE);
  Escape(p, "\x1B(s", 't', id, TRUE);
  Escape(p, "\x1B(", 'x', id, TRUE);
  if (outline) {
    // The height is 24.8 fixed point, 12 points being 3072, hence "%f" where the other values use
    // "%d".
    Escape(p, "\x1B(s", 'v', height, FALSE, "%f");
    Escape(p, "\x1B(s", 's', posture, FALSE);
    Escape(p, "\x1B(s", 'b', weight, TRUE);
  }
}

// In code page 932 the bytes 0xA1 to 0xDF are single-byte katakana, so the lead bytes form two
// ranges. Other code pages take any byte from 0x80 up as a lead.
bool IsLeadByte(BYTE b, UINT cp) {
  return cp == 932 ? (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) : b >= 0x80;
}

// The code of a glyph for the soft font: its bytes and count (0: none).
int GlyphCode(PclPdev* p, STROBJ* text, WCHAR c, HGLYPH hg, BYTE out[2]) {
  const PclTextState& t = p->text;
  if (text->flAccel & SO_GLYPHINDEX_TEXT) {
    ULONG g = hg;
    if (LabelOnly(p)) {
      // The shift by 32 keeps low glyph indices out of the control codes: glyph 3 becomes code 35.
      // Indices from 0xFFE0 stay as they are, since the sum would pass 16 bits.
      g = g < 0xFFE0 ? g + 32 : g;
    } else if (t.doubleByte) {
      // Adding 0x2100 keeps the high byte at 0x21 or more, so glyph 5 goes as the bytes 0x21 0x05.
      // The largest shifted index, 0xDEFF, just reaches 0xFFFF.
      g = g < 0xDF00 ? g + 0x2100 : g;
      out[0] = static_cast<BYTE>(g >> 8), out[1] = static_cast<BYTE>(g);
      return 2;
    } else {
      g = g < 0xFFE0 ? g + 32 : g;
    }
    // Codes past one byte fold onto 0xE0 to 0xFF: glyph 300 becomes 332 (0x14C), then 0xEC.
    // Several glyphs can share such a code; NoteCode notices the different glyph and has the
    // character loaded again.
    if (g > 255) g = (g & 0x1F) | 0xE0;
    if (t.doubleByte && g > 255) {
      out[0] = static_cast<BYTE>(g >> 8), out[1] = static_cast<BYTE>(g);
      return 2;
    }
    out[0] = static_cast<BYTE>(g);
    return 1;
  }
  char buf[8];
  if (t.doubleByte) {
    const UINT cp = TextCodePage();
    const int n = WideCharToMultiByte(cp, 0, &c, 1, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0 || n > 2) return 0;
    out[0] = static_cast<BYTE>(buf[0]);
    if (n == 1) {
      // A lone byte in the lead range is completed with a zero, so that it still counts as a
      // two-byte code.
      if (!IsLeadByte(out[0], cp)) return 1;
      out[1] = 0;
      return 2;
    }
    out[1] = static_cast<BYTE>(buf[1]);
    return 2;
  }
  // Symbol fonts keep their characters at U+F020 to U+F0FF, and CP_SYMBOL maps these to their low
  // byte: U+F041 gives 0x41.
  const bool symbol = c >= 0xF020 && c <= 0xF0FF;
  const UINT cp = symbol ? CP_SYMBOL : (t.codePage ? t.codePage : 1252);
  const int n = WideCharToMultiByte(cp, 0, &c, 1, buf, sizeof buf, nullptr, nullptr);
  if (n != 1) return 0;
  // Control codes would not print as characters, so a question mark stands in for them.
  out[0] = static_cast<BYTE>(buf[0]) < 32 ? '?' : static_cast<BYTE>(buf[0]);
  return 1;
}

// Is the code with this glyph in the printer? Records it otherwise.
// -1 when the list cannot grow.
int NoteCode(SoftFont* r, WORD code, HGLYPH hg, DWORD* slot) {
  // The scan ends at the first empty entry or at the same code, so a code recorded earlier is
  // found before a new slot is taken.
  DWORD i = 0;
  while (i < r->capacity && r->glyphs[i] && r->codes[i] != code) ++i;
  if (i == r->capacity) {
    const DWORD grown = r->capacity + 100;
    // Both new blocks are obtained before the old ones are touched, so a failed allocation leaves
    // the list as it was. GPTR zeroes the added tail, which the scan reads as empty entries.
    ze::GlobalBlock codes(GlobalAlloc(GPTR, sizeof(WORD) * grown));
    ze::GlobalBlock glyphs(GlobalAlloc(GPTR, sizeof(HGLYPH) * grown));
    if (!codes || !glyphs) return -1;
    std::memcpy(codes.get(), r->codes, sizeof(WORD) * r->capacity);
    std::memcpy(glyphs.get(), r->glyphs, sizeof(HGLYPH) * r->capacity);
    GlobalFree(r->codes);
    GlobalFree(r->glyphs);
    r->codes = static_cast<WORD*>(codes.release());
    r->glyphs = static_cast<HGLYPH*>(glyphs.release());
    r->capacity = grown;
  }
  *slot = i;
  // The same code with another glyph falls through: the entry is overwritten and the caller
  // downloads the new shape under that code.
  if (r->codes[i] == code && r->glyphs[i] == hg + 1) return 1;
  r->codes[i] = code;
  r->glyphs[i] = hg + 1;  // 0 marks an empty entry
  return 0;
}

void WriteSoftGlyph(PclPdev* p, FONTOBJ* font, const BYTE* code, int n, LONG x, LONG y) {
  PclTextState& t = p->text;
  BOOL rotated = FALSE;
  // Outline fonts follow the text's own baseline direction, while bitmap fonts use quarter turns
  // only. Only the bitmap branch passes `rotated` on; for outlines it stays FALSE.
  auto direction = [&]() {
    if (t.outline) SetLabelDirection(p, font, FALSE);
    else SetQuarterTurnDirection(p, font, p->vec.pageAngle, &rotated);
  };
  if (LabelOnly(p)) {
    MovePenUp(p, x, y);
    direction();
    WriteLabel(p, code, static_cast<DWORD>(n), nullptr);
    if (!t.outline) SetQuarterTurnDirection(p, font, p->vec.cellAngle, nullptr);
    return;
  }
  // The direction comes before the choice below, because that choice reads `rotated` along with
  // the run and rise.
  direction();
  const WORD value = n == 2 ? static_cast<WORD>(code[0] << 8 | code[1]) : code[0];
  // DEL is no printable byte of PCL text: it goes as a label.
  if (!t.clip && p->vec.directChars && value >= 32 && value != 127 && !t.run && !t.rise && !rotated) {
    SetCursorPage(p, x, y);
    WriteDirectChars(p, code, static_cast<DWORD>(n));
  } else {
    MovePenUp(p, x, y);
    WriteLabel(p, code, static_cast<DWORD>(n), nullptr);
  }
}

// Returns TRUE only when no glyph was left out and no write failed. Entries set in `done` are
// skipped on entry and set once a glyph is written, so after a FALSE the caller can tell which
// glyphs remain.
BOOL DownloadedFontRun(PclPdev* p, FONTOBJ* font, STROBJ* text, CLIPOBJ* clip, BYTE* done) {
  PclTextState& t = p->text;
  SoftFont* r = FindSoftFont(p, font);
  if (!r) {
    r = CreateSoftFont(p, font);
    if (!r) return FALSE;
    SetFontId(p, r->pclId);
    if (!DownloadFontHeader(p, font, text, r)) {
      // Without this, the next call would find the font in the list and take its missing header
      // for sent.
      DeleteSoftFont(p, r);
      return FALSE;
    }
  }
  if (!t.outline && LabelOnly(p) && (t.run || t.rise)) {
    WriteHpgl(p, "DI;");
    t.run = t.rise = 0;
  }
  LPCWSTR face = nullptr;
  if (t.metrics && t.metrics->dpwszFaceName > 0)
    face = reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(t.metrics) + t.metrics->dpwszFaceName);
  // An "@" face is the vertical form of a font. It adds 2 to the label mode, and double-byte text
  // adds 1, so a double-byte "@" face uses mode 3.
  const bool at = face && face[0] == u'@';
  const LONG mode = t.doubleByte ? (at ? 3 : 1) : (at ? 2 : 0);
  if (t.labelMode != mode) {
    t.labelMode = mode;
    WriteHpgl(p, "LM%d;", mode);
  }
  if (!LabelOnly(p)) SetPclTextMode(p, mode, (text->flAccel & SO_GLYPHINDEX_TEXT) != 0);
  SelectSoftFont(p, text, r, t.outline, t.emHeight, (font->flFontType & FO_SIM_ITALIC) ? 1 : 0,
                 (font->flFontType & FO_SIM_BOLD) ? 3 : 0);
  GLYPHPOS* glyphs = nullptr;
  ULONG count = 0;
  ze::GlobalBlock owned;
  if (!CollectGlyphs(text, &glyphs, &count, &owned)) return FALSE;
  const bool horizontal = text->flAccel & SO_HORIZONTAL, reversed = text->flAccel & SO_REVERSED;
  const LONG inc = static_cast<LONG>(text->ulCharInc);
  LONG runX = count ? glyphs[0].ptl.x : 0, runY = count ? glyphs[0].ptl.y : 0;
  bool all = true;
  for (ULONG i = 0; i < count; ++i) {
    LONG x = glyphs[i].ptl.x, y = glyphs[i].ptl.y;
    if (inc) {
      // With a fixed increment only the first position counts: start 100 and increment 50 give
      // 100, 150, 200, or 100, 50, 0 when reversed. The sum advances before the `done` test, so
      // skipped glyphs still take up their space.
      if (i) (horizontal ? runX : runY) += reversed ? -inc : inc;
      x = horizontal ? runX : glyphs[0].ptl.x;
      y = horizontal ? glyphs[0].ptl.y : runY;
    }
    if (done && done[i]) continue;
    const WCHAR c = text->pwszOrg ? text->pwszOrg[i] : static_cast<WCHAR>(glyphs[i].hg);
    BYTE code[2] = {};
    const int n = GlyphCode(p, text, c, glyphs[i].hg, code);
    if (!n) {
      all = false;
      continue;
    }
    const WORD value = n == 2 ? static_cast<WORD>(code[0] << 8 | code[1]) : code[0];
    DWORD slot = 0;
    const int known = NoteCode(r, value, glyphs[i].hg, &slot);
    if (known < 0) {
      all = false;
      continue;
    }
    if (!known) {
      // The font id and the character code must reach the printer before the character data, which
      // is stored under them. These are PCL escapes, hence the switch out of HP-GL/2.
      SetFontId(p, r->pclId);
      char v[16];
      FormatText(v, sizeof v, "%u", static_cast<ULONG>(value));
      SwitchToPcl(p);
      PclEmitEscape(p, "\x1B*c", 'e', v, TRUE);
      const BOOL ok = t.outline ? DownloadTrueTypeChar(p, r, value, c, text) : DownloadBitmapGlyph(p, font, &glyphs[i]);
      if (!ok) {
        // Clearing the entry takes back what NoteCode recorded, so the next use of this code tries
        // the download again.
        r->codes[slot] = 0;
        r->glyphs[slot] = 0;
        all = false;
        continue;
      }
    }
    WriteSoftGlyph(p, font, code, n, x, y);
    if (done) done[i] = 1;
  }
  // Forgetting the clip makes the next text call test its own clip region afresh.
  t.clip = false;
  if (LabelOnly(p) && t.outline && (t.run || t.rise)) {
    WriteHpgl(p, "DI;");
    t.run = t.rise = 0;
  }
  if (t.idOverflow) {
    t.idOverflow = false;
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B*c", 'f', "2", TRUE);
    // A font made after the ids ran out serves this one run. It is deleted in the printer and in
    // the list together, and `r` must not be used after this.
    DeleteSoftFont(p, r);
  }
  (void)clip;
  return all && !(p->status & kStatusWriteFailed);
}

BOOL DownloadedFontRunSetup(PclPdev* p, FONTOBJ* font, STROBJ* text, CLIPOBJ* clip, BYTE* done) {
  PclTextState& t = p->text;
  t.emHeight = FontEmPoints(p, font);
  const IFIMETRICS* m = t.metrics;
  bool dbcs = false;
  if (m) {
    dbcs = m->flInfo & FM_INFO_DBCS_FIXED_PITCH;
    // The list holds up to 16 character sets and ends early at the value 1. It is read only when
    // all 16 bytes lie inside the metrics; otherwise the single jWinCharSet decides.
    if (m->dpCharSets > 0 && static_cast<ULONG>(m->dpCharSets) + 16 <= m->cjThis) {
      const BYTE* sets = reinterpret_cast<const BYTE*>(m) + m->dpCharSets;
      for (int i = 0; i < 16 && sets[i] != 1; ++i) dbcs = dbcs || IsDoubleByteCharset(sets[i]);
    } else {
      dbcs = dbcs || IsDoubleByteCharset(m->jWinCharSet);
    }
  }
  // DownloadedFontRun reads both emHeight and doubleByte, so they must be set before it is called.
  t.doubleByte = dbcs;
  const BOOL ok = DownloadedFontRun(p, font, text, clip, done);
  t.lastFontId = font->iUniq;
  return ok;
}

}  // namespace

BOOL DownloadedFontText(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                        BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done) {
  PclPdev* p = PdevOfSurface(s);
  if (!p || !text || !font || (p->status & kStatusWriteFailed) || (p->status & kStatusWatermarkBracket)) return FALSE;
  PclTextState& t = p->text;
  const bool trueType = font->flFontType & FO_TYPE_TRUETYPE;
  const SHORT option = p->devmode.pub.dmTTOption.get();
  bool outline = false;
  if (option == 4) {
    if (!trueType) return FALSE;
    // Glyph-index text goes as bitmaps even under the outline option, unless driver scaling forces
    // outlines below.
    outline = !(text->flAccel & SO_GLYPHINDEX_TEXT);
  }
  const bool scaled = (p->devmode.detailBits.get() & kDetailDriverScaling) && p->scale != 1000;
  if (scaled) outline = true;
  t.outline = outline;
  // Unscaled text falls back to bitmaps when its transform is unsupported. Scaled text has no such
  // fallback and is refused.
  if (outline && IsTransformUnsupported(p, font, text)) {
    if (scaled) return FALSE;
    outline = t.outline = false;
  }
  if (!t.metrics) t.metrics = FONTOBJ_pifi(font);
  // The background goes first; filled later, it would cover the characters.
  if (opaque && opaqueBrush && !FillTextRect(s, clip, opaque, opaqueBrush, origin, mix)) return FALSE;
  if (!t.clip) {
    if (IsTextInsideClip(text, font, clip, p)) {
      SetInputWindowClip(p, nullptr);
    } else {
      t.clip = true;
      ApplyClipForText(p, clip);
    }
  }
  const bool pattern = fore && fore->iSolidColor == 0xFFFFFFFF;
  const bool black = fore && !pattern && fore->iSolidColor == 0 && ((p->devmode.overprint.get() & 1) || HighQuality(p));
  SetMergeControl(p, black ? 168 : 184);
  BRUSHOBJ solid{};
  // A pattern brush has no single colour, so the zeroed brush takes its place and the colour index
  // passed is 0.
  if (!SelectTextColor(p, pattern ? &solid : fore)) return FALSE;
  if (!DownloadedFontRunSetup(p, font, text, clip, done)) {
    // After a failure the next font selection sends SB1 again instead of relying on the cached
    // state.
    t.sb1 = false;
    return FALSE;
  }
  t.lastFontId = 0;
  if (extra && fore && !FillExtraRects(s, clip, extra, fore, origin, mix)) return FALSE;
  return TRUE;
}
