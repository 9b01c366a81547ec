/*
 * Reads TrueType data in place from one memory block, testing ranges with Inside before following
 * offsets. TtChooseFace fills a TtFace with the block and the position of a table directory, and
 * the other readers take that face and reach their tables through its directory. Table offsets
 * count from the start of the block, even for a face inside a collection. A TtFace and the
 * pointers from TtGlyphData borrow the block, which must outlive them. TtCheckGlyph combines the
 * glyph and component readers into a recursive check, and TtProbe runs the readers one after
 * another.
 */
#include "driver/pcl/gdi/truetype_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// TrueType numbers are big-endian and may be unaligned, so they are put together byte by byte: 01
// 02 gives 0x0102.
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t U32(const BYTE* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// [offset, offset + length) inside a block of `size`.
bool Inside(size_t offset, size_t length, size_t size) { return offset <= size && length <= size - offset; }

// A directory is a 12-byte header, with the table count at byte 4, and 16 bytes per table. Once
// this holds, loops over the records need no further range checks.
bool Directory(const BYTE* data, size_t size, size_t dir) {
  if (!Inside(dir, 12, size)) return false;
  const size_t tables = U16(data + dir + 4);
  return Inside(dir + 12, tables * 16, size);
}

}  // namespace

bool TtFindTable(const TtFace& f, const char tag[4], TtTable* t) {
  if (!f.data || !Directory(f.data, f.size, f.dir)) return false;
  const size_t tables = U16(f.data + f.dir + 4);
  for (size_t i = 0; i < tables; ++i) {
    const BYTE* r = f.data + f.dir + 12 + 16 * i;
    if (std::memcmp(r, tag, 4) != 0) continue;
    const size_t offset = U32(r + 8), length = U32(r + 12);
    // The first record with the tag decides. If its range leaves the block the search fails, and
    // `t` stays unchanged.
    if (!Inside(offset, length, f.size)) return false;
    t->offset = offset, t->length = length;
    return true;
  }
  return false;
}

bool TtFaceNameMatches(const TtFace& f, const WCHAR* name) {
  TtTable t;
  if (!name) return true;
  if (name[0] == u'@') ++name;
  // Without a usable name table there is nothing to compare, and the face is accepted.
  if (!TtFindTable(f, "name", &t) || t.length < 6) return true;
  const BYTE* n = f.data + t.offset;
  const size_t count = U16(n + 2), strings = U16(n + 4);
  bool any = false;
  for (size_t i = 0; i < count && Inside(6 + 12 * i, 12, t.length); ++i) {
    const BYTE* r = n + 6 + 12 * i;
    // Only Windows records (platform 3) holding the family name (name id 1) are compared; their
    // strings are big-endian UTF-16.
    if (U16(r) != 3 || U16(r + 6) != 1) continue;
    any = true;
    const size_t length = U16(r + 8), at = strings + U16(r + 10);
    if (!Inside(at, length, t.length)) continue;
    const BYTE* s = n + at;
    size_t k = 0;
    // `k` counts bytes, so name[k / 2] is the character that belongs to the two bytes at `k`.
    for (; k + 1 < length && name[k / 2]; k += 2)
      if (U16(s + k) != name[k / 2]) break;
    if (k + 1 >= length || !name[k / 2]) return true;
  }
  // A face with no Windows family record at all still matches; one whose records all differ does
  // not.
  return !any;
}

bool TtChooseFace(const BYTE* data, size_t size, const WCHAR* name, TtFace* face) {
  if (!data || size < 12) return false;
  // Without the "ttcf" tag the file is a single font, its directory is at 0, and the name is not
  // checked.
  if (std::memcmp(data, "ttcf", 4) != 0) {
    *face = {data, size, 0};
    return Directory(data, size, 0);
  }
  const size_t faces = U32(data + 8);
  bool found = false;
  // The face count comes from the file, so the range test also ends the loop where the offset list
  // leaves the block.
  for (size_t i = 0; i < faces && Inside(12 + 4 * i, 4, size); ++i) {
    const size_t dir = U32(data + 12 + 4 * i);
    if (!Directory(data, size, dir)) continue;
    *face = {data, size, dir};
    // Each sound face overwrites the previous one, which leaves the last as the fallback when no
    // name matches.
    found = true;
    if (TtFaceNameMatches(*face, name)) return true;
  }
  return found;
}

bool TtBuildTableSubset(const TtFace& f, std::vector<BYTE>* out) {
  static const char* const kKept[] = {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"};
  if (!Directory(f.data, f.size, f.dir)) return false;
  const size_t tables = U16(f.data + f.dir + 4);
  std::vector<const BYTE*> records;
  // The outer loop runs over the face's directory, so the subset keeps the face's table order, not
  // that of kKept.
  for (size_t i = 0; i < tables; ++i) {
    const BYTE* r = f.data + f.dir + 12 + 16 * i;
    for (const char* k : kKept)
      if (std::memcmp(r, k, 4) == 0) {
        // Checking each kept range here lets the copy loop below work without tests of its own.
        if (!Inside(U32(r + 8), U32(r + 12), f.size)) return false;
        records.push_back(r);
      }
  }
  // The extra entry is "gdir", which has a record but no data.
  const size_t n = records.size() + 1;
  size_t power = 1, log = 0;
  while (power * 2 <= n) power *= 2, ++log;
  std::vector<BYTE>& o = *out;
  o.clear();
  auto put16 = [&](size_t v) { o.push_back(static_cast<BYTE>(v >> 8)), o.push_back(static_cast<BYTE>(v)); };
  auto put32 = [&](size_t v) { put16((v >> 16) & 0xFFFF), put16(v & 0xFFFF); };
  o.insert(o.end(), f.data + f.dir, f.data + f.dir + 4);
  // These are the search fields of the directory header. For n = 6 the largest power of two is 4,
  // which gives 64, 2 and 32.
  put16(n), put16(16 * power), put16(log), put16(16 * n - 16 * power);
  o.insert(o.end(), {'g', 'd', 'i', 'r'});
  put32(0), put32(0), put32(0);
  // Table data starts right after the directory, at 12 + 16 * 8 = 140 for eight entries.
  size_t at = 12 + 16 * n;
  for (const BYTE* r : records) {
    const size_t length = U32(r + 12);
    o.insert(o.end(), r, r + 8);  // tag and checksum
    put32(at), put32(length);
    // Offsets advance by the length rounded up to four, so a 54-byte table takes 56. The copy loop
    // must keep the same order and padding, or the recorded offsets would point at the wrong data.
    at += (length + 3) & ~static_cast<size_t>(3);
  }
  for (const BYTE* r : records) {
    const size_t offset = U32(r + 8), length = U32(r + 12);
    o.insert(o.end(), f.data + offset, f.data + offset + length);
    while (o.size() % 4) o.push_back(0);
  }
  return true;
}

bool TtGlyphData(const TtFace& f, ULONG glyph, const BYTE** bytes, size_t* length) {
  TtTable glyf, loca, head, maxp;
  // The "head" table must reach 54 bytes because the format of "loca" is read from its byte 50.
  if (!TtFindTable(f, "glyf", &glyf) || !TtFindTable(f, "loca", &loca) || !TtFindTable(f, "head", &head) ||
      head.length < 54)
    return false;
  if (TtFindTable(f, "maxp", &maxp) && maxp.length >= 6 && glyph >= U16(f.data + maxp.offset + 4)) return false;
  const bool longFormat = U16(f.data + head.offset + 50) != 0;
  size_t from, to;
  if (longFormat) {
    // A glyph's end is the start of the next one, so two neighbouring entries must lie in the
    // table.
    if (!Inside(static_cast<size_t>(glyph) * 4, 8, loca.length)) return false;
    from = U32(f.data + loca.offset + glyph * 4), to = U32(f.data + loca.offset + glyph * 4 + 4);
  } else {
    if (!Inside(static_cast<size_t>(glyph) * 2, 4, loca.length)) return false;
    // The short format stores half the offset: an entry of 150 means byte 300.
    from = 2u * U16(f.data + loca.offset + glyph * 2), to = 2u * U16(f.data + loca.offset + glyph * 2 + 2);
  }
  // Equal offsets pass and give length 0, the normal form of a glyph without an outline, such as a
  // space.
  if (to < from || !Inside(from, to - from, glyf.length)) return false;
  *bytes = f.data + glyf.offset + from;
  *length = to - from;
  return true;
}

bool TtComponents(const BYTE* g, size_t length, std::vector<WORD>* components) {
  components->clear();
  if (length < 10) return false;
  // The first word is the contour count; a negative one marks a composite.
  if (static_cast<int16_t>(U16(g)) >= 0) return true;  // a simple glyph
  size_t at = 10;
  for (;;) {
    if (!Inside(at, 4, length)) return false;
    const uint16_t flags = U16(g + at);
    components->push_back(U16(g + at + 2));
    // Flag 0x1 widens the two arguments from bytes to words, and one of three scale forms may
    // follow. With flags 0x29 a record takes 4 + 4 + 2 = 10 bytes, and 0x20 says that another
    // comes after it. Each turn moves on by at least 6 bytes, so the loop ends.
    at += 4 + ((flags & 0x1) ? 4 : 2);
    if (flags & 0x8) at += 2;
    else if (flags & 0x40) at += 4;
    else if (flags & 0x80) at += 8;
    if (at > length) return false;
    if (!(flags & 0x20)) return true;
  }
}

WORD CmapFormat4Lookup(const BYTE* t, size_t length, ULONG code, bool symbol) {
  if (length < 14 || U16(t) != 4) return 0;
  const size_t segments = U16(t + 6) / 2;
  // Four parallel arrays follow the header, with two spare bytes after the first. Two segments put
  // them at 14, 20, 24 and 28. The check on the last array covers the earlier ones.
  const size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
               ranges = deltas + 2 * segments;
  if (!Inside(ranges, 2 * segments, length)) return 0;
  // Symbol fonts often map their characters from 0xF000 up, so code 0x41 is looked up as 0xF041
  // when the first segment starts there.
  if (symbol && segments && U16(t + starts) >= 0xF000) code += 0xF000;
  for (size_t s = 0; s < segments; ++s) {
    const ULONG end = U16(t + ends + 2 * s), start = U16(t + starts + 2 * s);
    if (code < start || code > end) continue;
    const uint16_t delta = U16(t + deltas + 2 * s), range = U16(t + ranges + 2 * s);
    // The sum wraps at 16 bits: code 0x41 with delta 0xFFE3 gives glyph 0x24.
    if (!range) return static_cast<WORD>(code + delta);
    // The range offset counts from its own place in the array, so that position is part of the
    // sum.
    const size_t at = ranges + 2 * s + range + 2 * (code - start);
    if (!Inside(at, 2, length)) return 0;
    const uint16_t g = U16(t + at);
    // A zero in the glyph array means no glyph and must not have the delta added.
    return g ? static_cast<WORD>(g + delta) : 0;
  }
  return 0;
}

ULONG TtGlyphForChar(const TtFace& f, WCHAR c, WORD code) {
  TtTable cmap;
  if (!TtFindTable(f, "cmap", &cmap) || cmap.length < 4) return 0;
  const BYTE* m = f.data + cmap.offset;
  const size_t records = U16(m + 2);
  for (size_t i = 0; i < records && Inside(4 + 8 * i, 8, cmap.length); ++i) {
    const BYTE* r = m + 4 + 8 * i;
    const uint16_t platform = U16(r), encoding = U16(r + 2);
    const size_t at = U32(r + 4);
    if (!Inside(at, 4, cmap.length)) continue;
    const BYTE* t = m + at;
    const uint16_t format = U16(t);
    // Formats other than 0 and 4 get length 0, which makes the format 4 lookup answer 0.
    size_t length = format == 4 || format == 0 ? U16(t + 2) : 0;
    length = std::min(length, cmap.length - at);
    if (platform == 1 && encoding == 0 && format == 0 && length >= 6 + 256) {
      // A Macintosh table serves only these three characters, and only when its record comes
      // before the Windows one that decides.
      const int byte = c == 0x0131 ? 245 : c == 0x02C7 ? 255 : c == 0x02DA ? 251 : -1;
      if (byte >= 0) return t[6 + byte];
      continue;
    }
    if (platform != 3) continue;
    // The first Windows record with encoding 0, 1 or 2 gives the answer, even if that is 0; later
    // records are not tried.
    if (encoding == 1) return CmapFormat4Lookup(t, length, c, false);
    if (encoding == 2) return CmapFormat4Lookup(t, length, code, false);
    if (encoding == 0) return CmapFormat4Lookup(t, length, code, true);
  }
  return 0;
}

// The key is the second word of each pair, and both words move together. The bound i + 1 < count
// also covers an empty list.
void SortGlyphPairs(WORD* pairs, size_t count) {
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (pairs[2 * j + 1] < pairs[2 * i + 1]) {
        std::swap(pairs[2 * i], pairs[2 * j]);
        std::swap(pairs[2 * i + 1], pairs[2 * j + 1]);
      }
}

std::vector<WORD> TtBuildVerticalTable(const TtFace& f) {
  std::vector<WORD> pairs;
  TtTable t;
  if (TtFindTable(f, "GSUB", &t)) {
    const BYTE* g = f.data + t.offset;
    if (t.length < 10) return pairs;
    const size_t lookups = U16(g + 8);
    if (!Inside(lookups, 4, t.length) || !U16(g + lookups)) return pairs;
    // Only the first subtable of the first lookup is read, and it must be in format 2, which lists
    // one substitute per covered glyph.
    const size_t lookup = lookups + U16(g + lookups + 2);
    if (!Inside(lookup, 8, t.length) || !U16(g + lookup + 4)) return pairs;
    const size_t sub = lookup + U16(g + lookup + 6);
    if (!Inside(sub, 6, t.length) || U16(g + sub) != 2) return pairs;
    const size_t coverage = sub + U16(g + sub + 2);
    const size_t substitutes = U16(g + sub + 4);
    if (!Inside(coverage, 4, t.length)) return pairs;
    const size_t count = U16(g + coverage + 2);
    if (!Inside(coverage + 4, 2 * count, t.length) || !Inside(sub + 6, 2 * std::min(count, substitutes), t.length))
      return pairs;
    for (size_t i = 0; i < count && i < substitutes; ++i) {
      pairs.push_back(U16(g + sub + 6 + 2 * i));
      pairs.push_back(U16(g + coverage + 4 + 2 * i));
    }
    // 0xFFFF is the highest key, so sorting leaves this closing pair at the end.
    pairs.push_back(0xFFFF), pairs.push_back(0xFFFF);
  } else if (TtFindTable(f, "mort", &t)) {
    const BYTE* m = f.data + t.offset;
    if (t.length < 76) return pairs;
    const size_t count = U16(m + 68);
    if (!Inside(76, 4 * count, t.length)) return pairs;
    // "mort" stores the horizontal glyph first, so the words are swapped to give the same order as
    // the "GSUB" pairs.
    for (size_t i = 0; i < count; ++i) pairs.push_back(U16(m + 76 + 4 * i + 2)), pairs.push_back(U16(m + 76 + 4 * i));
  }
  SortGlyphPairs(pairs.data(), pairs.size() / 2);
  return pairs;
}

namespace {

// The glyph and its components: false for a cycle, depth or count past the
// limits, or data outside the tables.
bool WalkGlyph(const TtFace& f, ULONG glyph, std::vector<ULONG>& path, int& sent) {
  // `path` holds just the glyphs between the root and this one, while `sent` counts each visit. A
  // component used twice side by side is therefore no cycle but counts twice.
  if (std::find(path.begin(), path.end(), glyph) != path.end() || static_cast<int>(path.size()) >= kMaxCompositeDepth ||
      ++sent > kMaxCompositeGlyphs)
    return false;
  const BYTE* bytes;
  size_t length;
  if (!TtGlyphData(f, glyph, &bytes, &length)) return false;
  if (!length) return true;
  std::vector<WORD> parts;
  if (!TtComponents(bytes, length, &parts)) return false;
  path.push_back(glyph);
  for (WORD c : parts)
    if (!WalkGlyph(f, c, path, sent)) return false;
  // Removing the glyph lets a sibling use it again. A failed walk skips this, which is harmless
  // because TtCheckGlyph discards the path.
  path.pop_back();
  return true;
}

}  // namespace

bool TtCheckGlyph(const TtFace& f, ULONG glyph) {
  std::vector<ULONG> path;
  int sent = 0;
  return WalkGlyph(f, glyph, path, sent);
}

bool TtProbe(const BYTE* data, size_t size) {
  TtFace face;
  if (!TtChooseFace(data, size, u"Probe", &face)) return false;
  std::vector<BYTE> subset;
  bool ok = TtBuildTableSubset(face, &subset);
  TtBuildVerticalTable(face);
  for (WCHAR c : {u'A', u'g', u' ', static_cast<WCHAR>(0xE9), static_cast<WCHAR>(0x0131), static_cast<WCHAR>(0x4E00),
                  static_cast<WCHAR>(0xF041)})
    ok = TtCheckGlyph(face, TtGlyphForChar(face, c, static_cast<WORD>(c & 0xFF))) && ok;
  // Every glyph of a small face, the first 512 of a large one.
  TtTable maxp;
  const size_t glyphs = TtFindTable(face, "maxp", &maxp) && maxp.length >= 6 ? U16(data + maxp.offset + 4) : 0;
  // `ok` stands last so that each glyph is still checked after an earlier failure.
  for (size_t g = 0; g < std::min<size_t>(glyphs, 512); ++g) ok = TtCheckGlyph(face, static_cast<ULONG>(g)) && ok;
  return ok;
}
