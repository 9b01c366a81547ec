#include "xpsripfilter/pdl/ternary_rop.h"

#include <algorithm>
#include <climits>
#include <array>
#include <utility>

#include "xpsripfilter/pdl/band_painter.h"

namespace {

// The code evaluated bitwise: bit 4P + 2S + D of the code is the result.
template <unsigned Code>
constexpr UINT Evaluate(UINT P, UINT S, UINT D)
{
    UINT r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if ((Code >> i & 1) == 0) continue;
        r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    }
    return r;
}

template <unsigned Code>
UINT RopA(UINT s, UINT p, UINT d)
{
    return Evaluate<Code>(~p, ~s, ~d);
}

template <unsigned Code>
UINT RopB(UINT m, UINT s, UINT p, UINT d)
{
    return (Evaluate<Code>(~p, ~s, ~d) & m) | (d & ~m);
}

template <size_t... I>
constexpr std::array<RopWordOp, 256> MakeTableA(std::index_sequence<I...>)
{
    return {RopA<I>...};
}

template <size_t... I>
constexpr std::array<RopMaskedOp, 256> MakeTableB(std::index_sequence<I...>)
{
    return {RopB<I>...};
}


constexpr BYTE Fold(unsigned code, unsigned notFlags)
{
    const bool sourceTransparent = (notFlags & 1) != 0;
    const bool patternTransparent = (notFlags & 2) != 0;
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned P = i >> 2 & 1, S = i >> 1 & 1, D = i & 1;
        unsigned bit = code >> i & 1;
        if ((sourceTransparent && S == 1) || (patternTransparent && P == 1 && S == 0)) bit = D ^ 1;
        r |= bit << i;
    }
    return static_cast<BYTE>(r);
}

constexpr std::array<BYTE, 1024> MakeFoldTable()
{
    std::array<BYTE, 1024> t{};
    for (unsigned i = 0; i < 1024; ++i) t[i] = Fold(i >> 2, i & 3);
    return t;
}


UINT LoadWord(const BYTE* p) { return UINT(p[0]) << 24 | UINT(p[1]) << 16 | UINT(p[2]) << 8 | p[3]; }

void StoreWord(BYTE* p, UINT v)
{
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

// The pattern word of word index w: four bytes from (4w) mod the row length,
// wrapping to the row's start.
UINT PatternWord(const BYTE* row, INT length, INT w)
{
    if (row == nullptr || length <= 0) return 0xFFFFFFFFu;
    INT at = static_cast<INT>((4LL * w) % length);
    UINT v = 0;
    for (int i = 0; i < 4; ++i) {
        v = v << 8 | row[at];
        if (++at == length) at = 0;
    }
    return v;
}

}  // namespace

const std::array<RopWordOp, 256> RopTableA = MakeTableA(std::make_index_sequence<256>{});
const std::array<RopMaskedOp, 256> RopTableB = MakeTableB(std::make_index_sequence<256>{});
const std::array<BYTE, 1024> RopFoldTable = MakeFoldTable();

INT SelectRop(RopState& state, BYTE flags, uint16_t codeWord)
{
    state.codeWord = codeWord;
    state.folded = FoldRop(static_cast<BYTE>(codeWord), flags);
    state.opA = RopTableA[state.folded];
    state.opB = RopTableB[state.folded];
    return ReselectRop(state);
}

INT ReselectRop(RopState& state)
{
    const BYTE code = state.planeSelector == 2 ? static_cast<BYTE>(state.secondaryCode) : state.folded;
    state.opA = RopTableA[code];
    state.opB = RopTableB[code];
    state.noFill = state.planeSelector == 1;
    return 1;
}

void FillRowSpanRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, INT row, INT left,
                    INT right)
{
    if (state.noFill || state.opA == nullptr) return;
    if (row < 0 || row >= plane.rows) return;
    left = std::max(left, 0);
    right = std::min(right, plane.stride * 8 - 1);
    if (left > right) return;
    const BYTE* patternRow = nullptr;
    if (pattern.bytes != nullptr && pattern.rowLength > 0 && pattern.rowCount > 0) {
        patternRow = pattern.bytes + static_cast<size_t>(row % pattern.rowCount) * pattern.rowLength;
    }
    BYTE* line = plane.base + static_cast<size_t>(row) * plane.stride;
    const INT first = left >> 5, last = right >> 5;
    const UINT firstMask = 0xFFFFFFFFu >> (left & 31);
    const UINT lastMask = static_cast<UINT>(static_cast<INT>(0x80000000u) >> (right & 31));
    const auto put = [&](INT w, UINT value) {
        BYTE* p = line + 4 * static_cast<size_t>(w);
        if (LoadWord(p) != value) StoreWord(p, value);
    };
    if (first == last) {
        const UINT m = firstMask & lastMask;
        put(first, state.opB(m, m, PatternWord(patternRow, pattern.rowLength, first), LoadWord(line + 4 * first)));
        return;
    }
    put(first, state.opB(firstMask, firstMask, PatternWord(patternRow, pattern.rowLength, first),
                         LoadWord(line + 4 * first)));
    for (INT w = first + 1; w < last; ++w) {
        put(w, state.opA(0xFFFFFFFFu, PatternWord(patternRow, pattern.rowLength, w), LoadWord(line + 4 * w)));
    }
    put(last, state.opB(lastMask, lastMask, PatternWord(patternRow, pattern.rowLength, last),
                        LoadWord(line + 4 * last)));
}

void FillEdgeSpansRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, EdgeWalker& walker,
                      INT row)
{
    INT l, r;
    for (; walker.NextRow(&l, &r); ++row) FillRowSpanRop(state, plane, pattern, row, l, r);
}

void FillFixedSpansRop(const RopState& state, const RopPlane& plane, const RopPattern& pattern, INT top, INT bottom,
                       long long left, long long leftSlope, long long right, long long rightSlope)
{
    for (INT row = top; row <= bottom; ++row) {
        const long long l = left >> 15, r = right >> 15;
        if (l <= r) {
            FillRowSpanRop(state, plane, pattern, row, static_cast<INT>(std::clamp<long long>(l, -1, INT_MAX)),
                           static_cast<INT>(std::clamp<long long>(r, -1, INT_MAX)));
        }
        left += leftSlope;
        right += rightSlope;
    }
}
