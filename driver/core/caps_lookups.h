#pragma once
// The look-ups the driver families do alike on a
// capability record, written once over the record type (the plug-in has two
// record layouts, chosen at compile time): paper, source and media list
// positions, the resolution row of a quality code, the 0.1 mm size of a
// paper row, the custom-size limits in force. A position outside its list
// takes the list's default entry (row 0 when that is outside too). Each
// family's look-ups call these with its own tables.

#include <algorithm>
#include <string>

#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/strings/format.h"

namespace family {

inline LONG ListCount(const IndexList& l) { return std::min<LONG>(l.count.get(), kMaxListEntries); }
inline LONG ListDefault(const IndexList& l) {
  const LONG d = l.defaultIndex.get();
  return d >= 0 && d < ListCount(l) ? d : 0;
}
// The position, the list's default for one outside.
inline LONG ListPosition(const IndexList& l, LONG position) {
  return position >= 0 && position < ListCount(l) ? position : ListDefault(l);
}
// The id of the source row at a list position (the default for one outside).
template <class Row>
SHORT SourceIdAt(const IndexList& l, LONG position, const Row& (*rowAt)(size_t)) {
  return rowAt(l.rows[ListPosition(l, position)].get()).id.get();
}

inline LONG PaperCount(const PaperList& l) { return std::min<LONG>(l.count.get(), kMaxPapers); }
// The paper-list position, the default for one outside.
inline LONG PaperPosition(const PaperList& l, LONG position) {
  const LONG count = PaperCount(l);
  if (position >= 0 && position < count) return position;
  const LONG d = static_cast<LONG>(l.defaultIndex.get());
  return d >= 0 && d < count ? d : 0;
}
// The common-table row an entry of the list names (any of its slots), or null.
inline const PaperRow* ListedPaperRow(const PaperList& l, LONG entry, const PaperRow* table) {
  if (entry < 0 || entry >= static_cast<LONG>(kMaxPapers)) return nullptr;
  const DWORD r = l.rows[entry].get();
  return r < kMaxPapers ? &table[r] : nullptr;
}
// The common-table row of a position within the list's count, or null.
inline const PaperRow* PaperRowAt(const PaperList& l, LONG position, const PaperRow* table) {
  return position >= 0 && position < PaperCount(l) ? ListedPaperRow(l, position, table) : nullptr;
}
// The first position whose row has the paper id, or -1.
inline LONG FindPaperPosition(const PaperList& l, LONG paperId, const PaperRow* table) {
  for (LONG i = 0; i < PaperCount(l); ++i)
    if (const PaperRow* r = PaperRowAt(l, i, table); r && r->paperId.get() == paperId) return i;
  return -1;
}
// A row's size in 0.1 mm: its own millimetre pair where it has one (both
// values, or with `eitherMm` either), else its 1/300 inch size converted.
inline void PaperTenthMm(const PaperRow& r, WORD* pair, bool eitherMm) {
  const bool mm = eitherMm ? (r.widthMm.get() || r.heightMm.get()) : (r.widthMm.get() && r.heightMm.get());
  if (mm) {
    pair[0] = r.widthMm.get();
    pair[1] = r.heightMm.get();
  } else {
    pair[0] = static_cast<WORD>((r.width.get() * 2540u + 1500u) / 3000u);
    pair[1] = static_cast<WORD>((r.height.get() * 2540u + 1500u) / 3000u);
  }
}
// A custom-size row's name filled with the width and length texts: its
// "%d" become "%s" in a copy (the shared table stays as loaded while other
// threads read it), and a name read from a file is a format only when it
// asks for the two texts and nothing else (else the name as it stands).
inline std::u16string FillPaperSizeName(const WCHAR* name, const WCHAR* width, const WCHAR* length) {
  std::u16string format(name);
  for (size_t at = 0; (at = format.find(u"%d", at)) != std::u16string::npos; at += 2) format[at + 1] = u's';
  return ze::FormatConversionsAre(format, "ss") ? ze::FormatW(format.c_str(), width, length) : std::u16string(name);
}

// The built-in envelope papers (paper 256, the custom size, is the caller's).
inline bool IsBuiltInEnvelope(LONG paperId) {
  switch (paperId) {
    case 73: case 74: case 91: case 259: case 264: case 271: case 272: case 273: case 274: return true;
    default: return false;
  }
}

// The resolution row of a quality code -4..-1 (of `rows` rows), or -1.
template <class Caps>
SHORT QualityRow(const Caps& caps, LONG quality, size_t rows) {
  if (quality < -4 || quality > -1) return -1;
  const SHORT t = caps.qualityTypes[quality + 4].get();
  return t >= 0 && t < static_cast<SHORT>(rows) ? t : -1;
}
// A stored default quality as the look-ups take it: a code or a dpi of the
// table, -3 for a code below it, else 600.
inline SHORT DefaultQuality(LONG stored) {
  if ((stored >= -4 && stored <= -1) || stored == 300 || stored == 600 || stored == 1200)
    return static_cast<SHORT>(stored);
  return stored < -4 ? -3 : 600;
}

// The media row of a list position (the default for one outside) among the
// record's `rowCount` rows, or null; the position of a media id, or -1. A
// row number is compared unsigned: one of a damaged list names no row.
inline const MediaRow* MediaRowAt(const IndexList& l, LONG position, const MediaRow* rows, LONG rowCount) {
  const DWORD row = l.rows[ListPosition(l, position)].get();
  return row < static_cast<DWORD>(std::max<LONG>(rowCount, 0)) ? &rows[row] : nullptr;
}
inline LONG FindMediaPosition(const IndexList& l, LONG mediaId, const MediaRow* rows, LONG rowCount) {
  for (LONG i = 0; i < ListCount(l); ++i) {
    const DWORD row = l.rows[i].get();
    if (row < static_cast<DWORD>(std::max<LONG>(rowCount, 0)) && rows[row].mediaId.get() == mediaId) return i;
  }
  return -1;
}

// The portrait custom-size limits in force: the finisher set on an A3 model
// whose record (the caller's copy) has the finisher bit, else the free-size set.
template <class Caps>
const SizeLimits* SizeLimitsInForce(const Caps& caps, const CustomSizeLimits& limits) {
  const bool finisher = (caps.flags.get() & kCapA3Printer) && (caps.finisherType.get() & kFinisherInstalled);
  return finisher ? &limits.finisherPortrait : &limits.freeSizePortrait;
}

}  // namespace family
