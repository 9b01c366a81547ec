// Every text call of a vector page finds its road here: printer fonts (as
// themselves or standing in for a TrueType face), soft fonts, and glyph
// bitmaps for whatever the others leave. A per-call array of done flags,
// one byte per glyph, keeps a glyph from printing twice.

#include <algorithm>
#include <cstring>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

// Chooses how a string reaches the printer and falls back step by step when a choice can't print
// it all. PclTextOut puts the font's metrics and the active device-font list into the text state;
// the substitution and style searches and DeviceFontText read them there, so that must happen
// first. DeviceFontText then resolves a font index, fills the background, sets colour, font and
// clip window, and has the labels written. Font indexes passed between these functions are
// 1-based, with -1 for none, except where a search takes its 0-based start.
constexpr size_t kSubstEntry = 68;

bool Watermark(const PclPdev* p) { return p->status & kStatusWatermarkBracket; }

// -4 is DMRES_HIGH, the device-independent request for high quality.
bool HighQuality(const PclPdev* p) { return p->devmode.pub.dmPrintQuality.get() == -4; }
bool OverprintBlack(const PclPdev* p) { return (p->devmode.overprint.get() & 1) || HighQuality(p); }

// A name of the metrics (family or face), or null.
LPCWSTR MetricsName(const IFIMETRICS* m, PTRDIFF offset) {
  // Offsets count from the start of the metrics; zero, negative ones and those past the
  // structure's own size give null.
  return m && offset > 0 && static_cast<ULONG>(offset) < m->cjThis
             ? reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(m) + offset)
             : nullptr;
}

// The 32-character field against a name: equal when they agree up to the
// field's end or both end.
bool SameField(const BYTE* field, LPCWSTR name) {
  for (int i = 0; i < 32; ++i) {
    // Put together from single bytes, so an entry needs no alignment.
    const WCHAR c = static_cast<WCHAR>(field[2 * i] | field[2 * i + 1] << 8);
    if (c != name[i]) return false;
    if (!c) return true;
  }
  // A full field has no terminator, so a name of exactly 32 characters matches and a longer one
  // doesn't.
  return name[32] == 0;
}

ULONG GlyphCount(STROBJ* text) {
  if (text->pgp) return text->cGlyphs;
  ULONG total = 0;
  STROBJ_vEnumStart(text);
  for (;;) {
    ULONG n = 0;
    GLYPHPOS* g = nullptr;
    const BOOL more = STROBJ_bEnum(text, &n, &g);
    // A failed enumeration looks like an empty string to the caller.
    if (more == static_cast<BOOL>(DDI_ERROR)) return 0;
    total += n;
    if (!more) break;
  }
  return total;
}

// The outline-to-bitmap road: soft fonts as bitmaps for the rest.
BOOL OutlineToBitmap(PclPdev* p, SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done, bool passOpaque) {
  // The option is changed only for the DownloadedFontText call and put back whether or not it
  // succeeds, because the devmode outlives this string.
  const SHORT option = p->devmode.pub.dmTTOption.get();
  p->devmode.pub.dmTTOption.set(5);
  // Callers pass false once they have filled the background themselves; painting it again here
  // would cover glyphs already printed.
  const BOOL ok = DownloadedFontText(s, text, font, clip, extra, passOpaque ? opaque : nullptr, fore,
                                     passOpaque ? opaqueBrush : nullptr, origin, mix, done);
  p->devmode.pub.dmTTOption.set(option);
  if (ok) return ok;
  p->status |= kStatusTextBitmap;
  return GlyphBitmapText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done);
}

}  // namespace

void InitDeviceFontLists(PclPdev* p) {
  PclTextState& t = p->text;
  if (p->fonts) {
    p->fontCount = p->fonts->count;
    p->secondFontCount = p->fonts->secondCount;
    p->substituteFontCount = p->fonts->substituteCount;
    // The main list is active at the start; SelectDeviceFontList may switch it for each call.
    t.active = p->fonts->fonts;
    t.activeCount = p->fonts->count;
  } else {
    // With zero counts and a null list, the range checks on font indexes fail before anything is
    // dereferenced.
    p->fontCount = p->secondFontCount = p->substituteFontCount = 0;
    t.active = nullptr;
    t.activeCount = 0;
  }
  t.secondActive = false;
}

void ResetTextState(PclPdev* p) {
  PclTextState& t = p->text;
  t.labelMode = kNoLabelMode;
  t.sb1 = false;
  ForgetStandardFont(p);
  t.run = t.rise = 0;
  t.directionState = false;
  t.textPath = t.parsing = kNoValue;
  // With no current font, PrepareDeviceFont looks the record up again even if the font id matches.
  t.current = nullptr;
  t.lastFontId = 0;
  t.lastSubstituted = false;
  t.currentSoftId = -1;
  // The ids of the fonts still listed (a list handed on by a reset) stay
  // taken, so that no id is given twice.
  t.idSet = 0;
  // Each id is one bit, so id 3 sets the value 8; ids outside the range are passed over, as they
  // have no bit.
  for (const SoftFont* f = t.softFonts; f; f = f->next)
    if (f->pclId >= 0 && f->pclId < static_cast<LONG>(kSoftFontIds)) t.idSet |= 1u << f->pclId;
  t.clip = false;
  t.inited = true;
}

bool ApplyClipForText(PclPdev* p, CLIPOBJ* clip) {
  const bool rect = clip && clip->iDComplexity != DC_TRIVIAL;
  // Only the clip's bounding box reaches the printer; a null or trivial clip passes null.
  return SetInputWindowClip(p, rect ? &clip->rclBounds : nullptr);
}

ULONG PclGetGlyphMode(DHPDEV dh, FONTOBJ* font) {
  auto* p = reinterpret_cast<PclPdev*>(dh);
  if (!ValidPdev(p) || !font) return FO_GLYPHBITS;
  const bool typed = font->flFontType & (FO_TYPE_RASTER | FO_TYPE_DEVICE | FO_TYPE_TRUETYPE | FO_TYPE_OPENTYPE);
  // For black overprint the answer is 0, FO_HGLYPHS, so the engine supplies glyph handles instead
  // of bitmaps.
  return OverprintBlack(p) && typed ? 0 : FO_GLYPHBITS;
}

// Returns the 1-based place in the second list, or -1 with the main list active. Both ways set the
// list, its count and the flag, so a choice made for one string can't linger into the next.
LONG SelectDeviceFontList(PclPdev* p, FONTOBJ* font) {
  PclTextState& t = p->text;
  LPCWSTR face = t.metrics ? MetricsName(t.metrics, t.metrics->dpwszFaceName) : nullptr;
  // Value 4 is DMTT_DOWNLOAD_OUTLINE; without it, or without a face name in the metrics, the
  // second list is not searched.
  if (p->fonts && p->devmode.pub.dmTTOption.get() == 4 && p->fonts->secondCount && face) {
    for (DWORD i = 0; i < p->fonts->secondCount; ++i)
      if (wcscmp(p->fonts->second[i].name, face) == 0) {
        t.active = p->fonts->second;
        t.activeCount = p->fonts->secondCount;
        t.secondActive = true;
        return static_cast<LONG>(i + 1);
      }
  }
  t.active = p->fonts ? p->fonts->fonts : nullptr;
  t.activeCount = p->fonts ? p->fonts->count : 0;
  t.secondActive = false;
  return -1;
}

// Takes a 0-based start and returns a 1-based index: from start 4, a bold record at 5 is returned
// as 6.
LONG FindStyleVariant(PclPdev* p, LONG index, FONTOBJ* font) {
  const PclTextState& t = p->text;
  if (!t.active || index < 0) return -1;
  const USHORT sel = t.metrics ? t.metrics->fsSelection : 0;
  const bool simBold = font->flFontType & FO_SIM_BOLD, simItalic = font->flFontType & FO_SIM_ITALIC;
  // A style counts whether it belongs to the face or is simulated by the engine.
  const bool bold = (sel & FM_SEL_BOLD) || simBold, italic = (sel & FM_SEL_ITALIC) || simItalic;
  auto isBold = [&](DWORD i) { return t.active[i].record->attributes.get() & (0x20 | 0x400 | 0x1000); };
  auto isItalic = [&](DWORD i) { return t.active[i].record->style.get() & 0x200; };
  auto first = [&](auto test) -> LONG {
    // Searches from the base font towards the end only, so records before it are not considered.
    for (DWORD i = static_cast<DWORD>(index); i < t.activeCount; ++i)
      if (test(i)) return static_cast<LONG>(i + 1);
    return -1;
  };
  LONG found = -1;
  if (bold && italic) found = first([&](DWORD i) { return isBold(i) && isItalic(i); });
  // Bold italic settles for bold alone, then for italic alone, when no record has both.
  if (found < 0 && bold) found = first(isBold);
  if (found < 0 && italic) found = first(isItalic);
  if (found >= 0) return found;
  // A simulated style without a printer variant is refused, as the plain font would lose it. A
  // face that carries the style itself falls back to the base font below.
  if (simBold || simItalic) return -1;
  return static_cast<DWORD>(index) < t.activeCount ? index + 1 : -1;
}

// Returns -1 for no substitute, otherwise 1 or 2 with the 1-based font in `index`. The value 2
// arises only for double-byte fonts whose record has kFontSubstitutionResult2.
LONG FindSubstituteFont(PclPdev* p, FONTOBJ* font, LONG* index, STROBJ* text) {
  const PclTextState& t = p->text;
  const IFIMETRICS* m = t.metrics;
  // Glyph-index text carries glyph numbers of the original font instead of characters, and these
  // mean nothing in a printer font.
  if (!m || !t.active || (text && (text->flAccel & SO_GLYPHINDEX_TEXT))) return -1;
  const bool dbcs = IsDoubleByteCharset(m->jWinCharSet) || (m->flInfo & FM_INFO_DBCS_FIXED_PITCH);
  LPCWSTR name = MetricsName(m, dbcs ? m->dpwszFaceName : m->dpwszFamilyName);
  const EscapeBuffer& list = p->escapes[kEscFontSubst];
  if (!name || !list.data) return -1;
  // Windows marks the vertical form of a face with a leading '@'. The table is searched without
  // it, and the matching record then names its vertical partner.
  const bool vertical = name[0] == u'@';
  LPCWSTR look = vertical ? name + 1 : name;
  // Names longer than the field never match.
  if (wcsnlen(look, 33) > 32) return -1;
  // One longer than the field and zero-filled, because SameField reads element 32 after a full
  // match.
  WCHAR padded[33] = {};
  std::copy(look, look + wcsnlen(look, 32), padded);
  // The division drops an incomplete entry at the end of the list.
  const size_t entries = list.size / kSubstEntry;
  for (size_t e = 0; e < entries; ++e) {
    const BYTE* entry = list.data + e * kSubstEntry;
    // An entry is 64 bytes of name followed by a 0-based little-endian font index.
    const DWORD printer = entry[64] | entry[65] << 8 | entry[66] << 16 | static_cast<DWORD>(entry[67]) << 24;
    // -1, and any index past the printer fonts, stands for no substitute.
    if (printer == 0xFFFFFFFF || printer >= t.activeCount) continue;
    // An entry with an unusable index was skipped before its name was looked at, so a later one
    // can still match. The first usable match is final, even when it ends in -1.
    if (!SameField(entry, padded)) continue;
    const DeviceFontRecord& r = *t.active[printer].record;
    if (vertical) {
      const DWORD v = r.verticalFace.get();
      // Both 0 and 0xFFFFFFFF mean that the font has no vertical partner.
      if (v == 0 || v == 0xFFFFFFFF || v >= t.activeCount) return -1;
      if (t.active[v].record->attributes.get() & kFontNeverSubstitutes) return -1;
      *index = static_cast<LONG>(v + 1);
      return 1;
    }
    if (r.attributes.get() & kFontNeverSubstitutes) return -1;
    // Double-byte fonts take the listed font itself, with no search for a style variant.
    if (dbcs) {
      *index = static_cast<LONG>(printer + 1);
      return (r.attributes.get() & kFontSubstitutionResult2) ? 2 : 1;
    }
    const LONG variant = FindStyleVariant(p, static_cast<LONG>(printer), font);
    if (variant < 0) return -1;
    *index = variant;
    return 1;
  }
  return -1;
}

// TRUE sends the text to another road. Without a readable transform nothing can be judged, so that
// counts as unsupported.
BOOL IsTransformUnsupported(PclPdev* p, FONTOBJ* font, STROBJ*) {
  if (!ReadFontXform(p, font)) return TRUE;
  // An outline font on a printer that rotates characters takes any matrix.
  if ((p->text.outline || p->devmode.pub.dmTTOption.get() == 4) && p->printerData.charRotate) return FALSE;
  auto thousandths = [](FLOAT v) {
    // Rounds to thousandths through 256ths: 1.0 gives 256128 >> 8 = 1000, and a leftover of 0.0004
    // gives 0. The zero tests below depend on such traces vanishing.
    return static_cast<LONG>((static_cast<int64_t>(static_cast<double>(v) * 256000) + 128) >> 8);
  };
  const LONG a = thousandths(p->text.xform[0]), b = thousandths(p->text.xform[1]);
  const LONG c = thousandths(p->text.xform[2]), d = thousandths(p->text.xform[3]);
  auto apart = [](LONG x, LONG y) {
    const LONG hi = std::max(std::abs(x), std::abs(y)), lo = std::min(std::abs(x), std::abs(y));
    // Allows a difference of a tenth of the smaller value: 1000 against 1100 passes, 1000 against
    // 1101 doesn't.
    return hi - lo > lo / 10;
  };
  // No zero at all means a rotation that is no quarter turn.
  if (a && b && c && d) return TRUE;
  // A quarter turn with unequal scales. The two values need opposite signs and nearly the same
  // size: 1000 and -1050 pass, 1000 and 1050 don't.
  if (!a && !d && b != -c) {
    if ((b > 0) == (c > 0) || !b || !c) return TRUE;
    return apart(b, c);
  }
  // Exact quarter turns end here, and so do upright matrices with a single slant term.
  if (b || c) return FALSE;
  if (a == d) return FALSE;
  return apart(a, d);
}

BOOL IsTextInsideClip(STROBJ* text, FONTOBJ*, CLIPOBJ* clip, PclPdev* p) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return TRUE;
  // The tolerance is the same distance at 300, 600 and 1200 dpi: 4, 8 and 16 pixels are each 1/75
  // inch.
  const LONG tol = p->resolution == 1200 ? 16 : p->resolution == 300 ? 4 : 8;
  if (text->pgp) {
    // Blanks leave no ink, so a string made only of them counts as inside wherever it lies.
    // Without the characters this can't be told, and the rectangle decides.
    bool spaces = true;
    for (ULONG i = 0; i < text->cGlyphs && spaces; ++i) spaces = text->pwszOrg && text->pwszOrg[i] == u' ';
    if (spaces) return TRUE;
  }
  const RECTL& b = text->rclBkGround;
  const RECTL& c = clip->rclBounds;
  return b.left >= c.left - tol && b.top >= c.top - tol && b.right <= c.right + tol && b.bottom <= c.bottom + tol;
}

BOOL SelectTextColor(PclPdev* p, BRUSHOBJ* brush) {
  const DWORD colour = brush && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : 0;
  // Both results are stored before they are joined, so a failing first command doesn't keep the
  // second from being sent.
  const BOOL a = SetPenPair(p, colour, TRUE);
  const BOOL b = SetCurrentPattern(p, 0);
  return a && b && !(p->status & kStatusWriteFailed);
}

BOOL PrepareDeviceFont(PclPdev* p, FONTOBJ* font, STROBJ*, TextRecord* tr) {
  PclTextState& t = p->text;
  t.emHeight = FontEmPoints(p, font);
  if (tr->selected) {
    // The lookup is skipped while the same font is used in the same role; a changed role or a
    // reset state forces it.
    if (font->iUniq != t.lastFontId || tr->substituted != t.lastSubstituted || !t.current) {
      if (!t.active || tr->index < 1 || static_cast<DWORD>(tr->index) > t.activeCount) return FALSE;
      t.current = &t.active[tr->index - 1];
    }
    // The flag serves one string: it selects merge value 168 and is lowered, so the next goes back
    // to 184.
    if (t.blackMerge) {
      SetMergeControl(p, 168);
      t.blackMerge = false;
    } else {
      SetMergeControl(p, 184);
    }
    SwitchPclHpgl(p, 0);
  }
  // Reached only after a successful lookup, so a refused font isn't remembered as the last one.
  t.lastFontId = font->iUniq;
  t.lastSubstituted = tr->substituted;
  return TRUE;
}

// For a device font a negative index means its own iFace. For other fonts a positive index is a
// match from the second list, and a negative one asks for a substitute from the table. Each
// fallback gets the `done` flags where some glyphs may already have been printed.
BOOL DeviceFontText(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                    BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done, LONG index) {
  PclPdev* p = PdevOfSurface(s);
  if (!p || !text || !font || (p->status & kStatusWriteFailed)) return FALSE;
  PclTextState& t = p->text;
  const bool device = font->flFontType & FO_TYPE_DEVICE;
  // iFace is 1-based and checked against the active list, because the record is read below.
  if (device && index < 0) {
    if (font->iFace < 1 || font->iFace > t.activeCount) return FALSE;
    index = static_cast<LONG>(font->iFace);
  }
  TextRecord tr{};
  tr.accel = text->flAccel;
  LONG substitution = 0;
  bool fromStep4 = false;
  if (!device && index >= 1) {
    tr.substituted = true;
    if (IsTransformUnsupported(p, font, text))
      return GlyphBitmapText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, nullptr);
  } else if (!device) {
    LONG found = -1;
    if ((font->flFontType & FO_TYPE_TRUETYPE) && t.activeCount && p->devmode.usePrinterFonts.get() &&
        p->escapes[kEscFontSubst].data)
      substitution = FindSubstituteFont(p, font, &found, text);
    // Without a substitute the text goes to a soft font first, and to bitmaps if that fails.
    if (substitution <= 0) {
      if (DownloadedFontText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done)) return TRUE;
      p->status |= kStatusTextBitmap;
      return GlyphBitmapText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done);
    }
    tr.substituted = true;
    index = found;
    // The background hasn't been filled yet, so the fallback gets it as well; the later fallbacks
    // run after the fill and pass false.
    if (IsTransformUnsupported(p, font, text))
      return OutlineToBitmap(p, s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, true);
    fromStep4 = true;
  }
  (void)fromStep4;
  tr.index = index;
  if (device) {
    tr.bearing = t.active[index - 1].record->attributes.get() & kFontCellAdvances;
  } else {
    tr.bearing = true;
  }
  tr.lookupIndex = index;
  tr.selected = true;
  tr.simItalic = font->flFontType & FO_SIM_ITALIC;
  tr.simBold = font->flFontType & FO_SIM_BOLD;
  // Filled before any glyph, or it would cover the text.
  if (opaque && opaqueBrush && !FillTextRect(s, clip, opaque, opaqueBrush, origin, mix)) return FALSE;
  const bool pattern = fore && fore->iSolidColor == 0xFFFFFFFF;
  // Must precede PrepareDeviceFont, which turns the flag into the merge value. Text with a pattern
  // brush also prints black but doesn't raise it.
  if (fore && !pattern && fore->iSolidColor == 0 && OverprintBlack(p)) t.blackMerge = true;
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  if (!SelectTextColor(p, pattern ? &black : fore)) return FALSE;
  if (!PrepareDeviceFont(p, font, text, &tr))
    return OutlineToBitmap(p, s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, false);
  // Text within the clip, give or take the tolerance, runs with the clip window switched off.
  if (IsTextInsideClip(text, font, clip, p)) {
    t.clip = false;
    SetInputWindowClip(p, nullptr);
  } else {
    t.clip = true;
    ApplyClipForText(p, clip);
  }
  ULONG total = 0, printed = 0;
  if (text->pgp) {
    total = text->cGlyphs;
    printed = WriteDeviceFontLabels(p, total, text->pwszOrg, &tr, text->pgp, font, &text->rclBkGround, text, clip,
                                    substitution, 0, done);
  } else {
    STROBJ_vEnumStart(text);
    for (;;) {
      ULONG n = 0;
      GLYPHPOS* g = nullptr;
      const BOOL more = STROBJ_bEnum(text, &n, &g);
      if (more == static_cast<BOOL>(DDI_ERROR)) return FALSE;
      // `total` still counts the glyphs of earlier batches, so it offsets both the characters and
      // the flags: a second batch after 100 glyphs begins at character 100 and done[100].
      if (n)
        printed += WriteDeviceFontLabels(p, n, text->pwszOrg ? text->pwszOrg + total : nullptr, &tr, g, font,
                                         &text->rclBkGround, text, clip, substitution, total, done);
      total += n;
      if (!more) break;
    }
  }
  // What the substitute couldn't print goes to the fallback, where the flags hold back the glyphs
  // already out. That road also takes over the extra rectangles, so the fill below is for complete
  // strings.
  if (printed < total && tr.substituted)
    return OutlineToBitmap(p, s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, false);
  if (extra && fore && !FillExtraRects(s, clip, extra, fore, origin, mix)) return FALSE;
  return !(p->status & kStatusWriteFailed);
}

BOOL PclTextOut(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
                BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) {
  PclPdev* p = PdevOfSurface(s);
  if (!p || !text || !font) return FALSE;
  // In raster mode the engine draws the text itself and none of the printer-font roads are used.
  if (p->raster) return EngTextOut(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix);
  if (s->iType != STYPE_DEVICE || (p->status & kStatusWriteFailed)) return FALSE;
  if (p->paletteId != 5 && p->paletteId != 6) SelectPalette(p, 6);
  BRUSHOBJ black{};
  // With this bit set, solid text prints black, except white text, pattern brushes and watermarks.
  // A local copy is recoloured, so the engine's brush keeps its colour.
  if ((p->devmode.detailBits.get() & 0x1000) && !Watermark(p) && fore && fore->iSolidColor != 0xFFFFFF &&
      fore->iSolidColor != 0xFFFFFFFF) {
    black = *fore;
    black.iSolidColor = 0;
    fore = &black;
  }
  UINT pair[2];
  LONG symbol = 0;
  // Without a symbol set no label can be encoded, so the whole string goes out as bitmaps.
  if (!CodePageToCharset(TextCodePage(), pair) || !SymbolSetOfCharset(pair[0], &symbol, nullptr))
    return GlyphBitmapText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, nullptr);
  const ULONG glyphs = GlyphCount(text);
  // GPTR clears the flags, so no glyph counts as printed yet; an empty string still gets one byte.
  // The block is freed on return.
  const ze::GlobalBlock doneBlock(GlobalAlloc(GPTR, glyphs ? glyphs : 1));
  if (!doneBlock) return FALSE;
  auto* done = static_cast<BYTE*>(doneBlock.get());
  PclTextState& t = p->text;
  // Comes before SelectDeviceFontList, which compares the face name in these metrics.
  t.metrics = FONTOBJ_pifi(font);
  // When the engine has no metrics for a device font, the driver's own record from the main list
  // supplies them.
  if (!t.metrics && (font->flFontType & FO_TYPE_DEVICE) && p->fonts && font->iFace >= 1 && font->iFace <= p->fonts->count)
    t.metrics = DeviceFontMetrics(p->fonts->fonts[font->iFace - 1]);
  const LONG second = SelectDeviceFontList(p, font);
  BOOL result;
  if (!Watermark(p) && second > 0) DeviceFontText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, second);
  if (font->flFontType & FO_TYPE_DEVICE) {
    result = DeviceFontText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, second);
  } else if (p->devmode.usePrinterFonts.get() && !Watermark(p) &&
             !(text->flAccel & (SO_DO_NOT_SUBSTITUTE_DEVICE_FONT | SO_GLYPHINDEX_TEXT))) {
    // Strings marked against substitution, and glyph-index strings, don't come here, as a printer
    // font would need their characters.
    result = DeviceFontText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done, second);
  } else if (!(result = DownloadedFontText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done))) {
    // Marks the bitmap road as taken; GlyphBitmapText lowers the bit again.
    p->status |= kStatusTextBitmap;
    result = GlyphBitmapText(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix, done);
  }
  return result;
}
