/*
 * Loads and applies JPEG quantisation tables, and builds Huffman tables that can decode straight
 * from a reader. The caller constructs a table, fills counts and calls Build, which derives the
 * codes, the search limits per code length and the lookahead arrays. The decoding methods wrap the
 * table in a TableBits, whose reads end in ReadBit. The unread bits and eobRun stay in the table
 * between calls, so blocks have to be decoded in stream order.
 */
#include "xpsripfilter/image/jpeg_tables.h"

#include <new>

#include "xpsripfilter/image/image_decoder_services.h"

// The spare entries are needed because a run adds at most 15 to position 63, which reaches index
// 78.
const int32_t kJpegNaturalOrder[80] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// Values arrive in zig-zag order, 16-bit ones high byte first, and are stored in natural order.
void JpegQuantTable::Load(const uint8_t* bytes, JpegQuantTable* table, int byteCount) {
  for (int k = 0; k < 64; ++k) {
    int32_t v = (byteCount == 64) ? bytes[k] : (bytes[2 * k] << 8) | bytes[2 * k + 1];
    table->values[kJpegNaturalOrder[k]] = v;
  }
}

// Both arrays must be in natural order, as they are multiplied index by index.
void JpegDequantizeBlock(int32_t* coefficients, const JpegQuantTable& table) {
  for (int i = 0; i < 64; ++i) coefficients[i] *= table.values[i];
}

JpegHuffmanTable::JpegHuffmanTable(ImageStreamReader* r, int classAndDestination)
    : reader(r), tableClass(classAndDestination >> 4), destination(classAndDestination & 15) {}

// Expects the symbols sorted by code length, as a DHT segment lists them.
bool JpegHuffmanTable::Build(int count, const uint8_t* symbolBytes) {
  symbols.reset(new (std::nothrow) int32_t[count + 1]());
  codeSizes.reset(new (std::nothrow) int32_t[count + 1]());
  codes.reset(new (std::nothrow) int32_t[count + 1]());
  if (!symbols || !codeSizes || !codes) return false;
  symbolCount = count;
  for (int k = 0; k < count; ++k) symbols[k] = symbolBytes[k];

  int k = 0;
  for (int len = 1; len <= 16; ++len)
    for (int i = 0; i < counts[len] && k < count; ++i) codeSizes[k++] = len;
  // This closing 0, the reason for count + 1 elements, ends the loops below and makes an empty
  // table skip them.
  codeSizes[k] = 0;

  // Codes of one length are consecutive, and a longer length continues from the next code shifted
  // left. Two codes of length 2 and one of length 3 become 00, 01 and 100.
  int32_t code = 0;
  int size = codeSizes[0];
  for (k = 0; codeSizes[k] != 0;) {
    while (codeSizes[k] == size) {
      codes[k++] = code++;
    }
    // Without this exit the shift count below would be negative after the last symbol.
    if (codeSizes[k] == 0) break;
    code <<= (codeSizes[k] - size);
    size = codeSizes[k];
  }

  k = 0;
  for (int len = 1; len <= 16; ++len) {
    if (counts[len] > 0) {
      // For the codes 00, 01, 100, length 2 gets first index 0 and range 0..1, length 3 first
      // index 2 and range 4..4. Unused lengths get -1, which any code exceeds.
      valPtr[len] = k;
      minCode[len] = codes[k];
      k += counts[len];
      maxCode[len] = codes[k - 1];
    } else {
      maxCode[len] = -1;
    }
  }
  maxCode[17] = 0x7FFFFFFF;

  // Lookahead entries only for codes that fit their length: an over-full
  // count list makes codes that no bit string can reach.
  for (int i = 0; i < (1 << kLookBits); ++i) lookLength[i] = 0;
  for (k = 0; k < count; ++k) {
    int len = codeSizes[k];
    if (len > kLookBits || codes[k] >= (1 << len)) continue;
    // A short code fills every entry that starts with it: 01 covers 256..511.
    int first = codes[k] << (kLookBits - len);
    for (int i = 0; i < (1 << (kLookBits - len)); ++i) {
      lookSymbol[first + i] = static_cast<uint8_t>(symbols[k]);
      lookLength[first + i] = static_cast<uint8_t>(len);
    }
  }
  // Taken from the symbol lookahead, so that both give the same decoding.
  for (int i = 0; i < (1 << kLookBits); ++i) {
    const int len = lookLength[i], symbol = lookSymbol[i], size = symbol & 15;
    if (len == 0) {
      lookCoefficient[i] = 0;
    } else if (size == 0 || len + size > kLookBits) {
      lookCoefficient[i] = symbol << 8 | len;
    } else {
      // For code 01 with symbol 0x12, index 0111000000 yields extra bits 11, value 3, run 1 and 4
      // bits taken, so the entry is 0x30104.
      const int32_t bits = (i >> (kLookBits - len - size)) & ((1 << size) - 1);
      const int32_t value = JpegExtend(bits, size);
      lookCoefficient[i] = static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | ((symbol >> 4) << 8) | (len + size);
    }
  }
  return true;
}

void FreeJpegHuffmanTable(JpegHuffmanTable* table) { delete table; }

// Returns the next bit, highest first, or a status. After 0xFF a 0x00 is stuffing and is dropped,
// a DNL marker gets its own status, and anything else fails.
int JpegHuffmanTable::ReadBit() {
  if (bitsLeft == 0) {
    int b = reader->ReadByte();
    if (b < 0) return kJpegBitsFailed;
    bitsLeft = 8;
    if (b == 0xFF) {
      int next = reader->ReadByte();
      if (next < 0) return kJpegBitsFailed;
      if (next == 0xDC) return kJpegBitsDnl;
      if (next != 0x00) return kJpegBitsFailed;
    }
    bitByte = static_cast<uint8_t>(b);
  }
  int bit = bitByte >> 7;
  bitByte = static_cast<uint8_t>(bitByte << 1);
  --bitsLeft;
  return bit;
}

namespace {

// The table's own bit state, one bit per call from the reader.
struct TableBits {
  JpegHuffmanTable& t;
  // Writes status only on failure, so the caller must set it to kJpegBitsOk first.
  int Bit(int* status) {
    int b = t.ReadBit();
    if (b < 0 || b > 1) {
      *status = b;
      return 0;
    }
    return b;
  }
  int Bits(int n, int* status) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
      int b = Bit(status);
      if (*status != kJpegBitsOk) return 0;
      v = (v << 1) | b;
    }
    return v;
  }
  // Lengthens the code bit by bit until it is within maxCode for its length. With the codes 00,
  // 01, 100, the bits 1, 0, 0 give code 4 at length 3 and index 2 + 4 - 4 = 2.
  int Symbol(const JpegHuffmanTable& table, int* status) {
    int code = Bit(status);
    if (*status != kJpegBitsOk) return 0;
    int len = 1;
    while (code > table.maxCode[len]) {
      if (++len > 16) {
        *status = kJpegBitsFailed;
        return 0;
      }
      code = 2 * code + Bit(status);
      if (*status != kJpegBitsOk) return 0;
    }
    int index = table.valPtr[len] + code - table.minCode[len];
    if (index < 0 || index >= table.symbolCount) {
      *status = kJpegBitsFailed;
      return 0;
    }
    return table.symbols[index];
  }
};

}  // namespace

int JpegHuffmanTable::DecodeSymbol(int* status) {
  *status = kJpegBitsOk;
  TableBits bits{*this};
  return bits.Symbol(*this, status);
}

int JpegHuffmanTable::ReceiveBits(int n, int* status) {
  *status = kJpegBitsOk;
  TableBits bits{*this};
  return bits.Bits(n, status);
}

// Reads a size symbol, then that many bits. Size 3 with bits 010 gives 2 - 8 + 1 = -5; value is
// written only on success.
int JpegHuffmanTable::DecodeDifference(int* value) {
  int status = kJpegBitsOk;
  int s = DecodeSymbol(&status);
  if (status != kJpegBitsOk) return status;
  if (s > 16) return kJpegBitsFailed;
  int v = ReceiveBits(s, &status);
  if (status != kJpegBitsOk) return status;
  *value = JpegExtend(v, s);
  return kJpegBitsOk;
}

int JpegHuffmanTable::DecodeAcBlock(int32_t* block) {
  TableBits bits{*this};
  return jpeg_huffman::DecodeAcBlock(bits, *this, block);
}

// An end-of-band run left in eobRun by one block is used up by the following calls on this table.
int JpegHuffmanTable::DecodeAcFirst(int32_t* block, int ss, int se, int al) {
  TableBits bits{*this};
  return jpeg_huffman::DecodeAcFirst(bits, *this, block, ss, se, al);
}

int JpegHuffmanTable::DecodeAcRefine(int32_t* block, int ss, int se, int al) {
  TableBits bits{*this};
  return jpeg_huffman::DecodeAcRefine(bits, *this, block, ss, se, al);
}
