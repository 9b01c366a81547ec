/*
 * Answers questions about a printer model by turning ids and list positions from its capability
 * record into rows of tables shared by all models. A lookup first maps the position through the
 * record's own list, then reads the common row; data kept per model, such as paper flags and
 * source masks, comes from the full entry that XpsEntryOf finds for the record. Display names are
 * loaded into the shared tables by the two XpsLoad...Names functions, and g_namesLock guards them
 * on both the writing and the reading side. User papers live in a global memory block that must be
 * handed over with XpsSetUserPaperList before queries can find them. The remaining functions work
 * out page ranges, black settings, poster orientation and printer forms mostly from their
 * arguments.
 */
#include "xpsplugin/modeldata/xps_lookups.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "driver/core/caps_lookups.h"
#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"
#include "platform/spooler/forms.h"
#include "platform/strings/format.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

namespace {

// The module's source tables, named by XpsLoadPaperSourceNames.
ModelSourceTables& Sources() {
  // Built on the first call and shared by every caller, so names stored in it are seen by all
  // later lookups.
  static ModelSourceTables t;
  return t;
}
// Row 0 (300 dpi) has no attributes here, unlike the drivers' 0x10.
constexpr auto kResolutions = MakeResolutionRows(0);
WCHAR g_mmUnit[16] = u"mm";
const WCHAR kInchUnit[] = u"inch";
// The source names and the mm unit are the string module's, loaded again by
// every caller that has one open while other threads read them. Constant
// initialised, and nothing to free when a module carrying this is unloaded.
std::mutex g_namesLock;
// Only the handle is kept and nothing here frees it, so the block must stay allocated until
// another handle or null is set.
HGLOBAL g_userPapers = nullptr;

// The list position, the default one for a position outside.
LONG PaperPosition(const XpsModelCaps* caps, LONG position) { return family::PaperPosition(caps->papers, position); }
// The common-table row of a position, or null.
const PaperRow* RowAt(const XpsModelCaps* caps, LONG position) {
  return family::PaperRowAt(caps->papers, position, XpsPaperRows());
}
// Always gives a usable index, where RowAt can give null: an outside position becomes the default
// one, and the remainder keeps the stored row number below kMaxPapers.
DWORD RowIndex(const XpsModelCaps* caps, LONG position) {
  return caps->papers.rows[PaperPosition(caps, position)].get() % kMaxPapers;
}

using family::ListCount;
using family::ListPosition;

// The resolution row of a code -4..-1, or -1.
SHORT QualityRow(const XpsModelCaps* caps, LONG quality) {
  return family::QualityRow(*caps, quality, kXpsResolutionRows);
}

// An inch is 254 tenths of a millimetre, and adding 1270, half the divisor, rounds to the nearest
// hundredth. For 2100 (210.0 mm): 2101270 / 2540 = 827, shown as 8.27.
LONG MmToHundredthInch(LONG tenthMm) { return (tenthMm * 1000 + 1270) / 2540; }

// Negative values become 0 first, since the cast to DWORD would turn them into huge numbers.
std::u16string Fixed(LONG value, int decimals) {
  WCHAR text[32] = {};
  FormatFixedPoint(text, static_cast<DWORD>(value < 0 ? 0 : value), decimals);
  return text;
}

}  // namespace

const XpsModelCaps* XpsGetModelCaps(LPCWSTR model) {
  // The result points into the model entry itself, so the caller must not free it.
  const XpsModelEntry* e = XpsFindModelEntry(model);
  return e ? &e->caps : nullptr;
}

LONG XpsFindPaperSizeIndex(const XpsModelCaps* caps, LONG paperId) {
  const LONG at = caps ? family::FindPaperPosition(caps->papers, paperId, XpsPaperRows()) : -1;
  // Both failure values are negative, so callers need only test for below zero. The -2 is also the
  // position XpsGetPaperFlags reads as a request for paper 256.
  if (at >= 0) return at;
  return paperId == 0 ? -1 : -2;
}

WORD XpsGetPaperSizeId(const XpsModelCaps* caps, LONG position) {
  const PaperRow* r = caps ? RowAt(caps, position) : nullptr;
  return r ? r->paperId.get() : 0;
}

SHORT XpsGetPaperFlags(const XpsModelCaps* caps, LONG position) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  if (!e) return 0;
  // If the list has no paper 256 the search returns -2 again, and RowIndex then settles on the
  // default paper.
  if (position == -2) position = XpsFindPaperSizeIndex(caps, 256);
  // Flags are stored by common-table row, not by list position, hence the RowIndex step. The
  // source masks below work the same way.
  return e->paperFlags[RowIndex(caps, position)].get();
}

DWORD XpsGetPaperSourceMask(const XpsModelCaps* caps, LONG position) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  return e ? e->sourceMasks[RowIndex(caps, position)].get() : 0;
}

BOOL XpsGetPaperDimensions(const XpsModelCaps* caps, LONG position, WORD* pair) {
  if (!pair) return FALSE;
  pair[0] = pair[1] = 0;
  // A missing record still counts as success with a 0 by 0 size; only a null pair fails.
  if (!caps) return TRUE;
  // A row with either millimetre value set gives both as they stand.
  family::PaperTenthMm(XpsPaperRows()[RowIndex(caps, position)], pair, true);
  return TRUE;
}

BOOL XpsGetPaperOrientedSize(const XpsModelCaps* caps, LONG position, SHORT orientation, WORD* pair) {
  if (!pair) return FALSE;
  pair[0] = pair[1] = 0;
  const PaperRow* r = caps ? RowAt(caps, position) : nullptr;
  if (!r) return FALSE;
  // Any orientation other than 1 takes the landscape area.
  const PrintableArea& a = orientation == 1 ? r->portrait : r->landscape;
  pair[0] = a.width.get();
  pair[1] = a.height.get();
  return TRUE;
}

BOOL XpsGetPaperSheetSize(const XpsModelCaps* caps, LONG position, WORD* pair) {
  if (!pair) return FALSE;
  pair[0] = pair[1] = 0;
  const PaperRow* r = caps ? RowAt(caps, position) : nullptr;
  if (!r) return FALSE;
  pair[0] = r->width.get();
  pair[1] = r->height.get();
  return TRUE;
}

// The buffer must hold 64 characters, as no size is passed. Returns 0 with an empty string when
// the position has no row.
WORD XpsFormatPaperSizeName(const XpsModelCaps* caps, LONG position, LPWSTR out, LPVOID, WORD width, WORD height,
                            BOOL inch) {
  if (!out) return 0;
  out[0] = 0;
  const PaperRow* r = caps ? RowAt(caps, position) : nullptr;
  if (!r) return 0;
  WCHAR name[64];
  {
    // The name is copied out under the lock, so the formatting below works on a private copy that
    // a concurrent reload cannot change. The block ends the lock early because the mutex is not
    // recursive and is taken again further down.
    std::lock_guard<std::mutex> lock(g_namesLock);
    r->name.copy(name, 64);
  }
  std::u16string text = name;
  if (XpsGetPaperFlags(caps, position) & 1) {
    // The name is a pattern: each "%d" (or "%s") takes the next number, in
    // order; the pattern is never handed to a formatter.
    const std::u16string w = inch ? Fixed(MmToHundredthInch(width), 2) : Fixed(width, 1);
    const std::u16string h = inch ? Fixed(MmToHundredthInch(height), 2) : Fixed(height, 1);
    std::u16string filled;
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Only two placeholders are filled, width first; a third is copied as plain text. In
      // millimetres, "%d x %d" with 2100 and 2970 gives "210.0 x 297.0" followed by the unit text.
      if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'd' || text[i + 1] == u's') && used < 2) {
        filled += used++ == 0 ? w : h;
        ++i;
      } else {
        filled += text[i];
      }
    }
    std::lock_guard<std::mutex> lock(g_namesLock);
    text = filled + (inch ? kInchUnit : g_mmUnit);
  }
  // Leaves room for the terminator, which the copy below includes through its + 1.
  text.resize(std::min<size_t>(text.size(), 63));
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return r->paperId.get();
}

WORD XpsLoadPaperSizeName(HMODULE strings, const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes) {
  if (out && sizeBytes >= 2) out[0] = 0;
  const PaperRow* r = caps ? RowAt(caps, position) : nullptr;
  if (!r) return 0;
  // The size is in bytes while LoadStringW counts characters. The paper id is returned even when
  // no text could be loaded.
  if (out && sizeBytes >= 2 && strings) LoadStringW(strings, r->secondNameId.get(), out, static_cast<int>(sizeBytes / 2));
  return r->paperId.get();
}

BOOL XpsIsEnvelopePaper(const XpsModelCaps*, LONG paperId, BOOL include256) {
  // Built-in envelopes are settled first, then 256 by the caller's choice; only ids from 356 up
  // are searched for in the user paper block.
  if (family::IsBuiltInEnvelope(paperId)) return TRUE;
  if (paperId == 256) return include256 ? TRUE : FALSE;
  if (paperId < 356 || !g_userPapers) return FALSE;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(g_userPapers));
  if (!block) return FALSE;
  const SHORT rows = std::max<SHORT>(ze::LoadLe<int16_t>(block + 2), 0);
  const SIZE_T size = GlobalSize(g_userPapers);
  BOOL envelope = FALSE;
  // The row must lie within both the stored count and the real block size. With a 4-byte header
  // and 138-byte rows, the first row needs 142 bytes.
  for (SHORT i = 0; i < rows && 4 + (i + 1) * sizeof(XpsUserPaperRow) <= size; ++i) {
    const auto* row = reinterpret_cast<const XpsUserPaperRow*>(block + 4 + i * sizeof(XpsUserPaperRow));
    if (row->id.get() == paperId) {
      envelope = row->envelope.get() ? TRUE : FALSE;
      break;
    }
  }
  GlobalUnlock(g_userPapers);
  return envelope;
}

WORD XpsResolveFitPaperId(const XpsModelCaps* caps, LONG paperId) {
  if (!caps) return 0;
  // Ids from 357 up are handled as paper 256. An id of 400 therefore comes back as 256 if that
  // paper is listed with mask bit 0x100, and otherwise as the default paper's id.
  if (paperId >= 357) paperId = 256;
  // Position -1 is never in the list, so PaperPosition yields the default one.
  const WORD fallback = XpsGetPaperSizeId(caps, PaperPosition(caps, -1));
  const LONG at = XpsFindPaperSizeIndex(caps, paperId);
  if (at < 0) return fallback;
  return (XpsGetPaperSourceMask(caps, at) & 0x100) ? static_cast<WORD>(paperId) : fallback;
}

const SizeLimits* XpsGetCustomSizeLimits(const XpsModelCaps* caps) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  return e ? family::SizeLimitsInForce(*caps, e->limits) : nullptr;
}

void XpsLoadPaperSourceNames(HMODULE strings) {
  for (XpsSourceRow* table : {Sources().sources, Sources().extra}) {
    const size_t rows = table == Sources().sources ? kXpsSourceRows : kXpsExtraSourceRows;
    for (size_t i = 0; i < rows; ++i) {
      WCHAR name[30] = {};
      // The string is loaded into a local buffer before the lock is taken, so readers wait only
      // for the short copy. A row whose load fails keeps its earlier name.
      if (table[i].nameId.get() && strings && LoadStringW(strings, table[i].nameId.get(), name, 30) > 0) {
        std::lock_guard<std::mutex> lock(g_namesLock);
        table[i].name.set(name);
      }
    }
  }
  WCHAR unit[16] = {};
  if (strings && LoadStringW(strings, 700, unit, 16) > 0) {
    std::lock_guard<std::mutex> lock(g_namesLock);
    std::memcpy(g_mmUnit, unit, sizeof unit);
  }
}

void XpsLoadAllPaperNames(HMODULE strings) {
  if (!strings) return;
  PaperRow* rows = XpsPaperRowsToName();
  // The clamp keeps the loop inside the table whatever the count says.
  const SHORT count = std::clamp<SHORT>(XpsPaperCount(), 0, static_cast<SHORT>(kMaxPapers));
  for (SHORT i = 0; i < count; ++i) {
    WCHAR name[64] = {};
    if (!rows[i].nameId.get() || LoadStringW(strings, rows[i].nameId.get(), name, 64) <= 0) continue;
    std::lock_guard<std::mutex> lock(g_namesLock);
    rows[i].name.set(name, 63);
  }
}

const XpsSourceRow& XpsSourceRowAt(size_t row) { return Sources().sources[row < kXpsSourceRows ? row : 0]; }
const XpsSourceRow& XpsExtraSourceRowAt(size_t row) {
  return Sources().extra[row < kXpsExtraSourceRows ? row : 0];
}
// An outside index falls back to row 1 here, while the source tables fall back to row 0.
const XpsResolutionRow& XpsResolutionRowAt(size_t row) { return kResolutions[row < kXpsResolutionRows ? row : 1]; }

SHORT XpsGetPaperSourceId(const XpsModelCaps* caps, LONG position) {
  if (!caps) return 0;
  // Position 256 is entry 0 of the extra list, and 258 is entry 2.
  if (position >= 256) return XpsGetExtraPaperSourceId(caps, position - 256);
  return family::SourceIdAt(caps->sources, position, XpsSourceRowAt);
}

SHORT XpsGetExtraPaperSourceId(const XpsModelCaps* caps, LONG position) {
  if (!caps) return 0;
  return family::SourceIdAt(caps->extraSources, position, XpsExtraSourceRowAt);
}

namespace {

void SourceName(const IndexList& l, const XpsSourceRow& (*rowAt)(size_t), LONG position, LPWSTR out, DWORD sizeBytes) {
  if (!out || sizeBytes < 2) return;
  // Held across the copy, because the name is read straight from the shared table.
  std::lock_guard<std::mutex> lock(g_namesLock);
  rowAt(l.rows[ListPosition(l, position)].get()).name.copy(out, sizeBytes / 2);
}

}  // namespace

void XpsGetPaperSourceName(const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes) {
  if (out && sizeBytes >= 2) out[0] = 0;
  if (caps) SourceName(caps->sources, XpsSourceRowAt, position, out, sizeBytes);
}

void XpsGetExtraPaperSourceName(const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes) {
  if (out && sizeBytes >= 2) out[0] = 0;
  if (caps) SourceName(caps->extraSources, XpsExtraSourceRowAt, position, out, sizeBytes);
}

LONG XpsFindMediaTypeIndex(const XpsModelCaps* caps, LONG mediaId) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  return e ? family::FindMediaPosition(caps->media, mediaId, e->media, kXpsMediaRows) : -1;
}

const MediaRow* XpsGetMediaRow(const XpsModelCaps* caps, LONG position) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  return e ? family::MediaRowAt(caps->media, position, e->media, kXpsMediaRows) : nullptr;
}

SHORT XpsGetDefaultPrintQuality(const XpsModelCaps* caps) {
  const XpsModelEntry* e = XpsEntryOf(caps);
  if (!e) return -3;
  return family::DefaultQuality(static_cast<SHORT>(XpsDefault(e->defaults, xdef::UDPrintQuality)));
}

DWORD XpsResolveResolution(const XpsModelCaps* caps, LONG quality) {
  if (!caps) return 600;
  // A 600 dpi row at index 1 packs to 0x10258. Row 0 adds nothing to the upper half, so its result
  // equals the bare dpi.
  auto packed = [](SHORT row) { return static_cast<DWORD>(static_cast<WORD>(kResolutions[row].dpi)) | (static_cast<DWORD>(row) << 16); };
  const SHORT fallbackQuality = XpsGetDefaultPrintQuality(caps);
  auto byDefault = [&]() -> DWORD {
    // A positive default is already a dpi, so it is returned with no row number above it.
    if (fallbackQuality > 0) return static_cast<WORD>(fallbackQuality);
    const SHORT row = QualityRow(caps, fallbackQuality);
    return row >= 0 ? packed(row) : 600;
  };
  if (quality >= -4 && quality <= -1) {
    const SHORT row = QualityRow(caps, quality);
    return row >= 0 ? packed(row) : byDefault();
  }
  // A plain dpi is accepted only if one of the model's four codes leads to a row with that dpi;
  // the search runs from -4 up and the first match wins. Otherwise the default applies.
  if (quality == 300 || quality == 600 || quality == 1200)
    for (LONG code = -4; code <= -1; ++code)
      if (const SHORT row = QualityRow(caps, code); row >= 0 && kResolutions[row].dpi == quality) return packed(row);
  return byDefault();
}

WORD XpsGetResolutionFlags(const XpsModelCaps* caps, LONG first, LONG second) {
  if (!caps) return 0;
  // The first value is used when it is a negative code, otherwise the second. If neither leads to
  // a row, the model's default quality is tried, and 0 is the last resort.
  SHORT row = QualityRow(caps, first < 0 ? first : second);
  if (row < 0) row = QualityRow(caps, XpsGetDefaultPrintQuality(caps));
  return row >= 0 ? kResolutions[row].attributes : 0;
}

void XpsSetUserPaperList(HGLOBAL block) { g_userPapers = block; }
HGLOBAL XpsUserPaperList() { return g_userPapers; }

// The low byte of operation selects what is written, the higher bits how rows are filtered. A
// paperId of 0 walks the whole list and returns the number of rows reported; any other id handles
// that one row. Returns -1 when there is no block, it cannot be locked, or the id is absent.
LONG XpsQueryUserPaperList(const XpsModelCaps* caps, WORD operation, void* out, LONG paperId) {
  if (!g_userPapers) return -1;
  BYTE* block = nullptr;
  for (int tries = 0; tries < 10 && !block; ++tries) block = static_cast<BYTE*>(GlobalLock(g_userPapers));
  if (!block) return -1;
  // Declared after the null test, so every return from here on releases exactly the one lock that
  // succeeded.
  struct Unlock {
    ~Unlock() { GlobalUnlock(g_userPapers); }
  } unlock;
  const SIZE_T size = GlobalSize(g_userPapers);
  // Rows beyond the block's size are not there, whatever the count says.
  const LONG stored = std::max<LONG>(ze::LoadLe<int16_t>(block + 2), 0);
  // A 418-byte block has room for (418 - 4) / 138 = 3 rows, so a stored count of 5 is cut to 3.
  const LONG rows = std::min<LONG>(stored, size >= 4 ? static_cast<LONG>((size - 4) / sizeof(XpsUserPaperRow)) : 0);
  const BYTE op = static_cast<BYTE>(operation & 0xFF);
  if (op == 1) return rows;
  if (op == 11) return ze::LoadLe<int16_t>(block);
  auto rowAt = [&](LONG i) { return reinterpret_cast<const XpsUserPaperRow*>(block + 4 + i * sizeof(XpsUserPaperRow)); };
  const SizeLimits* limits = XpsGetCustomSizeLimits(caps);
  // The limits are inclusive, so a size equal to a limit is inside. Without limits no row counts
  // as outside.
  auto outside = [&](const XpsUserPaperRow& r) {
    if (!limits) return false;
    return r.width.get() > limits->maxWidthMm.get() || r.height.get() > limits->maxHeightMm.get() ||
           r.width.get() < limits->minWidthMm.get() || r.height.get() < limits->minHeightMm.get();
  };
  LONG from = 0, to = rows, result = 0;
  if (paperId) {
    LONG at = -1;
    for (LONG i = 0; i < rows && at < 0; ++i)
      if (rowAt(i)->id.get() == paperId) at = i;
    if (at < 0) {
      if (op == 15 && out) ze::StoreLe<int16_t>(static_cast<BYTE*>(out), static_cast<int16_t>(rows));
      return -1;
    }
    from = at;
    to = at + 1;
    // The result is the id of the next row, or 0 after the last, which lets a caller step through
    // the list. Bit 0x8000 says the requested row itself breaks the limits: asking for 357 when
    // 358 follows gives 0x166, or 0x8166 if 357 is outside.
    result = (at + 1 < rows ? rowAt(at + 1)->id.get() : 0) | (outside(*rowAt(at)) ? kXpsOutsideLimits : 0);
  }
  BYTE* o = static_cast<BYTE*>(out);
  LONG reported = 0, first = 0;
  for (LONG i = from; i < to; ++i) {
    const XpsUserPaperRow& r = *rowAt(i);
    // By default only rows within the limits pass; kXpsQueryOutside inverts that and
    // kXpsQueryNoFilter lets all through. A row asked for by id is never filtered.
    if (!paperId && !(operation & kXpsQueryNoFilter) && outside(r) != ((operation & kXpsQueryOutside) != 0)) continue;
    if (reported++ == 0) first = r.id.get();
    // With a null out the rows are still counted, so a first call can tell the caller how large a
    // buffer to provide.
    if (!o) continue;
    WCHAR name[64];
    r.name.copy(name, 64);
    auto text = [&]() {
      std::u16string t;
      if (r.unit.get() == 2) {
        t = name;
      } else {
        const std::u16string part = std::u16string(name).substr(0, 12);
        const bool inch = r.unit.get() == 1;
        // Rounds to hundredths of an inch: 2159 (215.9 mm) gives (215900 + 127) / 254 = 850, shown
        // as 8.50.
        const auto in = [](LONG v) { return (v * 100 + 127) / 254; };
        t = part + u" " + (inch ? Fixed(in(r.width.get()), 2) : Fixed(r.width.get(), 1)) + u" x " +
            (inch ? Fixed(in(r.height.get()), 2) : Fixed(r.height.get(), 1)) + (inch ? u"in" : u"mm");
      }
      t.resize(std::min<size_t>(t.size(), 63));
      return t;
    };
    auto put16 = [&](LONG v) { ze::StoreLe<int16_t>(o, static_cast<int16_t>(v)), o += 2; };
    auto put32 = [&](LONG v) { ze::StoreLe<int32_t>(o, v), o += 4; };
    auto putText = [&](const std::u16string& t, size_t chars) {
      // Clears the whole field first and fills at most chars - 1 characters, so the text always
      // ends in a zero and the field has a fixed length.
      std::memset(o, 0, chars * 2);
      for (size_t k = 0; k < t.size() && k + 1 < chars; ++k) ze::StoreLe<uint16_t>(o + 2 * k, t[k]);
      o += chars * 2;
    };
    // Records are packed back to back without padding, each put moving o forward. Operation 4, for
    // example, writes 2 + 128 = 130 bytes per row.
    switch (op) {
      case 2: put16(r.id.get()); break;
      case 3: putText(text(), 64); break;
      case 4: put16(r.id.get()); putText(text(), 64); break;
      case 5: put16(r.width.get()); put16(r.height.get()); break;
      case 6: put16(r.id.get()); put16(r.width.get()); put16(r.height.get()); break;
      case 7: std::memcpy(o, &r, sizeof r); o += sizeof r; break;
      case 8: put16(r.id.get()); std::memcpy(o, &r, sizeof r); o += sizeof r; break;
      case 9: put16(r.envelope.get()); break;
      case 10: put16(r.id.get()); put16(r.envelope.get()); break;
      case 12: put32(r.width.get()); put32(r.height.get()); break;
      case 13: put32(r.id.get()); put32(r.width.get()); put32(r.height.get()); break;
      case 14: putText(std::u16string(name).substr(0, 12), 16); break;
      // Writes to the start of out without moving o, so over several rows the last unit stays.
      case 16: ze::StoreLe<int16_t>(static_cast<BYTE*>(out), r.unit.get()); break;
      default: break;
    }
  }
  // Here the count goes to out and the id of the first reported row is the return value, the
  // reverse of the other list queries.
  if (op == 15) {
    if (out) ze::StoreLe<int16_t>(static_cast<BYTE*>(out), static_cast<int16_t>(reported));
    return reported ? first : 0;
  }
  return paperId ? result : reported;
}

WORD XpsNormalizePageRangeText(LPWSTR text) {
  if (!text) return kPageRangeSyntax;
  if (std::char_traits<char16_t>::length(text) > 256) return kPageRangeSyntax;
  // Room for the longest accepted text, 256 characters, and its terminator. Working on a copy
  // leaves the caller's text intact if parsing fails.
  WCHAR work[257];
  std::char_traits<char16_t>::copy(work, text, std::char_traits<char16_t>::length(text) + 1);
  const WORD e = NormalizePageRangeText(work, 257);
  if (e == 0) std::char_traits<char16_t>::copy(text, work, std::char_traits<char16_t>::length(work) + 1);
  return e;
}

WORD XpsResolveBlackFinish(WORD colorFlags, SHORT colorProcess, SHORT halftone, XpsBlackFinish* out) {
  WORD f = colorFlags;
  if (colorProcess == 0 && halftone == 2) f |= 0x100;
  // When bit 8 is set and the low four bits are exactly 1, that 1 is replaced by 2. So 0x101
  // becomes 0x102, which leads to mode 0 instead of mode 1 below.
  if ((f & 0x100) && (f & 0xF) == 1) f = static_cast<WORD>((f & 0xFFF2) | 2);
  if (!out) return f & 0x100;
  out->bit = (f >> 8) & 1;
  // The order decides when several bits are set: bit 0 wins over bit 2, and bit 1 counts only when
  // both are clear.
  if (f & 0x1) {
    out->generation = 1;
    out->mode = 1;
  } else if (f & 0x4) {
    out->generation = 0;
    out->mode = 3;
  } else {
    out->mode = 0;
    if (f & 0x2) out->generation = 1;
  }
  // Runs last so that bits 4 and 5 override the generation chosen above, with bit 4 winning; the
  // mode stays. Adjusted flags of 0x12 give mode 0 and generation 2.
  if (f & 0x10)
    out->generation = 2;
  else if (f & 0x20)
    out->generation = 0;
  return f & 0x100;
}

namespace {

// Tenths of a millimetre to 1/300 inch, rounded: 2100 gives 6301270 / 2540 = 2480. This matches
// the unit of the paper table's oriented sizes.
LONG TenthMmToDots(LONG v) { return (v * 3000 + 1270) / 2540; }

// The oriented pair of a paper id (1/300 inch); false for a custom size or
// a paper the list lacks.
bool OrientedOf(const XpsModelCaps* caps, LONG paperId, SHORT orientation, LONG& e, LONG& d) {
  // These ids have no usable table size here. On any false return e and d keep their values, which
  // the poster code depends on.
  if (!caps || paperId == 256 || paperId == 263 || paperId == 264) return false;
  const LONG at = XpsFindPaperSizeIndex(caps, paperId);
  WORD pair[2];
  if (at < 0 || !XpsGetPaperOrientedSize(caps, at, orientation, pair)) return false;
  e = pair[0];
  d = pair[1];
  return true;
}

}  // namespace

SHORT XpsGetPosterSheetOrientation(const XpsPosterInput& in, const XpsModelCaps* caps) {
  if (!(in.posterFlags & 1)) return (in.posterFlags & 2) ? 1 : 2;
  LONG e = 0, d = 0;
  if (!OrientedOf(caps, in.paperSize, in.orientation, e, d)) {
    e = TenthMmToDots(in.paperWidth);
    d = TenthMmToDots(in.paperLength);
  }
  const bool portrait = in.orientation == 1;
  // Taken from the document's paper before the next line may replace e and d with the output
  // paper's size. If that paper cannot be found, e and d stay as they are, so its result can be
  // ignored.
  const LONG h = portrait ? e : d, g = portrait ? d : e;
  if (in.fitPageFlags & 1) OrientedOf(caps, in.fitPaperSize, in.orientation, e, d);
  // Both are divisors below.
  if (h <= 0 || g <= 0) return 1;
  const LONG c = in.columns, r = in.rows, o = TenthMmToDots(in.overlapWidth);
  // The tiles' joined extent, less the overlaps between them, as a percentage of the document's
  // size; the smaller direction limits the scale. For a 2400 by 3150 portrait page on 1 column and
  // 2 rows without overlap, this is min(100, 200) = 100, while turned sheets give min(131, 152) =
  // 131, so the answer is 2. A tie stays at 1.
  const LONG asIs = std::min((c * e - (c - 1) * o) * 100 / h, (r * d - (r - 1) * o) * 100 / g);
  const LONG turned = std::min((c * d - (c - 1) * o) * 100 / h, (r * e - (r - 1) * o) * 100 / g);
  return asIs < turned ? 2 : 1;
}

HGLOBAL XpsEnumForms(HANDLE printer, DWORD, DWORD* count) {
  if (count) *count = 0;
  DWORD needed = 0, returned = 0;
  // The call without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and report the
  // bytes needed; any other outcome ends in null.
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return nullptr;
  // Room for at least one record, so an empty list is a block too.
  const DWORD bytes = std::max<DWORD>(needed, sizeof(FORM_INFO_1W));
  // GPTR memory is fixed and zeroed, so the handle is also the pointer to the records. The wrapper
  // owns it until release passes it to the caller.
  ze::GlobalBlock block(GlobalAlloc(GPTR, bytes));
  if (!block || !EnumFormsW(printer, 1, static_cast<LPBYTE>(block.get()), bytes, &needed, &returned)) return nullptr;
  if (count) *count = returned;
  return block.release();
}

