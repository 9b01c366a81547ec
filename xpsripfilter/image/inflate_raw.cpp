/*
 * Decodes raw deflate data block by block into a circular window, which goes to io->Write each
 * time it fills and once more at the end. Inflate loops over InflateBlock, which picks the stored,
 * fixed or dynamic form; the two coded forms get their tables from BuildHuffmanTable and share
 * InflateCodes, which lets InflateCodesFast do the work away from the buffer edges. The bit
 * buffer, window position, output count and io's input pointer are shared by all these steps and
 * carry over from block to block. PDLUnzipFileIO::PrepareBuffers has to succeed before Inflate
 * runs.
 */
#include "xpsripfilter/image/inflate_raw.h"

#include <cstdlib>
#include <cstring>

namespace {

// RFC 1951, 3.2.5: base values and extra bits of length codes 257..285 and
// distance codes 0..29.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                        33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// RFC 1951, 3.2.7: order of the code-length code lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int kMaxCodeBits = 15;

// Codes arrive least significant bit first: tables are indexed by the code
// with its bits reversed.
uint32_t ReverseBits(uint32_t code, int length)
{
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// The tag tells the decoder what to do: up to 16 it is the number of extra bits to add to value,
// and higher tags mark literals, end of block, links and invalid slots. With simpleCount 257 and
// the length kind, symbol 265 gives index 8, so base 11 with 1 extra bit: length 11 or 12.
HuffmanEntry EntryForSymbol(int symbol, int n, int simpleCount, int kind, int bits)
{
    HuffmanEntry e{kHuffmanInvalid, static_cast<uint8_t>(bits), 0};
    if (symbol >= n) return e;
    if (symbol < simpleCount) {
        e.tag = symbol == 256 && kind != kHuffmanKindSimple ? kHuffmanEndOfBlock : kHuffmanLiteral;
        e.value = static_cast<uint16_t>(symbol);
        return e;
    }
    const int index = symbol - simpleCount;
    if (kind == kHuffmanKindLength && index < 29) {
        e.tag = kLengthExtra[index];
        e.value = kLengthBase[index];
    } else if (kind == kHuffmanKindDistance && index < 30) {
        e.tag = kDistanceExtra[index];
        e.value = kDistanceBase[index];
    }
    return e;  // 286, 287, distance 30, 31: stay invalid
}

}  // namespace

PDLUnzipFileIO::~PDLUnzipFileIO()
{
    std::free(inputBuffer_);
    std::free(window_);
}

// Buffers from an earlier run are kept and cleared, so one object can serve several streams. If
// one allocation fails the other stays in place for the next call or the destructor.
bool PDLUnzipFileIO::PrepareBuffers()
{
    if (inputBuffer_ == nullptr) inputBuffer_ = static_cast<BYTE*>(std::malloc(kInflateInputBufferBytes));
    if (window_ == nullptr) window_ = static_cast<BYTE*>(std::malloc(kInflateWindowBytes));
    if (inputBuffer_ == nullptr || window_ == nullptr) return false;
    std::memset(inputBuffer_, 0, kInflateInputBufferBytes);
    std::memset(window_, 0, kInflateWindowBytes);
    inputPtr_ = inputBuffer_;
    inputCount_ = 0;
    return true;
}

namespace {

// Places every code of a canonical set into a table with a primary part of
// root bits: short codes are repeated through the primary part, longer ones
// go to sub-tables, each as deep as needed for the codes sharing its first
// root bits (it grows one bit at a time while the codes of the next length
// do not fill the slots one more bit gives). With entries null only the
// table size is worked out. Returns the number of entries.
uint32_t PlaceCodes(const int* count, const uint16_t* sorted, int longest, int root, int n, int simpleCount,
                    int kind, HuffmanEntry* entries)
{
    // Codes of each length not yet placed, the current one included. The sub-table sizing below
    // relies on this, so the count drops only after a code is placed.
    int remaining[kMaxCodeBits + 2];
    std::memcpy(remaining, count, sizeof remaining);
    uint32_t next = 1u << root;
    uint32_t subStart = 0;
    int subBits = 0;
    uint32_t currentPrefix = ~0u;
    uint32_t code = 0;
    int pos = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        for (int k = 0; k < count[len]; ++k, ++pos, ++code) {
            const int symbol = sorted[pos];
            if (len <= root) {
                if (entries != nullptr) {
                    const HuffmanEntry e = EntryForSymbol(symbol, n, simpleCount, kind, len);
                    // A code shorter than root owns every slot whose low len bits match it,
                    // whatever bits follow. With root 2, the 1-bit code 0 fills slots 0 and 2.
                    for (uint32_t i = ReverseBits(code, len); i < (1u << root); i += 1u << len) entries[i] = e;
                }
                --remaining[len];
                continue;
            }
            // Codes come in ascending order, so those sharing their first root bits are
            // neighbours, and a changed prefix is enough to tell that a new sub-table starts.
            const uint32_t prefix = code >> (len - root);
            if (prefix != currentPrefix) {
                currentPrefix = prefix;
                subBits = len - root;
                int left = 1 << subBits;
                // Take root 2 and the codes 0, 10, 110, 1110, 1111. At 110 subBits starts at 1
                // with 2 slots; one 3-bit code leaves 1 free, so the table grows to 2 bits and
                // stops at the longest length. It starts at entry 4, and the total is 8.
                while (subBits + root < longest) {
                    left -= remaining[subBits + root];
                    if (left <= 0) break;
                    ++subBits;
                    left <<= 1;
                }
                subStart = next;
                next += 1u << subBits;
                if (entries != nullptr)
                    entries[ReverseBits(prefix, root)] =
                        HuffmanEntry{static_cast<uint8_t>(kHuffmanLinkBase + subBits), static_cast<uint8_t>(root),
                                     static_cast<uint16_t>(subStart)};
            }
            const int rest = len - root;
            if (entries != nullptr) {
                const HuffmanEntry e = EntryForSymbol(symbol, n, simpleCount, kind, rest);
                // The root bits were used up by the link entry, so only the rest index the
                // sub-table, and the entry's bit count is rest rather than len. In the example
                // above, 110 leaves the single bit 0 and fills sub-slots 0 and 2.
                const uint32_t low = code & ((1u << rest) - 1);
                for (uint32_t i = ReverseBits(low, rest); i < (1u << subBits); i += 1u << rest)
                    entries[subStart + i] = e;
            }
            --remaining[len];
        }
        // Canonical numbering: the first code of the next length is the one after the last of this
        // length, with a zero bit appended.
        code <<= 1;
    }
    return next;
}

}  // namespace

// On entry lookupBits is the wished width of the primary part, on return the one used, which the
// caller must take for its mask. A set with no codes succeeds with a null table and 0 bits, so
// callers test the bits before any lookup.
int BuildHuffmanTable(const BYTE* lengths, int n, int simpleCount, int kind, HuffmanEntry** table,
                      int* lookupBits)
{
    *table = nullptr;
    // 320 is the size of sorted below and covers the largest dynamic block, 288 literal and length
    // codes plus 32 distance codes.
    if (n < 0 || n > 320) return kInflateBadData;
    int count[kMaxCodeBits + 2] = {};
    for (int i = 0; i < n; ++i) {
        if (lengths[i] > kMaxCodeBits) return kInflateBadData;
        ++count[lengths[i]];
    }
    // Length 0 means that a symbol has no code, so these must not count as codes in the sums
    // below.
    count[0] = 0;
    int shortest = 0, longest = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        if (count[len] == 0) continue;
        if (shortest == 0) shortest = len;
        longest = len;
    }
    if (longest == 0) {
        *lookupBits = 0;
        return kInflateOk;
    }
    int root = *lookupBits;
    // A primary part wider than the longest code would only repeat entries; one narrower than the
    // shortest would send every code through a link.
    if (root < shortest) root = shortest;
    if (root > longest) root = longest;

    // Over-subscribed sets are refused; an incomplete one only when its
    // longest code is above 1 bit (a single 1-bit code is allowed, its other
    // slot decoding as invalid).
    int left = 1;
    // left is the number of unused codes at each length. Lengths 1, 2, 2 give 2 - 1 = 1, then 2 -
    // 2 = 0, a complete set; a third code of length 2 would give -1 and be refused.
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return kInflateBadData;
    }
    if (left > 0 && longest > 1) return kInflateBadData;

    // Symbols in code order: by length, then by symbol.
    uint16_t sorted[320];
    int offsets[kMaxCodeBits + 2] = {};
    // Start of each length's run in sorted. The loop after it advances these offsets as it places
    // symbols, so they no longer mark the starts afterwards.
    for (int len = 1; len < kMaxCodeBits; ++len) offsets[len + 1] = offsets[len] + count[len];
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) sorted[offsets[lengths[i]]++] = static_cast<uint16_t>(i);

    // The sizing pass and the filling pass run the same code on the same counts, so the second
    // stays within the entries allocated from the first.
    const uint32_t total = PlaceCodes(count, sorted, longest, root, n, simpleCount, kind, nullptr);
    auto* entries = static_cast<HuffmanEntry*>(std::malloc(sizeof(HuffmanEntry) * total));
    if (entries == nullptr) return kInflateNoMemory;
    // Slots that no code reaches keep this entry. Its length of 1 lets the decoders tell a bad
    // code from input that has run out.
    for (uint32_t i = 0; i < total; ++i) entries[i] = HuffmanEntry{kHuffmanInvalid, 1, 0};
    PlaceCodes(count, sorted, longest, root, n, simpleCount, kind, entries);
    *table = entries;
    *lookupBits = root;
    return kInflateOk;
}

void FreeHuffmanTable(HuffmanEntry* table) { std::free(table); }

PDLInflate::~PDLInflate()
{
    FreeHuffmanTable(fixedLiteralTable_);
    FreeHuffmanTable(fixedDistanceTable_);
}

inline int PDLInflate::NextByte(BYTE* out)
{
    if (io->inputCount_ > 0) {
        --io->inputCount_;
        *out = *io->inputPtr_++;
        return 0;
    }
    return io->ReadByte(out);
}

// Loads whole bytes above the bits already held, which requires the buffer to be zero from
// bitCount_ up. When the input fails, the bits gathered so far stay, and the decoders may still
// finish a short final code with them. Requests here are at most 32 bits, so a byte is never
// shifted beyond the 64-bit buffer.
int PDLInflate::NeedBits(DWORD n)
{
    while (bitCount_ < n) {
        BYTE b;
        const int r = NextByte(&b);
        if (r != 0) return r;
        bitBuffer_ |= static_cast<uint64_t>(b) << bitCount_;
        bitCount_ += 8;
    }
    return 0;
}

// The window is handed out but not cleared: its bytes remain as history, so a later distance can
// reach back across the flush.
int PDLInflate::FlushWindow()
{
    const int r = io->Write(io->window_, kInflateWindowBytes);
    windowPos_ = 0;
    return r;
}

// Starts afresh on each call except for the fixed tables, which are kept. When a block fails, the
// bytes still waiting in the window are not written.
int PDLInflate::Inflate()
{
    windowPos_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    produced_ = 0;
    if (io == nullptr || io->window_ == nullptr) return kInflateNoMemory;
    bool last = false;
    while (!last) {
        const int r = InflateBlock(&last);
        if (r != 0) return r;
    }
    if (windowPos_ > 0) {
        const DWORD n = windowPos_;
        windowPos_ = 0;
        return io->Write(io->window_, n);
    }
    return kInflateOk;
}

int PDLInflate::InflateBlock(bool* last)
{
    if (const int r = NeedBits(3)) return r;
    *last = (bitBuffer_ & 1) != 0;
    // Header bits 101, value 5, read as the last block (bit 0 set) of type 2, a dynamic one.
    const uint32_t type = (bitBuffer_ >> 1) & 3;
    bitBuffer_ >>= 3;
    bitCount_ -= 3;
    switch (type) {
    case 0: return InflateStored();
    case 1: return InflateFixed();
    case 2: return InflateDynamic();
    default: return kInflateBadData;
    }
}

int PDLInflate::InflateStored()
{
    // Stored data starts on a byte boundary. Input is loaded in whole bytes, so the remainder
    // modulo 8 is what is left of the current byte: with 13 bits held, 5 are dropped and one whole
    // byte stays.
    const DWORD drop = bitCount_ & 7;
    bitBuffer_ >>= drop;
    bitCount_ -= drop;
    if (const int r = NeedBits(32)) return r;
    const uint32_t len = static_cast<uint32_t>(bitBuffer_ & 0xFFFF);
    const uint32_t nlen = static_cast<uint32_t>((bitBuffer_ >> 16) & 0xFFFF);
    bitBuffer_ >>= 32;
    bitCount_ -= 32;
    // The second field is the complement of the first: a length of 5 must come with 0xFFFA.
    if (len != (~nlen & 0xFFFF)) return kInflateBadData;
    BYTE* window = io->window_;
    uint32_t left = len;
    while (left > 0) {
        if (bitCount_ >= 8) {
            // Whole bytes already taken into the bit buffer come first.
            window[windowPos_++] = static_cast<BYTE>(bitBuffer_);
            bitBuffer_ >>= 8;
            bitCount_ -= 8;
            ++produced_;
            --left;
        } else if (io->inputCount_ == 0) {
            BYTE b;
            if (const int r = io->ReadByte(&b)) return r;
            window[windowPos_++] = b;
            ++produced_;
            --left;
        } else {
            DWORD piece = left < io->inputCount_ ? left : io->inputCount_;
            // The piece stops at the window's end so that the flush below happens exactly when the
            // window is full, and the next piece starts at 0.
            if (piece > kInflateWindowBytes - windowPos_) piece = kInflateWindowBytes - windowPos_;
            std::memcpy(window + windowPos_, io->inputPtr_, piece);
            io->inputPtr_ += piece;
            io->inputCount_ -= piece;
            windowPos_ += piece;
            produced_ += piece;
            left -= piece;
        }
        if (windowPos_ == kInflateWindowBytes)
            if (const int r = FlushWindow()) return r;
    }
    return kInflateOk;
}

int PDLInflate::InflateFixed()
{
    // Built at the first fixed block and kept until the destructor. The members are set only once
    // both tables exist, so a failure leaves nothing half built and the next fixed block tries
    // again.
    if (fixedLiteralTable_ == nullptr) {
        BYTE lengths[288];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        int bits = 7;
        HuffmanEntry* literal = nullptr;
        if (const int r = BuildHuffmanTable(lengths, 288, 257, kHuffmanKindLength, &literal, &bits)) return r;
        BYTE distLengths[32];
        // All 32 codes get a length although only 30 distances exist: 30 codes of 5 bits would be
        // an incomplete set and be refused. Codes 30 and 31 decode as invalid.
        std::memset(distLengths, 5, sizeof distLengths);
        int dbits = 5;
        HuffmanEntry* distance = nullptr;
        if (const int r = BuildHuffmanTable(distLengths, 32, 0, kHuffmanKindDistance, &distance, &dbits)) {
            FreeHuffmanTable(literal);
            return r;
        }
        fixedLiteralTable_ = literal;
        fixedLiteralBits_ = bits;
        fixedDistanceTable_ = distance;
        fixedDistanceBits_ = dbits;
    }
    return InflateCodes(fixedLiteralTable_, fixedDistanceTable_, fixedLiteralBits_, fixedDistanceBits_);
}

int PDLInflate::InflateDynamic()
{
    // Literal and distance lengths lie one behind the other, at most 288 + 32, which is the size
    // of this array.
    BYTE lengths[320] = {};
    if (const int r = NeedBits(14)) return r;
    const int hlit = static_cast<int>(bitBuffer_ & 31) + 257;
    const int hdist = static_cast<int>((bitBuffer_ >> 5) & 31) + 1;
    const int hclen = static_cast<int>((bitBuffer_ >> 10) & 15) + 4;
    bitBuffer_ >>= 14;
    bitCount_ -= 14;

    // Lengths come in the order of kCodeLengthOrder and the tail may be left out; what is not sent
    // stays 0, meaning no code.
    BYTE codeLengths[19] = {};
    for (int i = 0; i < hclen; ++i) {
        if (const int r = NeedBits(3)) return r;
        codeLengths[kCodeLengthOrder[i]] = static_cast<BYTE>(bitBuffer_ & 7);
        bitBuffer_ >>= 3;
        bitCount_ -= 3;
    }
    HuffmanEntry* clTable = nullptr;
    int clBits = 7;
    if (const int r = BuildHuffmanTable(codeLengths, 19, 19, kHuffmanKindSimple, &clTable, &clBits)) return r;
    if (clBits == 0) return kInflateBadData;

    // Both sets are read as one sequence, so a repeat may begin among the literal lengths and end
    // among the distance lengths.
    const int total = hlit + hdist;
    int filled = 0;
    int previous = 0;
    int result = kInflateOk;
    const uint32_t clMask = (1u << clBits) - 1;
    while (filled < total) {
        // A code-length code may be shorter than the lookup bits at the very
        // end of the input; take what is there and check the entry's length.
        const int fill = NeedBits(static_cast<DWORD>(clBits));
        const HuffmanEntry e = clTable[bitBuffer_ & clMask];
        if (e.bits > bitCount_) {
            result = fill != 0 ? fill : kInflateBadData;
            break;
        }
        if (e.tag == kHuffmanInvalid) {
            result = kInflateBadData;
            break;
        }
        bitBuffer_ >>= e.bits;
        bitCount_ -= e.bits;
        const int symbol = e.value;
        // Symbols 0 to 15 are lengths themselves. 16 repeats the previous length 3 to 6 times, 17
        // writes 3 to 10 zeros and 18 writes 11 to 138: with 18 and extra bits of value 9, 20
        // zeros follow.
        if (symbol < 16) {
            lengths[filled++] = static_cast<BYTE>(symbol);
            previous = symbol;
            continue;
        }
        int repeat, value;
        DWORD extra;
        if (symbol == 16) {
            extra = 2, repeat = 3, value = previous;
        } else if (symbol == 17) {
            extra = 3, repeat = 3, value = 0;
        } else if (symbol == 18) {
            extra = 7, repeat = 11, value = 0;
        } else {
            result = kInflateBadData;
            break;
        }
        if (const int r = NeedBits(extra)) {
            result = r;
            break;
        }
        repeat += static_cast<int>(bitBuffer_ & ((1u << extra) - 1));
        bitBuffer_ >>= extra;
        bitCount_ -= extra;
        // Checked before the memset, since a repeat near the end could otherwise run past the
        // lengths the header announced, and past the array.
        if (filled + repeat > total) {
            result = kInflateBadData;
            break;
        }
        std::memset(lengths + filled, value, static_cast<size_t>(repeat));
        filled += repeat;
        previous = value;
    }
    FreeHuffmanTable(clTable);
    if (result != kInflateOk) return result;

    HuffmanEntry* tl = nullptr;
    HuffmanEntry* td = nullptr;
    int bl = 9, bd = 6;
    if (const int r = BuildHuffmanTable(lengths, hlit, 257, kHuffmanKindLength, &tl, &bl)) return r;
    if (bl == 0) return kInflateBadData;
    if (const int r = BuildHuffmanTable(lengths + hlit, hdist, 0, kHuffmanKindDistance, &td, &bd)) {
        FreeHuffmanTable(tl);
        return r;
    }
    // A block without distance codes is accepted only if it declares no length symbols either, as
    // when it holds literals alone. td is then null.
    if (bd == 0 && hlit > 257) {
        FreeHuffmanTable(tl);
        return kInflateBadData;
    }
    result = InflateCodes(tl, td, bl, bd);
    FreeHuffmanTable(tl);
    FreeHuffmanTable(td);
    return result;
}

// The common case, while io's buffer holds at least 8 bytes and the window
// has room for a longest match: one 64-bit refill covers a whole length and
// distance with their extra bits (at most 48 bits), and no flush can fall
// inside a copy. Gives what the general loop gives, symbol for symbol; it
// hands back to the general loop at any edge.
int PDLInflate::InflateCodesFast(const HuffmanEntry* tl, const HuffmanEntry* td, int bl, int bd, bool* endOfBlock)
{
    BYTE* const window = io->window_;
    const uint64_t lmask = (uint64_t{1} << bl) - 1;
    const uint64_t dmask = (uint64_t{1} << bd) - 1;
    // The state is worked on in locals and written back at the single exit, failures included, so
    // no path may return from inside the loop.
    uint64_t buf = bitBuffer_;
    DWORD count = bitCount_;
    DWORD pos = windowPos_;
    uint64_t produced = produced_;
    const BYTE* in = io->inputPtr_;
    DWORD avail = io->inputCount_;
    int result = kInflateOk;
    *endOfBlock = false;

    while (avail >= 8 && pos < kInflateWindowBytes - 258) {
        // Refill to 56..63 bits; the bits of a partly loaded byte above count
        // are that byte's own and are loaded again next time.
        uint64_t word = 0;
        // Assembles the next 8 bytes with the first one lowest. All 8 are read even when fewer are
        // taken, which is why the loop needs avail >= 8.
        for (int i = 7; i >= 0; --i) word = word << 8 | in[i];
        buf |= word << count;
        // With 10 bits held, (63 - 10) >> 3 takes 6 bytes, and 10 | 56 = 58 is the same as 10 +
        // 48. The OR works because the low three bits of count do not change when whole bytes are
        // added.
        const DWORD taken = (63 - count) >> 3;
        in += taken;
        avail -= taken;
        count |= 56;

        HuffmanEntry e = tl[buf & lmask];
        // A link: drop the root bits, then index the sub-table, which starts at e.value, with as
        // many bits as the tag lies above kHuffmanLinkBase. PlaceCodes makes a single level of
        // sub-tables, so one step is enough.
        if (e.tag > kHuffmanLinkBase && e.tag <= kHuffmanLinkBase + 16) {
            buf >>= e.bits;
            count -= e.bits;
            e = tl[e.value + (buf & ((uint64_t{1} << (e.tag - kHuffmanLinkBase)) - 1))];
        }
        buf >>= e.bits;
        count -= e.bits;
        if (e.tag == kHuffmanLiteral) {
            window[pos++] = static_cast<BYTE>(e.value);
            ++produced;
            continue;
        }
        if (e.tag == kHuffmanEndOfBlock) {
            *endOfBlock = true;
            break;
        }
        if (e.tag > 16 || td == nullptr) {
            result = kInflateBadData;
            break;
        }
        // Base plus extra bits: symbol 265 has base 11 and 1 extra bit, so a set bit gives length
        // 12.
        const DWORD length = e.value + static_cast<DWORD>(buf & ((uint64_t{1} << e.tag) - 1));
        buf >>= e.tag;
        count -= e.tag;
        e = td[buf & dmask];
        if (e.tag > kHuffmanLinkBase && e.tag <= kHuffmanLinkBase + 16) {
            buf >>= e.bits;
            count -= e.bits;
            e = td[e.value + (buf & ((uint64_t{1} << (e.tag - kHuffmanLinkBase)) - 1))];
        }
        buf >>= e.bits;
        count -= e.bits;
        if (e.tag > 16) {
            result = kInflateBadData;
            break;
        }
        const DWORD distance = e.value + static_cast<DWORD>(buf & ((uint64_t{1} << e.tag) - 1));
        buf >>= e.tag;
        count -= e.tag;
        // produced counts all output since Inflate began, not the window position, so a distance
        // may cross flushes but not reach back before the first byte.
        if (distance > produced) {
            result = kInflateBadData;
            break;
        }
        produced += length;
        // The subtraction may wrap below zero; the mask, which needs a window size that is a power
        // of two, brings it back. At pos 100 a distance of 300 gives the slot 200 before the
        // window's end, written before the last flush.
        DWORD from = (pos - distance) & (kInflateWindowBytes - 1);
        if (distance >= length && from + length <= kInflateWindowBytes) {
            std::memcpy(window + pos, window + from, length);
            pos += length;
        } else if (distance == 1) {
            // Distance 1 repeats the byte before pos, so the whole run is one value.
            std::memset(window + pos, window[from], length);
            pos += length;
        } else if (distance >= 8 && from < pos) {
            // Overlapping runs in 8-byte steps, each reading bytes already
            // written. Up to 7 bytes beyond the run are scribbled on: they lie
            // ahead of pos, farther back than any distance can reach, and
            // are written again before they are ever handed out.
            for (DWORD i = 0; i < length; i += 8) std::memcpy(window + pos + i, window + from + i, 8);
            pos += length;
        } else {
            // Goes byte by byte in ascending order because the source may be bytes this same run
            // has just written: distance 3 and length 8 after abc give abcabcab. It also lets from
            // wrap at the window's end.
            for (DWORD i = 0; i < length; ++i) {
                window[pos++] = window[from];
                from = (from + 1) & (kInflateWindowBytes - 1);
            }
        }
    }
    // Bits above count belong to bytes not yet taken: clear them so the
    // general loop sees only what it has read.
    bitBuffer_ = count < 64 ? buf & ((uint64_t{1} << count) - 1) : buf;
    bitCount_ = count;
    windowPos_ = pos;
    produced_ = produced;
    io->inputPtr_ = const_cast<BYTE*>(in);
    io->inputCount_ = avail;
    return result;
}

// Decodes symbols until the end of the block. Each round first offers the work to the fast loop
// and then decodes one symbol with a check at every step, so it gets across input refills and
// window ends and back to the fast loop.
int PDLInflate::InflateCodes(const HuffmanEntry* tl, const HuffmanEntry* td, int bl, int bd)
{
    BYTE* const window = io->window_;
    const uint64_t lmask = (uint64_t{1} << bl) - 1;
    const uint64_t dmask = (uint64_t{1} << bd) - 1;

    // Looks up one code: soft fill (a final code may be shorter than the
    // lookup bits), then links into sub-tables. Leaves the entry in e or
    // returns the failure.
    auto decode = [this](const HuffmanEntry* table, int bits, uint64_t mask, HuffmanEntry* e) -> int {
        int fill = NeedBits(static_cast<DWORD>(bits));
        *e = table[bitBuffer_ & mask];
        while (true) {
            // The length is checked before the entry is believed: with too few bits held, the
            // index was padded with zeros and may have hit the wrong slot. The failure of the last
            // fill is passed on if there was one.
            if (e->bits > bitCount_) return fill != 0 ? fill : kInflateBadData;
            if (e->tag <= kHuffmanLinkBase || e->tag > kHuffmanLinkBase + 16) break;
            bitBuffer_ >>= e->bits;
            bitCount_ -= e->bits;
            const int sub = e->tag - kHuffmanLinkBase;
            fill = NeedBits(static_cast<DWORD>(sub));
            *e = table[e->value + (bitBuffer_ & ((uint64_t{1} << sub) - 1))];
        }
        bitBuffer_ >>= e->bits;
        bitCount_ -= e->bits;
        return 0;
    };

    while (true) {
        // The same condition as the fast loop's own, so it is not entered without work to do.
        if (io->inputCount_ >= 8 && windowPos_ < kInflateWindowBytes - 258) {
            bool endOfBlock = false;
            if (const int r = InflateCodesFast(tl, td, bl, bd, &endOfBlock)) return r;
            if (endOfBlock) return kInflateOk;
        }
        HuffmanEntry e;
        if (const int r = decode(tl, bl, lmask, &e)) return r;
        if (e.tag == kHuffmanLiteral) {
            window[windowPos_++] = static_cast<BYTE>(e.value);
            ++produced_;
            // Flushing as soon as the window is full keeps windowPos_ a valid index for the next
            // byte.
            if (windowPos_ == kInflateWindowBytes)
                if (const int r = FlushWindow()) return r;
            continue;
        }
        if (e.tag == kHuffmanEndOfBlock) return kInflateOk;
        if (e.tag > 16) return kInflateBadData;

        uint32_t length = e.value;
        if (e.tag > 0) {
            if (const int r = NeedBits(e.tag)) return r;
            length += static_cast<uint32_t>(bitBuffer_ & ((1u << e.tag) - 1));
            bitBuffer_ >>= e.tag;
            bitCount_ -= e.tag;
        }
        if (td == nullptr) return kInflateBadData;
        if (const int r = decode(td, bd, dmask, &e)) return r;
        if (e.tag > 16) return kInflateBadData;
        uint32_t distance = e.value;
        if (e.tag > 0) {
            if (const int r = NeedBits(e.tag)) return r;
            distance += static_cast<uint32_t>(bitBuffer_ & ((1u << e.tag) - 1));
            bitBuffer_ >>= e.tag;
            bitCount_ -= e.tag;
        }
        if (distance > produced_) return kInflateBadData;
        produced_ += length;

        uint32_t from = (windowPos_ - distance) & (kInflateWindowBytes - 1);
        while (length > 0) {
            window[windowPos_++] = window[from];
            from = (from + 1) & (kInflateWindowBytes - 1);
            --length;
            // A copy may run through the window's end. After the flush writing goes on at 0, and
            // from still finds its bytes since the window keeps its contents.
            if (windowPos_ == kInflateWindowBytes)
                if (FlushWindow() != 0) return kInflateWindowWriteFailed;
        }
    }
}
