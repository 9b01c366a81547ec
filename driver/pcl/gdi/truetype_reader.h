#pragma once
// Bounded readers of the TrueType data that documents hand the soft-font
// road: the face of a collection, its tables, character maps, glyph data
// and composite components, and the vertical substitutions of "@" faces.
// Every offset and length is checked against the file; a malformed file
// answers "nothing" and its text takes another road.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"

struct TtFace {
  const BYTE* data = nullptr;
  size_t size = 0;    // of the whole file
  size_t dir = 0;     // the face's offset table
};

struct TtTable {
  size_t offset = 0, length = 0;
};

// Composites nest at most this deep; a glyph that contains itself fails.
constexpr int kMaxCompositeDepth = 16;
// Glyphs one character may send, components included.
constexpr int kMaxCompositeGlyphs = 1024;

bool TtFindTable(const TtFace& face, const char tag[4], TtTable* table);
// The face of a file (the first of a collection whose family name
// matches `name`, else its last face); false when no face directory is
// sound.
bool TtChooseFace(const BYTE* data, size_t size, const WCHAR* name, TtFace* face);
bool TtFaceNameMatches(const TtFace& face, const WCHAR* name);
// The table subset a soft font carries: "gdir" first, then cvt, fpgm,
// head, hhea, hmtx, maxp, prep as the face has them.
bool TtBuildTableSubset(const TtFace& face, std::vector<BYTE>* out);
// The glyph's "glyf" bytes (empty for an empty glyph); false when the
// tables are unsound or the glyph lies outside them.
bool TtGlyphData(const TtFace& face, ULONG glyph, const BYTE** bytes, size_t* length);
// The component glyph ids of a composite glyph, in order; false for a
// malformed component list.
bool TtComponents(const BYTE* glyph, size_t length, std::vector<WORD>* components);
// Glyph of a character: `glyphIndex` text maps nothing; 0 for none.
ULONG TtGlyphForChar(const TtFace& face, WCHAR character, WORD code);
WORD CmapFormat4Lookup(const BYTE* table, size_t length, ULONG code, bool symbol);
// (vertical, horizontal) pairs sorted by the horizontal glyph, the closing
// 0xFFFF pair of a "GSUB" table included; empty when the face has none.
std::vector<WORD> TtBuildVerticalTable(const TtFace& face);
void SortGlyphPairs(WORD* pairs, size_t count);
// The glyph and all its components lie in the tables, nest at most
// kMaxCompositeDepth deep, number at most kMaxCompositeGlyphs and contain
// no cycle.
bool TtCheckGlyph(const TtFace& face, ULONG glyph);
// Every reader over one file, as the soft-font road would run them (the
// fuzz target's entry); false when the file was refused somewhere.
bool TtProbe(const BYTE* data, size_t size);
