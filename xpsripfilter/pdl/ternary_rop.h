// Ternary raster operations over 1-bit planes held as 32-bit words: the
// shape's coverage (source), a pattern and the destination combined by a
// ROP3 code, with transparent sources and patterns folded into the code.
#pragma once

#include <array>

#include "platform/base/types.h"

struct EdgeWalker;

// Word operations take the stored words in the plane's own polarity and
// evaluate the code on their complements; the result is stored as it comes.
using RopWordOp = UINT (*)(UINT s, UINT p, UINT d);
// Masked form: the operation where m has 1-bits, d elsewhere.
using RopMaskedOp = UINT (*)(UINT m, UINT s, UINT p, UINT d);

extern const std::array<RopWordOp, 256> RopTableA;
extern const std::array<RopMaskedOp, 256> RopTableB;

// Indexed by code * 4 + (~flags & 3); flags bit 0 source opaque, bit 1
// pattern opaque.
extern const std::array<BYTE, 1024> RopFoldTable;

inline BYTE FoldRop(BYTE code, BYTE flags) { return RopFoldTable[code * 4 + (~flags & 3)]; }

// The rule state of a playback.
struct RopState {
    uint16_t codeWord = 0;       // the rule record's word, unfolded
    uint16_t secondaryCode = 0;  // used with plane selector 2
    BYTE folded = 0;
    BYTE planeSelector = 0;  // 0 primary plane, 1 no fill, 2 secondary code
    RopWordOp opA = nullptr;
    RopMaskedOp opB = nullptr;
    bool noFill = false;
};

// Stores the rule (flags byte and code word), folds and installs it.
INT SelectRop(RopState& state, BYTE flags, uint16_t codeWord);
// Installs the operations again by the plane selector.
INT ReselectRop(RopState& state);

// A 1-bit plane: rows of whole 32-bit words, leftmost pixel in the most
// significant bit of the first byte.
struct RopPlane {
    BYTE* base = nullptr;
    INT stride = 0;  // bytes per row, a multiple of 4
    INT rows = 0;
};

// A byte pattern: rows of an even length, repeating along the row; row r of
// the plane uses pattern row r mod rowCount.
struct RopPattern {
    const BYTE* bytes = nullptr;
    INT rowLength = 0;
    INT rowCount = 0;
};

// One row's span from bit left to bit right, both included; columns outside
// the plane are cut off.
void FillRowSpanRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, INT row, INT left,
                    INT right);
// Rows of a walked trapezoid from the walker's first row.
void FillEdgeSpansRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, EdgeWalker& walker,
                      INT row);
// Rows top to bottom, both included, of an edge pair in 17.15 fixed point.
void FillFixedSpansRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, INT top, INT bottom,
                       long long left, long long leftSlope, long long right, long long rightSlope);
