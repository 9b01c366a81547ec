// Soft fonts: the fonts this module downloads into the printer for the job.
// Outline fonts carry the TrueType face's global tables once and each
// glyph's outline on first use; bitmap fonts carry each glyph's bitmap as
// the engine renders it. 32 PCL font ids; the least used font makes room.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "driver/pcl/gdi/truetype_reader.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kBlock = 32767;

// Sends bytes outside any escape sequence. lastFinal is set because the data leaves no sequence
// open that the next escape could continue.
BOOL Raw(PclPdev* p, const void* data, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(data);
  // The spool writer takes 32-bit counts; a header is far below that.
  const BOOL ok = PclSpoolAppend(p, b, static_cast<DWORD>(n));
  p->lastFinal = TRUE;
  return ok && !(p->status & kStatusWriteFailed);
}

// Switches the printer to PCL first, so callers may use it whatever language the job was in.
BOOL Escape(PclPdev* p, const char* prefix, char letter, ULONG value, BOOL final = TRUE) {
  char v[16];
  FormatText(v, sizeof v, "%u", value);
  SwitchToPcl(p);
  return PclEmitEscape(p, prefix, letter, v, final);
}

// High byte first, as PCL wants its fields; bits above 16 are dropped, so 0x12345 is stored as 23
// 45. The vector must already reach at + 1.
void Put16(std::vector<BYTE>& b, size_t at, DWORD v) {
  b[at] = static_cast<BYTE>(v >> 8);
  b[at + 1] = static_cast<BYTE>(v);
}

// A 1200 dpi job on a device without true 1200 sends its fonts at 600 dpi: headers state 600 and
// bitmaps keep every second pixel.
bool Halved(const PclPdev* p) { return p->resolution == 1200 && !p->capTrue1200; }

// The name is an offset from the start of the metrics; a zero, negative or too large offset
// answers null.
LPCWSTR FaceNameOf(const IFIMETRICS* m) {
  return m && m->dpwszFaceName > 0 && static_cast<ULONG>(m->dpwszFaceName) < m->cjThis
             ? reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(m) + m->dpwszFaceName)
             : nullptr;
}

// The record borrows the font file from the engine and does not own it, which is why FindSoftFont
// reads it again for an outline font and FreeRecord leaves it alone.
TtFace FaceOf(const SoftFont* r) { return {r->file, r->fileSize, r->faceOffset}; }

// The font file of the FONTOBJ, its face chosen by the current face name.
bool ReadFontFile(PclPdev* p, FONTOBJ* font, SoftFont* r) {
  ULONG size = 0;
  const BYTE* data = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  TtFace face;
  if (!data || !TtChooseFace(data, size, FaceNameOf(p->text.metrics), &face)) return false;
  r->file = face.data;
  r->fileSize = static_cast<ULONG>(face.size);
  r->faceOffset = static_cast<ULONG>(face.dir);
  return true;
}

// Does not unlink the record; callers take it off the list or have not added it yet.
void FreeRecord(SoftFont* r) {
  for (void* m : {static_cast<void*>(r->codes), static_cast<void*>(r->glyphs), static_cast<void*>(r->vertical)})
    if (m) GlobalFree(m);
  GlobalFree(r);
}

}  // namespace

SoftFont* FindSoftFont(PclPdev* p, FONTOBJ* font) {
  PclTextState& t = p->text;
  SoftFont* least = nullptr;
  for (SoftFont* r = t.softFonts; r; r = r->next) {
    // An outline does not depend on size, so any size of the same TrueType file shares one
    // download through iTTUniq. A bitmap font must match the exact realisation, iUniq.
    if (r->fontId == font->iUniq || (t.outline && r->outline && r->ttId == font->iTTUniq)) {
      ++r->useCount;
      if (t.outline && !ReadFontFile(p, font, r)) return nullptr;
      return r;
    }
    // A tie keeps the earlier record, and CreateSoftFont appends, so the oldest goes first: with
    // use counts 3, 1, 1 the second record is chosen.
    if (!least || r->useCount < least->useCount) least = r;
  }
  // Runs when all 32 ids are taken. For id 5 the set becomes 0xFFFFFFDF, the printer is told to
  // delete font 5, and then the record goes; the id must be sent before the record holding it is
  // freed.
  if (t.idSet == 0xFFFFFFFF && least) {
    t.idSet = ~(1u << least->pclId);
    Escape(p, "\x1B*c", 'd', static_cast<ULONG>(least->pclId));
    Escape(p, "\x1B*c", 'f', 2);
    DeleteSoftFont(p, least);
  }
  // Null also when room was just made: the caller has to create the font.
  return nullptr;
}

SoftFont* CreateSoftFont(PclPdev* p, FONTOBJ* font) {
  PclTextState& t = p->text;
  auto* r = static_cast<SoftFont*>(GlobalAlloc(GPTR, sizeof(SoftFont)));
  if (!r) return nullptr;
  r->fontId = font->iUniq;
  r->ttId = font->iTTUniq;
  r->outline = t.outline;
  // An outline font starts ten uses ahead, so a bitmap font must be found eleven times before it
  // outranks a fresh outline in the choice of what to drop.
  r->useCount = t.outline ? 10 : 0;
  r->capacity = 100;
  r->codes = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * r->capacity));
  r->glyphs = static_cast<HGLYPH*>(GlobalAlloc(GPTR, sizeof(HGLYPH) * r->capacity));
  // Bitmap fonts need a readable TrueType file too. No id has been taken at this point, so a
  // failure leaves the id set as it was.
  if (!r->codes || !r->glyphs || !ReadFontFile(p, font, r) || FONTOBJ_cGetAllGlyphHandles(font, nullptr) < 1) {
    FreeRecord(r);
    return nullptr;
  }
  r->pclId = -1;
  // The lowest clear bit wins: with ids 0 to 2 taken, the set 0x7 gives id 3 and becomes 0xF.
  for (LONG id = 0; id < static_cast<LONG>(kSoftFontIds); ++id)
    if (!(t.idSet & (1u << id))) {
      r->pclId = id;
      t.idSet |= 1u << id;
      break;
    }
  if (r->pclId < 0) {
    // With no free bit the font gets the number just past the set; it has no bit there, and
    // idOverflow records that this happened.
    r->pclId = kSoftFontIds;
    t.idOverflow = true;
  }
  SoftFont** tail = &t.softFonts;
  while (*tail) tail = &(*tail)->next;
  *tail = r;
  return r;
}

// Changes only the driver's side and sends nothing to the printer; FindSoftFont sends the delete
// command before it calls this.
void DeleteSoftFont(PclPdev* p, SoftFont* r) {
  PclTextState& t = p->text;
  for (SoftFont** at = &t.softFonts; *at; at = &(*at)->next)
    if (*at == r) {
      *at = r->next;
      break;
    }
  // The overflow id has no bit to clear. After FindSoftFont has made room the bit is already
  // clear, and the comparison skips the step.
  if (r->pclId >= 0 && r->pclId < static_cast<LONG>(kSoftFontIds) && t.idSet != ~(1u << r->pclId))
    t.idSet &= ~(1u << r->pclId);
  FreeRecord(r);
  // What is remembered of the selected font is dropped, or later text could rely on a font that no
  // longer exists.
  p->cache.fontId = kUnsent;
  t.currentSoftId = -1;
  t.lastFontId = 0;
  t.lastSubstituted = false;
  t.unitsPerEm = t.fontBoxWidth = 0;
  t.sb1 = false;
  ForgetStandardFont(p);
  t.labelMode = kNoLabelMode;
}

// Each record leaves the list before it is freed. No delete command is sent to the printer; all
// ids become free again.
void FreeSoftFonts(PclPdev* p) {
  while (p->text.softFonts) {
    SoftFont* r = p->text.softFonts;
    p->text.softFonts = r->next;
    FreeRecord(r);
  }
  p->text.idSet = 0;
  p->text.idOverflow = false;
}

namespace {

// Bytes 0-63 of every header.
std::vector<BYTE> BuildFontHeader(PclPdev* p, FONTOBJ* font, STROBJ* text, const SoftFont* r) {
  PclTextState& t = p->text;
  std::vector<BYTE> h(64, 0);
  const bool dbcs = t.doubleByte;
  // Bytes 0 and 1 are the descriptor size, byte 2 the header format, byte 3 the font type.
  // DownloadFontHeader grows the 64 bytes to that size or beyond and settles the format of outline
  // fonts itself.
  h[0] = 0;
  h[1] = dbcs || t.outline ? 72 : 68;
  h[2] = dbcs ? 16 : t.outline ? 15 : 20;
  h[3] = dbcs ? 3 : 2;
  h[13] = 1;
  Put16(h, 14, static_cast<DWORD>(SymbolSetForText(text, p)));
  if (!t.outline) {
    const LONG res = Halved(p) ? 600 : (p->resolution ? p->resolution : 600);
    if (text && text->ulCharInc) Put16(h, 16, static_cast<DWORD>((Halved(p) ? 2400 : res * 4) / text->ulCharInc));
    // An emHeight of 3072 at 600 dpi gives 102400: the whole part, 400 quarter dots, goes to bytes
    // 18 and 19 and the fraction, 0, to byte 41. Negative heights count as 0 and the whole part
    // stops at 0xFFFF.
    const int64_t height = static_cast<int64_t>(std::max<LONG>(0, t.emHeight)) * res * 4 / 72;  // 24.8 quarter dots
    Put16(h, 18, static_cast<DWORD>(std::min<int64_t>(height >> 8, 0xFFFF)));
    h[41] = static_cast<BYTE>(height & 0xFF);
  }
  // The typeface number is stored low byte first, unlike the fields Put16 writes. It carries the
  // font id, so fonts with different ids differ here too.
  h[25] = static_cast<BYTE>(r->pclId);
  h[26] = static_cast<BYTE>(r->pclId >> 8);
  h[27] = dbcs ? 0x80 : 0;
  Put16(h, 38, dbcs || t.outline ? 0xFFFF : 0x00FF);
  if (LPCWSTR name = FaceNameOf(t.metrics)) {
    char bytes[64] = {};
    // Up to 32 characters are converted, but the field holds 16 bytes; a failed conversion answers
    // 0 and leaves it blank.
    const int n = WideCharToMultiByte(TextCodePage(), 0, name, static_cast<int>(wcsnlen(name, 32)), bytes, sizeof bytes,
                                      nullptr, nullptr);
    std::memcpy(h.data() + 48, bytes, static_cast<size_t>(std::clamp(n, 0, 16)));
  }
  (void)font;
  return h;
}

// The value that brings the sum to a multiple of 256: a sum of 300 leaves 44 and answers 212. The
// checksum's own byte must still be zero when this runs.
BYTE Checksum(const std::vector<BYTE>& h, size_t from) {
  unsigned sum = 0;
  for (size_t i = from; i < h.size(); ++i) sum += h[i];
  return static_cast<BYTE>((256 - sum % 256) % 256);
}

}  // namespace

BOOL DownloadFontHeader(PclPdev* p, FONTOBJ* font, STROBJ* text, SoftFont* r) {
  PclTextState& t = p->text;
  std::vector<BYTE> h = BuildFontHeader(p, font, text, r);
  const LONG res = Halved(p) ? 600 : (p->resolution ? p->resolution : 600);
  char count[16];
  if (!t.outline) {
    if (!t.doubleByte) {
      h.resize(68);
      Put16(h, 64, static_cast<DWORD>(res));
      Put16(h, 66, static_cast<DWORD>(res));
    } else {
      h.resize(90, 0);
      // Laid out by offset as a short segment list: "BR" with a 32-bit length of 4, the two
      // resolutions as its data, then the FF FF end segment with length 0. The checksum in the
      // last byte covers everything from byte 64.
      h[70] = 254;
      h[72] = 'B', h[73] = 'R';
      h[77] = 4;
      Put16(h, 78, static_cast<DWORD>(res));
      Put16(h, 80, static_cast<DWORD>(res));
      h[82] = h[83] = 0xFF;
      h[89] = Checksum(h, 64);
    }
    FormatText(count, sizeof count, "%d", static_cast<LONG>(h.size()));
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B)s", 'w', count, TRUE);
    return Raw(p, h.data(), h.size());
  }
  std::vector<BYTE> subset;
  // Done before anything is sent, so a font whose tables cannot be gathered leaves no half header
  // in the stream.
  if (!TtBuildTableSubset(FaceOf(r), &subset)) return FALSE;
  // Format 15 carries 16-bit segment sizes: a single-byte face whose kept
  // tables pass 64 KB goes in format 16 (32-bit sizes) as a font of type 2.
  const bool wide = t.doubleByte || subset.size() > 0xFFFF;
  // The header goes whole in one command whose count is a signed decimal.
  if (subset.size() > 0x7FFFFFFFu - 200) return FALSE;
  h[2] = wide ? 16 : 15;
  const IFIMETRICS* m = t.metrics;
  h.resize(72, 0);
  const LONG upem = m ? m->fwdUnitsPerEm : 2048;
  Put16(h, 64, static_cast<DWORD>(upem));
  // The middle of the underline, not its edge. Negative values keep their two's complement form:
  // position -150 and size 100 give -100, stored as FF 9C.
  Put16(h, 66, static_cast<DWORD>(static_cast<WORD>(m ? m->fwdUnderscorePosition + m->fwdUnderscoreSize / 2 : 0)));
  Put16(h, 68, static_cast<DWORD>(static_cast<WORD>(m ? m->fwdUnderscoreSize : 0)));
  h[70] = 1;
  // A two-letter id, the size, then the data. A size of 70000 in the wide form is 00 01 11 70; the
  // narrow form has just the low two bytes, so `wide` must agree with the format in byte 2.
  auto segment = [&](const char* id, const BYTE* data, size_t n) {
    h.push_back(static_cast<BYTE>(id[0])), h.push_back(static_cast<BYTE>(id[1]));
    if (wide) h.push_back(static_cast<BYTE>(n >> 24)), h.push_back(static_cast<BYTE>(n >> 16));
    h.push_back(static_cast<BYTE>(n >> 8)), h.push_back(static_cast<BYTE>(n));
    if (n) h.insert(h.end(), data, data + n);
  };
  static const BYTE kCe[8] = {0, 0, 0, 2, 31, 0, 15, 3};
  segment("CE", kCe, 8);
  segment("GT", subset.data(), subset.size());
  segment("\xFF\xFF", nullptr, 0);
  // A reserved byte and the checksum's place, both zero while the sum is taken.
  h.push_back(0);
  h.push_back(0);
  h.back() = Checksum(h, 64);
  // A face name starting with @ is the vertical variant. If the table is empty or cannot be
  // allocated, the download goes on and DownloadTrueTypeChar keeps the ordinary glyphs.
  if (r->file && t.doubleByte && FaceNameOf(m) && FaceNameOf(m)[0] == u'@') {
    std::vector<WORD> v = TtBuildVerticalTable(FaceOf(r));
    if (!v.empty()) {
      r->vertical = static_cast<WORD*>(GlobalAlloc(GPTR, v.size() * sizeof(WORD)));
      if (r->vertical) {
        std::copy(v.begin(), v.end(), r->vertical);
        r->verticalPairs = static_cast<DWORD>(v.size() / 2);
      }
    }
  }
  FormatText(count, sizeof count, "%d", static_cast<LONG>(h.size()));
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B)s", 'w', count, TRUE);
  return Raw(p, h.data(), h.size());
}

namespace {

BOOL WriteCharDescriptor(PclPdev* p, LONG code, const std::vector<BYTE>& c) {
  // -1 marks a component that no character code reaches; it is sent under 65535. For other codes
  // nothing is set here, so the character code must already have been sent.
  if (code == -1) Escape(p, "\x1B*c", 'e', 65535);
  Escape(p, "\x1B(s", 'w', static_cast<ULONG>(c.size()));
  return Raw(p, c.data(), c.size());
}

BOOL SendGlyph(PclPdev* p, ULONG glyph, LONG code, SoftFont* r, std::vector<ULONG>& path, int& sent) {
  // `path` holds the glyphs above this one and stops a composite that contains itself, while
  // `sent` counts over the whole tree. A part used twice side by side is therefore allowed and is
  // sent twice.
  if (std::find(path.begin(), path.end(), glyph) != path.end() || static_cast<int>(path.size()) >= kMaxCompositeDepth ||
      ++sent > kMaxCompositeGlyphs || glyph > 0xFFFF)
    return FALSE;
  const BYTE* bytes;
  size_t length;
  const TtFace face = FaceOf(r);
  if (!TtGlyphData(face, glyph, &bytes, &length) || !length) return FALSE;
  std::vector<WORD> parts;
  if (!TtComponents(bytes, length, &parts) || length + 4 > 0xFFFF) return FALSE;
  std::vector<BYTE> c(8);
  c[0] = 15, c[1] = 0, c[2] = 2, c[3] = 15;
  // The size counts itself and the glyph number, 2 bytes each, besides the data: 100 bytes of
  // outline give 104. That is why the length check above adds 4.
  Put16(c, 4, static_cast<DWORD>(length + 4));
  Put16(c, 6, glyph);
  c.insert(c.end(), bytes, bytes + length);
  unsigned sum = 0;
  for (size_t i = 4; i < c.size(); ++i) sum += c[i];
  c.push_back(0);
  c.push_back(static_cast<BYTE>((256 - sum % 256) % 256));
  if (!WriteCharDescriptor(p, code, c)) return FALSE;
  // The composite goes out before its parts, and is on the path only while they are being sent.
  path.push_back(glyph);
  for (WORD part : parts) {
    // An empty component has nothing to send; anything hostile fails.
    const BYTE* pb;
    size_t pl;
    if (!TtGlyphData(face, part, &pb, &pl)) return FALSE;
    if (pl && !SendGlyph(p, part, -1, r, path, sent)) return FALSE;
  }
  path.pop_back();
  return TRUE;
}

}  // namespace

BOOL DownloadTrueTypeGlyph(PclPdev* p, ULONG glyph, LONG code, SoftFont* r) {
  // The whole tree is checked before any of it goes out.
  if (!TtCheckGlyph(FaceOf(r), glyph)) return FALSE;
  std::vector<ULONG> path;
  int sent = 0;
  return SendGlyph(p, glyph, code, r, path, sent);
}

BOOL DownloadTrueTypeChar(PclPdev* p, SoftFont* r, WORD code, WCHAR c, STROBJ* text) {
  // Text given as glyph indexes needs no lookup; otherwise the font's own mapping turns the
  // character into a glyph.
  ULONG glyph = (text->flAccel & SO_GLYPHINDEX_TEXT) ? c : TtGlyphForChar(FaceOf(r), c, code);
  if (r->vertical && r->verticalPairs >= 2) {
    // Each pair is the vertical glyph followed by the horizontal one, in ascending order of the
    // horizontal, which the search relies on. A glyph without a pair stays as it is.
    DWORD lo = 0, hi = r->verticalPairs;
    while (lo < hi) {
      const DWORD mid = lo + (hi - lo) / 2;
      const WORD h = r->vertical[2 * mid + 1];
      if (h == glyph) {
        glyph = r->vertical[2 * mid];
        break;
      }
      if (h < glyph) lo = mid + 1;
      else hi = mid;
    }
  }
  return DownloadTrueTypeGlyph(p, glyph, code, r);
}

namespace {

// Class 2 rows: a repeat count, then runs from white, each at most 255
// (longer runs continue after an empty run of the other colour). False when
// they would not fit `limit` bytes.
bool EncodeBitmapRows(const BYTE* bits, LONG width, LONG height, size_t stride, bool halve, size_t limit,
                      std::vector<BYTE>* out) {
  out->clear();
  auto pixel = [&](LONG x, LONG y) { return (bits[stride * static_cast<size_t>(y) + (x >> 3)] >> (7 - (x & 7))) & 1; };
  const LONG step = halve ? 2 : 1;
  // Compares just the pixels that will be sent, so with halving two rows that differ only in
  // skipped columns still count as equal.
  auto sameRow = [&](LONG a, LONG b) {
    for (LONG x = 0; x < width; x += step)
      if (pixel(x, a) != pixel(x, b)) return false;
    return true;
  };
  for (LONG y = 0; y < height;) {
    // Counts the further copies, so 0 means the row appears once and 255 stands for 256 rows.
    LONG repeat = 0;
    while (repeat < 255 && y + (repeat + 1) * step < height && sameRow(y, y + (repeat + 1) * step)) ++repeat;
    out->push_back(static_cast<BYTE>(repeat));
    // A row starts as white, so one that begins black opens with an empty run: three black and
    // five white pixels become 0, 3, 5.
    int colour = 0;
    LONG run = 0;
    auto flush = [&]() {
      // A run of 300 becomes 255, 0, 45; the empty run between them keeps the colours alternating.
      while (run > 255) {
        out->push_back(255), out->push_back(0);
        run -= 255;
      }
      out->push_back(static_cast<BYTE>(run));
    };
    for (LONG x = 0; x < width; x += step) {
      if (pixel(x, y) == colour) {
        ++run;
        continue;
      }
      flush();
      colour ^= 1;
      run = 1;
    }
    if (run) flush();
    // Checked after each group of rows, so `out` can pass the limit before this answers false; the
    // caller then discards it.
    if (out->size() > limit) return false;
    y += (repeat + 1) * step;
  }
  return true;
}

}  // namespace

BOOL DownloadBitmapGlyph(PclPdev* p, FONTOBJ* font, GLYPHPOS* gp) {
  GLYPHBITS* gb = nullptr;
  // With a font the engine is asked for the bits; without one they must already be attached to the
  // glyph position.
  if (font) {
    GLYPHDATA* gd = nullptr;
    HGLYPH hg = gp->hg;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)) == 1 && gd) gb = gd->gdf.pgb;
  } else if (gp->pgdf) {
    gb = gp->pgdf->pgb;
  }
  if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) return FALSE;
  const LONG w = gb->sizlBitmap.cx, h = gb->sizlBitmap.cy;
  const bool halve = Halved(p);
  // The engine's y axis points down and the descriptor's top offset points up, hence the changed
  // sign.
  LONG left = gb->ptlOrigin.x, top = -gb->ptlOrigin.y, cw = w, ch = h;
  // Sizes round up to match the sampling: a width of 25 reads pixels 0, 2, up to 24, which makes
  // 13.
  if (halve) left = (left + 1) / 2, top = (1 + top) / 2, cw = (w + 1) / 2, ch = (h + 1) / 2;
  // Sizes and offsets that do not fit their 16-bit fields are refused.
  if (cw > 0x7FFF || ch > 0x7FFF || left < -32768 || left > 32767 || top < -32768 || top > 32767) return FALSE;
  const size_t stride = (static_cast<size_t>(w) + 7) / 8;
  const uint64_t work = (static_cast<uint64_t>(w) + 7) / 8 * 8 * static_cast<uint64_t>(h);
  std::vector<BYTE> data;
  BYTE cls = 2;
  if (!EncodeBitmapRows(gb->aj, w, h, stride, halve, static_cast<size_t>(std::min<uint64_t>(work, SIZE_MAX)), &data)) {
    // Class 1 is the plain bitmap, used when the runs pass the limit. It samples the same pixels
    // as the encoder and pads each row to whole bytes, so the descriptor's width and height suit
    // both classes.
    cls = 1;
    data.clear();
    const size_t outStride = (static_cast<size_t>(cw) + 7) / 8;
    const LONG step = halve ? 2 : 1;
    for (LONG y = 0; y < h; y += step) {
      std::vector<BYTE> row(outStride, 0);
      for (LONG x = 0, o = 0; x < w; x += step, ++o)
        if ((gb->aj[stride * y + (x >> 3)] >> (7 - (x & 7))) & 1) row[o >> 3] |= static_cast<BYTE>(0x80 >> (o & 7));
      data.insert(data.end(), row.begin(), row.end());
    }
  }
  std::vector<BYTE> d(16, 0);
  d[0] = 4, d[2] = 14, d[3] = cls;
  Put16(d, 6, static_cast<DWORD>(static_cast<WORD>(left)));
  Put16(d, 8, static_cast<DWORD>(static_cast<WORD>(top)));
  Put16(d, 10, static_cast<DWORD>(cw));
  Put16(d, 12, static_cast<DWORD>(ch));
  size_t at = 0;
  bool first = true;
  while (first || at < data.size()) {
    const size_t head = first ? 16 : 2;
    // Descriptor and data together stay within 32767 bytes a command: 40000 bytes go as 32751
    // after the 16-byte descriptor, then 7249 after a 2-byte one.
    const size_t take = std::min<size_t>(data.size() - at, kBlock - head);
    std::vector<BYTE> block;
    // Later blocks carry just the format and a 1 that marks them as a continuation; the first has
    // 0 there.
    if (first) block = d;
    else block = {4, 1};
    block.insert(block.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + take));
    Escape(p, "\x1B(s", 'w', static_cast<ULONG>(block.size()));
    if (!Raw(p, block.data(), block.size())) return FALSE;
    at += take;
    first = false;
  }
  return TRUE;
}
